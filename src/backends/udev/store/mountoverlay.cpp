#include "store/mountoverlay_p.h"

#include "readers/sysfs_p.h"

#include <algorithm>
#include <utility>

namespace Vorlix::Backends::UDev
{
using Type = Vorlix::DeviceInterface::Type;

static quint64 numberKey(int major, int minor)
{
    return (quint64(quint32(major)) << 32) | quint32(minor);
}

void MountOverlay::index(const QList<MountEntry> &entries, const Sysfs &sysfs)
{
    m_byNumber.clear();
    m_bySource.clear();
    m_byUuid.clear();
    for (int i = 0; i < entries.size(); ++i) {
        const MountEntry &entry = entries.at(i);
        if (entry.major >= 0) {
            m_byNumber[numberKey(entry.major, entry.minor)].append(i);
        }
        for (const QString &source : entry.deviceNodes()) {
            m_bySource[source].append(i);
            // /dev/mapper/x and /dev/disk/by-*/ names are links to the node.
            const QString resolved = sysfs.resolve(source);
            if (!resolved.isEmpty() && resolved != source) {
                m_bySource[resolved].append(i);
            }
        }
    }
}

void MountOverlay::indexSpread(
    const QList<MountEntry> &entries, const QHash<QString, QString> &uuidByNode)
{
    m_byUuid.clear();
    if (uuidByNode.isEmpty()) {
        return;
    }
    for (int i = 0; i < entries.size(); ++i) {
        const QString uuid = uuidByNode.value(entries.at(i).source);
        if (!uuid.isEmpty()) {
            m_byUuid[uuid].append(i);
        }
    }
}

DeviceData MountOverlay::apply(const DeviceData &base, const QList<MountEntry> &entries) const
{
    DeviceData data = base;
    if (!data.offers(Type::Block)) {
        return data;
    }
    QList<int> found = m_byNumber.value(numberKey(data.block.major, data.block.minor));
    // btrfs and a few others report a device number of their own; the source names the node.
    for (int i : m_bySource.value(data.block.node)) {
        if (!found.contains(i)) {
            found.append(i);
        }
    }
    // A file system spread over several devices is mounted from one of them and is as much
    // mounted on each.
    if (!data.volume.uuid.isEmpty()) {
        for (int i : m_byUuid.value(data.volume.uuid)) {
            if (!found.contains(i)) {
                found.append(i);
            }
        }
    }
    if (found.isEmpty() || data.offers(Type::OpticalDrive)) {
        return data;
    }
    std::sort(found.begin(), found.end());
    // Whole mounts before bind mounts of a subdirectory, each in table order.
    QStringList whole;
    QStringList bound;
    for (int i : std::as_const(found)) {
        const MountEntry &entry = entries.at(i);
        (entry.root == QLatin1String("/") ? whole : bound).append(entry.target);
    }
    data.access.mountPoints = whole + bound;
    if (!data.offers(Type::StorageVolume)) {
        data.interfaces << Type::StorageVolume;
    }
    if (data.volume.usage == Vorlix::StorageVolume::Unused
        || data.volume.usage == Vorlix::StorageVolume::PartitionTable) {
        data.volume.usage = Vorlix::StorageVolume::FileSystem;
        data.volume.ignored = false;
        data.access.ignored = false;
    }
    if (data.volume.fsType.isEmpty()) {
        data.volume.fsType = entries.at(found.first()).fsType;
    }
    data.interfaces << Type::StorageAccess;
    return data;
}
}
