#ifndef VORLIX_UDEV_DEVICELIST_P_H
#define VORLIX_UDEV_DEVICELIST_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "store/devicerecord_p.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <map>
#include <utility>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
/**
 * The devices a manager lists: their records in read order, with the indexes that keep
 * every change as cheap whatever the number of devices, and the answers to the queries
 * asked since the list last changed. It announces nothing; its RecordStore does.
 */
class DeviceList
{
public:
    RecordPointer record(const QString &udi) const { return m_records.value(udi); }
    bool contains(const QString &udi) const { return m_records.contains(udi); }
    const QHash<QString, RecordPointer> &records() const { return m_records; }

    /// Lists @p record after every other, as a member of @p group (none when empty).
    void insert(const RecordPointer &record, const QString &group);
    /// Takes the device out of the list and its indexes; null when it is not listed.
    RecordPointer take(const QString &udi);
    /// The device @p udi now names @p newParent instead of @p oldParent.
    void reparent(const QString &udi, const QString &oldParent, const QString &newParent);
    /// The listed devices that name @p udi as their parent, the latest read first.
    QStringList childrenLatestFirst(const QString &udi) const;

    /// The devices in read order, as handed out; made again after a change.
    const QStringList &order() const;
    /// The devices of @p type below @p parentUdi (either may be left open), in read order.
    /// Asked again, it hands out the very same list, which tells the registry that the
    /// records it made for it still stand. A device coming, going, or changing its
    /// interfaces or parent (dropAnswers()) drops them all; order itself is such an answer
    /// and changes only then.
    const QStringList &answer(const QString &parentUdi, Vorlix::DeviceInterface::Type type);
    void dropAnswers() { m_answers.clear(); }

    /// The first device read from @p sysPath's nearest listed ancestor; null for none.
    QString nearestAbove(const QString &sysPath) const;

    /// The devices read together from one kernel device, by its name, in read order.
    QStringList group(const QString &name) const { return m_groups.value(name); }
    bool hasGroup(const QString &name) const { return m_groups.contains(name); }
    void setGroup(const QString &name, const QStringList &udis) { m_groups.insert(name, udis); }
    void dropGroup(const QString &name) { m_groups.remove(name); }
    QStringList takeGroup(const QString &name) { return m_groups.take(name); }
    QString groupOf(const QString &udi) const { return m_groupOf.value(udi); }

private:
    void addChild(const QString &parentUdi, const QString &udi);
    void removeChild(const QString &parentUdi, const QString &udi);

    QHash<QString, RecordPointer> m_records;
    /// Read order as positions, so that a removal costs the same whatever the number
    /// of devices.
    std::map<quint64, QString> m_sequence;
    QHash<QString, quint64> m_position;
    quint64 m_nextPosition = 0;
    mutable QStringList m_orderList;
    mutable bool m_orderStale = false;
    QHash<QString, QStringList> m_groups;
    QHash<QString, QString> m_groupOf;
    /// The first device read from each kernel device (a drive, not its disc).
    QHash<QString, QString> m_udiBySysPath;
    QHash<std::pair<QString, int>, QStringList> m_answers;
    /// The listed devices that name each UDI as their parent: a removal finds a device's
    /// children without walking every device.
    QHash<QString, QSet<QString>> m_children;
};
}
}
}

#endif
