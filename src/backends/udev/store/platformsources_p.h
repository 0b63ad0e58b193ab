#ifndef VORLIX_UDEV_PLATFORMSOURCES_P_H
#define VORLIX_UDEV_PLATFORMSOURCES_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "events/powersupplymonitor_p.h"
#include "readers/platformreader_p.h"
#include "store/devicesource_p.h"

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
/// A source of devices that are not storage, read by a PlatformReader.
class PlatformSource : public DeviceSource
{
    Q_OBJECT
public:
    PlatformSource(DeviceStore *store, const QString &subsystem,
        const QSet<Vorlix::DeviceInterface::Type> &interfaces);
    ~PlatformSource() override;

protected:
    /// Stores @p data as the one device of the kernel device at @p sysPath, or takes that
    /// device away when @p data has no UDI.
    void storeOne(const QString &sysPath, const DeviceData &data);

    PlatformReader m_reader;
};

/// One device per online logical CPU; "offline" and "online" events take it away and back.
class ProcessorSource : public PlatformSource
{
    Q_OBJECT
public:
    explicit ProcessorSource(DeviceStore *store);
    ~ProcessorSource() override;

    void enumerate() override;
    void handleEvent(const UEvent &event) override;
};

/**
 * Batteries, UPS units and chargers. The figures of the batteries come from its monitor,
 * which also re-reads them when they change without an event; every change of a reading
 * stores the supply again, so its properties follow as well.
 */
class PowerSupplySource : public PlatformSource
{
    Q_OBJECT
public:
    explicit PowerSupplySource(DeviceStore *store);
    ~PowerSupplySource() override;

    void enumerate() override;
    void handleEvent(const UEvent &event) override;

    PowerSupplyMonitor *monitor() { return &m_monitor; }

private:
    /// Stores the supply as read now; the UDI it is listed under, null for none.
    QString storeSupply(const QString &sysPath);

    PowerSupplyMonitor m_monitor;
    /// The supplies the monitor watches.
    QStringList m_paths;
};

/// USB cameras and media players, as udev's rules mark them.
class UsbMediaSource : public PlatformSource
{
    Q_OBJECT
public:
    explicit UsbMediaSource(DeviceStore *store);
    ~UsbMediaSource() override;

    void enumerate() override;
    void handleEvent(const UEvent &event) override;
};
}
}
}

#endif
