#include "Folders.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace folders {
namespace {

using mounts::VolumeOf;

constexpr int kMaxLinks = 40; // as the kernel allows in one path

QString join(const QString& folder, const QString& name) {
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// A path being followed: the real part reached so far and the parts still to follow.
struct Walk {
    QString done = QStringLiteral("/");
    QStringList rest;
    int links = 0;
    int error = 0;
    std::optional<Identity> id; // set once the whole path is followed and checked

    bool over() const { return error != 0 || id.has_value(); }

    // Takes "." and ".." off the front; the part done is real, so ".." is its parent.
    void tidy() {
        while (!rest.isEmpty() && (rest.front() == "." || rest.front() == "..")) {
            if (rest.front() == ".." && done != "/")
                done = done.left(std::max<qsizetype>(1, done.lastIndexOf('/')));
            rest.pop_front();
        }
    }
    // Where the next step lies.
    QString next() const { return rest.isEmpty() ? done : join(done, rest.front()); }
};

// The walk of an absolute path. A mount point is a real path, so a path written below one
// starts from it.
Walk start(const QString& path, const VolumeOf& volumeOf) {
    Walk w;
    w.rest = path.split('/', Qt::SkipEmptyParts);
    if (w.rest.contains(".") || w.rest.contains(".."))
        return w;
    const QString volume = volumeOf(path);
    w.done = volume;
    w.rest = path.mid(volume.size()).split('/', Qt::SkipEmptyParts);
    return w;
}

// Follows `w` as long as its steps lie on `volume`; a step onto another volume is left for a
// question asked under that one. Runs on the worker.
void follow(Walk& w, const QString& volume, const VolumeOf& volumeOf) {
    for (w.tidy(); !w.over(); w.tidy()) {
        if (volumeOf(w.next()) != volume)
            return;
        struct stat st {};
        if (w.rest.isEmpty()) { // all of it followed: the folder itself
            const QByteArray path = QFile::encodeName(w.done);
            if (::stat(path.constData(), &st) != 0)
                w.error = errno;
            else if (!S_ISDIR(st.st_mode))
                w.error = ENOTDIR;
            else if (::access(path.constData(), R_OK | X_OK) != 0)
                w.error = errno;
            else
                w.id = Identity{st.st_dev, st.st_ino};
            return;
        }
        const QString step = w.next();
        const QByteArray path = QFile::encodeName(step);
        if (::lstat(path.constData(), &st) != 0) {
            w.error = errno;
            return;
        }
        w.rest.pop_front();
        if (!S_ISLNK(st.st_mode)) {
            if (!S_ISDIR(st.st_mode))
                w.error = ENOTDIR;
            w.done = step;
            continue;
        }
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.constData(), target, sizeof target);
        if (n < 0 || n == sizeof target || ++w.links > kMaxLinks) {
            w.error = n < 0 ? errno : n == sizeof target ? ENAMETOOLONG : ELOOP;
            return;
        }
        const QString to = QFile::decodeName(QByteArray(target, n));
        if (to.startsWith('/'))
            w.done = QStringLiteral("/");
        w.rest = to.split('/', Qt::SkipEmptyParts) + w.rest;
    }
}

// Follows `w` to its end, one bounded question for each volume on the way.
sys::Result<Identity> finish(Walk w, const VolumeOf& volumeOf, const bounded::Limits& limits,
                             QString* real) {
    for (w.tidy(); !w.over(); w.tidy()) {
        const QString volume = volumeOf(w.next());
        const auto step = bounded::ask<Walk>(
            volume,
            [w, volume, volumeOf] {
                Walk v = w;
                follow(v, volume, volumeOf);
                return v;
            },
            limits);
        if (!step)
            return sys::Error{ETIMEDOUT};
        w = *step;
    }
    if (w.error)
        return sys::Error{w.error};
    *real = w.done;
    return *w.id;
}

QString absolute(const QString& path) {
    return path.startsWith('/') ? path : join(QDir::currentPath(), path);
}

struct Listing {
    QStringList folders;
    std::vector<std::pair<QString, Walk>> links; // links that lead onto other volumes
    int error = 0;
};

// Lists `folder` (a real path on `volume`). Runs on the worker.
Listing list(const QString& folder, const QString& volume, const VolumeOf& volumeOf) {
    Listing out;
    DIR* dir = ::opendir(QFile::encodeName(folder).constData());
    if (!dir) {
        out.error = errno;
        return out;
    }
    while (const dirent* e = ::readdir(dir)) {
        const QByteArray raw(e->d_name);
        const QString name = QFile::decodeName(raw);
        if (raw.startsWith('.') || QFile::encodeName(name) != raw)
            continue; // hidden, or a name that isn't valid text
        unsigned char type = e->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st {};
            if (::fstatat(::dirfd(dir), e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISLNK(st.st_mode) ? DT_LNK : DT_REG;
        }
        if (type == DT_DIR) {
            out.folders << name;
        } else if (type == DT_LNK) {
            Walk w = start(join(folder, name), volumeOf);
            follow(w, volume, volumeOf);
            if (w.id)
                out.folders << name;
            else if (!w.error)
                out.links.emplace_back(name, w);
        }
    }
    ::closedir(dir);
    return out;
}

} // namespace

sys::Result<Folder> resolve(const QString& path, const VolumeOf& volumeOf,
                            const bounded::Limits& limits) {
    if (path.isEmpty())
        return sys::Error{ENOENT};
    Folder folder;
    const auto id = finish(start(absolute(path), volumeOf), volumeOf, limits, &folder.real);
    if (!id)
        return id.error();
    folder.id = *id;
    return folder;
}

sys::Result<QStringList> subfolders(const QString& path, const VolumeOf& volumeOf,
                                    const bounded::Limits& limits) {
    const auto folder = resolve(path, volumeOf, limits);
    if (!folder)
        return folder.error();
    const QString real = folder->real;
    const QString volume = volumeOf(real);
    const auto listing = bounded::ask<Listing>(
        volume, [real, volume, volumeOf] { return list(real, volume, volumeOf); }, limits);
    if (!listing)
        return sys::Error{ETIMEDOUT};
    if (listing->error)
        return sys::Error{listing->error};
    QStringList names = listing->folders;
    QString ignored;
    for (const auto& [name, walk] : listing->links)
        if (finish(walk, volumeOf, limits, &ignored))
            names << name;
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        return QString::compare(a, b, Qt::CaseInsensitive) < 0;
    });
    return names;
}

} // namespace folders
