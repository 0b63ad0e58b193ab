#include "udevmanager.h"

#include "events/ueventmonitor_p.h"
#include "readers/computerreader_p.h"
#include "readers/mounttable_p.h"
#include "readers/sharereader_p.h"
#include "readers/sysfs_p.h"
#include "store/eventdispatch_p.h"
#include "store/platformsources_p.h"
#include "store/recordstore_p.h"
#include "udevdevice.h"
#include "udisks/storageactions_p.h"

#include <QPointer>

#include <memory>

namespace Vorlix::Backends::UDev
{
using Type = Vorlix::DeviceInterface::Type;

class UDevManager::Private
{
public:
    Private(UDevManager *q, const Options &options);

    void enumerate();
    /// Takes what the event socket holds now, without blocking: every list is current,
    /// whether or not the thread runs an event loop.
    void drain();
    /// Reads the machine again after events were lost and announces what differs.
    void resync();
    /// Listens to the monitors once the thread can deliver their events.
    void startWatching();
    /// The shares the mount table lists, to the store.
    void refreshShares();
    PowerSupplyMonitor *powerSupplies() const;

    UDevManager *q;
    /// Declared before the store, whose removals abandon their requests.
    std::unique_ptr<StorageActions> actions;
    /// Declared before what points to it (the sources, the services' Sysfs).
    RecordStore store;
    std::vector<std::unique_ptr<DeviceSource>> sources;
    std::unique_ptr<UEventMonitor> monitor;
    std::unique_ptr<MountWatcher> mounts;
    /// What the devices handed out are given; declared after what it names, so gone first.
    std::unique_ptr<DeviceServices> services;
    bool draining = false;
};

// An action's answer may come once the manager is gone: both services check.
static StorageServices storageServices(UDevManager *manager)
{
    const QPointer<UDevManager> self(manager);
    StorageServices storage;
    storage.isLive = [self] { return self && !self->eventSource().isEmpty(); };
    storage.refreshMountTable = [self] {
        if (self) {
            self->refreshMountTable();
        }
    };
    return storage;
}

UDevManager::Private::Private(UDevManager *q, const Options &options)
    : q(q)
    , actions(createStorageActions(storageServices(q)))
    , store(options, [this](DeviceRecord *record) {
        if (actions) {
            actions->abandon(record);
        }
    })
{
    QObject::connect(&store, &RecordStore::deviceAdded, q, &UDevManager::deviceAdded);
    QObject::connect(&store, &RecordStore::deviceRemoved, q, &UDevManager::deviceRemoved);
    QObject::connect(
        &store, &RecordStore::devicePropertiesChanged, q, &UDevManager::devicePropertiesChanged);
}

void UDevManager::Private::enumerate()
{
    sources = createDeviceSources(&store);
    const Sysfs &sysfs = store.sysfs();
    const bool live = sysfs.root().isEmpty();
    // The monitor listens before anything is read, so the event of a device that changes
    // while we read it waits for us afterwards, and nothing is missed.
    if (live) {
        QStringList subsystems;
        for (const auto &source : sources) {
            subsystems += source->subsystems();
        }
        monitor = std::make_unique<UEventMonitor>(subsystems);
    }
    QString table = QStringLiteral("/proc/self/mountinfo");
    if (!sysfs.isRegularFile(table) && sysfs.isRegularFile(QStringLiteral("/proc/mounts"))) {
        table = QStringLiteral("/proc/mounts");
    }
    mounts = std::make_unique<MountWatcher>(sysfs.path(table), live);
    store.setMountEntries(mounts->entries());
    QObject::connect(mounts.get(), &MountWatcher::changed, q, [this] {
        store.holdAnnouncements();
        store.setMountEntries(mounts->entries());
        store.refreshMounts();
        refreshShares();
        store.releaseAnnouncements();
    });

    if (store.options().aboutToEnumerate) {
        store.options().aboutToEnumerate();
    }
    mounts->refresh();
    store.enumerate(readComputer(sysfs, store.computerUdi()), sources, false);
    refreshShares();

    if (monitor && monitor->isValid()) {
        // Merged into the state read: a device that came during enumeration is there once,
        // one that went is not there at all.
        drain();
        QObject::connect(monitor.get(), &UEventMonitor::readable, q, [this] { drain(); });
    }
    store.startAnnouncing();
    startWatching();
}

void UDevManager::Private::startWatching()
{
    if (monitor && monitor->isValid() && !monitor->isStarted() && monitor->start()) {
        // What came while nothing listened is news now.
        drain();
    }
    mounts->start();
}

void UDevManager::Private::drain()
{
    // A slot that asks for a list while events are handled gets the list as it stands; the
    // rest of the batch follows in order.
    if (!monitor || !monitor->isValid() || draining) {
        return;
    }
    draining = true;
    store.holdAnnouncements();
    const UEventMonitor::Pending pending = monitor->takePending();
    if (pending.lost) {
        resync();
    } else if (!pending.events.isEmpty()) {
        dispatchEvents(sources, pending.events);
    }
    draining = false;
    store.releaseAnnouncements();
}

void UDevManager::Private::resync()
{
    store.enumerate(readComputer(store.sysfs(), store.computerUdi()), sources, true);
    refreshShares();
}

void UDevManager::Private::refreshShares()
{
    store.replaceShares(readShares(mounts->entries(), store.sharePrefix(), store.computerUdi()));
}

PowerSupplyMonitor *UDevManager::Private::powerSupplies() const
{
    for (const auto &source : sources) {
        if (auto *power = qobject_cast<PowerSupplySource *>(source.get())) {
            return power->monitor();
        }
    }
    return nullptr;
}

UDevManager::UDevManager(QObject *parent)
    : UDevManager(threadOptions(), parent)
{
}

UDevManager::UDevManager(const Options &options, QObject *parent)
    : Vorlix::Ifaces::DeviceManager(parent)
    , d(new Private(this, options))
{
    d->enumerate();
    d->services = std::make_unique<DeviceServices>(d->store.sysfs());
    d->services->actions = d->actions.get();
    if (PowerSupplyMonitor *monitor = d->powerSupplies()) {
        // The services go before the sources: the monitor outlives every call.
        d->services->watchBatteries = [monitor](bool watching) {
            if (watching) {
                monitor->watch();
            } else {
                monitor->unwatch();
            }
        };
    }
}

UDevManager::~UDevManager() = default;

QString UDevManager::udiPrefix() const
{
    return d->store.udiPrefix();
}

QSet<Vorlix::DeviceInterface::Type> UDevManager::supportedInterfaces() const
{
    QSet<Vorlix::DeviceInterface::Type> types { Type::GenericInterface, Type::NetworkShare,
        Type::StorageAccess };
    for (const auto &source : d->sources) {
        types += source->interfaces();
    }
    return types;
}

QStringList UDevManager::allDevices()
{
    d->startWatching();
    d->drain();
    return d->store.order();
}

QStringList UDevManager::devicesFromQuery(
    const QString &parentUdi, Vorlix::DeviceInterface::Type type)
{
    d->startWatching();
    d->drain();
    if (parentUdi.isEmpty() && type == Type::Unknown) {
        return d->store.order();
    }
    return d->store.answer(parentUdi, type);
}

QObject *UDevManager::createDevice(const QString &udi)
{
    d->startWatching();
    const RecordPointer record = d->store.record(udi);
    if (!record) {
        return nullptr;
    }
    return new UDevDevice(record, d->services.get());
}

RecordPointer UDevManager::record(const QString &udi) const
{
    return d->store.record(udi);
}

const Sysfs &UDevManager::sysfs() const
{
    return d->store.sysfs();
}

QString UDevManager::eventSource() const
{
    return d->monitor && d->monitor->isValid() ? d->monitor->source() : QString();
}

void UDevManager::refreshMountTable()
{
    d->mounts->refresh();
}
}
