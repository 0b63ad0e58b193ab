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
    /// The bus the drive is attached to (bus()).
    Q_PROPERTY(Bus bus READ bus)
    /// The kind of drive (driveType()).
    Q_PROPERTY(DriveType driveType READ driveType)
    /// Whether the medium can be taken out (isRemovable()).
    Q_PROPERTY(bool removable READ isRemovable)
    /// Whether the drive can be plugged in and out while the machine runs (isHotpluggable()).
    Q_PROPERTY(bool hotpluggable READ isHotpluggable)
    /// Whether a volume of the drive is mounted (isInUse()).
    Q_PROPERTY(bool inUse READ isInUse)
    /// The drive's size in bytes (size()).
    Q_PROPERTY(qulonglong size READ size)
    /// When the drive was detected (timeDetected()).
    Q_PROPERTY(QDateTime timeDetected READ timeDetected CONSTANT)
    /// When its medium was detected (timeMediaDetected()).
    Q_PROPERTY(QDateTime timeMediaDetected READ timeMediaDetected)
    Q_DECLARE_PRIVATE(StorageDrive)

public:
    /// The bus a drive is attached to.
    enum Bus {
        Ide, ///< IDE (parallel ATA)
        Usb, ///< USB
        Ieee1394, ///< FireWire
        Scsi, ///< SCSI
        Sata, ///< serial ATA
        Platform, ///< built into the machine
    };
    Q_ENUM(Bus)

    /// The kind of a drive.
    enum DriveType {
        HardDisk, ///< a hard disk or solid-state drive
        CdromDrive, ///< an optical drive
        Floppy, ///< a floppy drive
        Tape, ///< a tape drive
        CompactFlash, ///< a CompactFlash reader
        MemoryStick, ///< a Memory Stick reader
        SmartMedia, ///< a SmartMedia reader
        SdMmc, ///< an SD or MMC reader
        Xd, ///< an xD-Picture Card reader
    };
    Q_ENUM(DriveType)

    /// DeviceInterface::StorageDrive.
    static DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::StorageDrive; }

    /// The bus the drive is attached to.
    Bus bus() const;
    /// The kind of drive.
    DriveType driveType() const;
    /// Whether the medium can be taken out of the drive.
    bool isRemovable() const;
    /// Whether the drive can be plugged in and out while the machine runs.
    bool isHotpluggable() const;
    /// Whether a storage access directly under this drive is accessible. Runs a device
    /// query in the calling thread on every call.
    /// Whether a volume of the drive is mounted.
    bool isInUse() const;
    /// The size in bytes; 0 when unknown.
    qulonglong size() const;
    /// When the drive was detected; invalid when unknown.
    QDateTime timeDetected() const;
    /// When the drive's medium was detected; invalid when unknown.
    QDateTime timeMediaDetected() const;

protected:
    /// For derived classes: @p dd is their private part, @p backendObject the backend
    /// object they read.
    StorageDrive(StorageDrivePrivate &dd, QObject *backendObject);

private:
    explicit StorageDrive(QObject *backendObject);
    friend class DevicePrivate;
};
}

#endif
