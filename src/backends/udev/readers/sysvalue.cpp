#include "readers/sysvalue_p.h"

#include <QStringDecoder>

namespace Vorlix::Backends::UDev::SysValue
{
qlonglong toNumber(const QByteArray &value, bool *ok)
{
    bool parsed = false;
    // Strictly decimal: blanks, signs after digits, "0x" and exponents are no number here.
    const qlonglong number = value.isEmpty() ? 0 : value.toLongLong(&parsed, 10);
    if (ok) {
        *ok = parsed;
    }
    return parsed ? number : 0;
}

QString toText(const QByteArray &value)
{
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(value);
    if (decoder.hasError()) {
        text = QString::fromLatin1(value);
    }
    QString clean;
    clean.reserve(text.size());
    for (const QChar c : std::as_const(text)) {
        // C0, DEL and C1 (what Latin-1 bytes 0x80 to 0x9f become) alike.
        if (c.category() != QChar::Other_Control) {
            clean.append(c);
        }
    }
    return clean.trimmed();
}
}
