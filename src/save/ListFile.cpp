#include "ListFile.h"

#include "ListText.h"
#include "PrimeStore.h"

#include <QDir>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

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

sys::Status listfile::writeBlock(int fileNumber, const QString& shortDate, const PrimeStore& items,
                                 Progress* progress) {
    const auto buffer = std::make_unique<char[]>(kChunkBytes);
    char* const begin = buffer.get();
    char* const end = begin + kChunkBytes;
    char* p = begin;
    int64_t written = 0; // items in the chunks gone out
    auto drain = [&](int64_t upTo) -> sys::Status {
        if (progress && progress->cancelled.load(std::memory_order_relaxed))
            return sys::Error{ECANCELED};
        if (progress && progress->beforeChunk)
            progress->beforeChunk(written);
        const sys::Status s = textfiles::WriteBytes(fileNumber, {begin, p - begin});
        p = begin;
        if (!s)
            return s;
        written = upTo;
        if (progress)
            progress->written.store(written, std::memory_order_relaxed);
        return s;
    };

    QByteArray head = textfiles::toAnsi(header(shortDate));
    head.append("\r\n", 2);
    if (head.size() <= kChunkBytes) {
        std::memcpy(p, head.constData(), static_cast<size_t>(head.size()));
        p += head.size();
    } else if (const auto s = textfiles::WriteBytes(fileNumber, head); !s) {
        return s;
    }

    // The count is read once; a full buffer goes to the file and is filled again.
    const int64_t count = items.size();
    for (int64_t next = 0;;) {
        const auto filled =
            listtext::formatLines(items, next, count, p, static_cast<size_t>(end - p));
        p += filled.bytes;
        next = filled.next;
        if (next == count)
            return drain(next);
        if (const auto s = drain(next); !s)
            return s;
    }
}
