/*
 * Keeps the device records in step with what the sources read and announces the differences.
 * Sources hand over groups; replaceGroup() removes what is missing and passes the rest to store(),
 * which lays the mount table over each reading, compares it with the record and emits the signals.
 * A new mount table takes the same path, starting from each record's base. While m_silent is set,
 * records change without signals.
 */
#include "store/recordstore_p.h"

#include <Vorlix/genericinterface.h>

#include <QHash>

#include <utility>

namespace Vorlix::Backends::UDev
{
using Type = Vorlix::DeviceInterface::Type;

RecordStore::RecordStore(const Options &options, std::function<void(DeviceRecord *)> abandon)
    : m_options(options)
    , m_sysfs(options.systemRoot)
    , m_abandon(std::move(abandon))
{
}

RecordStore::~RecordStore() = default;

void RecordStore::enumerate(const DeviceData &computer,
    const std::vector<std::unique_ptr<DeviceSource>> &sources, bool again)
{
    // On a repeated read, store() notes each UDI it is given here through m_seen, so that what no
    // source reported can be told apart afterwards.
    QSet<QString> found;
    if (again) {
        found.reserve(m_list.records().size());
        m_seen = &found;
    }
    store(computer, QString());
    // Needed before the sources run, as store() applies these indexes to each device it is handed.
    indexMounts();
    for (const auto &source : sources) {
        source->enumerate();
    }
    // The pointer must not outlive the local set.
    m_seen = nullptr;
    if (again) {
        // What was not read again is gone, children before their parents.
        const QStringList known = m_list.order();
        for (auto it = known.crbegin(); it != known.crend(); ++it) {
            // Shares come from replaceShares(), not from a source, so their absence here means
            // nothing.
            if (!found.contains(*it) && !it->startsWith(m_sharePrefix)) {
                removeDevice(*it);
            }
        }
    }
    // The UUIDs come from the records, so this index can only be made once all sources have
    // stored. Devices stored before it lack the mounts it finds, hence the second pass.
    indexSpreadFileSystems();
    if (m_overlay.hasSpread()) {
        refreshMounts();
    }
}

void RecordStore::noteChanged(const QString &udi)
{
    // A device already waiting is not queued twice, however often it changes under one hold.
    if (m_silent || !m_list.contains(udi) || m_changedSet.contains(udi)) {
        return;
    }
    m_changedSet.insert(udi);
    m_changed.append(udi);
    // With no hold open, a hold and release of its own announces the change at once.
    if (m_holds == 0) {
        holdAnnouncements();
        releaseAnnouncements();
    }
}

void RecordStore::releaseAnnouncements()
{
    // Holds nest: with two open, the first release leaves one and tells nothing.
    if (--m_holds > 0) {
        return;
    }
    // Taken first: a slot may change the list again, and its changes are told after.
    while (!m_changed.isEmpty()) {
        const QStringList udis = std::exchange(m_changed, QStringList());
        m_changedSet.clear();
        for (const QString &udi : udis) {
            // A slot called for an earlier device may have removed this one.
            if (m_list.contains(udi)) {
                Q_EMIT devicePropertiesChanged(udi);
            }
        }
    }
}

void RecordStore::replaceGroup(const QString &group, const QList<DeviceData> &devices)
{
    QStringList fresh;
    fresh.reserve(devices.size());
    for (const DeviceData &device : devices) {
        fresh.append(device.udi);
    }
    const QStringList old = m_list.group(group);
    const QSet<QString> kept(fresh.cbegin(), fresh.cend());
    // With A, B, C stored and A, C, D handed over, B is removed, A and C are updated in place and
    // D is added. Walking backwards takes children before parents. A kept device below a removed
    // one goes with it and is then added afresh by store().
    for (auto it = old.crbegin(); it != old.crend(); ++it) {
        if (!kept.contains(*it)) {
            removeDevice(*it);
        }
    }
    if (fresh.isEmpty()) {
        m_list.dropGroup(group);
        return;
    }
    m_list.setGroup(group, fresh);
    for (const DeviceData &device : devices) {
        store(device, group);
    }
}

void RecordStore::removeGroup(const QString &group)
{
    const QStringList old = m_list.takeGroup(group);
    for (auto it = old.crbegin(); it != old.crend(); ++it) {
        // A device that already went along with its parent is skipped by removeDevice().
        removeDevice(*it);
    }
}

void RecordStore::removeDevice(const QString &udi)
{
    if (!m_list.contains(udi)) {
        return;
    }
    // Latest read first, as the kernel takes them away.
    const QStringList below = m_list.childrenLatestFirst(udi);
    // Each child takes its own children first, so deviceRemoved is emitted from the bottom of the
    // tree upwards.
    for (const QString &child : below) {
        removeDevice(child);
    }
    remove(udi);
}

void RecordStore::remove(const QString &udi)
{
    // Out of the list before anyone is told, while this pointer keeps the record alive for
    // m_abandon.
    const RecordPointer record = m_list.take(udi);
    if (!record) {
        return;
    }
    // A device that is gone must not be announced as changed at the next release.
    if (m_changedSet.remove(udi)) {
        m_changed.removeOne(udi);
    }
    if (!m_silent) {
        if (m_abandon) {
            m_abandon(record.get());
        }
        Q_EMIT deviceRemoved(udi);
    }
}

QString RecordStore::nearestDevice(const QString &sysPath) const
{
    const QString above = m_list.nearestAbove(sysPath);
    return above.isNull() ? m_computerUdi : above;
}

void RecordStore::indexMounts()
{
    m_overlay.index(m_mountEntries, m_sysfs);
}

void RecordStore::indexSpreadFileSystems()
{
    // A file system spread over several devices is mounted from one of them, named by the
    // source; the UUID it shares with the others stands for all.
    static const QStringList spread = { QStringLiteral("btrfs"), QStringLiteral("bcachefs") };
    QHash<QString, QString> uuidByNode;
    for (const RecordPointer &record : m_list.records()) {
        // The base is used because apply() may fill an empty file system type in data from a mount
        // entry. With two btrfs nodes sharing a UUID, a mount naming either one is indexed for
        // both.
        const DeviceData &base = record->base;
        if (!base.volume.uuid.isEmpty() && spread.contains(base.volume.fsType)) {
            uuidByNode.insert(base.block.node, base.volume.uuid);
        }
    }
    m_overlay.indexSpread(m_mountEntries, uuidByNode);
}

void RecordStore::refreshMounts()
{
    indexMounts();
    // Must follow indexMounts(), which clears the UUID index.
    indexSpreadFileSystems();
    // Works on a copy of the order, and looks each record up again, since slots run by store() may
    // change the list.
    const QStringList udis = m_list.order();
    for (const QString &udi : udis) {
        const RecordPointer record = m_list.record(udi);
        if (record && record->base.offers(Type::Block)) {
            // Starting from base rather than data lets mount points that have left the table
            // disappear.
            store(record->base, m_list.groupOf(udi), false);
        }
    }
}

void RecordStore::replaceShares(const QList<DeviceData> &shares)
{
    QSet<QString> listed;
    listed.reserve(shares.size());
    for (const DeviceData &share : shares) {
        listed.insert(share.udi);
    }
    const QStringList udis = m_list.order();
    for (const QString &udi : udis) {
        if (udi.startsWith(m_sharePrefix) && !listed.contains(udi)) {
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
    // The first pass cannot see keys that exist only in the new map. From a=1, b=2 to b=3, c=4 it
    // gives a removed and b modified; this one adds c.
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
        // The time holds only while both readings have a medium. After a reading without one, the
        // next medium gets a new time.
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

void RecordStore::store(const DeviceData &base, const QString &group, bool fromSysfs)
{
    if (m_seen) {
        m_seen->insert(base.udi);
    }
    DeviceData data = m_overlay.apply(base, m_mountEntries);
    RecordPointer record = m_list.record(base.udi);
    // A tree read from elsewhere tells nothing of when its drives came: a record of it is
    // the same whenever it is made.
    if (data.offers(Type::StorageDrive) && m_sysfs.root().isEmpty()) {
        // The times go into data alone, so each later reading has to take them over from the
        // record.
        keepTimes(data.drive, record ? &record->data.drive : nullptr);
    }
    if (!record) {
        record = RecordPointer::create(data);
        // The constructor set base to the mounted data; the plain reading replaces it, so that a
        // later mount table can be applied afresh.
        record->base = base;
        m_list.insert(record, group);
        if (!m_silent) {
            Q_EMIT deviceAdded(base.udi);
        }
        return;
    }
    if (!fromSysfs) {
        // Only the mount table changed: the properties read last still stand.
        data.properties = record->data.properties;
    } else if (record->attributesLoaded) {
        // Without them, the comparison below would report each loaded attribute as removed.
        m_sysfs.addAttributes(data.sysPath, data.properties);
    }
    // This and the comparisons below need the old data, so they come before the record is
    // overwritten.
    const bool wasMounted = record->data.isMounted();
    if (data.interfaces != record->data.interfaces || data.parentUdi != record->data.parentUdi) {
        m_list.dropAnswers();
    }
    if (data.parentUdi != record->data.parentUdi) {
        m_list.reparent(base.udi, record->data.parentUdi, data.parentUdi);
    }
    const QMap<QString, int> changes
        = fromSysfs ? compare(record->data.properties, data.properties) : QMap<QString, int>();
    const unsigned batteryChanges = PowerSupply::changes(record->data.battery, data.battery);
    // What the properties do not show: the mount table's part, and where the device sits.
    const bool changedElse = record->data.access.mountPoints != data.access.mountPoints
        || data.interfaces != record->data.interfaces || data.parentUdi != record->data.parentUdi;
    // Updated before any signal, so that slots find the new state in the record.
    record->base = base;
    record->data = data;
    if (m_silent) {
        return;
    }
    if (!changes.isEmpty()) {
        Q_EMIT record->propertyChanged(changes);
    }
    // Sent only when isMounted() flips; a change in the mount points alone still reaches
    // noteChanged() through changedElse.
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
}
