#ifndef VORLIX_UDEVDEVICE_H
#define VORLIX_UDEVDEVICE_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "store/devicerecord_p.h"

#include <Vorlix/private/ifaces/device.h>

#include <QPointer>

#include <functional>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
class StorageActions;
class Sysfs;

/**
 * What the interface objects of a device need from the backend, handed to each device when
 * it is made: they never reach up to the manager. The manager owns it and drops it first
 * when it goes, so a device kept longer finds it null and answers as a snapshot.
 */
class VORLIX_EXPORT DeviceServices : public QObject
{
public:
    explicit DeviceServices(const Sysfs &sysfs);
    ~DeviceServices() override;

    /// Fills the record's property map with the sysfs attributes, once.
    void loadAttributes(DeviceRecord *record) const;

    /// Mount, unmount and eject, or null when this build or system offers none.
    StorageActions *actions = nullptr;
    /// Called with true by each battery object when it is made, with false when it goes:
    /// while one exists, the batteries' records are kept current. Unset without power
    /// supplies.
    std::function<void(bool watching)> watchBatteries;

private:
    const Sysfs &m_sysfs;
};

/**
 * A device of the live backend. Every object handed out for one UDI shares its record,
 * which the store keeps up to date; interface objects are children of this object.
 */
class VORLIX_EXPORT UDevDevice : public Vorlix::Ifaces::Device
{
    Q_OBJECT
public:
    UDevDevice(const RecordPointer &record, DeviceServices *services);
    ~UDevDevice() override;

    QString udi() const override;
    QString parentUdi() const override;
    QString vendor() const override;
    QString product() const override;
    QString icon() const override;
    QStringList emblems() const override;
    QString description() const override;
    bool queryDeviceInterface(const Vorlix::DeviceInterface::Type &type) const override;
    QObject *createDeviceInterface(const Vorlix::DeviceInterface::Type &type) override;

    DeviceRecord *record() const { return m_record.data(); }
    const DeviceData &data() const { return m_record->data; }
    /// What its interface objects need; null once the manager that made it is gone.
    DeviceServices *services() const { return m_services.data(); }

private:
    RecordPointer m_record;
    QPointer<DeviceServices> m_services;
};
}
}
}

#endif
