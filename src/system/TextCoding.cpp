#include "TextCoding.h"

#include <QString>
#include <QStringDecoder>

namespace {
QStringDecoder cp1252Decoder() {
    QStringDecoder decoder("windows-1252");
    if (!decoder.isValid())
        qFatal("TextCoding: Qt offers no code page 1252 (built without ICU?)");
    return decoder;
}

// The code page's 256 characters in the order of their bytes. Writing goes through this
// table rather than through QStringEncoder, which writes nothing at all for the invisible
// characters the code page lacks (U+200B, U+FEFF, ...) and 0x1A for the others.
const QString& cp1252Characters() {
    static const QString characters = [] {
        QByteArray bytes(256, 0);
        for (int b = 0; b < 256; ++b)
            bytes[b] = static_cast<char>(b);
        return QString(cp1252Decoder().decode(bytes));
    }();
    return characters;
}
} // namespace

QByteArray textcoding::toCp1252(QStringView text) {
    QByteArray out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const qsizetype byte = cp1252Characters().indexOf(c);
        out.append(byte < 0 ? '?' : static_cast<char>(byte));
    }
    return out;
}

std::string textcoding::cp1252ToUtf8(std::string_view bytes) {
    return QString(cp1252Decoder().decode(QByteArrayView(bytes))).toStdString();
}

bool textcoding::isUtf8(std::string_view s) {
    return QUtf8StringView(s.data(), qsizetype(s.size())).isValidUtf8();
}

std::string textcoding::utf16leToUtf8(std::string_view bytes) {
    const QByteArrayView whole(bytes.data(), qsizetype(bytes.size() & ~std::size_t(1)));
    return QString(QStringDecoder(QStringConverter::Utf16LE).decode(whole)).toStdString();
}
