#pragma once
// The table of numbered open text files: a free number, open for appending, write a line (or a
// run of bytes already encoded), flush, close all. Text goes out in code page 1252, one byte a
// character. Every operation that can fail returns a sys::Status or sys::Result with the
// system's errno: nothing here fails silently, and nothing here words a failure. Only regular
// files are written: a pipe, a socket, a device or a folder is refused at the open, which never
// waits for anything on the other side.
//
// A file open here is locked for writing (an exclusive flock) until it is closed, so that two
// saves of the same file, from this program or another copy of it, never mix their blocks. An
// open waits up to kLockWaitMs for another holder of the lock, then gives EWOULDBLOCK.
//
// The table also remembers what each file was like before it was opened (its length, or that
// it did not exist), so a caller whose writing failed part-way can put the file back exactly as
// it was. It knows nothing of what the lines mean.
//
// The table may be used from several threads; each open file from one thread at a time (one may
// open it, another write it, the first close it once the writing has ended).
//
// Codes of its own making, beyond what the system calls give:
//   EBADF   a number out of range, or one not open;  EBUSY  a number already open;
//   EMFILE  every number taken, or too few descriptors left beside the file;
//   EWOULDBLOCK  the file stayed locked by another writer;
//   a target that is no regular file: EISDIR a folder, ESPIPE a named pipe, EOPNOTSUPP a
//   socket, ENODEV a device, EINVAL anything else.

#include "Result.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

namespace textfiles {

// What a file was before it was opened for appending.
struct Before {
    QString path;         // as given to OpenAppend
    bool existed = false; // false: the open created it
    qint64 length = 0;    // the length it had once locked (0 when it did not exist)
    QString created;      // the file that the open created, when it did not exist
};

constexpr int kMaxNumber = 511;
// Descriptors that an open leaves free for the rest of the program, or it fails with EMFILE.
constexpr int kSpareDescriptors = 4;
// How long an open waits for another writer of the same file to finish.
constexpr int kLockWaitMs = 1500;

// The lowest number not in use (1 to kMaxNumber); EMFILE when every number is taken.
sys::Result<int> FreeFile();

// Opens `path` for appending under `number`, creating it when it does not exist. Fails when the
// number is out of range or already in use, when `path` is not a regular file, or when the
// system refuses.
sys::Status OpenAppend(int number, const QString& path);

// Bytes exactly as given (the caller has encoded them and added the line ends).
sys::Status WriteBytes(int number, QByteArrayView bytes);
// Bytes written past the system's cache, straight from `bytes` to the disk: for long writes,
// which would otherwise cost a copy of every byte and push everything else out of the cache.
// `bytes` must start on a kDirectBlock boundary in memory, be whole blocks long, and go at a
// file end on a block boundary. Where the file system refuses that, they are written as
// WriteBytes would, and so is everything after; any other failure is the write's own.
constexpr qsizetype kDirectBlock = 4096;
sys::Status WriteDirect(int number, QByteArrayView bytes);
// Everything written so far has reached the file (and, where the system can say so, the disk).
sys::Status Flush(int number);

// What the file under `number` was before it was opened; nothing when the number is not open.
std::optional<Before> before(int number);
// Closes the file under `number` and puts it back as it was before it was opened: cut back to
// its former length, or removed when the open created it.
sys::Status Rollback(int number);
// The same for a file that is no longer open.
sys::Status Restore(const Before& before);

sys::Status Close(int number);
// Closes every open file, even when some close fails; reports the first failure.
sys::Status CloseAll();

// Text in code page 1252; characters it lacks become "?".
QByteArray toAnsi(QStringView text);

} // namespace textfiles
