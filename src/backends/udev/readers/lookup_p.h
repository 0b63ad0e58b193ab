#ifndef VORLIX_UDEV_LOOKUP_P_H
#define VORLIX_UDEV_LOOKUP_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <QByteArray>
#include <QLatin1String>
#include <QString>

#include <cstddef>
#include <type_traits>
#include <utility>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
namespace Detail
{
template<typename Key, typename TableKey>
bool sameKey(const Key &key, const TableKey &tableKey)
{
    return key == tableKey;
}
inline bool sameKey(const QString &key, const char *tableKey)
{
    return key == QLatin1String(tableKey);
}
}

/// The value that @p table pairs with @p key, or @p fallback: the one lookup of the
/// backend's word and code tables. Text keys compare with the table's Latin-1 words.
template<typename Key, typename TableKey, typename T, std::size_t N>
T lookup(const Key &key, const std::pair<TableKey, T> (&table)[N],
    typename std::common_type<T>::type fallback)
{
    for (const auto &entry : table) {
        if (Detail::sameKey(key, entry.first)) {
            return entry.second;
        }
    }
    return fallback;
}
}
}
}

#endif
