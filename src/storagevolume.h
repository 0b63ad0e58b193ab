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
    Q_PROPERTY(bool ignored READ isIgnored)
    Q_PROPERTY(UsageType usage READ usage)
    Q_PROPERTY(QString fsType READ fsType)
    Q_PROPERTY(QString label READ label)
    Q_PROPERTY(QString uuid READ uuid)
    Q_PROPERTY(qulonglong size READ size)
    Q_DECLARE_PRIVATE(StorageVolume)

public:
    enum UsageType { Other, Unused, FileSystem, PartitionTable, Raid, Encrypted };
    Q_ENUM(UsageType)

    static DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::StorageVolume; }

    bool isIgnored() const;
    UsageType usage() const;
    QString fsType() const;
    QString label() const;
    /// Always in lower case, whatever the backend reports.
    QString uuid() const;
    qulonglong size() const;
    /// The device of the encrypted container this volume lives in; invalid when none.
    Device encryptedContainer() const;

protected:
    StorageVolume(StorageVolumePrivate &dd, QObject *backendObject);

private:
    explicit StorageVolume(QObject *backendObject);
    friend class DevicePrivate;
};
}

#endif
