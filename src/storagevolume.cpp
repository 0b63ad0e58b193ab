/*
 * Describes a volume by forwarding its getters to the backend, with neutral fallbacks when there
 * is none. Two results are reworked on the way back: the UUID's case and the container's UDI.
 */
#include <Vorlix/device.h>
#include <Vorlix/private/ifaces/storagevolume.h>
#include <Vorlix/private/storagevolume_p.h>
#include <Vorlix/storagevolume.h>

namespace Vorlix
{
StorageVolume::StorageVolume(QObject *backendObject)
    : StorageVolume(*new StorageVolumePrivate, backendObject)
{
}

StorageVolume::StorageVolume(StorageVolumePrivate &dd, QObject *backendObject)
    : DeviceInterface(dd, backendObject)
{
}

bool StorageVolume::isIgnored() const
{
    Q_D(const StorageVolume);
    return forwardTo(d, true, &Ifaces::StorageVolume::isIgnored);
}

StorageVolume::UsageType StorageVolume::usage() const
{
    Q_D(const StorageVolume);
    return forwardTo(d, Unused, &Ifaces::StorageVolume::usage);
}

QString StorageVolume::fsType() const
{
    Q_D(const StorageVolume);
    return forwardTo(d, QString(), &Ifaces::StorageVolume::fsType);
}

QString StorageVolume::label() const
{
    Q_D(const StorageVolume);
    return forwardTo(d, QString(), &Ifaces::StorageVolume::label);
}

QString StorageVolume::uuid() const
{
    Q_D(const StorageVolume);
    // Lowercased so that callers see one spelling whatever the backend reports: "12AB-CD" becomes
    // "12ab-cd". An empty fallback stays empty.
    return forwardTo(d, QString(), &Ifaces::StorageVolume::uuid).toLower();
}

qulonglong StorageVolume::size() const
{
    Q_D(const StorageVolume);
    return forwardTo(d, qulonglong(0), &Ifaces::StorageVolume::size);
}

Device StorageVolume::encryptedContainer() const
{
    Q_D(const StorageVolume);
    // The backend names the container by UDI, and the Device is built from it here. Without a
    // backend, it is built from an empty UDI.
    return Device(forwardTo(d, QString(), &Ifaces::StorageVolume::encryptedContainerUdi));
}
}
