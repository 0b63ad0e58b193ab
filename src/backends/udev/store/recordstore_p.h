#ifndef VORLIX_UDEV_RECORDSTORE_P_H
#define VORLIX_UDEV_RECORDSTORE_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "readers/mounttable_p.h"
#include "readers/sysfs_p.h"
#include "store/devicelist_p.h"
#include "store/devicesource_p.h"
#include "store/mountoverlay_p.h"

#include <QObject>
#include <QSet>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
/**
 * The devices of one manager: a record per device in the DeviceList, the mount table laid
 * over the block devices (MountOverlay). The sources store into it; it works out what
 * appeared, changed and went, tells each record's own signals and announces the rest with
 * its signals, which the manager relays as its own. Until startAnnouncing() it tells
 * nothing: what is stored while the manager is built is the state it starts with.
 */
class RecordStore : public QObject, public DeviceStore
{
    Q_OBJECT
public:
    /// @p abandon is called with each device that goes, before deviceRemoved, so that the
    /// requests running for it are answered while its objects still relay them.
    RecordStore(const Options &options, std::function<void(DeviceRecord *)> abandon);
    ~RecordStore() override;

    // DeviceStore
    void replaceGroup(const QString &group, const QList<DeviceData> &devices) override;
    void removeGroup(const QString &group) override;
    bool hasGroup(const QString &group) const override { return m_list.hasGroup(group); }
    void removeDevice(const QString &udi) override;
    RecordPointer record(const QString &udi) const override { return m_list.record(udi); }
    const Sysfs &sysfs() const override { return m_sysfs; }
    const Options &options() const override { return m_options; }
    QString udiPrefix() const override { return m_prefix; }
    QString computerUdi() const override { return m_computerUdi; }
    QString nearestDevice(const QString &sysPath) const override;
    void holdAnnouncements() override { ++m_holds; }
    void releaseAnnouncements() override;

    /// The devices in read order (DeviceList::order()).
    const QStringList &order() const { return m_list.order(); }
    /// The devices of @p type below @p parentUdi, the same list while it stands
    /// (DeviceList::answer()).
    const QStringList &answer(const QString &parentUdi, Vorlix::DeviceInterface::Type type)
    {
        return m_list.answer(parentUdi, type);
    }
    /// What the UDI of every network share starts with.
    QString sharePrefix() const { return m_sharePrefix; }

    /// From now on every change is announced.
    void startAnnouncing() { m_silent = false; }

    /// Stores @p computer and every device @p sources read, with the mount table laid over
    /// them. @p again: the machine is read again after events were lost, and the devices that
    /// are not read again go, children first; shares follow the mount table instead.
    void enumerate(const DeviceData &computer,
        const std::vector<std::unique_ptr<DeviceSource>> &sources, bool again);
    /// The mount table to lay over the block devices from now on: what the devices stored
    /// next are given, and what refreshMounts() applies to those listed.
    void setMountEntries(const QList<MountEntry> &entries) { m_mountEntries = entries; }
    /// Lays the mount table over every block device again and announces what differs.
    void refreshMounts();
    /// Makes @p shares the network shares listed: the others go.
    void replaceShares(const QList<DeviceData> &shares);

Q_SIGNALS:
    void deviceAdded(const QString &udi);
    void deviceRemoved(const QString &udi);
    /// Once for each listed device that changed, after its own signals, when the
    /// announcements are released.
    void devicePropertiesChanged(const QString &udi);

private:
    /// Adds the device, or brings the existing one up to date, announcing what changed.
    /// @p fromSysfs: @p base was read afresh, not taken from the record to apply mounts to.
    void store(const DeviceData &base, const QString &group, bool fromSysfs = true);
    /// Takes the device out of the list, whatever is below it.
    void remove(const QString &udi);
    /// @p udi changed: told once the announcements are released.
    void noteChanged(const QString &udi);
    void indexMounts();
    void indexSpreadFileSystems();

    Options m_options;
    Sysfs m_sysfs;
    std::function<void(DeviceRecord *)> m_abandon;
    QString m_prefix = QStringLiteral(VORLIX_UDEV_UDI_PREFIX);
    QString m_computerUdi = m_prefix + QLatin1String("/computer");
    QString m_sharePrefix = m_prefix + QLatin1String("/share");

    /// The devices listed, in read order.
    DeviceList m_list;
    QList<MountEntry> m_mountEntries;
    MountOverlay m_overlay;
    /// While the machine is read again: every device stored meanwhile.
    QSet<QString> *m_seen = nullptr;
    bool m_silent = true;
    /// The devices changed while announcements are held, in the order they changed.
    QStringList m_changed;
    QSet<QString> m_changedSet;
    int m_holds = 0;
};
}
}
}

#endif
