#ifndef VORLIX_UDEV_PLATFORMSOURCES_P_H
#define VORLIX_UDEV_PLATFORMSOURCES_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "devicesource_p.h"
#include "platformreader_p.h"
#include "powersupplymonitor_p.h"

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
/// One device per online logical CPU; "offline" and "online" events take it away and back.
class ProcessorSource : public DeviceSource
{
    Q_OBJECT
public:
    explicit ProcessorSource(DeviceStore *store);
    ~ProcessorSource() override;

    QStringList subsystems() const override;
    QSet<Vorlix::DeviceInterface::Type> interfaces() const override;
    void enumerate() override;
    void handleEvent(const UEvent &event) override;

private:
    PlatformReader m_reader;
};

/**
 * Batteries, UPS units and chargers. The figures of the batteries come from its monitor,
 * which also re-reads them when they change without an event; every change of a reading
 * stores the supply again, so its properties follow as well.
 */
class PowerSupplySource : public DeviceSource
{
    Q_OBJECT
public:
    explicit PowerSupplySource(DeviceStore *store);
    ~PowerSupplySource() override;

    QStringList subsystems() const override;
    QSet<Vorlix::DeviceInterface::Type> interfaces() const override;
    void enumerate() override;
    void handleEvent(const UEvent &event) override;

    PowerSupplyMonitor *monitor() { return &m_monitor; }

private:
    void storeSupply(const QString &sysPath);

    PlatformReader m_reader;
    PowerSupplyMonitor m_monitor;
};

/// USB cameras and media players, as udev's rules mark them.
class UsbMediaSource : public DeviceSource
{
    Q_OBJECT
public:
    explicit UsbMediaSource(DeviceStore *store);
    ~UsbMediaSource() override;

    QStringList subsystems() const override;
    QSet<Vorlix::DeviceInterface::Type> interfaces() const override;
    void enumerate() override;
    void handleEvent(const UEvent &event) override;

private:
    PlatformReader m_reader;
};
}
}
}

#endif
