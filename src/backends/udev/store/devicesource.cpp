/*
 * Holds the behaviour sources share and builds the list of them. That one order serves twice:
 * enumeration follows it, and so does the search for the source that owns an event.
 */
#include "store/devicesource_p.h"

#include "events/ueventmonitor_p.h"
#include "store/blocksource_p.h"
#include "store/platformsources_p.h"

namespace Vorlix::Backends::UDev
{
DeviceStore::~DeviceStore() = default;

DeviceSource::DeviceSource(DeviceStore *store, const QStringList &subsystems,
    const QSet<Vorlix::DeviceInterface::Type> &interfaces)
    : m_store(store)
    , m_subsystems(subsystems)
    , m_interfaces(interfaces)
{
}

DeviceSource::~DeviceSource() = default;

void DeviceSource::handleEvents(const QList<UEvent> &events)
{
    // The fallback for a source that gains nothing from seeing a batch whole: one handleEvent()
    // call per event, repeated devices included.
    for (const UEvent &event : events) {
        handleEvent(event);
    }
}

// One line per source.
std::vector<std::unique_ptr<DeviceSource>> createDeviceSources(DeviceStore *store)
{
    std::vector<std::unique_ptr<DeviceSource>> sources;
    sources.push_back(std::make_unique<BlockSource>(store));
    sources.push_back(std::make_unique<ProcessorSource>(store));
    // USB devices before power supplies: a peripheral's battery is its child.
    sources.push_back(std::make_unique<UsbMediaSource>(store));
    sources.push_back(std::make_unique<PowerSupplySource>(store));
    return sources;
}
}
