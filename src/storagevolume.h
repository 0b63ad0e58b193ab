#ifndef VORLIX_STORAGEVOLUME_H
#define VORLIX_STORAGEVOLUME_H

#include <Vorlix/device.h>
#include <Vorlix/deviceinterface.h>
#include <Vorlix/vorlix_export.h>

#include <QString>

namespace Vorlix
{
class StorageVolumePrivate;

/**
 * A volume on a drive: a partition, a file system, an encrypted container. Without a
 * backend it is ignored and unused.
 */
class VORLIX_EXPORT StorageVolume : public DeviceInterface
{
    Q_OBJECT
    /// Whether applications should not show the volume (isIgnored()).
    Q_PROPERTY(bool ignored READ isIgnored)
    /// What the volume holds (usage()).
    Q_PROPERTY(UsageType usage READ usage)
    /// The file system type (fsType()).
    Q_PROPERTY(QString fsType READ fsType)
    /// The volume label (label()).
    Q_PROPERTY(QString label READ label)
    /// The volume's UUID (uuid()).
    Q_PROPERTY(QString uuid READ uuid)
    /// The volume's size in bytes (size()).
    Q_PROPERTY(qulonglong size READ size)
    Q_DECLARE_PRIVATE(StorageVolume)

public:
    /// What a volume holds.
    enum UsageType {
        Other, ///< something else
        Unused, ///< nothing
        FileSystem, ///< a file system
        PartitionTable, ///< a partition table
        Raid, ///< a member of a RAID array
        Encrypted, ///< an encrypted container
    };
    Q_ENUM(UsageType)

    /// DeviceInterface::StorageVolume.
    static DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::StorageVolume; }

    /// Whether applications should not show the volume.
    bool isIgnored() const;
    /// What the volume holds: a file system, a partition table, an encrypted container, ...
    UsageType usage() const;
    /// The file system type, such as "ext4" or "vfat"; empty when there is none.
    QString fsType() const;
    /// The volume label; may be empty.
    QString label() const;
    /// Always in lower case, whatever the backend reports.
    QString uuid() const;
    /// The size in bytes; 0 when unknown.
    qulonglong size() const;
    /// The device of the encrypted container this volume lives in; invalid when none.
    Device encryptedContainer() const;

protected:
    /// For derived classes: @p dd is their private part, @p backendObject the backend
    /// object they read.
    StorageVolume(StorageVolumePrivate &dd, QObject *backendObject);

private:
    explicit StorageVolume(QObject *backendObject);
    friend class DevicePrivate;
};
}

#endif
