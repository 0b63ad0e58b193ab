#ifndef VORLIX_RECORD_RECORDMAPPINGS_P_H
#define VORLIX_RECORD_RECORDMAPPINGS_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <QString>
#include <QStringList>

namespace Vorlix
{
namespace Record
{
/**
 * How kernel texts become the words of a machine file. Each function answers an
 * empty string (or 0) when the kernel's text has no word of its own, so that the
 * caller leaves the key out instead of guessing.
 */
namespace Mapping
{
/// The "bus" word for a block device whose sysfs device path is @p devicePath.
QString bus(const QString &devicePath);
/// The "instructionSets" list for the x86 feature flags of /proc/cpuinfo.
QStringList instructionSets(const QStringList &flags);
/// The speed in MHz that a model name such as "... CPU @ 2.40GHz" rates, or 0.
int ratedSpeed(const QString &modelName);
/// The battery technology enumeration number of a power_supply "technology" text, or 0.
int batteryTechnology(const QString &technology);
/// The "chargeState" word of a power_supply "status" text.
QString chargeState(const QString &status);
/// The "type" word of a network share mounted with file system type @p fsType.
QString shareType(const QString &fsType);
/// The "url" of a network share from the source of its mount, or empty.
QString shareUrl(const QString &fsType, const QString &source);
/// The "usage" word for a libblkid USAGE value.
QString volumeUsage(const QString &blkidUsage);
/// Undoes the \xNN escapes of udev's encoded values and /dev/disk/by-* names.
QString decodeUdev(const QString &text);
/// The "supportedMedia" word for a udev ID_CDROM_<capability> name, such as "DVD_PLUS_R".
QString medium(const QString &capability);
/// The "discType" word for a udev ID_CDROM_MEDIA_<profile> name.
QString discType(const QString &profile);
/// Whether the disc of that udev profile name can be rewritten.
bool isRewritableProfile(const QString &profile);
/// Loop, RAM and compressed-RAM block devices, which only --all records.
bool isVirtualMemoryDisk(const QString &name);
}
}
}

#endif
