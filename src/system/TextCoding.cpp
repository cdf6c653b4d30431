#include "TextCoding.h"

#include <QString>
#include <QStringDecoder>

#include <cstdint>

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
    std::size_t i = 0;
    while (i < s.size()) {
        const auto lead = static_cast<unsigned char>(s[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t code = 0, least = 0;
        if ((lead & 0xE0) == 0xC0) {
            length = 2, code = lead & 0x1F, least = 0x80;
        } else if ((lead & 0xF0) == 0xE0) {
            length = 3, code = lead & 0x0F, least = 0x800;
        } else if ((lead & 0xF8) == 0xF0) {
            length = 4, code = lead & 0x07, least = 0x10000;
        } else {
            return false;
        }
        if (s.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(s[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = code << 6 | (next & 0x3F);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

std::string textcoding::utf16leToUtf8(std::string_view bytes) {
    const QByteArrayView whole(bytes.data(), qsizetype(bytes.size() & ~std::size_t(1)));
    return QString(QStringDecoder(QStringConverter::Utf16LE).decode(whole)).toStdString();
}
