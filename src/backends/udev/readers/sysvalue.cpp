#include "readers/sysvalue_p.h"

#include <QStringDecoder>
#include <QVarLengthArray>

namespace Vorlix::Backends::UDev::SysValue
{
namespace
{
char32_t unit(QChar c)
{
    return c.unicode();
}

char32_t unit(char c)
{
    return uchar(c);
}

// The code point of the UTF-8 sequence at @p s, and its length; 0 when the bytes there are
// none (a stray byte, a sequence cut short, overlong, a surrogate or beyond U+10FFFF), the
// same bytes as QStringDecoder rejects.
int sequence(const uchar *s, qsizetype available, char32_t *codePoint)
{
    const uchar lead = s[0];
    int length = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (lead < 0x80) {
        *codePoint = lead;
        return 1;
    }
    if ((lead & 0xe0) == 0xc0) {
        length = 2;
        c = lead & 0x1f;
        least = 0x80;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3;
        c = lead & 0x0f;
        least = 0x800;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4;
        c = lead & 0x07;
        least = 0x10000;
    } else {
        return 0;
    }
    if (available < length) {
        return 0;
    }
    for (int i = 1; i < length; ++i) {
        if ((s[i] & 0xc0) != 0x80) {
            return 0;
        }
        c = (c << 6) | (s[i] & 0x3f);
    }
    if (c < least || c > 0x10ffff || (c >= 0xd800 && c <= 0xdfff)) {
        return 0;
    }
    *codePoint = c;
    return length;
}

bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7f && c <= 0x9f);
}
}

qlonglong toNumber(QAnyStringView value, bool *ok, qlonglong min, qlonglong max)
{
    // Digits, signs and blanks are ASCII in every encoding: the value is copied as bytes,
    // and anything else in it makes it no number.
    QVarLengthArray<char, 32> ascii;
    bool clean = true;
    value.visit([&](auto view) {
        for (const auto c : view) {
            const char32_t u = unit(c);
            clean = clean && u < 0x80;
            ascii.append(char(u));
        }
    });
    while (!ascii.isEmpty() && ascii.back() == '\0') {
        ascii.removeLast();
    }
    bool parsed = false;
    qlonglong number = 0;
    // Qt's own parser stops at a NUL and would take "5\0garbage" for 5.
    if (clean && !ascii.isEmpty() && !ascii.contains('\0')) {
        // Strictly decimal: "0x", exponents, fractions and blanks inside are no number here.
        number = QByteArrayView(ascii.constData(), ascii.size()).toLongLong(&parsed, 10);
    }
    parsed = parsed && number >= min && number <= max;
    if (ok) {
        *ok = parsed;
    }
    return parsed ? number : 0;
}

QString toStrictText(QByteArrayView value, Ends ends)
{
    // Device-tree strings end in NUL; any other NUL makes the value binary.
    while (value.endsWith('\0')) {
        value.chop(1);
    }
    bool ascii = true;
    for (const char c : value) {
        if (c == '\0') {
            return QString();
        }
        ascii = ascii && uchar(c) < 0x80;
    }
    QString text;
    if (ascii) {
        // What the kernel and udev write nearly always: no decoder needed.
        text = QString::fromLatin1(value.data(), value.size());
    } else {
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        text = decoder(value);
        if (decoder.hasError()) {
            return QString();
        }
    }
    if (ends == Ends::Trimmed) {
        text = text.trimmed();
    }
    return text.isNull() ? QStringLiteral("") : text;
}

QString toText(QByteArrayView value, Ends ends)
{
    const auto *bytes = reinterpret_cast<const uchar *>(value.data());
    const qsizetype size = value.size();
    QString text;
    text.reserve(size);
    qsizetype i = 0;
    // A byte-order mark opens a file; it is no part of the text (QStringDecoder drops it too).
    if (value.startsWith("\xef\xbb\xbf")) {
        i = 3;
    }
    while (i < size) {
        char32_t c = 0;
        const int length = sequence(bytes + i, size - i, &c);
        if (length == 0) {
            // Not UTF-8: a legacy 8-bit name, taken as Latin-1, which maps every byte.
            c = bytes[i];
        }
        i += qMax(length, 1);
        // C0, DEL and C1 (what Latin-1 bytes 0x80 to 0x9f become) alike.
        if (!isControl(c)) {
            text.append(QChar::fromUcs4(c));
        }
    }
    return ends == Ends::Trimmed ? text.trimmed() : text;
}
}
