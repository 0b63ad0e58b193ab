/*
 * Decides from a device's udev properties whether it is a camera or a media player, and which
 * protocols and drivers it offers. MTP is the pivot: it takes a device out of the cameras and puts
 * it among the players, even when gphoto can drive it too. The driver lists build on the protocol
 * lists, where an empty protocol argument stands for any. driverHandle() then turns a driver from
 * such a list into a USB address.
 */
#include "readers/mediadevice_p.h"
#include "readers/sysvalue_p.h"

namespace Vorlix::Backends::UDev::MediaDevice
{
namespace
{
// udev rules set flags to "1"; the media-player database sets a name instead.
bool flag(const Properties &p, const char *name)
{
    const QByteArray value = p.value(name);
    return !value.isEmpty() && value != "0";
}

// Either sign is enough: the udev flag, or gphoto's driver name in upper or lower case.
bool isMtp(const Properties &p)
{
    return flag(p, "ID_MTP_DEVICE")
        || p.value("GPHOTO2_DRIVER").compare("MTP", Qt::CaseInsensitive) == 0;
}
}

Properties fromMap(const QMap<QString, QVariant> &map)
{
    Properties p;
    p.reserve(map.size());
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        p.insert(it.key().toUtf8(), it.value().toString().toUtf8());
    }
    return p;
}

bool isCamera(const Properties &p)
{
    return flag(p, "ID_GPHOTO2") && !isMtp(p);
}

bool isMediaPlayer(const Properties &p)
{
    return flag(p, "ID_MEDIA_PLAYER") || isMtp(p);
}

QStringList cameraProtocols(const Properties &p)
{
    if (!isCamera(p)) {
        return {};
    }
    QStringList protocols { QStringLiteral("usb") };
    if (p.value("GPHOTO2_DRIVER").compare("PTP", Qt::CaseInsensitive) == 0) {
        protocols.append(QStringLiteral("ptp"));
    }
    return protocols;
}

QStringList cameraDrivers(const Properties &p, const QString &protocol)
{
    const QStringList protocols = cameraProtocols(p);
    if (protocols.isEmpty() || (!protocol.isEmpty() && !protocols.contains(protocol))) {
        return {};
    }
    return { QStringLiteral("gphoto") };
}

QStringList playerProtocols(const Properties &p)
{
    if (!isMediaPlayer(p)) {
        return {};
    }
    return { isMtp(p) ? QStringLiteral("mtp") : QStringLiteral("storage") };
}

QStringList playerDrivers(const Properties &p, const QString &protocol)
{
    const QStringList protocols = playerProtocols(p);
    // Only MTP players have drivers here; a "storage" player gets an empty list whatever protocol
    // is asked for.
    if (!protocols.contains(QLatin1String("mtp"))
        || (!protocol.isEmpty() && !protocols.contains(protocol))) {
        return {};
    }
    QStringList drivers { QStringLiteral("usb"), QStringLiteral("mtp") };
    if (flag(p, "ID_GPHOTO2")) {
        drivers.append(QStringLiteral("gphoto"));
    }
    return drivers;
}

QVariant driverHandle(const Properties &p, const QStringList &drivers, const QString &driver)
{
    if (driver.isEmpty() || !drivers.contains(driver)) {
        return QVariant();
    }
    bool okBus = false;
    bool okDev = false;
    const qlonglong bus = SysValue::toNumber(p.value("BUSNUM"), &okBus);
    const qlonglong dev = SysValue::toNumber(p.value("DEVNUM"), &okDev);
    // The upper bound keeps both numbers within the three digits of the handle: bus 1 and device
    // 12 give "usb:001,012".
    if (!okBus || !okDev || bus <= 0 || dev <= 0 || bus > 999 || dev > 999) {
        return QVariant();
    }
    return QStringLiteral("usb:%1,%2")
        .arg(bus, 3, 10, QLatin1Char('0'))
        .arg(dev, 3, 10, QLatin1Char('0'));
}
}
