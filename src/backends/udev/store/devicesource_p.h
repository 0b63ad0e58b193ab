#ifndef VORLIX_UDEV_DEVICESOURCE_P_H
#define VORLIX_UDEV_DEVICESOURCE_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "store/devicerecord_p.h"
#include "udevbackend.h"

#include <QObject>

#include <memory>
#include <vector>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
class Sysfs;
struct UEvent;

/**
 * The device store (RecordStore) as a source sees it. Devices are stored in groups, one per
 * kernel device they are read from (a disk with its partitions and disc, a battery), so
 * that a source re-reads a kernel device and hands over all it found in one go; the store
 * works out what appeared, changed and went, and announces it.
 */
class VORLIX_EXPORT DeviceStore
{
public:
    virtual ~DeviceStore();

    /// Makes @p devices (parents before children) the devices of @p group.
    virtual void replaceGroup(const QString &group, const QList<DeviceData> &devices) = 0;
    virtual void removeGroup(const QString &group) = 0;
    /// Whether @p group holds any device.
    virtual bool hasGroup(const QString &group) const = 0;
    /// Removes the device and everything below it, children first.
    virtual void removeDevice(const QString &udi) = 0;
    virtual RecordPointer record(const QString &udi) const = 0;
    virtual const Sysfs &sysfs() const = 0;
    virtual const Options &options() const = 0;
    virtual QString udiPrefix() const = 0;
    /// The root device, the parent of every device without a better one.
    virtual QString computerUdi() const = 0;
    /// The nearest device above the kernel device @p sysPath that is listed, else the
    /// computer.
    virtual QString nearestDevice(const QString &sysPath) const = 0;
    /// While held, the devices that change are announced at the last release, once each,
    /// after their own signals.
    virtual void holdAnnouncements() = 0;
    virtual void releaseAnnouncements() = 0;
};

/**
 * Reads the devices of some kernel subsystems and follows their events. A source lives in
 * its manager's thread; it may keep timers of its own (a poll) and store from them.
 */
class VORLIX_EXPORT DeviceSource : public QObject
{
    Q_OBJECT
public:
    /// @p subsystems: those whose events it handles (the monitor's filter); @p interfaces:
    /// the types its devices can offer.
    DeviceSource(DeviceStore *store, const QStringList &subsystems,
        const QSet<Vorlix::DeviceInterface::Type> &interfaces);
    ~DeviceSource() override;

    const QStringList &subsystems() const { return m_subsystems; }
    const QSet<Vorlix::DeviceInterface::Type> &interfaces() const { return m_interfaces; }
    /// Stores every device there is now.
    virtual void enumerate() = 0;
    /// An event of one of its subsystems.
    virtual void handleEvent(const UEvent &event) = 0;
    /// Events of its subsystems that came together, oldest first; each in turn unless the
    /// source can do better.
    virtual void handleEvents(const QList<UEvent> &events);

protected:
    DeviceStore *store() const { return m_store; }

private:
    DeviceStore *m_store;
    QStringList m_subsystems;
    QSet<Vorlix::DeviceInterface::Type> m_interfaces;
};

/// Every source of the backend, in the order they enumerate.
std::vector<std::unique_ptr<DeviceSource>> createDeviceSources(DeviceStore *store);
}
}
}

#endif
