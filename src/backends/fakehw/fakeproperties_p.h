#ifndef VORLIX_FAKEPROPERTIES_P_H
#define VORLIX_FAKEPROPERTIES_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/vorlix_export.h>

#include <QExplicitlySharedDataPointer>
#include <QHash>
#include <QList>
#include <QMap>
#include <QSharedData>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Vorlix
{
namespace Backends
{
namespace Fake
{
/// One property of a fake device: its key, as a place in the list's key table, and its value.
struct FakeProperty
{
    quint32 key;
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
 * The properties of one fake device, in the key order of QMap<QString, QVariant>. A machine
 * holds a dozen properties for each of its many devices, most never changed: a map would
 * spend a node and a key string on each. Here they are one array of (key number, value)
 * pairs, the key texts in one table shared by every device of the machine. Implicitly
 * shared, so the devices of every thread that read a machine share its arrays and its table
 * until one of them changes.
 */
class VORLIX_EXPORT FakePropertyList
{
public:
    class Builder;

    FakePropertyList() = default;

    static FakePropertyList fromMap(const QMap<QString, QVariant> &map);
    QMap<QString, QVariant> toMap() const;

    bool isEmpty() const { return m_entries.isEmpty(); }
    qsizetype size() const { return m_entries.size(); }
    const QString &keyAt(qsizetype i) const { return m_keys->names.at(m_entries.at(i).key); }
    const QVariant &valueAt(qsizetype i) const { return m_entries.at(i).value; }
    QStringList keys() const;

    /// The value under @p key, or null when the key is absent.
    const QVariant *find(QStringView key) const;
    QVariant value(QStringView key) const
    {
        const QVariant *found = find(key);
        return found ? *found : QVariant();
    }
    bool contains(QStringView key) const { return find(key) != nullptr; }

    /// Stores @p value under @p key; returns whether the key was present already.
    bool insert(const QString &key, const QVariant &value);
    /// Removes @p key; returns whether it was present.
    bool remove(QStringView key);

private:
    struct Keys : QSharedData
    {
        QStringList names;
    };
    /// The place of the first entry whose key is not less than @p key.
    qsizetype lowerBound(QStringView key) const;

    QList<FakeProperty> m_entries;
    QExplicitlySharedDataPointer<Keys> m_keys;
};

/// Builds the lists of one machine, every key text stored once for all of them.
class VORLIX_EXPORT FakePropertyList::Builder
{
public:
    Builder();
    /// Stores @p value under @p key in the list being built, replacing an earlier value.
    void insert(const QString &key, const QVariant &value);
    /// The list built since the last take(), in an array of exactly its size.
    FakePropertyList take();

private:
    static constexpr quint32 noKey = ~0u;

    FakePropertyList m_list; // reused: its capacity stays
    QExplicitlySharedDataPointer<Keys> m_keys;
    QHash<QString, quint32> m_index; // of every key but the null one
    quint32 m_nullKey = noKey;
};
}
}
}

#endif
