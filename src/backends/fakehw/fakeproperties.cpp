#include <Vorlix/private/fakehw/fakeproperties_p.h>

#include <map>

namespace Vorlix::Backends::Fake
{
namespace
{
// A null key and an empty one are one key to a map, but readers of a file tell them apart.
bool sameText(const QString &a, const QString &b)
{
    return a == b && a.isNull() == b.isNull();
}
}

FakePropertyList FakePropertyList::fromMap(const QMap<QString, QVariant> &map)
{
    FakePropertyList list;
    if (map.isEmpty()) {
        return list;
    }
    list.m_keys = new Keys;
    list.m_keys->names = map.keys();
    list.m_entries.reserve(map.size());
    quint32 key = 0;
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        list.m_entries.append({ key++, it.value() });
    }
    return list;
}

QMap<QString, QVariant> FakePropertyList::toMap() const
{
    // Already in order: each node goes in at the end, without a search, and without the
    // detach check of every QMap insertion.
    std::map<QString, QVariant> map;
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        map.emplace_hint(map.cend(), keyAt(i), valueAt(i));
    }
    return QMap<QString, QVariant>(std::move(map));
}

QStringList FakePropertyList::keys() const
{
    QStringList list;
    list.reserve(m_entries.size());
    for (qsizetype i = 0; i < m_entries.size(); ++i) {
        list.append(keyAt(i));
    }
    return list;
}

qsizetype FakePropertyList::lowerBound(QStringView key) const
{
    // QString's operator<, which orders QMap<QString, ...>: code unit by code unit.
    qsizetype first = 0;
    qsizetype count = m_entries.size();
    while (count > 0) {
        const qsizetype half = count / 2;
        if (QStringView(keyAt(first + half)) < key) {
            first += half + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return first;
}

const QVariant *FakePropertyList::find(QStringView key) const
{
    const qsizetype at = lowerBound(key);
    return at < m_entries.size() && keyAt(at) == key ? &m_entries.at(at).value : nullptr;
}

bool FakePropertyList::insert(const QString &key, const QVariant &value)
{
    const qsizetype at = lowerBound(key);
    if (at < m_entries.size() && keyAt(at) == key) {
        m_entries[at].value = value;
        return true;
    }
    // A key new to this list: found in the table, or added to a table of this list's own.
    // The table is shared by the machine's devices in every thread, so it is copied first.
    qsizetype number = -1;
    for (qsizetype i = 0; m_keys && i < m_keys->names.size() && number < 0; ++i) {
        number = sameText(m_keys->names.at(i), key) ? i : -1;
    }
    if (number < 0) {
        if (!m_keys) {
            m_keys = new Keys;
        }
        m_keys.detach();
        number = m_keys->names.size();
        m_keys->names.append(key);
    }
    m_entries.insert(at, FakeProperty { quint32(number), value });
    return false;
}

bool FakePropertyList::remove(QStringView key)
{
    const qsizetype at = lowerBound(key);
    if (at == m_entries.size() || keyAt(at) != key) {
        return false;
    }
    m_entries.remove(at);
    return true;
}

FakePropertyList::Builder::Builder()
    : m_keys(new Keys)
{
    m_list.m_keys = m_keys;
}

void FakePropertyList::Builder::insert(const QString &key, const QVariant &value)
{
    const qsizetype at = m_list.lowerBound(key);
    if (at < m_list.m_entries.size() && m_list.keyAt(at) == key) {
        m_list.m_entries[at].value = value;
        return;
    }
    // The lists taken already share the table: it only grows, so their numbers hold.
    quint32 number = m_nullKey;
    if (!key.isNull()) {
        const auto found = m_index.constFind(key);
        number = found == m_index.constEnd() ? noKey : found.value();
    }
    if (number == noKey) {
        number = quint32(m_keys->names.size());
        m_keys->names.append(key);
        if (key.isNull()) {
            m_nullKey = number;
        } else {
            m_index.insert(key, number);
        }
    }
    m_list.m_entries.insert(at, FakeProperty { number, value });
}

FakePropertyList FakePropertyList::Builder::take()
{
    FakePropertyList list;
    if (!m_list.m_entries.isEmpty()) {
        list.m_keys = m_keys;
        list.m_entries = QList<FakeProperty>(m_list.m_entries.cbegin(), m_list.m_entries.cend());
        m_list.m_entries.clear();
    }
    return list;
}
}
