/*
 * Checks texts against what the reader of a key can convert faithfully, without reading any
 * device. accepts() picks the test by the key's kind; Enum and Flags compare with the table that
 * acceptedTexts() turns into a list.
 */
#include <Vorlix/private/fakehw/fakekeys_p.h>

#include <QDateTime>
#include <QUrl>

#include <algorithm>
#include <iterator>

namespace Vorlix::Backends::Fake
{
QStringList FakeKey::acceptedTexts() const
{
    QStringList list;
    // Stops at the null entry that ends the table; a null table gives an empty list.
    for (const char *const *text = texts; text && *text; ++text) {
        list.append(QLatin1String(*text));
    }
    return list;
}

bool FakeKey::accepts(const QString &text) const
{
    bool ok = true;
    switch (kind) {
    case Text:
    case TextList:
        break;
    case Bool: {
        static const char *const forms[] = { "", "0", "1", "false", "true" };
        ok = std::any_of(std::begin(forms), std::end(forms), [&text](const char *form) {
            return text.compare(QLatin1String(form), Qt::CaseInsensitive) == 0;
        });
        break;
    }
    // The range counts too: "2147483648" fails here but passes as LongLong.
    case Int:
        (void)text.toInt(&ok);
        break;
    case LongLong:
        (void)text.toLongLong(&ok);
        break;
    case ULongLong:
        (void)text.toULongLong(&ok);
        break;
    case Double:
        (void)text.toDouble(&ok);
        break;
    case DateTime:
        ok = QDateTime::fromString(text, Qt::ISODateWithMs).isValid();
        break;
    case Url:
        ok = QUrl(text, QUrl::TolerantMode).isValid();
        break;
    case IntList: {
        const QString list = simplified ? text.simplified() : text;
        for (const QStringView part : QStringView(list).split(QLatin1Char(','))) {
            (void)part.toInt(&ok);
            // Stop at the first bad part, or the next one would overwrite ok: "1,x,3" would pass.
            // Empty text is refused, as it splits into one empty part.
            if (!ok) {
                break;
            }
        }
        break;
    }
    case Enum:
        ok = acceptedTexts().contains(text);
        break;
    case Flags: {
        const QStringList known = acceptedTexts();
        const QString list = simplified ? text.simplified() : text;
        // Needed before the split, which would yield one empty part and fail the lookup.
        if (list.isEmpty()) {
            break; // no flags
        }
        for (const QString &part : list.split(QLatin1Char(','))) {
            // The match is exact: simplifying "A,  B" leaves "A, B", whose second part " B" keeps
            // its blank and is not "B".
            if (!known.contains(part)) {
                return false;
            }
        }
        break;
    }
    }
    return ok;
}
}

#include "moc_fakekeys_p.cpp"
