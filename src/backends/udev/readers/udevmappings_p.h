#ifndef VORLIX_UDEV_UDEVMAPPINGS_P_H
#define VORLIX_UDEV_UDEVMAPPINGS_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/networkshare.h>
#include <Vorlix/opticaldisc.h>
#include <Vorlix/opticaldrive.h>
#include <Vorlix/storagedrive.h>
#include <Vorlix/storagevolume.h>
#include <Vorlix/vorlix_export.h>

#include <QString>
#include <QUrl>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
/// How the kernel's and udev's words become the library's values.
namespace Mapping
{
/// The bus of a udev ID_BUS value; @p sata is ID_ATA_SATA. False in @p known for a word
/// that names no bus of its own (the caller then looks at the device path).
VORLIX_EXPORT Vorlix::StorageDrive::Bus busFromIdBus(const QString &idBus, bool sata, bool *known);
/// The bus behind a storage host adapter driven by @p driver (its kernel module name).
/// False in @p known for a driver that says nothing (a SCSI host, say).
VORLIX_EXPORT Vorlix::StorageDrive::Bus busFromHostDriver(const QString &driver, bool *known);
/// The bit of a udev ID_CDROM_<capability> name such as "DVD_PLUS_R", or UnknownMediumType.
VORLIX_EXPORT Vorlix::OpticalDrive::MediumType medium(const QString &capability);
/// The disc type of a udev ID_CDROM_MEDIA_<profile> name.
VORLIX_EXPORT Vorlix::OpticalDisc::DiscType discType(const QString &profile);
VORLIX_EXPORT bool isRewritableProfile(const QString &profile);
/// The usage of a volume from udev's or libblkid's USAGE word.
VORLIX_EXPORT Vorlix::StorageVolume::UsageType volumeUsage(const QString &usage);
/// The kind of a share mounted with file system type @p fsType; Unknown for no share.
VORLIX_EXPORT Vorlix::NetworkShare::ShareType shareType(const QString &fsType);
/// The address of a share from the source of its mount; invalid when it names none.
VORLIX_EXPORT QUrl shareUrl(const QString &fsType, const QString &source);
/// Undoes the \xNN escapes of udev's *_ENC values: the bytes are a name (SysValue::toText),
/// with its blanks kept.
VORLIX_EXPORT QString decodeUdev(const QString &text);
/// RAM and compressed-RAM disks, never listed unless asked for.
VORLIX_EXPORT bool isMemoryDisk(const QString &name);
}
}
}
}

#endif
