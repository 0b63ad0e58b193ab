#include "store/platformsources_p.h"

#include "events/ueventmonitor_p.h"

#include <utility>

namespace Vorlix::Backends::UDev
{
using Type = Vorlix::DeviceInterface::Type;

PlatformSource::PlatformSource(
    DeviceStore *store, const QString &subsystem, const QSet<Type> &interfaces)
    : DeviceSource(store, { subsystem }, interfaces)
    , m_reader(store->sysfs(), store->udiPrefix(), store->computerUdi())
{
}

PlatformSource::~PlatformSource() = default;

void PlatformSource::storeOne(const QString &sysPath, const DeviceData &data)
{
    const QString group = subsystems().constFirst() + QLatin1Char('/')
        + sysPath.mid(sysPath.lastIndexOf(QLatin1Char('/')) + 1);
    if (data.udi.isEmpty()) {
        store()->removeGroup(group);
    } else {
        store()->replaceGroup(group, { data });
    }
}

// --- Processors ---------------------------------------------------------------------------

ProcessorSource::ProcessorSource(DeviceStore *store)
    : PlatformSource(store, QStringLiteral("cpu"), { Type::Processor })
{
}

ProcessorSource::~ProcessorSource() = default;

void ProcessorSource::enumerate()
{
    const QList<DeviceData> processors = m_reader.readProcessors();
    for (const DeviceData &processor : processors) {
        storeOne(processor.sysPath, processor);
    }
}

void ProcessorSource::handleEvent(const UEvent &event)
{
    const bool removed = event.action == QLatin1String("remove");
    storeOne(event.sysPath, removed ? DeviceData() : m_reader.readProcessor(event.sysPath));
}

// --- Power supplies -----------------------------------------------------------------------

PowerSupplySource::PowerSupplySource(DeviceStore *store)
    : PlatformSource(store, QStringLiteral("power_supply"), { Type::Battery })
    , m_monitor(store->sysfs())
{
    connect(&m_monitor, &PowerSupplyMonitor::readingTaken, this, &PowerSupplySource::takeReading);
}

PowerSupplySource::~PowerSupplySource() = default;

void PowerSupplySource::takeReading(const QString &sysPath, unsigned changes)
{
    if (m_moved && (changes != 0 || m_moved->contains(sysPath))) {
        // Stored once the monitor is done: a later reading of the same battery must not
        // hide from the store what the first one moved.
        if (!m_moved->contains(sysPath)) {
            m_moved->append(sysPath);
        }
        return;
    }
    if (changes == 0) {
        // Nothing to tell: the record takes the reading as it stands, and its properties,
        // not read again, stay as they were.
        const RecordPointer record = store()->record(m_reader.powerSupplyUdi(sysPath));
        if (record && record->data.offers(Type::Battery)) {
            record->data.battery = m_monitor.reading(sysPath);
            record->base.battery = record->data.battery;
        }
        return;
    }
    // Outside an event: a poll found the change.
    DeviceStore *devices = store();
    devices->holdAnnouncements();
    storeSupply(sysPath);
    devices->releaseAnnouncements();
}

template<typename Ask>
void PowerSupplySource::readAndStore(Ask ask, const QStringList &paths)
{
    QStringList moved;
    QStringList *outer = std::exchange(m_moved, &moved);
    ask();
    const QStringList stored = moved;
    // In the order the monitor read them, as an adapter's event moves its batteries; each
    // stays listed until it is stored, for a receiver may have the monitor read it again
    // meanwhile (the catch-up of the first battery object).
    while (!moved.isEmpty()) {
        storeSupply(moved.takeFirst());
    }
    m_moved = outer;
    for (const QString &path : paths) {
        if (!stored.contains(path)) {
            storeSupply(path);
        }
    }
}

void PowerSupplySource::enumerate()
{
    const QStringList supplies = m_reader.powerSupplyPaths();
    readAndStore(
        [&] {
            // Read again after events were lost: what went is watched no longer.
            for (const QString &supply : std::as_const(m_paths)) {
                if (!supplies.contains(supply)) {
                    m_monitor.removeSupply(supply);
                }
            }
            m_paths = supplies;
            for (const QString &supply : supplies) {
                m_monitor.addSupply(supply);
            }
        },
        supplies);
}

void PowerSupplySource::handleEvent(const UEvent &event)
{
    if (event.action == QLatin1String("remove")) {
        // The last adapter gone moves the batteries.
        readAndStore(
            [&] {
                m_paths.removeAll(event.sysPath);
                m_monitor.removeSupply(event.sysPath);
            },
            {});
        storeOne(event.sysPath, DeviceData());
        return;
    }
    readAndStore(
        [&] {
            if (!m_paths.contains(event.sysPath)) {
                m_paths.append(event.sysPath);
            }
            m_monitor.supplyChanged(event.sysPath);
        },
        { event.sysPath });
}

void PowerSupplySource::storeSupply(const QString &sysPath)
{
    const bool battery = m_monitor.isBattery(sysPath);
    const PowerSupply::Reading reading
        = battery ? m_monitor.reading(sysPath) : PowerSupply::Reading();
    DeviceData data = m_reader.readPowerSupply(sysPath, battery ? &reading : nullptr);
    // A peripheral's battery belongs to the peripheral, where the backend lists it.
    if (!data.udi.isEmpty()) {
        data.parentUdi = store()->nearestDevice(sysPath);
    }
    storeOne(sysPath, data);
}

// --- Cameras and media players ------------------------------------------------------------

UsbMediaSource::UsbMediaSource(DeviceStore *store)
    : PlatformSource(store, QStringLiteral("usb"), { Type::Camera, Type::PortableMediaPlayer })
{
}

UsbMediaSource::~UsbMediaSource() = default;

void UsbMediaSource::enumerate()
{
    const QStringList devices = m_reader.usbDevicePaths();
    for (const QString &path : devices) {
        const DeviceData data = m_reader.readUsbDevice(path);
        if (!data.udi.isEmpty()) {
            storeOne(path, data);
        }
    }
}

void UsbMediaSource::handleEvent(const UEvent &event)
{
    // Interfaces ("1-2:1.0") come and go with their device.
    if (event.action != QLatin1String("remove") && event.devType != QLatin1String("usb_device")) {
        return;
    }
    if (event.kernelName.contains(QLatin1Char(':'))) {
        return;
    }
    const bool removed = event.action == QLatin1String("remove");
    storeOne(event.sysPath, removed ? DeviceData() : m_reader.readUsbDevice(event.sysPath));
}
}
