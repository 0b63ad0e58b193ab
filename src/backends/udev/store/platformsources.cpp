#include "store/platformsources_p.h"

#include "events/ueventmonitor_p.h"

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
    // The device is stored first, then its battery objects hear what changed.
    connect(&m_monitor, &PowerSupplyMonitor::batteryChanged, this,
        [this](const QString &sysPath, unsigned changes) {
            DeviceStore *devices = this->store();
            devices->holdAnnouncements();
            const QString udi = storeSupply(sysPath);
            const RecordPointer record = udi.isEmpty() ? RecordPointer() : devices->record(udi);
            if (record) {
                Q_EMIT record->batteryChanged(changes);
                devices->noteChanged(udi);
            }
            devices->releaseAnnouncements();
        });
}

PowerSupplySource::~PowerSupplySource() = default;

void PowerSupplySource::enumerate()
{
    // Chargers first: the batteries' states depend on the mains.
    const QStringList supplies = m_reader.powerSupplyPaths();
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
    for (const QString &supply : supplies) {
        storeSupply(supply);
    }
}

void PowerSupplySource::handleEvent(const UEvent &event)
{
    if (event.action == QLatin1String("remove")) {
        m_paths.removeAll(event.sysPath);
        m_monitor.removeSupply(event.sysPath);
        storeOne(event.sysPath, DeviceData());
        return;
    }
    if (!m_paths.contains(event.sysPath)) {
        m_paths.append(event.sysPath);
    }
    m_monitor.supplyChanged(event.sysPath);
    storeSupply(event.sysPath);
}

QString PowerSupplySource::storeSupply(const QString &sysPath)
{
    DeviceData data = m_reader.readPowerSupply(sysPath, m_monitor);
    // A peripheral's battery belongs to the peripheral, where the backend lists it.
    if (!data.udi.isEmpty()) {
        data.parentUdi = store()->nearestDevice(sysPath);
    }
    storeOne(sysPath, data);
    return data.udi;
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
