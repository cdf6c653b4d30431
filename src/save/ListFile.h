#pragma once
// The prime list file: where a save goes and what one save appends. A block is a header line
// "---Tamizo, <date>---" and then one line per list item, every line ending in CR LF, in code
// page 1252. The numbers' lines are formatted straight from the store into a buffer (ListText)
// and the file table gets whole chunks, so its cost is one pass over the list. A block may be
// written on a thread of its own: it only reads the store, and tells how far it is through a
// Progress that another thread may read and use to stop it.
// It neither opens nor closes the file, and shows nothing.

#include "TextFiles.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <functional>

class PrimeStore;

namespace listfile {

// Bytes gathered before they go to the file. Raising it (or the formatting below it) is all a
// faster writer needs to touch.
constexpr qsizetype kChunkBytes = 1024 * 1024;

// The folder with the platform's separator appended unless it already ends in one, then the
// name exactly as typed, then ".txt".
QString fullName(const QString& folder, const QString& name, QChar separator);
// True when the typed name holds a folder separator ("/", and on Windows also "\").
bool nameHasSeparator(const QString& name);
// True when the typed name holds a control character: below U+0020 (a line break, a tab, ...),
// DEL or U+0080 to U+009F.
bool nameHasControl(const QString& name);
// The text as one line, for a box: each character below U+0020 and DEL shown by its symbol
// ("\n" as U+240A, "\t" as U+2409), every other control character and line or paragraph
// separator as U+FFFD.
QString oneLine(const QString& text);

// The header line, without its line end.
QString header(const QString& shortDate);

// How far a block is, for another thread to read, and that thread's request to stop it; and
// what runs on the writing thread before each chunk goes to the file, with the items written so
// far (a slow disk, for a test).
struct Progress {
    std::atomic<int64_t> written{0}; // items whose lines have gone to the file
    std::atomic<bool> cancelled{false};
    std::function<void(int64_t written)> beforeChunk;
};

// Appends one block to the file open under `fileNumber`: the header for `shortDate`, then the
// decimal text of every item, in order. Reports the first write that failed; ECANCELED when
// `progress` was cancelled before the last chunk went out (what went before stays written).
sys::Status writeBlock(int fileNumber, const QString& shortDate, const PrimeStore& items,
                       Progress* progress = nullptr);

} // namespace listfile
