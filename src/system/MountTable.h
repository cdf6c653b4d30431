#pragma once
// The system's mount table, read through libmount: each mount's point, file system type and
// source, and whether it is mounted read-only. Reading it touches no volume. It decides nothing
// about which volumes the user is shown.
//
// Seam: the table's text, in place of the system's (setSource).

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

// The process's mounts now: the seam's table when one is set, else the kernel's. No table at
// all (a bare chroot) gives none, so that everything lies on "/".
std::vector<Mount> current();

// The mount point of the volume that holds `path` as written: the longest mount point that
// contains it, "/" when none does.
QString volumeOf(const QString& path, const std::vector<Mount>& mounts);

// volumeOf over the mount table as it is now, read once: safe to use on any thread.
std::function<QString(const QString&)> lookup();

// Whether `path` is `folder` or lies below it.
bool within(const QString& path, const QString& folder);

// Reads `source`'s text as the mount table from now on; empty to read the kernel's again.
void setSource(std::function<QByteArray()> source);

} // namespace mounts
