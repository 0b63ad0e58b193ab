/*
 * Keeps device records by UDI together with indexes for read order, parent, sysfs path and group.
 * insert() and take() update these together and drop the cached answers, while order() and
 * answer() rebuild their lists only when asked after a change. Group member lists are set
 * separately through setGroup().
 */
#include "store/devicelist_p.h"

#include <algorithm>

namespace Vorlix::Backends::UDev
{
using Type = Vorlix::DeviceInterface::Type;

// The UDI must not be listed already: a second insert would leave its earlier position in
// m_sequence, and order() would name it twice.
void DeviceList::insert(const RecordPointer &record, const QString &group)
{
    const QString &udi = record->base.udi;
    m_records.insert(udi, record);
    m_position.insert(udi, m_nextPosition);
    m_sequence.emplace_hint(m_sequence.end(), m_nextPosition++, udi);
    m_orderStale = true;
    m_answers.clear();
    addChild(record->data.parentUdi, udi);
    const QString &sysPath = record->base.sysPath;
    if (!sysPath.isEmpty() && !m_udiBySysPath.contains(sysPath)) {
        m_udiBySysPath.insert(sysPath, udi);
    }
    if (!group.isEmpty()) {
        m_groupOf.insert(udi, group);
    }
}

RecordPointer DeviceList::take(const QString &udi)
{
    const RecordPointer record = m_records.take(udi);
    if (!record) {
        return record;
    }
    const auto at = m_position.constFind(udi);
    if (at != m_position.cend()) {
        m_sequence.erase(at.value());
        m_position.erase(at);
        m_orderStale = true;
    }
    m_answers.clear();
    removeChild(record->data.parentUdi, udi);
    const auto bySysPath = m_udiBySysPath.constFind(record->data.sysPath);
    // Devices can share a sysfs path, and the entry belongs to the first one inserted. Taking
    // another of them must leave it in place.
    if (bySysPath != m_udiBySysPath.cend() && bySysPath.value() == udi) {
        m_udiBySysPath.erase(bySysPath);
    }
    const QString group = m_groupOf.take(udi);
    const auto members = m_groups.find(group);
    if (members != m_groups.end()) {
        members->removeAll(udi);
        // An emptied group is dropped so that hasGroup() turns false with its last member.
        if (members->isEmpty()) {
            m_groups.erase(members);
        }
    }
    return record;
}

// Moves the child index only. Cached answers filter on the record's own parentUdi, so a changed
// parent also needs dropAnswers().
void DeviceList::reparent(const QString &udi, const QString &oldParent, const QString &newParent)
{
    removeChild(oldParent, udi);
    addChild(newParent, udi);
}

QStringList DeviceList::childrenLatestFirst(const QString &udi) const
{
    const auto below = m_children.constFind(udi);
    if (below == m_children.cend()) {
        return {};
    }
    QList<std::pair<quint64, QString>> found;
    found.reserve(below->size());
    for (const QString &child : *below) {
        found.append({ m_position.value(child), child });
    }
    // The child set has no order, so positions supply it: children at 4, 9 and 7 come out as 9, 7,
    // 4.
    std::sort(found.begin(), found.end());
    QStringList result;
    result.reserve(found.size());
    for (auto it = found.crbegin(); it != found.crend(); ++it) {
        result.append(it->second);
    }
    return result;
}

const QStringList &DeviceList::order() const
{
    if (m_orderStale) {
        m_orderList.clear();
        m_orderList.reserve(qsizetype(m_sequence.size()));
        for (const auto &entry : m_sequence) {
            m_orderList.append(entry.second);
        }
        m_orderStale = false;
    }
    return m_orderList;
}

// An empty parentUdi matches any parent and Type::Unknown any type. The returned reference points
// into m_answers, so copy the list before changing the devices or asking another query.
const QStringList &DeviceList::answer(const QString &parentUdi, Type type)
{
    const std::pair<QString, int> key(parentUdi, int(type));
    auto found = m_answers.constFind(key);
    if (found == m_answers.cend()) {
        QStringList result;
        for (const QString &udi : order()) {
            const DeviceData &data = m_records.find(udi).value()->data;
            if ((parentUdi.isEmpty() || data.parentUdi == parentUdi)
                && (type == Type::Unknown || data.offers(type))) {
                result.append(udi);
            }
        }
        found = m_answers.insert(key, result);
    }
    return found.value();
}

QString DeviceList::nearestAbove(const QString &sysPath) const
{
    QStringView path(sysPath);
    // Cuts one component at a time and never tries the path itself: "/sys/a/b" looks up "/sys/a",
    // then "/sys", and ends at the leading slash.
    for (qsizetype slash = path.lastIndexOf(QLatin1Char('/')); slash > 0;
         slash = path.lastIndexOf(QLatin1Char('/'))) {
        path.truncate(slash);
        const auto it = m_udiBySysPath.constFind(path.toString());
        if (it != m_udiBySysPath.cend()) {
            return it.value();
        }
    }
    return QString();
}

void DeviceList::addChild(const QString &parentUdi, const QString &udi)
{
    if (!parentUdi.isEmpty()) {
        m_children[parentUdi].insert(udi);
    }
}

void DeviceList::removeChild(const QString &parentUdi, const QString &udi)
{
    const auto it = m_children.find(parentUdi);
    if (it != m_children.end()) {
        it->remove(udi);
        // Parents without children keep no entry, so childrenLatestFirst() finds none for them.
        if (it->isEmpty()) {
            m_children.erase(it);
        }
    }
}
}
