#ifndef VORLIX_FAKECONVERSIONS_P_H
#define VORLIX_FAKECONVERSIONS_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/vorlix_export.h>

#include <QDateTime>
#include <QStringList>
#include <QVariant>

#include <cstddef>
#include <utility>

namespace Vorlix
{
namespace Backends
{
namespace Fake
{
/**
 * How every fake interface reads a property value. Machine files store text; slots
 * may store any variant. Text is parsed strictly: a number that does not fit the
 * type reads as 0 (QVariant's own string conversion would wrap it around).
 */
namespace Convert
{
VORLIX_EXPORT QString toText(const QVariant &value);
/// False for an absent value, the empty text, "0" and "false" in any case.
VORLIX_EXPORT bool toBool(const QVariant &value);
VORLIX_EXPORT int toInt(const QVariant &value);
VORLIX_EXPORT qlonglong toLongLong(const QVariant &value);
VORLIX_EXPORT qulonglong toULongLong(const QVariant &value);
VORLIX_EXPORT double toDouble(const QVariant &value);
/// ISO 8601 text; an invalid date-time otherwise.
VORLIX_EXPORT QDateTime toDateTime(const QVariant &value);
/// The text, white space simplified when asked, split at every comma with empty parts kept.
VORLIX_EXPORT QStringList toList(const QVariant &value, bool simplify);

/// The value of the first entry of @p table whose text equals @p text exactly, else @p fallback.
template<typename T, std::size_t N>
T mapped(const QString &text, const std::pair<const char *, T> (&table)[N], T fallback)
{
    for (const auto &entry : table) {
        if (text == QLatin1String(entry.first)) {
            return entry.second;
        }
    }
    return fallback;
}

/// The OR of the bits of every list part found in @p table.
template<typename T, std::size_t N>
int bits(const QStringList &parts, const std::pair<const char *, T> (&table)[N])
{
    int result = 0;
    for (const QString &part : parts) {
        for (const auto &entry : table) {
            if (part == QLatin1String(entry.first)) {
                result |= int(entry.second);
                break;
            }
        }
    }
    return result;
}
}
}
}
}

#endif
