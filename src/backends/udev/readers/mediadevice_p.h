#ifndef VORLIX_UDEV_MEDIADEVICE_P_H
#define VORLIX_UDEV_MEDIADEVICE_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/vorlix_export.h>

#include <QByteArray>
#include <QHash>
#include <QMap>
#include <QStringList>
#include <QVariant>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
/**
 * Cameras and media players as the udev rules of the camera and media-player libraries
 * mark USB devices: ID_GPHOTO2 (with GPHOTO2_DRIVER) for a camera that the gphoto driver
 * reaches, ID_MTP_DEVICE for a device speaking MTP, ID_MEDIA_PLAYER (a media-player
 * database name, or 1) for a player.
 */
namespace MediaDevice
{
/// A USB device's udev properties, name to value.
using Properties = QHash<QByteArray, QByteArray>;

/// A device's generic property map as the functions below read it.
VORLIX_EXPORT Properties fromMap(const QMap<QString, QVariant> &map);

/// A camera: reached through gphoto and not an MTP player (a phone offering MTP is a player;
/// in PTP mode it is a camera).
VORLIX_EXPORT bool isCamera(const Properties &properties);
VORLIX_EXPORT bool isMediaPlayer(const Properties &properties);

/// "usb", and "ptp" when the gphoto driver speaks the Picture Transfer Protocol.
VORLIX_EXPORT QStringList cameraProtocols(const Properties &properties);
/// "gphoto" for the empty protocol and each protocol the camera has.
VORLIX_EXPORT QStringList cameraDrivers(const Properties &properties, const QString &protocol);

/// "mtp" for an MTP device, "storage" for a player that shows up as a USB disk.
VORLIX_EXPORT QStringList playerProtocols(const Properties &properties);
/// "usb" and "mtp" for an MTP player (the user-space USB driver and the MTP library), and
/// "gphoto" when gphoto reaches it too; none for a player that is only a disk.
VORLIX_EXPORT QStringList playerDrivers(const Properties &properties, const QString &protocol);

/// The USB port ("usb:BBB,DDD") by which user-space drivers open the device, for a driver
/// that handles it; null otherwise.
VORLIX_EXPORT QVariant driverHandle(
    const Properties &properties, const QStringList &drivers, const QString &driver);
}
}
}
}

#endif
