#include "DriveListBox.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace {

using mounts::Mount;

bool withinAny(const QString& path, std::initializer_list<const char*> folders) {
    return std::any_of(folders.begin(), folders.end(),
                       [&](const char* f) { return mounts::within(path, QLatin1String(f)); });
}

// A volume of the user's own: removable media and disks mounted where the desktop mounts
// them, any other disk or network share mounted outside the system's folders. Never the
// kernel's and the service manager's own file systems, nor the system's boot, snap or
// configuration mounts, nor a volume that can't be written.
bool isUserVolume(const Mount& m) {
    static const QList<QByteArray> pseudo{
        "autofs",   "binfmt_misc", "bpf",      "cgroup",  "cgroup2",    "configfs",   "debugfs",
        "devpts",   "devtmpfs",    "efivarfs", "fusectl", "hugetlbfs",  "mqueue",     "nsfs",
        "overlay",  "proc",        "pstore",   "ramfs",   "rpc_pipefs", "securityfs", "selinuxfs",
        "squashfs", "sysfs",       "tmpfs",    "tracefs"};
    static const QList<QByteArray> network{
        "nfs",  "nfs4",      "cifs",  "smb3",           "smbfs",      "ncpfs",      "afs",
        "ceph", "glusterfs", "davfs", "fuse.glusterfs", "fuse.sshfs", "fuse.rclone"};
    if (m.readOnly || pseudo.contains(m.type) || m.point == QLatin1String("/"))
        return false;
    if (withinAny(m.point, {"/media", "/run/media", "/mnt"}))
        return true;
    if (withinAny(m.point,
                  {"/bin", "/boot", "/dev", "/efi", "/etc", "/lib", "/lib32", "/lib64", "/libx32",
                   "/proc", "/run", "/sbin", "/snap", "/sys", "/tmp", "/usr", "/var"}))
        return false;
    return m.source.startsWith("/dev/") || network.contains(m.type);
}

// Whether the folder answers: it is a folder that can be opened and read.
bool folderAnswers(const QString& root) {
    const QFileInfo info(root);
    return info.isDir() && info.isReadable() && info.isExecutable() &&
           QDirIterator(root, QDir::AllEntries | QDir::Hidden | QDir::System).hasNext();
}

} // namespace

QStringList DriveListBox::volumes(const std::vector<Mount>& mounts, const QString& home,
                                  const QString& current) {
    QStringList others;
    for (const QString& path : {home, current})
        if (!path.isEmpty())
            others.append(mounts::volumeOf(path, mounts));
    for (const Mount& m : mounts)
        if (isUserVolume(m))
            others.append(m.point);
    others.removeAll(QDir::rootPath());
    others.sort();
    others.removeDuplicates();
    return QStringList{QDir::rootPath()} + others;
}

DriveListBox::DriveListBox(const std::vector<Mount>& mounts, QWidget* parent) : QComboBox(parent) {
    addItems(volumes(mounts, QDir::homePath(), QDir::currentPath()));
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_quiet)
            emit Change();
    });
}

bool DriveListBox::isReady(const QString& root, const bounded::Limits& limits) {
    // A volume that doesn't answer (a network share whose server is gone) holds the worker's
    // thread, not the window's.
    return bounded::ask<bool>(
               root, [root] { return folderAnswers(root); }, limits)
        .value_or(false);
}

QString DriveListBox::Drive() const {
    return currentIndex() < 0 ? QString() : currentText();
}

void DriveListBox::showDrive(const QString& root) {
    int i = findText(root);
    m_quiet = true;
    if (i < 0 && !root.isEmpty()) {
        addItem(root);
        i = count() - 1;
    }
    setCurrentIndex(i);
    m_quiet = false;
}
