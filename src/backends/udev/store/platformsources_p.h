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
 * Batteries, UPS units and chargers. Its monitor reads the supplies and computes the
 * batteries' figures; the source stores each reading in the battery's record, where its
 * battery objects read it. A reading to announce (an event, a poll that found a change)
 * stores the supply again, properties and all, once however many readings one event
 * brought; the store tells what changed. A reading announced to nobody (the catch-up when
 * battery objects start watching) goes into the record as it stands, without a signal.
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
    /// The monitor read a battery: @p changes are the figures it announces, 0 for none.
    void takeReading(const QString &sysPath, unsigned changes);
    /// Runs @p ask on the monitor, then stores each battery whose figures it moved, once,
    /// and then those of @p paths that were not among them.
    template<typename Ask>
    void readAndStore(Ask ask, const QStringList &paths);
    /// Stores the supply as read now.
    void storeSupply(const QString &sysPath);

    PowerSupplyMonitor m_monitor;
    /// The supplies the monitor watches.
    QStringList m_paths;
    /// While readAndStore() runs: the batteries whose figures moved, not stored yet.
    QStringList *m_moved = nullptr;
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
