#ifndef VORLIX_UDEV_PLATFORMREADER_P_H
#define VORLIX_UDEV_PLATFORMREADER_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "readers/cpuinfo_p.h"
#include "readers/devicedata_p.h"
#include "readers/sysfs_p.h"

#include <QStringList>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
/**
 * The devices that are not storage: logical CPUs, power supplies, and the USB devices
 * that udev's camera and media-player rules mark. Each becomes a DeviceData below the
 * computer; an empty UDI means the path is no such device (any more).
 */
class VORLIX_EXPORT PlatformReader
{
public:
    PlatformReader(const Sysfs &sysfs, const QString &prefix, const QString &computerUdi);

    /// Every online CPU, ascending.
    QList<DeviceData> readProcessors() const;
    /// The CPU at "/sys/devices/system/cpu/cpuN"; no UDI when it is offline or no CPU.
    DeviceData readProcessor(const QString &sysPath) const;
    QString processorUdi(const QString &sysPath) const;

    /// The kernel paths ("/sys/devices/...") of every power supply.
    QStringList powerSupplyPaths() const;
    /// A supply as a device: a battery offers Battery with @p battery, its latest reading
    /// (null for a charger, which offers only its properties).
    DeviceData readPowerSupply(const QString &sysPath, const PowerSupply::Reading *battery) const;
    QString powerSupplyUdi(const QString &sysPath) const;

    /// The kernel paths of every USB device (not its interfaces).
    QStringList usbDevicePaths() const;
    /// A camera or media player; no UDI for any other USB device.
    DeviceData readUsbDevice(const QString &sysPath) const;
    QString usbUdi(const QString &sysPath) const;

private:
    DeviceData describeProcessor(int number, const QString &sysPath) const;
    /// The uevent keys and, where udev has them, its database's for the device.
    QMap<QString, QString> properties(const QString &sysPath, const QString &databaseId) const;
    /// Adds the udev database's entry @p databaseId, where udev has one, to @p props.
    void addDatabase(QMap<QString, QString> &props, const QString &databaseId) const;

    Sysfs m_sysfs;
    QString m_prefix;
    QString m_computerUdi;
    ProcessorTable m_processors;
};
}
}
}

#endif
