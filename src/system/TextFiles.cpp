#include "TextFiles.h"

#include "TextCoding.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <cerrno>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct Entry {
    int fd = -1;
    textfiles::Before before;
    bool directRefused = false; // the file system refused a direct write once
};

std::map<int, Entry>& table() {
    static std::map<int, Entry> t;
    return t;
}

// The table is looked up from the thread that writes a file as well as from the one that opens
// and closes it. An entry stays where it is until its number is closed.
std::mutex& tableMutex() {
    static std::mutex m;
    return m;
}

Entry* find(int number) {
    const std::lock_guard lock(tableMutex());
    auto it = table().find(number);
    return it == table().end() ? nullptr : &it->second;
}

// The code for a target of this kind that is no regular file.
int notRegular(mode_t mode) {
    if (S_ISDIR(mode))
        return EISDIR;
    if (S_ISFIFO(mode))
        return ESPIPE;
    if (S_ISSOCK(mode))
        return EOPNOTSUPP;
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return ENODEV;
    return EINVAL;
}

// The code for opening `name` failing with `errnum`: a target that is no regular file is named
// by its kind (a pipe with no reader gives ENXIO, a socket ENXIO, a folder EISDIR).
int openFailure(const QByteArray& name, int errnum) {
    struct stat st {};
    if (::stat(name.constData(), &st) == 0 && !S_ISREG(st.st_mode))
        return notRegular(st.st_mode);
    return errnum;
}

// True when, besides `fd`, kSpareDescriptors more descriptors could still be opened: the window
// system needs some to draw a box (a shared-memory segment, an icon's file), and without them
// it ends the program.
bool leavesSpareDescriptors(int fd) {
    int spare[textfiles::kSpareDescriptors];
    int n = 0;
    while (n < textfiles::kSpareDescriptors && (spare[n] = ::fcntl(fd, F_DUPFD_CLOEXEC, 0)) >= 0)
        ++n;
    for (int i = 0; i < n; ++i)
        ::close(spare[i]);
    return n == textfiles::kSpareDescriptors;
}

// Takes the exclusive lock of the file open as `fd`, waiting up to kLockWaitMs for another
// holder to let it go; EWOULDBLOCK when it is still held then. A file system that keeps no locks
// (ENOLCK, EOPNOTSUPP, ...) is written without one, as it always was.
sys::Status lockExclusive(int fd) {
    const QDeadlineTimer deadline(textfiles::kLockWaitMs);
    for (;;) {
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
            return {};
        if (errno == EINTR)
            continue;
        if (errno != EWOULDBLOCK)
            return {};
        if (deadline.hasExpired())
            return sys::Error{EWOULDBLOCK};
        QThread::msleep(20);
    }
}

// The file under `name` opened for writing, without creating it, and locked; -1 with errno set
// when it can't be opened or locked.
int openLocked(const QByteArray& name) {
    const int fd = ::open(name.constData(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    if (const sys::Status locked = lockExclusive(fd); !locked) {
        ::close(fd);
        errno = locked.code();
        return -1;
    }
    return fd;
}

} // namespace

sys::Result<int> textfiles::FreeFile() {
    for (int n = 1; n <= kMaxNumber; ++n)
        if (!find(n))
            return n;
    return sys::Error{EMFILE};
}

sys::Status textfiles::OpenAppend(int number, const QString& path) {
    if (number < 1 || number > kMaxNumber)
        return sys::Error{EBADF};
    if (find(number))
        return sys::Error{EBUSY};

    const QByteArray name = QFile::encodeName(path);
    // Without blocking: opening a pipe would otherwise wait for a reader, and a terminal could
    // become the program's own.
    constexpr int kFlags = O_WRONLY | O_APPEND | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    constexpr mode_t kMode = 0666; // less the user's mask, as for any new file
    Before b{path, false, 0, QString()};
    int fd = -1;
    struct stat st {};
    // A file removed while this open waited for its lock (another save took back the file it
    // had created) is opened again, as whatever the name holds now.
    for (int reopen = 0;; ++reopen) {
        // Two tries: a file that appears between the look and the open is opened as existing.
        for (int attempt = 0; attempt < 2; ++attempt) {
            b.existed = QFileInfo::exists(path);
            b.created.clear();
            if (b.existed) {
                fd = ::open(name.constData(), kFlags);
            } else if (const QFileInfo info(path); info.isSymLink()) {
                // A link to a file that is not there yet: the open creates the file it points to.
                fd = ::open(name.constData(), kFlags | O_CREAT, kMode);
                if (fd >= 0)
                    b.created = info.symLinkTarget();
            } else {
                fd = ::open(name.constData(), kFlags | O_CREAT | O_EXCL, kMode);
                if (fd >= 0)
                    b.created = path; // created by this open, so nobody else's file
            }
            if (fd >= 0)
                break;
            const int err = errno;
            if (attempt == 1 || QFileInfo::exists(path) == b.existed)
                return sys::Error{openFailure(name, err)};
        }

        // What was opened is what counts, whatever the name pointed to a moment before.
        int refused = 0;
        if (!leavesSpareDescriptors(fd))
            refused = EMFILE;
        else if (::fstat(fd, &st) != 0)
            refused = errno;
        else if (!S_ISREG(st.st_mode))
            refused = notRegular(st.st_mode);
        else if (const int flags = ::fcntl(fd, F_GETFL);
                 flags == -1 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == -1)
            refused = errno;
        // One save at a time writes the file: the lock is held from here to the close, so a
        // block never mixes with another's and a roll-back cuts away nothing but its own.
        else if (const sys::Status locked = lockExclusive(fd); !locked)
            refused = locked.code();
        else if (::fstat(fd, &st) != 0)
            refused = errno;
        else if (st.st_nlink == 0) {
            // Nobody would ever see what went into it. Its name is not this open's any more.
            ::close(fd);
            if (reopen < 2)
                continue;
            return sys::Error{ENOENT};
        }
        if (refused == EWOULDBLOCK) {
            // Another save holds the file, even one that this open created: it is theirs now.
            ::close(fd);
            return sys::Error{refused};
        }
        if (refused != 0) {
            ::close(fd);
            // Nothing was written. A file this open created goes again; should that fail as
            // well, the code of the removal is the one given: it tells why something is left
            // behind.
            if (!b.existed)
                if (const sys::Status undone = Restore(b); !undone)
                    return undone;
            return sys::Error{refused};
        }
        break;
    }
    // The length is the one found under the lock. A file this open created that another save
    // wrote to before this one got the lock is theirs too: it is cut back, never removed.
    if (st.st_size > 0)
        b.existed = true, b.created.clear();
    b.length = st.st_size;
    const std::lock_guard lock(tableMutex());
    table().emplace(number, Entry{fd, b});
    return {};
}

sys::Status textfiles::WriteBytes(int number, QByteArrayView bytes) {
    Entry* e = find(number);
    if (!e)
        return sys::Error{EBADF};
    // A short write is retried with the rest, so that the system names what stopped it.
    const char* p = bytes.data();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(e->fd, p, static_cast<size_t>(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return sys::Error{errno};
        if (n == 0)
            return sys::Error{EIO};
        p += n;
        left -= n;
    }
    return {};
}

sys::Status textfiles::WriteDirect(int number, QByteArrayView bytes) {
    Entry* e = find(number);
    if (!e)
        return sys::Error{EBADF};
    Q_ASSERT(reinterpret_cast<quintptr>(bytes.data()) % kDirectBlock == 0);
    Q_ASSERT(bytes.size() % kDirectBlock == 0);
    const int flags = e->directRefused ? -1 : ::fcntl(e->fd, F_GETFL);
    if (flags != -1 && ::fcntl(e->fd, F_SETFL, flags | O_DIRECT) == 0) {
        int failure = 0;
        while (!bytes.isEmpty()) {
            const ssize_t n = ::write(e->fd, bytes.data(), static_cast<size_t>(bytes.size()));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                failure = n < 0 ? errno : EIO;
                break;
            }
            bytes = bytes.sliced(n);
            if (n % kDirectBlock != 0)
                break; // the rest is no longer on a block boundary: the ordinary way
        }
        // Back to ordinary writing before anything else happens to the file.
        if (::fcntl(e->fd, F_SETFL, flags) != 0)
            return sys::Error{errno};
        if (failure == EINVAL)
            e->directRefused = true; // the file system's answer to direct writing
        else if (failure != 0)
            return sys::Error{failure};
    } else {
        e->directRefused = true;
    }
    return WriteBytes(number, bytes);
}

sys::Status textfiles::Flush(int number) {
    Entry* e = find(number);
    if (!e)
        return sys::Error{EBADF};
    // Nothing is held back in the program; the disk must have it too. A file system that
    // cannot synchronise (EINVAL, EROFS) has nothing more to give.
    if (::fsync(e->fd) != 0 && errno != EINVAL && errno != EROFS)
        return sys::Error{errno};
    return {};
}

std::optional<textfiles::Before> textfiles::before(int number) {
    const Entry* e = find(number);
    if (!e)
        return std::nullopt;
    return e->before;
}

sys::Status textfiles::Rollback(int number) {
    Entry* e = find(number);
    if (!e)
        return sys::Error{EBADF};
    const Before b = e->before;
    // Still under the lock: cut back through the open handle (it is the file that was written,
    // whatever its name now), or remove the file the open created, before the close lets
    // another save in.
    sys::Status undone;
    struct stat st {};
    if (!b.existed)
        undone = Restore(b);
    else if (::fstat(e->fd, &st) != 0)
        undone = sys::Error{errno};
    else if (st.st_size > b.length && ::ftruncate(e->fd, b.length) != 0)
        undone = sys::Error{errno};
    const sys::Status closed = Close(number);
    return !undone ? undone : closed;
}

sys::Status textfiles::Restore(const Before& b) {
    if (!b.existed) {
        if (b.created.isEmpty())
            return {};
        if (::unlink(QFile::encodeName(b.created).constData()) != 0 && errno != ENOENT)
            return sys::Error{errno};
        return {};
    }
    const QByteArray name = QFile::encodeName(b.path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_size <= b.length)
        return {};
    // Under the lock, as the save itself was.
    const int fd = openLocked(name);
    if (fd < 0)
        return sys::Error{errno};
    sys::Status cut;
    if (::ftruncate(fd, b.length) != 0)
        cut = sys::Error{errno};
    ::close(fd);
    return cut;
}

sys::Status textfiles::Close(int number) {
    int fd = -1;
    {
        const std::lock_guard lock(tableMutex());
        auto it = table().find(number);
        if (it == table().end())
            return sys::Error{EBADF};
        fd = it->second.fd;
        table().erase(it);
    }
    // On Linux the descriptor is gone even when close reports an interruption.
    if (::close(fd) != 0 && errno != EINTR)
        return sys::Error{errno};
    return {};
}

sys::Status textfiles::CloseAll() {
    sys::Status first;
    for (;;) {
        int number = 0;
        {
            const std::lock_guard lock(tableMutex());
            if (table().empty())
                return first;
            number = table().begin()->first;
        }
        const sys::Status s = Close(number);
        if (!s && first)
            first = s;
    }
}

QByteArray textfiles::toAnsi(QStringView text) {
    return textcoding::toCp1252(text);
}
