/*
 * Walks /sys/block and turns each block device into records: one for the drive, one for a disc in
 * an optical drive and one for each partition. The drive is added first, because the UDI that
 * m_machine.add returns for it becomes the parent of the disc and the partitions. For whatever may
 * hold a volume, content() gathers facts from a direct probe, udev's database and the mount table,
 * and addVolumeKeys() decides which of them are written. File reads go through m_root and mounts
 * come from m_mounts.
 */
#include "machinerecorder_p.h"

#include "recordmappings_p.h"
#include "volumeprobe_p.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace Vorlix
{
namespace Record
{
/// What is known of the content of a block device, from whichever source could tell.
struct MachineRecorder::Content
{
    // One of the machine file's words, such as "unused" or "partitiontable". Empty means that no
    // source could tell, and the key is then left out.
    QString usage;
    QString fsType;
    QString label;
    QString uuid;
    // Points into m_mounts, so it holds only while that list stays unchanged. Null when the volume
    // is not mounted.
    const MountEntry *mount = nullptr;
};

static QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// The name of a volume's udev link in /dev/disk/by-<kind> that points at @p node.
static QString linkName(const SystemRoot &root, const QString &kind, const QString &node)
{
    // The kind is "label" or "uuid" here. The result is empty when no link matches or the
    // directory has no entries.
    const QString dir = QStringLiteral("/dev/disk/by-") + kind + QLatin1Char('/');
    const QStringList names = root.entries(dir);
    for (const QString &name : names) {
        // The comparison is by text, so it needs linkTarget to give the same "/dev/..." form as
        // the node. Udev escapes awkward characters in link names, which is why the match is
        // decoded before it is returned.
        if (root.linkTarget(dir + name) == node) {
            return Mapping::decodeUdev(name);
        }
    }
    return QString();
}

void MachineRecorder::recordBlockDevices()
{
    const QStringList names = m_root.entries(QStringLiteral("/sys/block"));
    for (const QString &name : names) {
        // The name alone decides this, before any attribute is read. With m_all set, these disks
        // are recorded like the others.
        if (!m_all && Mapping::isVirtualMemoryDisk(name)) {
            continue;
        }
        recordBlockDevice(name);
    }
}

static bool parseDevNumbers(const QString &text, int *major, int *minor)
{
    // "8:1" gives 8 and 1. Empty text splits into a single part and fails. On "8:x" the outputs
    // are still written (8 and 0) although the result is false, so callers may use the numbers
    // only after a true result.
    const QStringList parts = text.split(QLatin1Char(':'));
    bool okMajor = false;
    bool okMinor = false;
    if (parts.size() == 2) {
        *major = parts.at(0).toInt(&okMajor);
        *minor = parts.at(1).toInt(&okMinor);
    }
    return okMajor && okMinor;
}

// What an optical drive can do, from udev's probe of the drive and the kernel's own table
// (/proc/sys/dev/cdrom/info, one column per drive), in the order of the medium words.
static void recordOpticalDrive(const SystemRoot &root, RecordedDevice &drive, const QString &name,
    const QMap<QString, QString> &udev)
{
    // Each entry serves twice: as the end of an ID_CDROM_ property and as the argument of
    // Mapping::medium. Its position here fixes the place of the word in supportedMedia.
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
    // Lines of the kernel's table and the capability each one proves. The second text must also
    // occur in the list above, or the final loop would never write it. Capabilities without a line
    // here can come from udev alone.
    static const std::pair<const char *, const char *> abilities[] = {
        { "Can write CD-R", "CD_R" },
        { "Can write CD-RW", "CD_RW" },
        { "Can read DVD", "DVD" },
        { "Can write DVD-R", "DVD_R" },
        { "Can write DVD-RAM", "DVD_RAM" },
    };
    // The union of both sources: the kernel's table can add a capability that udev did not report
    // but never takes one away.
    QSet<QString> can;
    for (const char *capability : capabilities) {
        const QString key = QStringLiteral("ID_CDROM_") + QLatin1String(capability);
        if (udev.value(key) == QLatin1String("1")) {
            can.insert(QLatin1String(capability));
        }
    }
    const QString info = root.readRaw(QStringLiteral("/proc/sys/dev/cdrom/info"));
    // Stays -1 until the "drive name" line has been seen, so lines above it are skipped.
    int column = -1;
    for (const QString &line : info.split(QLatin1Char('\n'))) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0) {
            continue;
        }
        const QString key = line.left(colon).trimmed();
        // Empty parts are dropped because the columns are padded with a varying number of tabs.
        // With the names "sr1" and "sr0", drive sr0 has column 1, and a speed line with 24 and 48
        // then gives it 48.
        const QStringList values = line.mid(colon + 1).split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        if (key == QLatin1String("drive name")) {
            column = int(values.indexOf(name));
            continue;
        }
        // indexOf gives -1 for a drive the table does not list, which makes every later line fall
        // through here. A line with too few values is skipped as well.
        if (column < 0 || column >= values.size()) {
            continue;
        }
        const QString value = values.at(column).trimmed();
        for (const auto &ability : abilities) {
            if (key == QLatin1String(ability.first) && value == QLatin1String("1")) {
                can.insert(QLatin1String(ability.second));
            }
        }
        bool ok = false;
        const int speed = value.toInt(&ok);
        // In multiples of the audio CD rate, 176 kB/s.
        if (key == QLatin1String("drive speed") && ok && speed > 0) {
            // A speed of 48 is recorded as 48 * 176 = 8448.
            drive.set(
                Interface::OpticalDrive, QStringLiteral("readSpeed"), QString::number(speed * 176));
        }
    }
    QStringList media;
    // Walks the array and not the set, because a QSet has no fixed order and the record would
    // change from run to run.
    for (const char *capability : capabilities) {
        if (can.contains(QLatin1String(capability))) {
            media.append(Mapping::medium(QLatin1String(capability)));
        }
    }
    // Even when nothing says what it can do, it is an optical drive.
    drive.set(
        Interface::OpticalDrive, QStringLiteral("supportedMedia"), media.join(QLatin1Char(',')));
}

void MachineRecorder::recordBlockDevice(const QString &name)
{
    const QString dir = QStringLiteral("/sys/block/") + name + QLatin1Char('/');
    // Hidden devices (paths of a multipath disk) cannot be opened and stand for another one.
    if (m_root.readText(dir + QLatin1String("hidden")) == QLatin1String("1")) {
        return;
    }
    // Both numbers are required: they are recorded as keys, and the udev lookup and the mount
    // search depend on them. A device without them is dropped together with its partitions.
    int major = 0;
    int minor = 0;
    if (!parseDevNumbers(m_root.readText(dir + QLatin1String("dev")), &major, &minor)) {
        return;
    }
    // sysfs counts in units of 512 bytes whatever the sector size of the device, so 2097152
    // becomes 1073741824 bytes. okSize tells an unreadable size, which is left out below, from a
    // size of 0, which is recorded.
    bool okSize = false;
    const qulonglong size
        = qulonglong(m_root.readNumber(dir + QLatin1String("size"), &okSize)) * 512;
    // Kernel names write a "/" of the node's path as "!" (cciss!c0d0 is /dev/cciss/c0d0).
    const QString nodeName = QString(name).replace(QLatin1Char('!'), QLatin1Char('/'));
    const QString node = QStringLiteral("/dev/") + nodeName;
    // The resolved path shows where the device hangs in the device tree, which the plain name does
    // not. Both the bus and the MMC test below are drawn from it.
    const QString devicePath = m_root.resolved(dir.chopped(1));

    static const QRegularExpression mmcHost(QStringLiteral("/mmc\\d+/"));
    // For SCSI devices this file holds a number, for MMC cards a word. It is therefore read again
    // below, where "SD" is looked for.
    const QString scsiType = m_root.readText(dir + QLatin1String("device/type"));
    const bool optical = scsiType == QLatin1String("5") || name.startsWith(QLatin1String("sr"));
    // The path test also catches a device below an MMC host, such as /mmc0/, whose name does not
    // begin with mmcblk.
    const bool mmc = name.startsWith(QLatin1String("mmcblk")) || devicePath.contains(mmcHost);
    // Anchored at both ends: fd0 is a floppy, a longer name that merely begins like one is not.
    const bool floppy = QRegularExpression(QStringLiteral("^fd\\d+$")).match(name).hasMatch();
    const QString bus = Mapping::bus(devicePath);

    RecordedDevice drive(recordedUdi(QStringLiteral("block/") + name));
    drive.set(QStringLiteral("parent"), m_computerUdi);
    QString model = m_root.readText(dir + QLatin1String("device/model"));
    if (model.isEmpty()) {
        model = m_root.readText(dir + QLatin1String("device/name")); // MMC and SD cards
    }
    if (!model.isEmpty()) {
        drive.set(QStringLiteral("name"), model);
    }
    // SCSI devices name their vendor; virtio and PCI give only a number, which names nobody.
    const QString vendor = m_root.readText(dir + QLatin1String("device/vendor"));
    if (!vendor.isEmpty() && !vendor.startsWith(QLatin1String("0x"))) {
        drive.set(QStringLiteral("vendor"), vendor);
    }
    drive.set(Interface::Block, QStringLiteral("major"), QString::number(major));
    drive.set(Interface::Block, QStringLiteral("minor"), QString::number(minor));
    drive.set(Interface::Block, QStringLiteral("device"), node);

    const auto storage = Interface::StorageDrive;
    drive.set(storage, QStringLiteral("bus"), bus);
    // The first match wins, so an optical drive is "cdrom" whatever else holds, and a device that
    // matches nothing is a "disk".
    drive.set(storage, QStringLiteral("driveType"),
        optical      ? QStringLiteral("cdrom")
            : mmc    ? QStringLiteral("sd_mmc")
            : floppy ? QStringLiteral("floppy")
                     : QStringLiteral("disk"));
    const QString removable = m_root.readText(dir + QLatin1String("removable"));
    // A missing attribute leaves the key out. Writing "false" would claim something that nobody
    // reported.
    if (!removable.isEmpty()) {
        drive.set(
            storage, QStringLiteral("isRemovable"), boolText(removable == QLatin1String("1")));
    }
    // Hotplug follows the transport: USB and FireWire, and SD cards (eMMC is soldered on).
    const bool sdCard
        = mmc && m_root.readText(dir + QLatin1String("device/type")) == QLatin1String("SD");
    const bool hotpluggable
        = bus == QLatin1String("usb") || bus == QLatin1String("ieee1394") || sdCard;
    drive.set(storage, QStringLiteral("isHotpluggable"), boolText(hotpluggable));
    if (okSize) {
        drive.set(storage, QStringLiteral("size"), QString::number(size));
    }

    // Fetched once for the drive and its disc, which share one device number.
    const QMap<QString, QString> udev = m_root.udevProperties(major, minor);
    if (optical) {
        recordOpticalDrive(m_root, drive, name, udev);
    }

    // Partitions are the subdirectories that say which partition they are.
    QList<std::pair<int, QString>> partitions;
    const QStringList entries = m_root.entries(dir);
    for (const QString &entry : entries) {
        bool ok = false;
        // Other subdirectories, such as queue or holders, have no "partition" file, so ok stays
        // false for them.
        const int number = m_root.readNumber(dir + entry + QLatin1String("/partition"), &ok);
        if (ok) {
            partitions.append({ number, entry });
        }
    }
    // The number is the first member of the pair and decides the order: sda2 comes before sda10,
    // which sorting by name would reverse.
    std::sort(partitions.begin(), partitions.end());

    // Floppies are not probed: reading an empty floppy drive waits for a disk.
    const bool probe = !floppy && size > 0;
    // An unpartitioned disk may itself be the volume, so the volume keys go on the drive's own
    // record. With partitions, each of them carries its own. In an optical drive the disc does.
    if (!optical && partitions.isEmpty()) {
        addVolumeKeys(drive, content(node, major, minor, probe), true);
    }
    const QString driveUdi = m_machine.add(drive);

    // A size of 0 means that there is no disc to record. The disc repeats the drive's node and
    // numbers because both are reached through the same device file.
    if (optical && size > 0) {
        RecordedDevice disc(driveUdi + QLatin1String("/disc"));
        disc.set(QStringLiteral("parent"), driveUdi);
        disc.set(Interface::Block, QStringLiteral("major"), QString::number(major));
        disc.set(Interface::Block, QStringLiteral("minor"), QString::number(minor));
        disc.set(Interface::Block, QStringLiteral("device"), node);
        // Set here and not left to addVolumeKeys, which returns early for a disc without a file
        // system, such as an audio or blank one. The size is thus kept for those too.
        disc.set(Interface::StorageVolume, QStringLiteral("size"), QString::number(size));
        addVolumeKeys(disc, content(node, major, minor, probe), true);
        const auto opticalDisc = Interface::OpticalDisc;
        disc.set(opticalDisc, QStringLiteral("capacity"), QString::number(size));
        for (auto it = udev.cbegin(); it != udev.cend(); ++it) {
            static const QString prefix = QStringLiteral("ID_CDROM_MEDIA_");
            // Other properties share this prefix: a disc with a single track has a track count of
            // "1" and passes this test. What counts as a profile is decided below, by discType
            // giving a text that is not empty.
            if (!it.key().startsWith(prefix) || it.value() != QLatin1String("1")) {
                continue;
            }
            const QString profile = it.key().mid(prefix.size());
            const QString type = Mapping::discType(profile);
            if (!type.isEmpty()) {
                disc.set(opticalDisc, QStringLiteral("discType"), type);
                disc.set(opticalDisc, QStringLiteral("isRewritable"),
                    boolText(Mapping::isRewritableProfile(profile)));
            }
        }
        const QString state = udev.value(QStringLiteral("ID_CDROM_MEDIA_STATE"));
        // Without a state both keys stay absent. "blank" gives isBlank true and isAppendable
        // false, and any state other than the two words gives false for both.
        if (!state.isEmpty()) {
            disc.set(
                opticalDisc, QStringLiteral("isBlank"), boolText(state == QLatin1String("blank")));
            disc.set(opticalDisc, QStringLiteral("isAppendable"),
                boolText(state == QLatin1String("appendable")));
        }
        QStringList available;
        // A missing property converts to 0 and so counts as no tracks. A disc with both kinds of
        // track gives "audio,data".
        if (udev.value(QStringLiteral("ID_CDROM_MEDIA_TRACK_COUNT_AUDIO")).toInt() > 0) {
            available.append(QStringLiteral("audio"));
        }
        if (udev.value(QStringLiteral("ID_CDROM_MEDIA_TRACK_COUNT_DATA")).toInt() > 0) {
            available.append(QStringLiteral("data"));
        }
        if (!available.isEmpty()) {
            disc.set(
                opticalDisc, QStringLiteral("availableContent"), available.join(QLatin1Char(',')));
        }
        m_machine.add(disc);
    }

    for (const auto &partition : std::as_const(partitions)) {
        const QString partDir = dir + partition.second + QLatin1Char('/');
        int partMajor = 0;
        int partMinor = 0;
        if (!parseDevNumbers(
                m_root.readText(partDir + QLatin1String("dev")), &partMajor, &partMinor)) {
            // Only this partition is given up; the following ones are still recorded.
            continue;
        }
        bool okPartSize = false;
        const qulonglong partSize
            = qulonglong(m_root.readNumber(partDir + QLatin1String("size"), &okPartSize)) * 512;
        const QString partNode = QStringLiteral("/dev/")
            + QString(partition.second).replace(QLatin1Char('!'), QLatin1Char('/'));
        RecordedDevice volume(recordedUdi(QStringLiteral("block/") + partition.second));
        volume.set(QStringLiteral("parent"), driveUdi);
        volume.set(Interface::Block, QStringLiteral("major"), QString::number(partMajor));
        volume.set(Interface::Block, QStringLiteral("minor"), QString::number(partMinor));
        volume.set(Interface::Block, QStringLiteral("device"), partNode);
        if (okPartSize) {
            volume.set(Interface::StorageVolume, QStringLiteral("size"), QString::number(partSize));
        }
        // Passing false makes a partition a volume even when it is empty, so its "unused" is
        // recorded. A partition of size 0 is not probed.
        addVolumeKeys(volume, content(partNode, partMajor, partMinor, partSize > 0), false);
        m_machine.add(volume);
    }
}

MachineRecorder::Content MachineRecorder::content(
    const QString &node, int major, int minor, bool probe) const
{
    Content result;
    // Looked up whether or not the node can be read, since the mount decides on its own whether
    // the volume is accessible.
    result.mount = findMount(major, minor, node);
    const ProbedVolume probed = probe ? probeVolume(m_root.path(node)) : ProbedVolume();
    const QMap<QString, QString> udev = m_root.udevProperties(major, minor);
    // A successful probe is taken alone: a label it reports as empty is not filled in from udev.
    // The two sources are never mixed.
    if (probed.readable) {
        result.fsType = probed.type;
        result.usage = Mapping::volumeUsage(probed.usage);
        result.label = probed.label;
        result.uuid = probed.uuid;
        if (result.fsType.isEmpty()) {
            // Read, and nothing but perhaps a partition table on it.
            result.usage = probed.partitionTable.isEmpty() ? QStringLiteral("unused")
                                                           : QStringLiteral("partitiontable");
        }
    } else {
        // The node cannot be read (no permission, most often): take what udev found when it could.
        result.fsType = udev.value(QStringLiteral("ID_FS_TYPE"));
        result.usage = Mapping::volumeUsage(udev.value(QStringLiteral("ID_FS_USAGE")));
        // The _ENC form keeps characters that the plain one replaces: a label "My Disk" is
        // My\x20Disk in the first, which decodes exactly, and My_Disk in the second.
        result.label = udev.contains(QStringLiteral("ID_FS_LABEL_ENC"))
            ? Mapping::decodeUdev(udev.value(QStringLiteral("ID_FS_LABEL_ENC")))
            : udev.value(QStringLiteral("ID_FS_LABEL"));
        result.uuid = udev.contains(QStringLiteral("ID_FS_UUID_ENC"))
            ? Mapping::decodeUdev(udev.value(QStringLiteral("ID_FS_UUID_ENC")))
            : udev.value(QStringLiteral("ID_FS_UUID"));
        // A file system type takes precedence, so a partition table counts only when udev named no
        // type.
        if (result.fsType.isEmpty() && udev.contains(QStringLiteral("ID_PART_TABLE_TYPE"))) {
            result.usage = QStringLiteral("partitiontable");
        }
        if (result.label.isEmpty()) {
            result.label = linkName(m_root, QStringLiteral("label"), node);
        }
        if (result.uuid.isEmpty()) {
            result.uuid = linkName(m_root, QStringLiteral("uuid"), node);
        }
        // The last resort: what the kernel has mounted must be a file system. It comes after the
        // partition table test so that a mount overrides that result.
        if (result.fsType.isEmpty() && result.mount) {
            result.fsType = result.mount->fsType;
            result.usage = QStringLiteral("filesystem");
        }
    }
    return result;
}

// Gives the entry that best stands for the volume, or null when it is not mounted. The pointer
// refers to an element of m_mounts.
const MountEntry *MachineRecorder::findMount(int major, int minor, const QString &node) const
{
    const QString resolvedNode = m_root.resolved(node);
    const MountEntry *first = nullptr;
    for (const MountEntry &mount : m_mounts) {
        bool same = mount.major == major && mount.minor == minor;
        // btrfs and a few others report a device number of their own; the source names the node.
        if (!same && mount.source.startsWith(QLatin1String("/dev/"))) {
            // The source may be another name of the node, such as a link in /dev/mapper, so both
            // are compared after resolving. The emptiness test keeps two paths that cannot be
            // resolved from passing as the same device.
            same = mount.source == node
                || (!resolvedNode.isEmpty() && m_root.resolved(mount.source) == resolvedNode);
        }
        if (!same) {
            continue;
        }
        // A bind mount of a subdirectory shows only part of the volume; prefer the whole.
        if (mount.root == QLatin1String("/")) {
            return &mount;
        }
        // The first partial mount is only remembered while the search goes on. With the roots
        // "/sub" and then "/", the second one is returned; with "/sub" alone, that one is.
        if (!first) {
            first = &mount;
        }
    }
    return first;
}

void MachineRecorder::addVolumeKeys(
    RecordedDevice &device, const Content &content, bool wholeDisk) const
{
    // A whole disk is a volume only when a file system (or the like) sits directly on it.
    const bool hasContent = !content.usage.isEmpty() && content.usage != QLatin1String("unused")
        && content.usage != QLatin1String("partitiontable");
    // A disk that holds just a partition table gets no volume keys at all. A mounted one passes
    // even if its usage is unknown, because the mount proves that it is in use as a volume.
    if (wholeDisk && !hasContent && !content.mount) {
        return;
    }
    const auto volume = Interface::StorageVolume;
    // From here on, an empty value means unknown, and its key is left out instead of being written
    // empty.
    if (!content.usage.isEmpty()) {
        device.set(volume, QStringLiteral("usage"), content.usage);
    }
    if (!content.fsType.isEmpty()) {
        device.set(volume, QStringLiteral("fsType"), content.fsType);
    }
    if (!content.label.isEmpty()) {
        device.set(volume, QStringLiteral("label"), content.label);
    }
    if (!content.uuid.isEmpty()) {
        device.set(volume, QStringLiteral("uuid"), content.uuid);
    }
    // Only something that can be mounted offers storage access: an encrypted or RAID member that
    // is not mounted gets neither key. mountPoint appears only together with a true isMounted.
    if (content.usage == QLatin1String("filesystem") || content.mount) {
        device.set(Interface::StorageAccess, QStringLiteral("isMounted"), boolText(content.mount));
        if (content.mount) {
            device.set(
                Interface::StorageAccess, QStringLiteral("mountPoint"), content.mount->target);
        }
    }
}
}
}
