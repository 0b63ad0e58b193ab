#include "udevmanager.h"

#include "events/ueventmonitor_p.h"
#include "readers/computerreader_p.h"
#include "readers/mounttable_p.h"
#include "readers/sharereader_p.h"
#include "readers/sysfs_p.h"
#include "readers/udevmappings_p.h"
#include "store/devicelist_p.h"
#include "store/devicesource_p.h"
#include "store/eventdispatch_p.h"
#include "store/mountoverlay_p.h"
#include "store/platformsources_p.h"
#include "udevdevice.h"
#include "udisks/storageactions_p.h"

#include <Vorlix/genericinterface.h>

#include <QPointer>
#include <QSet>

#include <algorithm>
#include <memory>
#include <utility>

namespace Vorlix::Backends::UDev
{
using Type = Vorlix::DeviceInterface::Type;

class UDevManager::Private : public DeviceStore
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
    void refreshMounts();
    void refreshShares();

    // DeviceStore
    void replaceGroup(const QString &group, const QList<DeviceData> &devices) override;
    void removeGroup(const QString &group) override;
    bool hasGroup(const QString &group) const override { return list.hasGroup(group); }
    void removeDevice(const QString &udi) override;
    RecordPointer record(const QString &udi) const override { return list.record(udi); }
    const Sysfs &sysfs() const override { return m_sysfs; }
    const Options &options() const override { return m_options; }
    QString udiPrefix() const override { return prefix; }
    QString computerUdi() const override { return m_computerUdi; }
    QString nearestDevice(const QString &sysPath) const override;
    void holdAnnouncements() override { ++holds; }
    void releaseAnnouncements() override;

    /// @p udi changed: told once the announcements are released.
    void noteChanged(const QString &udi);

    /// Adds the device, or brings the existing one up to date, announcing what changed.
    /// @p fromSysfs: @p base was read afresh, not taken from the record to apply mounts to.
    void store(const DeviceData &base, const QString &group, bool fromSysfs = true);
    void remove(const QString &udi);
    void indexMounts();
    void indexSpreadFileSystems();

    UDevManager *q;
    Options m_options;
    Sysfs m_sysfs;
    QString prefix = QStringLiteral(VORLIX_UDEV_UDI_PREFIX);
    QString m_computerUdi = prefix + QLatin1String("/computer");
    std::vector<std::unique_ptr<DeviceSource>> sources;
    std::unique_ptr<UEventMonitor> monitor;
    std::unique_ptr<MountWatcher> mounts;
    std::unique_ptr<StorageActions> actions;
    /// What the devices handed out are given; declared after what it names, so gone first.
    std::unique_ptr<DeviceServices> services;
    PowerSupplyMonitor *powerSupplies() const;

    /// The devices listed, in read order.
    DeviceList list;
    /// While the machine is read again: every device stored meanwhile.
    QSet<QString> *seen = nullptr;
    bool draining = false;
    /// Announcements are held while the manager is being built: nobody listens yet, and
    /// what happened meanwhile is simply the state it starts with.
    bool silent = true;

    MountOverlay overlay;
    /// The devices changed while announcements are held, in the order they changed.
    QStringList changed;
    QSet<QString> changedSet;
    int holds = 0;
};

UDevManager::Private::Private(UDevManager *q, const Options &options)
    : q(q)
    , m_options(options)
    , m_sysfs(options.systemRoot)
{
}

void UDevManager::Private::enumerate()
{
    sources = createDeviceSources(this);
    const bool live = m_sysfs.root().isEmpty();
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
    if (!m_sysfs.isRegularFile(table) && m_sysfs.isRegularFile(QStringLiteral("/proc/mounts"))) {
        table = QStringLiteral("/proc/mounts");
    }
    mounts = std::make_unique<MountWatcher>(m_sysfs.path(table), live);
    QObject::connect(mounts.get(), &MountWatcher::changed, q, [this] {
        holdAnnouncements();
        refreshMounts();
        refreshShares();
        releaseAnnouncements();
    });

    if (m_options.aboutToEnumerate) {
        m_options.aboutToEnumerate();
    }
    mounts->refresh();
    store(readComputer(m_sysfs, m_computerUdi), QString());
    indexMounts();
    for (const auto &source : sources) {
        source->enumerate();
    }
    indexSpreadFileSystems();
    if (overlay.hasSpread()) {
        refreshMounts();
    }
    refreshShares();

    if (monitor && monitor->isValid()) {
        // Merged into the state read: a device that came during enumeration is there once,
        // one that went is not there at all.
        drain();
        QObject::connect(monitor.get(), &UEventMonitor::readable, q, [this] { drain(); });
    }
    silent = false;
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
    holdAnnouncements();
    const UEventMonitor::Pending pending = monitor->takePending();
    if (pending.lost) {
        resync();
    } else if (!pending.events.isEmpty()) {
        dispatchEvents(sources, pending.events);
    }
    draining = false;
    releaseAnnouncements();
}

void UDevManager::Private::noteChanged(const QString &udi)
{
    if (silent || !list.contains(udi) || changedSet.contains(udi)) {
        return;
    }
    changedSet.insert(udi);
    changed.append(udi);
    if (holds == 0) {
        holdAnnouncements();
        releaseAnnouncements();
    }
}

void UDevManager::Private::releaseAnnouncements()
{
    if (--holds > 0) {
        return;
    }
    // Taken first: a slot may change the list again, and its changes are told after.
    while (!changed.isEmpty()) {
        const QStringList udis = std::exchange(changed, QStringList());
        changedSet.clear();
        for (const QString &udi : udis) {
            if (list.contains(udi)) {
                Q_EMIT q->devicePropertiesChanged(udi);
            }
        }
    }
}

void UDevManager::Private::resync()
{
    QSet<QString> found;
    found.reserve(list.records().size());
    seen = &found;
    store(readComputer(m_sysfs, m_computerUdi), QString());
    indexMounts();
    for (const auto &source : sources) {
        source->enumerate();
    }
    seen = nullptr;
    // What was not read again is gone, children before their parents. Shares follow the
    // mount table below.
    const QString sharePrefix = prefix + QLatin1String("/share");
    const QStringList known = list.order();
    for (auto it = known.crbegin(); it != known.crend(); ++it) {
        if (!found.contains(*it) && !it->startsWith(sharePrefix)) {
            removeDevice(*it);
        }
    }
    indexSpreadFileSystems();
    if (overlay.hasSpread()) {
        refreshMounts();
    }
    refreshShares();
}

void UDevManager::Private::replaceGroup(const QString &group, const QList<DeviceData> &devices)
{
    QStringList fresh;
    fresh.reserve(devices.size());
    for (const DeviceData &device : devices) {
        fresh.append(device.udi);
    }
    const QStringList old = list.group(group);
    const QSet<QString> kept(fresh.cbegin(), fresh.cend());
    for (auto it = old.crbegin(); it != old.crend(); ++it) {
        if (!kept.contains(*it)) {
            removeDevice(*it);
        }
    }
    if (fresh.isEmpty()) {
        list.dropGroup(group);
        return;
    }
    list.setGroup(group, fresh);
    for (const DeviceData &device : devices) {
        store(device, group);
    }
}

void UDevManager::Private::removeGroup(const QString &group)
{
    const QStringList old = list.takeGroup(group);
    for (auto it = old.crbegin(); it != old.crend(); ++it) {
        removeDevice(*it);
    }
}

void UDevManager::Private::removeDevice(const QString &udi)
{
    if (!list.contains(udi)) {
        return;
    }
    // Latest read first, as the kernel takes them away.
    const QStringList below = list.childrenLatestFirst(udi);
    for (const QString &child : below) {
        removeDevice(child);
    }
    remove(udi);
}

void UDevManager::Private::remove(const QString &udi)
{
    const RecordPointer record = list.take(udi);
    if (!record) {
        return;
    }
    if (changedSet.remove(udi)) {
        changed.removeOne(udi);
    }
    if (!silent) {
        // A request that is running gets its answer while its device's objects still
        // relay it.
        if (actions) {
            actions->abandon(record.get());
        }
        Q_EMIT q->deviceRemoved(udi);
    }
}

QString UDevManager::Private::nearestDevice(const QString &sysPath) const
{
    const QString above = list.nearestAbove(sysPath);
    return above.isNull() ? m_computerUdi : above;
}

void UDevManager::Private::indexMounts()
{
    overlay.index(mounts->entries(), m_sysfs);
}

void UDevManager::Private::indexSpreadFileSystems()
{
    // A file system spread over several devices is mounted from one of them, named by the
    // source; the UUID it shares with the others stands for all.
    static const QStringList spread = { QStringLiteral("btrfs"), QStringLiteral("bcachefs") };
    QHash<QString, QString> uuidByNode;
    for (const RecordPointer &record : list.records()) {
        const DeviceData &base = record->base;
        if (!base.volume.uuid.isEmpty() && spread.contains(base.volume.fsType)) {
            uuidByNode.insert(base.block.node, base.volume.uuid);
        }
    }
    overlay.indexSpread(mounts->entries(), uuidByNode);
}

void UDevManager::Private::refreshMounts()
{
    indexMounts();
    indexSpreadFileSystems();
    const QStringList udis = list.order();
    for (const QString &udi : udis) {
        const RecordPointer record = list.record(udi);
        if (record && record->base.offers(Type::Block)) {
            store(record->base, list.groupOf(udi), false);
        }
    }
}

void UDevManager::Private::refreshShares()
{
    const QString sharePrefix = prefix + QLatin1String("/share");
    const QList<DeviceData> shares = readShares(mounts->entries(), sharePrefix, m_computerUdi);
    QSet<QString> listed;
    listed.reserve(shares.size());
    for (const DeviceData &share : shares) {
        listed.insert(share.udi);
    }
    const QStringList udis = list.order();
    for (const QString &udi : udis) {
        if (udi.startsWith(sharePrefix) && !listed.contains(udi)) {
            remove(udi);
        }
    }
    for (const DeviceData &share : shares) {
        store(share, QString());
    }
}

// What a change of one property map to the next is, key by key.
static QMap<QString, int> compare(
    const QMap<QString, QVariant> &before, const QMap<QString, QVariant> &after)
{
    QMap<QString, int> changes;
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        const auto other = after.constFind(it.key());
        if (other == after.cend()) {
            changes.insert(it.key(), Vorlix::GenericInterface::PropertyRemoved);
        } else if (other.value() != it.value()) {
            changes.insert(it.key(), Vorlix::GenericInterface::PropertyModified);
        }
    }
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (!before.contains(it.key())) {
            changes.insert(it.key(), Vorlix::GenericInterface::PropertyAdded);
        }
    }
    return changes;
}

// The drive's times as the backend saw it come, and its media come and go.
static void keepTimes(DriveData &drive, const DriveData *before)
{
    if (before) {
        drive.detected = before->detected;
        if (drive.hasMedium && before->hasMedium) {
            drive.mediaDetected = before->mediaDetected;
        }
    }
    const bool newMedium = drive.hasMedium && !drive.mediaDetected.isValid();
    if (!drive.detected.isValid() || newMedium) {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        drive.detected = drive.detected.isValid() ? drive.detected : now;
        drive.mediaDetected = newMedium ? now : drive.mediaDetected;
    }
}

void UDevManager::Private::store(const DeviceData &base, const QString &group, bool fromSysfs)
{
    if (seen) {
        seen->insert(base.udi);
    }
    DeviceData data = overlay.apply(base, mounts->entries());
    RecordPointer record = list.record(base.udi);
    // A tree read from elsewhere tells nothing of when its drives came: a record of it is
    // the same whenever it is made.
    if (data.offers(Type::StorageDrive) && m_sysfs.root().isEmpty()) {
        keepTimes(data.drive, record ? &record->data.drive : nullptr);
    }
    if (!record) {
        record = RecordPointer::create(data);
        record->base = base;
        list.insert(record, group);
        if (!silent) {
            Q_EMIT q->deviceAdded(base.udi);
        }
        return;
    }
    if (!fromSysfs) {
        // Only the mount table changed: the properties read last still stand.
        data.properties = record->data.properties;
    } else if (record->attributesLoaded) {
        m_sysfs.addAttributes(data.sysPath, data.properties);
    }
    const bool wasMounted = record->data.isMounted();
    if (data.interfaces != record->data.interfaces || data.parentUdi != record->data.parentUdi) {
        list.dropAnswers();
    }
    if (data.parentUdi != record->data.parentUdi) {
        list.reparent(base.udi, record->data.parentUdi, data.parentUdi);
    }
    const QMap<QString, int> changes
        = fromSysfs ? compare(record->data.properties, data.properties) : QMap<QString, int>();
    const unsigned batteryChanges = PowerSupply::changes(record->data.battery, data.battery);
    // What the properties do not show: the mount table's part, and where the device sits.
    const bool changedElse = record->data.access.mountPoints != data.access.mountPoints
        || data.interfaces != record->data.interfaces || data.parentUdi != record->data.parentUdi;
    record->base = base;
    record->data = data;
    if (silent) {
        return;
    }
    if (!changes.isEmpty()) {
        Q_EMIT record->propertyChanged(changes);
    }
    if (wasMounted != data.isMounted()) {
        Q_EMIT record->accessibilityChanged(data.isMounted(), data.udi);
    }
    if (batteryChanges != 0) {
        Q_EMIT record->batteryChanged(batteryChanges);
    }
    if (!changes.isEmpty() || changedElse || batteryChanges != 0) {
        noteChanged(data.udi);
    }
}

UDevManager::UDevManager(QObject *parent)
    : UDevManager(threadOptions(), parent)
{
}

UDevManager::UDevManager(const Options &options, QObject *parent)
    : Vorlix::Ifaces::DeviceManager(parent)
    , d(new Private(this, options))
{
    // An action's answer may come once the manager is gone: both calls check.
    const QPointer<UDevManager> self(this);
    StorageServices storage;
    storage.isLive = [self] { return self && !self->eventSource().isEmpty(); };
    storage.refreshMountTable = [self] {
        if (self) {
            self->refreshMountTable();
        }
    };
    d->actions.reset(createStorageActions(storage));
    d->enumerate();
    d->services = std::make_unique<DeviceServices>(d->m_sysfs);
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
    return d->prefix;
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
    return d->list.order();
}

QStringList UDevManager::devicesFromQuery(
    const QString &parentUdi, Vorlix::DeviceInterface::Type type)
{
    d->startWatching();
    d->drain();
    if (parentUdi.isEmpty() && type == Type::Unknown) {
        return d->list.order();
    }
    return d->list.answer(parentUdi, type);
}

QObject *UDevManager::createDevice(const QString &udi)
{
    d->startWatching();
    const RecordPointer record = d->list.record(udi);
    if (!record) {
        return nullptr;
    }
    return new UDevDevice(record, d->services.get());
}

RecordPointer UDevManager::record(const QString &udi) const
{
    return d->list.record(udi);
}

const Sysfs &UDevManager::sysfs() const
{
    return d->m_sysfs;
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

QString UDevManager::eventSource() const
{
    return d->monitor && d->monitor->isValid() ? d->monitor->source() : QString();
}

void UDevManager::refreshMountTable()
{
    d->mounts->refresh();
}
}
