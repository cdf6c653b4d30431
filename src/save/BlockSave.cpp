#include "BlockSave.h"

#include "PrimeStore.h"
#include "TextFiles.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <memory>

namespace {
// How often the caller hears how far the writing is.
constexpr int kShowEveryMs = 100;
// The writer's stack: formatting and writing need little, and under an address-space limit a
// thread's usual 8 MiB could be what a full list leaves.
constexpr uint kStackBytes = 256 * 1024;
} // namespace

BlockSave::BlockSave(int fileNumber, const QString& shortDate, const PrimeStore& items,
                     std::function<void(int64_t written)> beforeChunk)
    : m_fileNumber(fileNumber), m_shortDate(shortDate),
      m_items(items), m_progress{0, false, std::move(beforeChunk)} {}

sys::Status BlockSave::write() {
    sys::Status s = listfile::writeBlock(m_fileNumber, m_shortDate, m_items, &m_progress);
    if (s)
        s = textfiles::Flush(m_fileNumber);
    return s;
}

sys::Status BlockSave::run(const Shown& shown) {
    const int64_t total = m_items.size();
    shown(0, total);
    sys::Status s;
    const std::unique_ptr<QThread> writer(QThread::create([this, &s] { s = write(); }));
    writer->setStackSize(kStackBytes);
    QEventLoop loop;
    // Queued: finished() comes from the writer, and quits the loop once it runs.
    QObject::connect(writer.get(), &QThread::finished, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    QTimer timer;
    timer.setInterval(kShowEveryMs);
    QObject::connect(&timer, &QTimer::timeout, &loop,
                     [&] { shown(m_progress.written.load(std::memory_order_relaxed), total); });
    writer->start();
    if (!writer->isRunning() && !writer->isFinished()) {
        s = write(); // no thread to be had: the window waits, as saves always did
    } else {
        timer.start();
        loop.exec();
        writer->wait();
    }
    shown(s ? total : m_progress.written.load(std::memory_order_relaxed), total);
    return s;
}

void BlockSave::cancel() {
    m_progress.cancelled.store(true, std::memory_order_relaxed);
}

bool BlockSave::cancelled() const {
    return m_progress.cancelled.load(std::memory_order_relaxed);
}
