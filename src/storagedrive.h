#ifndef VORLIX_STORAGEDRIVE_H
#define VORLIX_STORAGEDRIVE_H

#include <Vorlix/deviceinterface.h>
#include <Vorlix/vorlix_export.h>

#include <QDateTime>

namespace Vorlix
{
class StorageDrivePrivate;

/**
 * A physical drive. Without a backend it answers as a fixed hard disk on the
 * platform bus.
 */
class VORLIX_EXPORT StorageDrive : public DeviceInterface
{
    Q_OBJECT
    Q_PROPERTY(Bus bus READ bus)
    Q_PROPERTY(DriveType driveType READ driveType)
    Q_PROPERTY(bool removable READ isRemovable)
    Q_PROPERTY(bool hotpluggable READ isHotpluggable)
    Q_PROPERTY(bool inUse READ isInUse)
    Q_PROPERTY(qulonglong size READ size)
    Q_PROPERTY(QDateTime timeDetected READ timeDetected CONSTANT)
    Q_PROPERTY(QDateTime timeMediaDetected READ timeMediaDetected)
    Q_DECLARE_PRIVATE(StorageDrive)

public:
    enum Bus { Ide, Usb, Ieee1394, Scsi, Sata, Platform };
    Q_ENUM(Bus)

    enum DriveType {
        HardDisk,
        CdromDrive,
        Floppy,
        Tape,
        CompactFlash,
        MemoryStick,
        SmartMedia,
        SdMmc,
        Xd
    };
    Q_ENUM(DriveType)

    static DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::StorageDrive; }

    Bus bus() const;
    DriveType driveType() const;
    bool isRemovable() const;
    bool isHotpluggable() const;
    /// Whether a storage access directly under this drive is accessible. Runs a device
    /// query in the calling thread on every call.
    bool isInUse() const;
    qulonglong size() const;
    QDateTime timeDetected() const;
    QDateTime timeMediaDetected() const;

protected:
    StorageDrive(StorageDrivePrivate &dd, QObject *backendObject);

private:
    explicit StorageDrive(QObject *backendObject);
    friend class DevicePrivate;
};
}

#endif
