#pragma once
// What the folder list and the save ask the file system about folders, each question asked
// through the bounded worker (Bounded.h) under the volume that it touches, which the mount table
// tells without touching any volume: the real folder that a path names, with its identity, and
// the folders that a folder holds. A path is followed step by step, each step under the volume
// it lies on (as `volumeOf` tells), so that a link into a volume that doesn't answer holds that
// volume only, never the one the link lies on. A volume that doesn't answer in time fails the
// question with ETIMEDOUT. It builds no widgets and knows nothing of the drive list's entries.

#include "Bounded.h"
#include "MountTable.h"
#include "Result.h"

#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace folders {

// Which folder a path named when it was asked: the same path later naming another folder (the
// volume that held it was taken away, leaving its empty mount point) has another identity.
struct Identity {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const Identity&) const = default;
};

struct Folder {
    QString real; // absolute, with no links, "." or ".." left
    Identity id;
};

// The folder that `path` (absolute, or relative to the current folder) names, when it is one this
// user can open and read. Failures: the errno of the step that failed (ENOENT, ENOTDIR, EACCES,
// ELOOP ...), ETIMEDOUT when a volume on the way didn't answer in time.
sys::Result<Folder> resolve(const QString& path, const mounts::VolumeOf& volumeOf,
                            const bounded::Limits& limits = {});

// The names of the folders in `folder`, links to folders included, hidden ones (".name") left
// out, sorted without regard to case. A link whose target doesn't answer in time is left out.
sys::Result<QStringList> subfolders(const QString& folder, const mounts::VolumeOf& volumeOf,
                                    const bounded::Limits& limits = {});

} // namespace folders
