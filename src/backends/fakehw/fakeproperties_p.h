#ifndef VORLIX_FAKEPROPERTIES_P_H
#define VORLIX_FAKEPROPERTIES_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>

#include <algorithm>

namespace Vorlix
{
namespace Backends
{
namespace Fake
{
/// One property of a fake device.
struct FakeProperty
{
    QString key;
    QVariant value;
};
}
}
}

Q_DECLARE_TYPEINFO(Vorlix::Backends::Fake::FakeProperty, Q_RELOCATABLE_TYPE);

namespace Vorlix
{
namespace Backends
{
namespace Fake
{
/**
 * The properties of one fake device: (key, value) pairs in one array, in the key order of
 * QMap<QString, QVariant>. A machine holds a dozen properties for each of its many devices,
 * most never changed: a map would spend a node allocation on each. Implicitly shared, so the
 * devices of every thread that read a machine share its arrays until one of them changes.
 */
class FakePropertyList
{
public:
    using Entry = FakeProperty;
    using const_iterator = QList<Entry>::const_iterator;

    FakePropertyList() = default;
    /// Takes @p entries, which must be sorted by key without duplicates.
    explicit FakePropertyList(QList<Entry> entries)
        : m_entries(std::move(entries))
    {
    }

    static FakePropertyList fromMap(const QMap<QString, QVariant> &map)
    {
        QList<Entry> entries;
        entries.reserve(map.size());
        for (auto it = map.cbegin(); it != map.cend(); ++it) {
            entries.append({ it.key(), it.value() });
        }
        return FakePropertyList(std::move(entries));
    }

    QMap<QString, QVariant> toMap() const
    {
        QMap<QString, QVariant> map;
        // Already in order: each node goes in at the end, without a search.
        for (const Entry &entry : m_entries) {
            map.insert(map.cend(), entry.key, entry.value);
        }
        return map;
    }

    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }
    const_iterator begin() const { return m_entries.cbegin(); }
    const_iterator end() const { return m_entries.cend(); }

    QStringList keys() const
    {
        QStringList list;
        list.reserve(m_entries.size());
        for (const Entry &entry : m_entries) {
            list.append(entry.key);
        }
        return list;
    }

    /// The value under @p key, or null when the key is absent.
    const QVariant *find(QStringView key) const
    {
        const auto it = lowerBound(m_entries.cbegin(), m_entries.cend(), key);
        return it != m_entries.cend() && it->key == key ? &it->value : nullptr;
    }
    QVariant value(QStringView key) const
    {
        const QVariant *found = find(key);
        return found ? *found : QVariant();
    }
    bool contains(QStringView key) const { return find(key) != nullptr; }

    /// Stores @p value under @p key; returns whether the key was present already.
    bool insert(const QString &key, const QVariant &value)
    {
        const qsizetype at
            = lowerBound(m_entries.cbegin(), m_entries.cend(), key) - m_entries.cbegin();
        if (at < m_entries.size() && m_entries.at(at).key == key) {
            m_entries[at].value = value;
            return true;
        }
        m_entries.insert(at, Entry { key, value });
        return false;
    }

    /// Removes @p key; returns whether it was present.
    bool remove(QStringView key)
    {
        const auto it = lowerBound(m_entries.cbegin(), m_entries.cend(), key);
        if (it == m_entries.cend() || it->key != key) {
            return false;
        }
        m_entries.remove(it - m_entries.cbegin());
        return true;
    }

    /// Empties the list but keeps its capacity, for reuse as a scratch list.
    void clear() { m_entries.clear(); }
    /// A copy that owns an array of exactly its size.
    FakePropertyList compacted() const
    {
        return FakePropertyList(QList<Entry>(m_entries.cbegin(), m_entries.cend()));
    }

    friend bool operator==(const FakePropertyList &a, const FakePropertyList &b)
    {
        return a.m_entries.size() == b.m_entries.size()
            && std::equal(a.begin(), a.end(), b.begin(), [](const Entry &x, const Entry &y) {
                   return x.key == y.key && x.value == y.value;
               });
    }

private:
    static const_iterator lowerBound(const_iterator first, const_iterator last, QStringView key)
    {
        // QString's operator<, which orders QMap<QString, ...>: code unit by code unit.
        return std::lower_bound(first, last, key,
            [](const Entry &entry, QStringView k) { return QStringView(entry.key) < k; });
    }

    QList<Entry> m_entries;
};
}
}
}

#endif
