#include "readers/blockreader_p.h"

#include "readers/udevmappings_p.h"

#include "vorlixlogging_p.h"

#include <QRegularExpression>

#include <algorithm>
#include <utility>

// The disk tree: which disks there are, and the partitions, members and parents of each.
namespace Vorlix::Backends::UDev
{
using Type = Vorlix::DeviceInterface::Type;

// Sorts sda2 before sda10 and sdb before sdaa, as the kernel numbers them.
static bool naturalLess(const QString &a, const QString &b)
{
    qsizetype i = 0;
    qsizetype j = 0;
    while (i < a.size() && j < b.size()) {
        if (a.at(i).isDigit() && b.at(j).isDigit()) {
            qsizetype ei = i;
            qsizetype ej = j;
            while (ei < a.size() && a.at(ei).isDigit()) {
                ++ei;
            }
            while (ej < b.size() && b.at(ej).isDigit()) {
                ++ej;
            }
            // Compare as numbers without converting: longer digit runs (no leading zeros
            // in kernel names) are larger.
            const QStringView da = QStringView(a).mid(i, ei - i);
            const QStringView db = QStringView(b).mid(j, ej - j);
            if (da.size() != db.size()) {
                return da.size() < db.size();
            }
            if (da != db) {
                return da < db;
            }
            i = ei;
            j = ej;
            continue;
        }
        if (a.at(i) != b.at(j)) {
            return a.at(i) < b.at(j);
        }
        ++i;
        ++j;
    }
    return a.size() - i < b.size() - j;
}

bool BlockReader::isPartition(const QString &sysPath) const
{
    // New kernels say which partition it is; old ones give its start sector only, and the
    // uevent says so on every kernel that has one.
    return m_sysfs.exists(sysPath + QLatin1String("/partition"))
        || m_sysfs.isRegularFile(sysPath + QLatin1String("/start"))
        || m_sysfs.readKeyValues(sysPath + QLatin1String("/uevent"))
               .value(QStringLiteral("DEVTYPE"))
        == QLatin1String("partition");
}

BlockReader::BlockReader(const Sysfs &sysfs, const QString &udiPrefix, const QString &computerUdi)
    : m_sysfs(sysfs)
    , m_prefix(udiPrefix)
    , m_computerUdi(computerUdi)
{
}

QString BlockReader::udiFor(const QString &kernelName) const
{
    return m_prefix + QLatin1Char('/') + kernelName;
}

QString BlockReader::discUdiFor(const QString &kernelName) const
{
    return udiFor(kernelName) + QLatin1String("_disc");
}

QStringList BlockReader::diskNames() const
{
    QStringList names;
    const QString blockDir = QStringLiteral("/sys/block");
    if (m_sysfs.isDirectory(blockDir)) {
        const QStringList entries = m_sysfs.entries(blockDir);
        for (const QString &entry : entries) {
            // The kernel lists disks only; a copied or mocked tree may list partitions too.
            if (!isPartition(blockDir + QLatin1Char('/') + entry)) {
                names.append(entry);
            }
        }
    } else {
        const QString classDir = QStringLiteral("/sys/class/block/");
        const QStringList entries = m_sysfs.entries(classDir);
        for (const QString &entry : entries) {
            if (!isPartition(classDir + entry)) {
                names.append(entry);
            }
        }
    }
    std::sort(names.begin(), names.end(), naturalLess);
    return names;
}

QString BlockReader::diskOf(const QString &sysPath, const QString &devType) const
{
    const qsizetype slash = sysPath.lastIndexOf(QLatin1Char('/'));
    if (slash < 0) {
        return QString();
    }
    const bool partition
        = devType == QLatin1String("partition") || (devType.isEmpty() && isPartition(sysPath));
    if (!partition) {
        return sysPath.mid(slash + 1);
    }
    const QString parent = sysPath.left(slash);
    return parent.mid(parent.lastIndexOf(QLatin1Char('/')) + 1);
}

void BlockReader::readVirtualParent(const Kernel &k, DeviceData &device) const
{
    // What a RAID or mapped device is built from: the kernel lists it in slaves/.
    QStringList slaves = m_sysfs.entries(k.sysPath + QLatin1String("/slaves"));
    // A member being removed stays in slaves/ a while (until the array lets go of it), and
    // so do the partitions of a disk being removed.
    slaves.erase(std::remove_if(slaves.begin(), slaves.end(),
                     [&](const QString &slave) {
                         // A member unplugged already leaves a dangling link; one that is
                         // not listed (a multipath map's path) is no parent either.
                         const QString path
                             = m_sysfs.resolve(k.sysPath + QLatin1String("/slaves/") + slave);
                         if (path.isEmpty() || !m_sysfs.isDirectory(path)) {
                             return true;
                         }
                         const bool partition = isPartition(path);
                         const QString diskPath
                             = partition ? path.left(path.lastIndexOf(QLatin1Char('/'))) : path;
                         if (isLeftOut(readKernel(diskPath,
                                 diskPath.mid(diskPath.lastIndexOf(QLatin1Char('/')) + 1)))) {
                             return true;
                         }
                         if (m_departed.isEmpty()) {
                             return false;
                         }
                         const QStringList parts
                             = m_sysfs.linkTarget(k.sysPath + QLatin1String("/slaves/") + slave)
                                   .split(QLatin1Char('/'));
                         return m_departed.contains(slave)
                             || std::any_of(parts.cbegin(), parts.cend(),
                                 [this](const QString &part) { return m_departed.contains(part); });
                     }),
        slaves.end());
    std::sort(slaves.begin(), slaves.end(), naturalLess);
    if (!slaves.isEmpty()) {
        device.parentUdi = udiFor(slaves.first());
    }
    if (m_sysfs.readText(k.sysPath + QLatin1String("/dm/uuid")).startsWith(QLatin1String("CRYPT-"))
        && !slaves.isEmpty()) {
        device.volume.encryptedContainerUdi = device.parentUdi;
    }
    device.product = k.prop("DM_NAME");
    if (device.product.isEmpty()) {
        device.product = m_sysfs.readText(k.sysPath + QLatin1String("/dm/name"));
    }
    if (device.product.isEmpty()) {
        device.product = k.prop("MD_NAME");
    }
}

const char *BlockReader::leftOutReason(const Kernel &k) const
{
    static const QRegularExpression loopRe(QStringLiteral("^loop\\d+$"));
    if (!m_all) {
        if (Mapping::isMemoryDisk(k.name)) {
            return "a memory disk";
        }
        if (loopRe.match(k.name).hasMatch()
            && !m_sysfs.isRegularFile(k.sysPath + QLatin1String("/loop/backing_file"))) {
            return "a loop device without a file";
        }
    }
    // A hidden disk is one path of a multipath device, which stands for it; udev marks the
    // paths of a device-mapper multipath map so.
    if (m_sysfs.readNumber(k.sysPath + QLatin1String("/hidden")) == 1
        || k.flag("DM_MULTIPATH_DEVICE_PATH")) {
        return "hidden, a path of a multipath device";
    }
    return nullptr;
}

bool BlockReader::isLeftOut(const Kernel &k) const
{
    return leftOutReason(k) != nullptr;
}

QList<DeviceData> BlockReader::readDisk(const QString &name) const
{
    return readPartitions(readDiskAlone(name));
}

QList<DeviceData> BlockReader::readDiskWithout(
    const QString &name, const QSet<QString> &departed) const
{
    m_departed = departed;
    QList<DeviceData> devices = readDisk(name);
    m_departed.clear();
    return devices;
}

bool BlockReader::isVirtual(const QString &name) const
{
    static const QRegularExpression virtualRe(QStringLiteral("^(md\\d+|md_.*|dm-\\d+)$"));
    return virtualRe.match(name).hasMatch()
        || m_sysfs.isDirectory(QStringLiteral("/sys/block/") + name + QLatin1String("/md"));
}

QList<std::pair<QString, QString>> BlockReader::listPartitions(
    const QString &name, const QString &sysPath) const
{
    QList<std::pair<QString, QString>> partitions; // name, path
    const QStringList entries = m_sysfs.entries(sysPath);
    for (const QString &child : entries) {
        if (!child.startsWith(name)) {
            continue;
        }
        const QString childPath = sysPath + QLatin1Char('/') + child;
        // New kernels say which partition it is; old ones give its start sector only.
        if (m_sysfs.isRegularFile(childPath + QLatin1String("/partition"))
            || m_sysfs.isRegularFile(childPath + QLatin1String("/start"))) {
            partitions.append({ child, childPath });
        }
    }
    std::sort(partitions.begin(), partitions.end(),
        [](const auto &a, const auto &b) { return naturalLess(a.first, b.first); });
    return partitions;
}

BlockReader::Disk BlockReader::readDiskAlone(const QString &name) const
{
    Disk out;
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.startsWith(QLatin1Char('.'))) {
        return out;
    }
    QString entry = QStringLiteral("/sys/block/") + name;
    if (!m_sysfs.exists(entry)) {
        entry = QStringLiteral("/sys/class/block/") + name;
    }
    QString sysPath = m_sysfs.linkTarget(entry);
    if (sysPath.isNull()) {
        // Old kernels keep the disks' directories in /sys/block itself.
        sysPath = entry;
    }
    const Kernel k = readKernel(sysPath, name);
    if (!k.valid) {
        return out;
    }
    static const QRegularExpression loopRe(QStringLiteral("^loop\\d+$"));
    if (const char *reason = leftOutReason(k)) {
        qCDebug(Vorlix::lcUdev).noquote() << "left out" << k.name << "-" << reason;
        return out;
    }

    out.name = name;
    out.sysPath = sysPath;
    // Its partitions decide what a disk is only when its content tells nothing; otherwise
    // they are listed once the disk can be told of.
    const auto hasPartitions = [&] {
        if (!out.partitions) {
            out.partitions = listPartitions(name, sysPath);
        }
        return !out.partitions->isEmpty();
    };

    DeviceData disk;
    disk.udi = udiFor(name);
    disk.parentUdi = m_computerUdi;
    static const QRegularExpression virtualRe(QStringLiteral("^(md\\d+|md_.*|dm-\\d+)$"));
    const bool optical = k.flag("ID_CDROM") || name.startsWith(QLatin1String("sr"))
        || (name.startsWith(QLatin1String("hd"))
            && m_sysfs.readText(sysPath + QLatin1String("/device/media"))
                == QLatin1String("cdrom"));
    QList<DeviceData> discs;
    if (virtualRe.match(name).hasMatch() || m_sysfs.isDirectory(sysPath + QLatin1String("/md"))) {
        // An array not yet (or no longer) running, or a mapping being set up, holds nothing
        // yet: it is listed once it is ready.
        if (!isReady(k)
            || m_sysfs.readText(sysPath + QLatin1String("/md/array_state"))
                == QLatin1String("inactive")) {
            out.name.clear();
            out.sysPath.clear();
            return out;
        }
        disk.interfaces << Type::Block << Type::StorageVolume;
        disk.volume = readContent(k, true, hasPartitions);
        readVirtualParent(k, disk);
        if (disk.parentUdi.isEmpty()) {
            disk.parentUdi = m_computerUdi;
        }
    } else {
        readDrive(k, disk);
        if (optical) {
            readOptical(k, disk, discs);
        } else {
            disk.volume = readContent(k, true, hasPartitions);
            if (disk.volume.usage != Vorlix::StorageVolume::Unused) {
                disk.interfaces << Type::StorageVolume;
            }
        }
        if (loopRe.match(name).hasMatch() && disk.product.isEmpty()) {
            const QString file = m_sysfs.readText(sysPath + QLatin1String("/loop/backing_file"));
            disk.product = file.mid(file.lastIndexOf(QLatin1Char('/')) + 1);
        }
    }
    finish(disk, k);
    out.devices.append(disk);
    out.devices.append(discs);
    return out;
}

QList<DeviceData> BlockReader::readPartitions(const Disk &disk) const
{
    QList<DeviceData> out = disk.devices;
    if (out.isEmpty()) {
        return out;
    }
    const QString diskUdi = out.constFirst().udi;
    const QList<std::pair<QString, QString>> partitions
        = disk.partitions ? *disk.partitions : listPartitions(disk.name, disk.sysPath);
    for (const auto &partition : partitions) {
        const Kernel pk = readKernel(partition.second, partition.first);
        if (!pk.valid) {
            continue;
        }
        DeviceData part;
        part.udi = udiFor(partition.first);
        part.parentUdi = diskUdi;
        part.interfaces << Type::Block << Type::StorageVolume;
        part.volume = readContent(pk, false);
        part.product = part.volume.label;
        if (part.product.isEmpty()) {
            // udev escapes the partition name like its *_ENC values.
            part.product = Mapping::decodeUdev(pk.prop("ID_PART_ENTRY_NAME"));
        }
        finish(part, pk);
        out.append(part);
    }
    return out;
}
}
