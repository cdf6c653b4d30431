#pragma once
// One save's writing: the block of the list appended to a file already open in the file table,
// then flushed to the disk, on a thread of its own while the calling thread goes on handling its
// events, so that a slow disk (a write or a flush that takes minutes) never holds a window. It
// tells how far it is and stops at the next chunk when cancelled.
// It neither opens, closes nor puts back the file, shows nothing, and changes no list: the
// caller keeps the store unchanged until run() returns.

#include "ListFile.h"
#include "Result.h"

#include <QString>
#include <functional>

class PrimeStore;

class BlockSave {
  public:
    BlockSave(int fileNumber, const QString& shortDate, const PrimeStore& items,
              std::function<void(int64_t written)> beforeChunk = {});

    // Writes the block and flushes it, handling events until both are done, and tells `shown`
    // how many items have gone to the file, of how many, now and then (at least at the start
    // and at the end). When no thread can be had, the writing is done here, events waiting.
    using Shown = std::function<void(int64_t written, int64_t total)>;
    sys::Status run(const Shown& shown);

    // Asks the writing to stop at its next chunk; run() then gives ECANCELED, unless every chunk
    // had already gone out. Any thread.
    void cancel();
    bool cancelled() const;

  private:
    sys::Status write();

    const int m_fileNumber;
    const QString m_shortDate;
    const PrimeStore& m_items;
    listfile::Progress m_progress;
};
