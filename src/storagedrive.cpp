#include <Vorlix/device.h>
#include <Vorlix/predicate.h>
#include <Vorlix/private/device_p.h>
#include <Vorlix/private/ifaces/storagedrive.h>
#include <Vorlix/private/storagedrive_p.h>
#include <Vorlix/storageaccess.h>
#include <Vorlix/storagedrive.h>

namespace Vorlix
{
StorageDrive::StorageDrive(QObject *backendObject)
    : StorageDrive(*new StorageDrivePrivate, backendObject)
{
}

// Lets a derived class pass its own private object, which must extend StorageDrivePrivate because
// the getters here reach it through Q_D.
StorageDrive::StorageDrive(StorageDrivePrivate &dd, QObject *backendObject)
    : DeviceInterface(dd, backendObject)
{
}

StorageDrive::Bus StorageDrive::bus() const
{
    Q_D(const StorageDrive);
    return forwardTo(d, Platform, &Ifaces::StorageDrive::bus);
}

StorageDrive::DriveType StorageDrive::driveType() const
{
    Q_D(const StorageDrive);
    return forwardTo(d, HardDisk, &Ifaces::StorageDrive::driveType);
}

bool StorageDrive::isRemovable() const
{
    Q_D(const StorageDrive);
    return forwardTo(d, false, &Ifaces::StorageDrive::isRemovable);
}

bool StorageDrive::isHotpluggable() const
{
    Q_D(const StorageDrive);
    return forwardTo(d, false, &Ifaces::StorageDrive::isHotpluggable);
}

bool StorageDrive::isInUse() const
{
    Q_D(const StorageDrive);
    // An empty parent UDI would ask about every device of every backend.
    const DevicePrivate *record = d->devicePrivate();
    if (!record || record->udi().isEmpty()) {
        return false;
    }
    // A drive without a partition table holds its file system itself (a VM's disk, many a
    // stick): its own storage access counts as much as a child's.
    bool inUse = false;
    const Device self(record->udi());
    if (self.isDeviceInterface(DeviceInterface::StorageAccess)) {
        if (const auto *access = self.as<Vorlix::StorageAccess>()) {
            inUse = access->isAccessible();
        }
    }
    const Predicate predicate(DeviceInterface::StorageAccess);
    const QList<Device> children = Device::listFromQuery(predicate, record->udi());
    for (const Device &child : children) {
        if (!child.isDeviceInterface(DeviceInterface::StorageAccess)) {
            continue;
        }
        // No early return: every child is asked, so each one's interface gets cached alike.
        if (const auto *access = child.as<Vorlix::StorageAccess>()) {
            inUse = access->isAccessible() || inUse;
        }
    }
    return inUse;
}

qulonglong StorageDrive::size() const
{
    Q_D(const StorageDrive);
    return forwardTo(d, qulonglong(0), &Ifaces::StorageDrive::size);
}

QDateTime StorageDrive::timeDetected() const
{
    Q_D(const StorageDrive);
    return forwardTo(d, QDateTime(), &Ifaces::StorageDrive::timeDetected);
}

QDateTime StorageDrive::timeMediaDetected() const
{
    Q_D(const StorageDrive);
    return forwardTo(d, QDateTime(), &Ifaces::StorageDrive::timeMediaDetected);
}
}
