#pragma once
// The system's mount table, read through libmount: each mount's point, file system type and
// source, and whether it is mounted read-only. Reading it touches no volume. It decides nothing
// about which volumes the user is shown.

#include <QByteArray>
#include <QString>

#include <functional>
#include <vector>

namespace mounts {

struct Mount {
    QString point;
    QByteArray type;
    QByteArray source;
    bool readOnly = false;
};

// The mounts that `table` lists, in /proc/self/mountinfo's layout or /proc/self/mounts'. A mount
// point mounted on again is the last mount's; a point that isn't a valid file name is left out.
std::vector<Mount> parse(const QByteArray& table);

// The process's mounts now, as the kernel lists them (parsed as above). No table at all (a bare
// chroot) gives none, so that everything lies on "/".
std::vector<Mount> current();

// The mount point of the volume that holds `path` as written: the longest mount point that
// contains it, "/" when none does.
QString volumeOf(const QString& path, const std::vector<Mount>& mounts);

// volumeOf over `mounts`: safe to use on any thread.
using VolumeOf = std::function<QString(const QString&)>;
VolumeOf lookup(std::vector<Mount> mounts);

// Whether `path` is `folder` or lies below it.
bool within(const QString& path, const QString& folder);

} // namespace mounts
