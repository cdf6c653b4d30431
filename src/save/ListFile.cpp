#include "ListFile.h"

#include "ListText.h"
#include "PrimeStore.h"

#include <QDir>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

static_assert(listfile::kChunkBytes >= qsizetype(listtext::kLineMax));

QString listfile::fullName(const QString& folder, const QString& name, QChar separator) {
    QString path = folder;
    if (!path.endsWith(separator))
        path += separator;
    return path + name + QStringLiteral(".txt");
}

bool listfile::nameHasSeparator(const QString& name) {
    return name.contains(QLatin1Char('/')) || name.contains(QDir::separator());
}

bool listfile::nameHasControl(const QString& name) {
    return std::any_of(name.begin(), name.end(),
                       [](QChar c) { return c.category() == QChar::Other_Control; });
}

QString listfile::oneLine(const QString& text) {
    QString line = text;
    for (QChar& c : line) {
        if (c.unicode() < 0x20)
            c = QChar(0x2400 + c.unicode());
        else if (c.unicode() == 0x7F)
            c = QChar(0x2421);
        else if (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
                 c == QChar::ParagraphSeparator)
            c = QChar::ReplacementCharacter;
    }
    return line;
}

QString listfile::header(const QString& shortDate) {
    return QStringLiteral("---Tamizo, ") + shortDate + QStringLiteral("---");
}

namespace {
// A chunk buffer on a block boundary, for direct writing.
struct AlignedDelete {
    void operator()(char* p) const {
        ::operator delete[](p, std::align_val_t(textfiles::kDirectBlock));
    }
};
using AlignedBuffer = std::unique_ptr<char[], AlignedDelete>;
} // namespace

sys::Status listfile::writeBlock(int fileNumber, const QString& shortDate, const PrimeStore& items,
                                 Progress* progress) {
    // Long runs of whole blocks go to the disk directly, the rest the ordinary way. The buffer's
    // first byte stands for a file offset on a block boundary: the block holding the file's end
    // at first, then the block holding the first byte not yet written (kept from the chunk
    // before, less than a block).
    constexpr ptrdiff_t kBlock = textfiles::kDirectBlock;
    const AlignedBuffer buffer(static_cast<char*>(
        ::operator new[](size_t(kChunkBytes), std::align_val_t(size_t(kBlock)))));
    char* const begin = buffer.get();
    char* const end = begin + kChunkBytes;
    const std::optional<textfiles::Before> before = textfiles::before(fileNumber);
    const qint64 fileEnd = before ? before->length : 0; // the file is locked: only we write it
    char* from = begin + fileEnd % kBlock;              // the first byte not written
    char* p = from;
    int64_t written = 0; // items whose lines have all gone out
    auto drain = [&](int64_t upTo, bool last) -> sys::Status {
        if (progress && progress->cancelled.load(std::memory_order_relaxed))
            return sys::Error{ECANCELED};
        if (progress && progress->beforeChunk)
            progress->beforeChunk(written);
        // Up to a block boundary the ordinary way, whole blocks directly, and a last part
        // shorter than a block kept for the next chunk, unless this is the last.
        char* const boundary =
            begin + std::min(p - begin, (from - begin + kBlock - 1) / kBlock * kBlock);
        if (boundary > from) {
            if (const auto s = textfiles::WriteBytes(fileNumber, {from, boundary - from}); !s)
                return s;
            from = boundary;
        }
        char* const blocksEnd = begin + (p - begin) / kBlock * kBlock;
        if (blocksEnd > from) {
            if (const auto s = textfiles::WriteDirect(fileNumber, {from, blocksEnd - from}); !s)
                return s;
            from = blocksEnd;
        }
        if (last) {
            if (const auto s = textfiles::WriteBytes(fileNumber, {from, p - from}); !s)
                return s;
            from = p;
        }
        // Items whose line ends are still to go are not written yet.
        const int64_t kept =
            std::count(static_cast<const char*>(from), static_cast<const char*>(p), '\n');
        written = upTo - kept;
        if (progress)
            progress->written.store(written, std::memory_order_relaxed);
        char* const moved = begin + (from - begin) % kBlock;
        std::memmove(moved, from, size_t(p - from));
        p = moved + (p - from);
        from = moved;
        return {};
    };

    QByteArray head = textfiles::toAnsi(header(shortDate));
    head.append("\r\n", 2);
    if (head.size() <= end - p - kBlock) {
        std::memcpy(p, head.constData(), static_cast<size_t>(head.size()));
        p += head.size();
    } else if (const auto s = textfiles::WriteBytes(fileNumber, head); !s) {
        return s;
    } else {
        // The file's end has moved on by a header that took the ordinary way.
        from = p = begin + (fileEnd + head.size()) % kBlock;
    }

    // The count is read once; a full buffer goes to the file and is filled again.
    const int64_t count = items.size();
    for (int64_t next = 0;;) {
        const auto filled =
            listtext::formatLines(items, next, count, p, static_cast<size_t>(end - p));
        p += filled.bytes;
        next = filled.next;
        if (next == count)
            return drain(next, true);
        if (const auto s = drain(next, false); !s)
            return s;
    }
}
