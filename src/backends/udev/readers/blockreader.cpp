#include "readers/blockreader_p.h"

#include "readers/udevmappings_p.h"
#include "readers/volumeprobe_p.h"

#include "vorlixlogging_p.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>
#include <utility>

namespace Vorlix::Backends::UDev
{
using Type = Vorlix::DeviceInterface::Type;

/// One kernel block device as sysfs and the udev database describe it.
struct BlockReader::Kernel
{
    bool valid = false;
    QString name;
    QString sysPath;
    /// The uevent file's variables, overlaid with udev's database entry when there is one.
    QMap<QString, QString> props;
    bool udevKnows = false;
    int major = 0;
    int minor = 0;
    QString node;
    qulonglong size = 0;

    QString prop(const char *key) const { return props.value(QLatin1String(key)); }
    bool flag(const char *key) const
    {
        return props.value(QLatin1String(key)) == QLatin1String("1");
    }
};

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

static QString udevText(const QMap<QString, QString> &props, const char *encoded, const char *plain)
{
    const QString enc = props.value(QLatin1String(encoded));
    if (!enc.isEmpty()) {
        return Mapping::decodeUdev(enc).trimmed();
    }
    // The plain variants have blanks replaced by underscores.
    return QString(props.value(QLatin1String(plain)))
        .replace(QLatin1Char('_'), QLatin1Char(' '))
        .trimmed();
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

BlockReader::Kernel BlockReader::readKernel(const QString &sysPath, const QString &name) const
{
    Kernel k;
    k.name = name;
    k.sysPath = sysPath;
    // Listed a moment ago and gone now: skipped without a word. A device on its way out
    // may leave its directory behind, emptied of the files every block device has.
    if (!m_sysfs.isDirectory(sysPath)
        || (!m_sysfs.isRegularFile(sysPath + QLatin1String("/uevent"))
            && !m_sysfs.isRegularFile(sysPath + QLatin1String("/dev")))) {
        qCDebug(Vorlix::lcUdev).noquote() << "left out" << name << "- gone while it was read";
        return k;
    }
    k.props = m_sysfs.readKeyValues(sysPath + QLatin1String("/uevent"));
    bool okMajor = false;
    bool okMinor = false;
    k.major = k.props.value(QStringLiteral("MAJOR")).toInt(&okMajor);
    k.minor = k.props.value(QStringLiteral("MINOR")).toInt(&okMinor);
    if (!okMajor || !okMinor || k.major < 0 || k.minor < 0) {
        k.major = 0;
        k.minor = 0;
        if (!parseDeviceNumber(
                m_sysfs.readText(sysPath + QLatin1String("/dev")), &k.major, &k.minor)) {
            k.major = 0;
            k.minor = 0;
        }
    }
    if (k.major > 0 || k.minor > 0) {
        const QMap<QString, QString> database
            = m_sysfs.udevDatabase(QStringLiteral("b%1:%2").arg(k.major).arg(k.minor));
        k.udevKnows = !database.isEmpty();
        for (auto it = database.cbegin(); it != database.cend(); ++it) {
            k.props.insert(it.key(), it.value());
        }
    }
    QString devName = k.props.value(QStringLiteral("DEVNAME"));
    if (devName.isEmpty()) {
        // Kernel names write a "/" of the node's path as "!" (cciss!c0d0 is /dev/cciss/c0d0).
        devName = QString(name).replace(QLatin1Char('!'), QLatin1Char('/'));
    }
    k.node = devName.startsWith(QLatin1Char('/')) ? devName : QStringLiteral("/dev/") + devName;
    const qlonglong sectors = m_sysfs.readNumber(sysPath + QLatin1String("/size"));
    // Always in 512-byte units, whatever the device's own sector size.
    k.size = sectors > 0 && sectors < (qlonglong(1) << 54) ? qulonglong(sectors) * 512 : 0;
    k.valid = true;
    return k;
}

Vorlix::StorageDrive::Bus BlockReader::busOf(const Kernel &k, bool *hotpluggable) const
{
    using Bus = Vorlix::StorageDrive::Bus;
    *hotpluggable = false;
    bool known = false;
    Bus bus = Mapping::busFromIdBus(k.prop("ID_BUS"), k.flag("ID_ATA_SATA"), &known);
    const QStringList parts = k.sysPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    static const QRegularExpression usbRe(QStringLiteral("^usb\\d+$"));
    static const QRegularExpression fwRe(QStringLiteral("^(fw\\d+|firewire.*|ieee1394.*)$"));
    static const QRegularExpression ataRe(QStringLiteral("^ata\\d+$"));
    static const QRegularExpression ideRe(QStringLiteral("^ide\\d+$"));
    static const QRegularExpression hostRe(QStringLiteral("^host\\d+$"));
    auto hostDriverBus = [&](qsizetype index, Bus fallback) {
        // The host adapter is the device above the ataN or hostN node.
        if (index > 0) {
            const QString adapter
                = QLatin1Char('/') + QStringList(parts.mid(0, index)).join(QLatin1Char('/'));
            const QString driver = m_sysfs.linkTarget(adapter + QLatin1String("/driver"));
            bool driverKnown = false;
            const Bus fromDriver = Mapping::busFromHostDriver(
                driver.mid(driver.lastIndexOf(QLatin1Char('/')) + 1), &driverKnown);
            if (driverKnown) {
                return fromDriver;
            }
        }
        return fallback;
    };
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        // Outermost transport first: a USB or FireWire disk sits behind a SCSI host too.
        if (usbRe.match(part).hasMatch()) {
            *hotpluggable = true;
            return Bus::Usb;
        }
        if (fwRe.match(part).hasMatch()) {
            *hotpluggable = true;
            return Bus::Ieee1394;
        }
    }
    if (known) {
        return bus;
    }
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &part = parts.at(i);
        if (ataRe.match(part).hasMatch()) {
            return hostDriverBus(i, Bus::Sata);
        }
        if (ideRe.match(part).hasMatch()) {
            return Bus::Ide;
        }
        if (hostRe.match(part).hasMatch()) {
            return hostDriverBus(i, Bus::Scsi);
        }
    }
    if (k.prop("ID_BUS") == QLatin1String("scsi")) {
        return Bus::Scsi;
    }
    return Bus::Platform;
}

bool BlockReader::readDrive(const Kernel &k, DeviceData &device) const
{
    using Drive = Vorlix::StorageDrive;
    device.interfaces << Type::Block << Type::StorageDrive;
    DriveData &drive = device.drive;
    drive.bus = busOf(k, &drive.hotpluggable);
    drive.removable = m_sysfs.readNumber(k.sysPath + QLatin1String("/removable")) == 1;
    drive.size = k.size;
    drive.hasMedium = k.size > 0;

    static const QRegularExpression floppyRe(QStringLiteral("^fd\\d+$"));
    const bool mmc = k.name.startsWith(QLatin1String("mmcblk"));
    if (k.flag("ID_DRIVE_FLOPPY") || floppyRe.match(k.name).hasMatch()) {
        drive.type = Drive::Floppy;
    } else if (k.flag("ID_DRIVE_FLASH_CF")) {
        drive.type = Drive::CompactFlash;
    } else if (k.flag("ID_DRIVE_FLASH_MS")) {
        drive.type = Drive::MemoryStick;
    } else if (k.flag("ID_DRIVE_FLASH_SM")) {
        drive.type = Drive::SmartMedia;
    } else if (mmc || k.flag("ID_DRIVE_FLASH_SD") || k.flag("ID_DRIVE_FLASH_SDHC")
        || k.flag("ID_DRIVE_FLASH_MMC")) {
        drive.type = Drive::SdMmc;
    }
    // SD cards come and go with their slot; eMMC is soldered on.
    if (mmc && m_sysfs.readText(k.sysPath + QLatin1String("/device/type")) == QLatin1String("SD")) {
        drive.hotpluggable = true;
    }

    device.product = udevText(k.props, "ID_MODEL_ENC", "ID_MODEL");
    if (device.product.isEmpty()) {
        device.product = m_sysfs.readText(k.sysPath + QLatin1String("/device/model"));
    }
    if (device.product.isEmpty()) {
        device.product = m_sysfs.readText(k.sysPath + QLatin1String("/device/name")); // MMC, SD
    }
    device.vendor = udevText(k.props, "ID_VENDOR_ENC", "ID_VENDOR");
    if (device.vendor.isEmpty()) {
        const QString vendor = m_sysfs.readText(k.sysPath + QLatin1String("/device/vendor"));
        // SCSI disks name their vendor; PCI and virtio give a number, libata "ATA".
        if (!vendor.startsWith(QLatin1String("0x")) && vendor != QLatin1String("ATA")) {
            device.vendor = vendor;
        }
    }
    return true;
}

QMap<QString, QString> BlockReader::cdromInfo(const QString &name) const
{
    // The kernel's own table: one "key:\tvalue\tvalue" line per ability, a column per drive.
    QMap<QString, QString> result;
    const QString info
        = QString::fromUtf8(m_sysfs.readFile(QStringLiteral("/proc/sys/dev/cdrom/info")));
    int column = -1;
    for (const QString &line : info.split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0) {
            continue;
        }
        const QString key = line.left(colon).trimmed();
        const QStringList values = line.mid(colon + 1).split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        if (key == QLatin1String("drive name")) {
            column = int(values.indexOf(name));
        } else if (column >= 0 && column < values.size()) {
            result.insert(key, values.at(column).trimmed());
        }
    }
    return result;
}

void BlockReader::readOptical(const Kernel &k, DeviceData &drive, QList<DeviceData> &out) const
{
    using M = Vorlix::OpticalDrive;
    drive.interfaces << Type::OpticalDrive;
    drive.drive.type = Vorlix::StorageDrive::CdromDrive;
    static const char *const capabilities[] = {
        "CD_R",
        "CD_RW",
        "DVD",
        "DVD_R",
        "DVD_RW",
        "DVD_RAM",
        "DVD_PLUS_R",
        "DVD_PLUS_RW",
        "DVD_PLUS_R_DL",
        "DVD_PLUS_RW_DL",
        "BD",
        "BD_R",
        "BD_RE",
        "HDDVD",
        "HDDVD_R",
        "HDDVD_RW",
    };
    for (const char *capability : capabilities) {
        if (k.props.value(QLatin1String("ID_CDROM_") + QLatin1String(capability))
            == QLatin1String("1")) {
            drive.optical.media |= Mapping::medium(QLatin1String(capability));
        }
    }
    const QMap<QString, QString> info = cdromInfo(k.name);
    static const std::pair<const char *, M::MediumType> abilities[] = {
        { "Can write CD-R", M::Cdr },
        { "Can write CD-RW", M::Cdrw },
        { "Can read DVD", M::Dvd },
        { "Can write DVD-R", M::Dvdr },
        { "Can write DVD-RAM", M::Dvdram },
    };
    for (const auto &ability : abilities) {
        if (info.value(QLatin1String(ability.first)) == QLatin1String("1")) {
            drive.optical.media |= ability.second;
        }
    }
    // In multiples of the audio CD rate, as drives are sold.
    const int speed = info.value(QStringLiteral("drive speed")).toInt();
    drive.optical.readSpeed = qMax(0, speed);

    // udev's probe of the drive says whether a medium is in it; without udev the kernel's
    // size does, apart from the placeholder it gives an empty drive (0x1fffff sectors of
    // 2048 bytes, in 512-byte units, or of 512 bytes on old kernels).
    bool hasMedium = false;
    if (k.props.contains(QStringLiteral("ID_CDROM"))) {
        hasMedium = k.flag("ID_CDROM_MEDIA");
    } else {
        const qulonglong sectors = k.size / 512;
        hasMedium = sectors > 0 && sectors != 0x1fffff && sectors != 0x1fffffULL * 4;
    }
    drive.drive.hasMedium = hasMedium;
    if (!hasMedium) {
        return;
    }

    DeviceData disc;
    disc.udi = discUdiFor(k.name);
    disc.parentUdi = drive.udi;
    disc.interfaces << Type::Block << Type::StorageVolume << Type::OpticalDisc;
    disc.volume = readContent(k, true);
    disc.volume.size = k.size;
    DiscData &d = disc.disc;
    d.capacity = k.size;
    static const QString mediaPrefix = QStringLiteral("ID_CDROM_MEDIA_");
    for (auto it = k.props.cbegin(); it != k.props.cend(); ++it) {
        if (!it.key().startsWith(mediaPrefix) || it.value() != QLatin1String("1")) {
            continue;
        }
        const QString profile = it.key().mid(mediaPrefix.size());
        const auto type = Mapping::discType(profile);
        if (type != Vorlix::OpticalDisc::UnknownDiscType) {
            d.type = type;
            d.rewritable = Mapping::isRewritableProfile(profile);
        }
    }
    const QString state = k.prop("ID_CDROM_MEDIA_STATE");
    d.blank = state == QLatin1String("blank");
    d.appendable = state == QLatin1String("appendable") || d.blank;
    if (k.prop("ID_CDROM_MEDIA_TRACK_COUNT_AUDIO").toInt() > 0) {
        d.content |= Vorlix::OpticalDisc::Audio;
    }
    if (k.prop("ID_CDROM_MEDIA_TRACK_COUNT_DATA").toInt() > 0
        || disc.volume.usage == Vorlix::StorageVolume::FileSystem) {
        d.content |= Vorlix::OpticalDisc::Data;
    }
    if (d.blank) {
        disc.volume.usage = Vorlix::StorageVolume::Unused;
    } else if (disc.volume.usage == Vorlix::StorageVolume::Unused) {
        // An audio CD holds no file system, but it is not empty either.
        disc.volume.usage = Vorlix::StorageVolume::Other;
    }
    disc.product = disc.volume.label;
    if (disc.product.isEmpty()) {
        disc.product = d.blank                        ? QStringLiteral("Blank Disc")
            : d.content == Vorlix::OpticalDisc::Audio ? QStringLiteral("Audio CD")
                                                      : QStringLiteral("Disc");
    }
    finish(disc, k);
    if (disc.volume.usage == Vorlix::StorageVolume::FileSystem) {
        disc.interfaces << Type::StorageAccess;
    }
    out.append(disc);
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

// udev's marks for a device that is not ready for use: an incomplete multi-device file
// system, an inactive array, a mapping being set up or torn down.
bool BlockReader::isReady(const Kernel &k)
{
    return k.prop("SYSTEMD_READY") != QLatin1String("0")
        && !k.flag("DM_UDEV_DISABLE_OTHER_RULES_FLAG");
}

// Partitions no user means to open: containers of other partitions, firmware and boot
// loader areas, and what udev rules mark so.
static bool isSystemPartition(const QMap<QString, QString> &props)
{
    static const char *const types[] = {
        "0x5", "0xf", "0x85", // extended
        "0xef", "c12a7328-f81f-11d2-ba4b-00a0c93ec93b", // EFI system
        "21686148-6449-6e6f-744e-656564454649", // BIOS boot
        "e3c9e316-0b5c-4db8-817d-f92df00215ae", // Microsoft reserved
    };
    const QString type = props.value(QStringLiteral("ID_PART_ENTRY_TYPE")).toLower();
    return std::any_of(std::begin(types), std::end(types), [&](const char *t) {
        return type == QLatin1String(t);
    }) || props.value(QStringLiteral("UDISKS_IGNORE")) == QLatin1String("1");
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

bool BlockReader::mayProbe(const Kernel &k) const
{
    // Reading a floppy drive spins it up, and without a disk its size is the format's all
    // the same; a suspended mapping holds every read until it resumes; a SCSI device that is
    // not running (offline, blocked, spun down behind a quiesced host) may never answer.
    static const QRegularExpression floppyRe(QStringLiteral("^fd\\d+$"));
    if (floppyRe.match(k.name).hasMatch() || k.flag("ID_DRIVE_FLOPPY")) {
        return false;
    }
    if (m_sysfs.readNumber(k.sysPath + QLatin1String("/dm/suspended")) == 1) {
        return false;
    }
    const QString state = m_sysfs.readText(k.sysPath + QLatin1String("/device/state"));
    return state.isEmpty() || state == QLatin1String("running");
}

VolumeData BlockReader::readContent(
    const Kernel &k, bool wholeDisk, const std::function<bool()> &hasPartitions) const
{
    using V = Vorlix::StorageVolume;
    VolumeData v;
    v.size = k.size;
    const bool fromUdev = k.props.contains(QStringLiteral("ID_FS_TYPE"))
        || k.props.contains(QStringLiteral("ID_FS_USAGE"))
        || k.props.contains(QStringLiteral("ID_PART_TABLE_TYPE"));
    QString partitionTable;
    if (fromUdev || k.udevKnows) {
        v.fsType = k.prop("ID_FS_TYPE");
        v.usage = Mapping::volumeUsage(k.prop("ID_FS_USAGE"));
        if (v.fsType.isEmpty() && v.usage == V::Other) {
            v.usage = V::Unused;
        }
        // Labels keep their blanks and underscores: only the escapes are undone.
        v.label = k.props.contains(QStringLiteral("ID_FS_LABEL_ENC"))
            ? Mapping::decodeUdev(k.prop("ID_FS_LABEL_ENC"))
            : k.prop("ID_FS_LABEL");
        v.uuid = k.props.contains(QStringLiteral("ID_FS_UUID_ENC"))
            ? Mapping::decodeUdev(k.prop("ID_FS_UUID_ENC"))
            : k.prop("ID_FS_UUID");
        // udev gives partitions their table's type as well; only a disk holds the table.
        partitionTable = wholeDisk ? k.prop("ID_PART_TABLE_TYPE") : QString();
    } else if (k.size > 0 && mayProbe(k)) {
        const ProbedVolume probed = probeVolume(m_sysfs.path(k.node));
        if (probed.readable) {
            v.fsType = probed.type;
            v.usage = Mapping::volumeUsage(probed.usage);
            v.label = probed.label;
            v.uuid = probed.uuid;
            partitionTable = probed.partitionTable;
        }
    }
    if (v.usage == V::Unused && (!partitionTable.isEmpty() || (hasPartitions && hasPartitions()))) {
        v.usage = V::PartitionTable;
        v.fsType.clear();
    }
    if (!v.fsType.isEmpty() && v.usage == V::Unused) {
        v.usage = V::Other;
    }
    v.ignored = v.usage == V::PartitionTable || v.usage == V::Raid
        || v.fsType == QLatin1String("swap") || (!wholeDisk && isSystemPartition(k.props))
        || k.flag("UDISKS_IGNORE") || !isReady(k);
    return v;
}

void BlockReader::finish(DeviceData &device, const Kernel &k) const
{
    device.sysPath = k.sysPath;
    device.subsystem = QStringLiteral("block");
    device.block.major = k.major;
    device.block.minor = k.minor;
    device.block.node = k.node;
    device.interfaces << Type::GenericInterface;
    for (auto it = k.props.cbegin(); it != k.props.cend(); ++it) {
        device.properties.insert(it.key(), it.value());
    }
    if (device.offers(Type::StorageVolume)) {
        using V = Vorlix::StorageVolume;
        if (device.volume.usage == V::FileSystem || device.volume.usage == V::Encrypted) {
            device.interfaces << Type::StorageAccess;
        }
        device.access.ignored = device.volume.ignored;
        device.access.encrypted = device.volume.usage == V::Encrypted;
    }
    if (device.description.isEmpty()) {
        device.description = device.product.isEmpty() ? k.name : device.product;
    }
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
