#include <Vorlix/device.h>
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
    // Needs the device query over predicates, which is not in yet.
    return false;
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
