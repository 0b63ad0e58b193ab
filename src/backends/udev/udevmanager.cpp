#include "udevmanager.h"

#include "events/eventdispatch_p.h"
#include "events/ueventmonitor_p.h"
#include "readers/computerreader_p.h"
#include "readers/mounttable_p.h"
#include "readers/sharereader_p.h"
#include "readers/sysfs_p.h"
#include "readers/udevmappings_p.h"
#include "store/devicesource_p.h"
#include "store/mountoverlay_p.h"
#include "store/platformsources_p.h"
#include "udevdevice.h"
#include "udisks/storageactions_p.h"

#include <Vorlix/genericinterface.h>

#include <QSet>

#include <algorithm>
#include <map>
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
    bool hasGroup(const QString &group) const override { return groups.contains(group); }
    void removeDevice(const QString &udi) override;
    RecordPointer record(const QString &udi) const override { return records.value(udi); }
    const Sysfs &sysfs() const override { return m_sysfs; }
    const Options &options() const override { return m_options; }
    QString udiPrefix() const override { return prefix; }
    QString computerUdi() const override { return m_computerUdi; }
    QString nearestDevice(const QString &sysPath) const override;

    /// Adds the device, or brings the existing one up to date, announcing what changed.
    /// @p fromSysfs: @p base was read afresh, not taken from the record to apply mounts to.
    void store(const DeviceData &base, const QString &group, bool fromSysfs = true);
    void remove(const QString &udi);
    void indexMounts();
    void indexSpreadFileSystems();
    /// The devices of @p type below @p parentUdi (either may be left open), in read order.
    QStringList query(const QString &parentUdi, Type type) const;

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

    QHash<QString, RecordPointer> records;
    /// The devices in read order, as handed out; made again after a change.
    const QStringList &order() const;
    /// Read order as positions, so that a removal costs the same whatever the number
    /// of devices.
    std::map<quint64, QString> sequence;
    QHash<QString, quint64> position;
    quint64 nextPosition = 0;
    mutable QStringList orderList;
    mutable bool orderStale = false;
    /// The devices read together from one kernel device, by its name, in read order.
    QHash<QString, QStringList> groups;
    QHash<QString, QString> groupOf;
    /// The first device read from each kernel device (a drive, not its disc).
    QHash<QString, QString> udiBySysPath;
    /// The answers to the device queries asked since the list last changed. Asked again, a
    /// query hands out the very same list, which tells the registry that the records it
    /// made for it still stand. A device coming, going, or changing its interfaces or parent
    /// drops them all; order itself is such an answer and changes only then.
    QHash<std::pair<QString, int>, QStringList> answers;
    /// The listed devices that name each UDI as their parent: a removal finds a device's
    /// children without walking every device.
    QHash<QString, QSet<QString>> children;
    void addChild(const QString &parentUdi, const QString &udi);
    void removeChild(const QString &parentUdi, const QString &udi);
    /// While the machine is read again: every device stored meanwhile.
    QSet<QString> *seen = nullptr;
    bool draining = false;
    /// Announcements are held while the manager is being built: nobody listens yet, and
    /// what happened meanwhile is simply the state it starts with.
    bool silent = true;

    MountOverlay overlay;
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
        refreshMounts();
        refreshShares();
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
    const UEventMonitor::Pending pending = monitor->takePending();
    if (pending.lost) {
        resync();
    } else if (!pending.events.isEmpty()) {
        dispatchEvents(sources, pending.events);
    }
    draining = false;
}

void UDevManager::Private::resync()
{
    QSet<QString> found;
    found.reserve(records.size());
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
    const QStringList known = order();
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

const QStringList &UDevManager::Private::order() const
{
    if (orderStale) {
        orderList.clear();
        orderList.reserve(qsizetype(sequence.size()));
        for (const auto &entry : sequence) {
            orderList.append(entry.second);
        }
        orderStale = false;
    }
    return orderList;
}

void UDevManager::Private::replaceGroup(const QString &group, const QList<DeviceData> &devices)
{
    QStringList fresh;
    fresh.reserve(devices.size());
    for (const DeviceData &device : devices) {
        fresh.append(device.udi);
    }
    const QStringList old = groups.value(group);
    const QSet<QString> kept(fresh.cbegin(), fresh.cend());
    for (auto it = old.crbegin(); it != old.crend(); ++it) {
        if (!kept.contains(*it)) {
            removeDevice(*it);
        }
    }
    if (fresh.isEmpty()) {
        groups.remove(group);
        return;
    }
    groups.insert(group, fresh);
    for (const DeviceData &device : devices) {
        store(device, group);
    }
}

void UDevManager::Private::removeGroup(const QString &group)
{
    const QStringList old = groups.take(group);
    for (auto it = old.crbegin(); it != old.crend(); ++it) {
        removeDevice(*it);
    }
}

void UDevManager::Private::removeDevice(const QString &udi)
{
    if (!records.contains(udi)) {
        return;
    }
    const auto below = children.constFind(udi);
    if (below != children.cend()) {
        // Latest read first, as the kernel takes them away.
        QList<std::pair<quint64, QString>> found;
        found.reserve(below->size());
        for (const QString &child : *below) {
            found.append({ position.value(child), child });
        }
        std::sort(found.begin(), found.end());
        for (auto it = found.crbegin(); it != found.crend(); ++it) {
            removeDevice(it->second);
        }
    }
    remove(udi);
}

void UDevManager::Private::remove(const QString &udi)
{
    const RecordPointer record = records.take(udi);
    if (!record) {
        return;
    }
    const auto at = position.constFind(udi);
    if (at != position.cend()) {
        sequence.erase(at.value());
        position.erase(at);
        orderStale = true;
    }
    answers.clear();
    removeChild(record->data.parentUdi, udi);
    const auto bySysPath = udiBySysPath.constFind(record->data.sysPath);
    if (bySysPath != udiBySysPath.cend() && bySysPath.value() == udi) {
        udiBySysPath.erase(bySysPath);
    }
    const QString group = groupOf.take(udi);
    const auto members = groups.find(group);
    if (members != groups.end()) {
        members->removeAll(udi);
        if (members->isEmpty()) {
            groups.erase(members);
        }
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

void UDevManager::Private::addChild(const QString &parentUdi, const QString &udi)
{
    if (!parentUdi.isEmpty()) {
        children[parentUdi].insert(udi);
    }
}

void UDevManager::Private::removeChild(const QString &parentUdi, const QString &udi)
{
    const auto it = children.find(parentUdi);
    if (it != children.end()) {
        it->remove(udi);
        if (it->isEmpty()) {
            children.erase(it);
        }
    }
}

QString UDevManager::Private::nearestDevice(const QString &sysPath) const
{
    QStringView path(sysPath);
    for (qsizetype slash = path.lastIndexOf(QLatin1Char('/')); slash > 0;
         slash = path.lastIndexOf(QLatin1Char('/'))) {
        path.truncate(slash);
        const auto it = udiBySysPath.constFind(path.toString());
        if (it != udiBySysPath.cend()) {
            return it.value();
        }
    }
    return m_computerUdi;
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
    for (const RecordPointer &record : std::as_const(records)) {
        const DeviceData &base = record->base;
        if (!base.volume.uuid.isEmpty() && spread.contains(base.volume.fsType)) {
            uuidByNode.insert(base.block.node, base.volume.uuid);
        }
    }
    overlay.indexSpread(mounts->entries(), uuidByNode);
}

QStringList UDevManager::Private::query(const QString &parentUdi, Type type) const
{
    QStringList result;
    for (const QString &udi : order()) {
        const DeviceData &data = records.find(udi).value()->data;
        if ((parentUdi.isEmpty() || data.parentUdi == parentUdi)
            && (type == Type::Unknown || data.offers(type))) {
            result.append(udi);
        }
    }
    return result;
}

void UDevManager::Private::refreshMounts()
{
    indexMounts();
    indexSpreadFileSystems();
    const QStringList udis = order();
    for (const QString &udi : udis) {
        const RecordPointer record = records.value(udi);
        if (record && record->base.offers(Type::Block)) {
            store(record->base, groupOf.value(udi), false);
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
    const QStringList udis = order();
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
    RecordPointer record = records.value(base.udi);
    // A tree read from elsewhere tells nothing of when its drives came: a record of it is
    // the same whenever it is made.
    if (data.offers(Type::StorageDrive) && m_sysfs.root().isEmpty()) {
        keepTimes(data.drive, record ? &record->data.drive : nullptr);
    }
    if (!record) {
        record = RecordPointer::create(data);
        record->base = base;
        records.insert(base.udi, record);
        position.insert(base.udi, nextPosition);
        sequence.emplace_hint(sequence.end(), nextPosition++, base.udi);
        orderStale = true;
        answers.clear();
        addChild(data.parentUdi, base.udi);
        if (!base.sysPath.isEmpty() && !udiBySysPath.contains(base.sysPath)) {
            udiBySysPath.insert(base.sysPath, base.udi);
        }
        if (!group.isEmpty()) {
            groupOf.insert(base.udi, group);
        }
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
        answers.clear();
    }
    if (data.parentUdi != record->data.parentUdi) {
        removeChild(record->data.parentUdi, base.udi);
        addChild(data.parentUdi, base.udi);
    }
    const QMap<QString, int> changes
        = fromSysfs ? compare(record->data.properties, data.properties) : QMap<QString, int>();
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
}

UDevManager::UDevManager(QObject *parent)
    : UDevManager(threadOptions(), parent)
{
}

UDevManager::UDevManager(const Options &options, QObject *parent)
    : Vorlix::Ifaces::DeviceManager(parent)
    , d(new Private(this, options))
{
    d->actions.reset(createStorageActions(this));
    d->enumerate();
    d->services = std::make_unique<DeviceServices>(d->m_sysfs);
    d->services->actions = d->actions.get();
    d->services->powerSupplies = d->powerSupplies();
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
    return d->order();
}

QStringList UDevManager::devicesFromQuery(
    const QString &parentUdi, Vorlix::DeviceInterface::Type type)
{
    d->startWatching();
    d->drain();
    if (parentUdi.isEmpty() && type == Type::Unknown) {
        return d->order();
    }
    const std::pair<QString, int> key(parentUdi, int(type));
    auto answer = d->answers.constFind(key);
    if (answer == d->answers.cend()) {
        answer = d->answers.insert(key, d->query(parentUdi, type));
    }
    return answer.value();
}

QObject *UDevManager::createDevice(const QString &udi)
{
    d->startWatching();
    const RecordPointer record = d->records.value(udi);
    if (!record) {
        return nullptr;
    }
    return new UDevDevice(record, d->services.get());
}

RecordPointer UDevManager::record(const QString &udi) const
{
    return d->records.value(udi);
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
