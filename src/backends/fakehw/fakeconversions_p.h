#ifndef VORLIX_FAKECONVERSIONS_P_H
#define VORLIX_FAKECONVERSIONS_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/private/fakehw/fakekeys_p.h>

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
/// The name of @p key as a property-map key, sharing the key's characters.
inline QString keyName(const FakeKey &key)
{
    return QString::fromRawData(key.name.data(), key.name.size());
}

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

/**
 * Texts and the values they stand for, kept as two arrays so that the texts can be handed
 * out as the null-terminated list FakeKey::texts. Made at compile time by textMap().
 */
template<typename T, std::size_t N>
struct TextMap
{
    const char *texts[N + 1];
    T values[N];
};

template<typename T, std::size_t N>
constexpr TextMap<T, N> textMap(const std::pair<const char *, T> (&entries)[N])
{
    TextMap<T, N> map {};
    for (std::size_t i = 0; i < N; ++i) {
        map.texts[i] = entries[i].first;
        map.values[i] = entries[i].second;
    }
    map.texts[N] = nullptr;
    return map;
}

/// The value of the first text of @p map that equals @p text exactly, else @p fallback.
template<typename T, std::size_t N>
T mapped(const QString &text, const TextMap<T, N> &map, T fallback)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (text == QLatin1String(map.texts[i])) {
            return map.values[i];
        }
    }
    return fallback;
}

/// The OR of the values of every list part found in @p map.
template<typename T, std::size_t N>
int bits(const QStringList &parts, const TextMap<T, N> &map)
{
    int result = 0;
    for (const QString &part : parts) {
        for (std::size_t i = 0; i < N; ++i) {
            if (part == QLatin1String(map.texts[i])) {
                result |= int(map.values[i]);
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
