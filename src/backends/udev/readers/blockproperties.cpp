#include "readers/blockreader_p.h"

#include "readers/sysvalue_p.h"
#include "readers/udevmappings_p.h"
#include "readers/volumeprobe_p.h"

#include "vorlixlogging_p.h"

#include <QRegularExpression>

#include <algorithm>
#include <iterator>

// One block device's properties: the kernel's and udev's view of it, its bus, drive and
// content.
namespace Vorlix::Backends::UDev
{
using Type = Vorlix::DeviceInterface::Type;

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
    k.major = int(SysValue::toNumber(k.props.value(QStringLiteral("MAJOR")), &okMajor, 0, INT_MAX));
    k.minor = int(SysValue::toNumber(k.props.value(QStringLiteral("MINOR")), &okMinor, 0, INT_MAX));
    if (!okMajor || !okMinor) {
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
}
