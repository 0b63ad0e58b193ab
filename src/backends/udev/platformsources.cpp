#include "platformsources_p.h"

#include "ueventmonitor_p.h"

namespace Vorlix::Backends::UDev
{
using Type = Vorlix::DeviceInterface::Type;

namespace
{
QString groupOf(const char *kind, const QString &sysPath)
{
    return QLatin1String(kind) + QLatin1Char('/')
        + sysPath.mid(sysPath.lastIndexOf(QLatin1Char('/')) + 1);
}

void storeOne(DeviceStore *store, const QString &group, const DeviceData &data)
{
    if (data.udi.isEmpty()) {
        store->removeGroup(group);
    } else {
        store->replaceGroup(group, { data });
    }
}
}

// --- Processors ---------------------------------------------------------------------------

ProcessorSource::ProcessorSource(DeviceStore *store)
    : DeviceSource(store)
    , m_reader(store->sysfs(), store->udiPrefix(), store->computerUdi())
{
}

ProcessorSource::~ProcessorSource() = default;

QStringList ProcessorSource::subsystems() const
{
    return { QStringLiteral("cpu") };
}

QSet<Type> ProcessorSource::interfaces() const
{
    return { Type::Processor };
}

void ProcessorSource::enumerate()
{
    const QList<DeviceData> processors = m_reader.readProcessors();
    for (const DeviceData &processor : processors) {
        store()->replaceGroup(groupOf("cpu", processor.sysPath), { processor });
    }
}

void ProcessorSource::handleEvent(const UEvent &event)
{
    const bool removed = event.action == QLatin1String("remove");
    storeOne(store(), groupOf("cpu", event.sysPath),
        removed ? DeviceData() : m_reader.readProcessor(event.sysPath));
}

// --- Power supplies -----------------------------------------------------------------------

PowerSupplySource::PowerSupplySource(DeviceStore *store)
    : DeviceSource(store)
    , m_reader(store->sysfs(), store->udiPrefix(), store->computerUdi())
    , m_monitor(store->sysfs())
{
    connect(&m_monitor, &PowerSupplyMonitor::batteryChanged, this,
        [this](const QString &sysPath) { storeSupply(sysPath); });
}

PowerSupplySource::~PowerSupplySource() = default;

QStringList PowerSupplySource::subsystems() const
{
    return { QStringLiteral("power_supply") };
}

QSet<Type> PowerSupplySource::interfaces() const
{
    return { Type::Battery };
}

void PowerSupplySource::enumerate()
{
    // Chargers first: the batteries' states depend on the mains.
    const QStringList supplies = m_reader.powerSupplyPaths();
    // Two passes are needed: the monitor knows all supplies before the first one is read, so a
    // battery listed ahead of its charger still gets a state that takes the charger into account.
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
        m_monitor.removeSupply(event.sysPath);
        store()->removeGroup(groupOf("power_supply", event.sysPath));
        return;
    }
    m_monitor.supplyChanged(event.sysPath);
    storeSupply(event.sysPath);
}

void PowerSupplySource::storeSupply(const QString &sysPath)
{
    storeOne(
        store(), groupOf("power_supply", sysPath), m_reader.readPowerSupply(sysPath, m_monitor));
}

// --- Cameras and media players ------------------------------------------------------------

UsbMediaSource::UsbMediaSource(DeviceStore *store)
    : DeviceSource(store)
    , m_reader(store->sysfs(), store->udiPrefix(), store->computerUdi())
{
}

UsbMediaSource::~UsbMediaSource() = default;

QStringList UsbMediaSource::subsystems() const
{
    return { QStringLiteral("usb") };
}

QSet<Type> UsbMediaSource::interfaces() const
{
    return { Type::Camera, Type::PortableMediaPlayer };
}

void UsbMediaSource::enumerate()
{
    const QStringList devices = m_reader.usbDevicePaths();
    for (const QString &path : devices) {
        const DeviceData data = m_reader.readUsbDevice(path);
        if (!data.udi.isEmpty()) {
            store()->replaceGroup(groupOf("usb", path), { data });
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
    storeOne(store(), groupOf("usb", event.sysPath),
        removed ? DeviceData() : m_reader.readUsbDevice(event.sysPath));
}
}
