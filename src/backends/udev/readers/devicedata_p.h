#ifndef VORLIX_UDEV_DEVICEDATA_P_H
#define VORLIX_UDEV_DEVICEDATA_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "readers/powersupply_p.h"

#include <Vorlix/deviceinterface.h>
#include <Vorlix/networkshare.h>
#include <Vorlix/opticaldisc.h>
#include <Vorlix/opticaldrive.h>
#include <Vorlix/processor.h>
#include <Vorlix/storagedrive.h>
#include <Vorlix/storagevolume.h>
#include <Vorlix/vorlixglobal.h>

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <QUrl>
#include <QVariant>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
struct BlockData
{
    int major = 0;
    int minor = 0;
    QString node;
};

struct DriveData
{
    Vorlix::StorageDrive::Bus bus = Vorlix::StorageDrive::Platform;
    Vorlix::StorageDrive::DriveType type = Vorlix::StorageDrive::HardDisk;
    bool removable = false;
    bool hotpluggable = false;
    qulonglong size = 0;
    /// A disk of some size, a disc in an optical drive.
    bool hasMedium = false;
    /// When the backend first saw the drive, and the medium in it (invalid for none, and
    /// for the drives of a tree below another root); the store keeps them across readings.
    QDateTime detected;
    QDateTime mediaDetected;
};

struct VolumeData
{
    bool ignored = false;
    Vorlix::StorageVolume::UsageType usage = Vorlix::StorageVolume::Unused;
    QString fsType;
    QString label;
    QString uuid;
    qulonglong size = 0;
    QString encryptedContainerUdi;
};

struct AccessData
{
    /// Where the volume is mounted, the first mount point first; empty when it is not.
    QStringList mountPoints;
    bool ignored = false;
    bool encrypted = false;
};

struct OpticalDriveData
{
    Vorlix::OpticalDrive::MediumTypes media;
    int readSpeed = 0;
    int writeSpeed = 0;
    QList<int> writeSpeeds;
};

struct DiscData
{
    Vorlix::OpticalDisc::ContentTypes content;
    Vorlix::OpticalDisc::DiscType type = Vorlix::OpticalDisc::UnknownDiscType;
    bool appendable = false;
    bool blank = false;
    bool rewritable = false;
    qulonglong capacity = 0;
};

struct ProcessorData
{
    int number = 0;
    /// In MHz.
    int maxSpeed = 0;
    bool canChangeFrequency = false;
    Vorlix::Processor::InstructionSets instructionSets;
};

struct ShareData
{
    Vorlix::NetworkShare::ShareType type = Vorlix::NetworkShare::Unknown;
    QUrl url;
};

/**
 * Everything the backend knows of one device, as read at one moment. A reader fills it
 * from sysfs, udev and the mount table; the store compares a fresh copy with the one
 * it holds to know what to announce.
 */
struct DeviceData
{
    QString udi;
    QString parentUdi;
    /// The kernel device it was read from ("/sys/devices/..."), empty for devices of
    /// the backend's own (the computer, network shares).
    QString sysPath;
    QString subsystem;
    QString vendor;
    QString product;
    QString description;
    QSet<Vorlix::DeviceInterface::Type> interfaces;
    /// The generic interface's map: udev properties and sysfs attributes by their names.
    QMap<QString, QVariant> properties;

    BlockData block;
    DriveData drive;
    VolumeData volume;
    AccessData access;
    OpticalDriveData optical;
    DiscData disc;
    ShareData share;
    ProcessorData processor;
    /// A battery's latest figures, as its power supply's monitor computed them.
    PowerSupply::Reading battery;

    bool offers(Vorlix::DeviceInterface::Type type) const { return interfaces.contains(type); }
    bool isMounted() const { return !access.mountPoints.isEmpty(); }
};
}
}
}

#endif
