#include "sysfstrees.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <sys/stat.h>
#include <unistd.h>

// The root is put in front of paths by plain concatenation, so the paths given to the other
// methods are absolute inside the tree and begin with a slash, as in "/sys/block".
SysfsTree::SysfsTree(const QString &root)
    : m_root(root)
{
    QDir().mkpath(root);
}

// Creates the missing parent directories and replaces earlier content. A file that cannot be
// opened is skipped without a report, so a test sees it as an absent attribute.
void SysfsTree::file(const QString &path, const QByteArray &content)
{
    const QString full = m_root + path;
    QDir().mkpath(QFileInfo(full).path());
    QFile file(full);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        file.write(content);
    }
}

// Both arguments are paths inside the tree, without the root. The target may be missing: the
// driver and bus links of scsiDevice() and pciDevice() point at directories that nobody creates
// here, and a reader can still take the name from the link text.
void SysfsTree::link(const QString &path, const QString &target)
{
    const QString full = m_root + path;
    QDir().mkpath(QFileInfo(full).path());
    // symlink() fails when the name is taken, so an earlier file or link has to go first.
    QFile::remove(full);
    // The link is relative so that it stays inside the tree wherever the root lies; an absolute
    // one would lead to the real /sys of the host. For the path /sys/block/sda and the target
    // /sys/devices/x/sda it becomes ../devices/x/sda.
    const QString relative = QDir(QFileInfo(path).path()).relativeFilePath(target);
    ::symlink(QFile::encodeName(relative).constData(), QFile::encodeName(full).constData());
}

// The id is the name of the database file: "b" with major:minor for a block device, as in b8:1.
// Links are given without the leading /dev/, and properties as ready KEY=value text that is
// written unescaped, so callers encode blanks themselves where udev would.
void SysfsTree::udev(const QString &id, const QStringList &properties, const QStringList &links)
{
    QByteArray text = "I:1700000000\n";
    for (const QString &link : links) {
        text += "S:" + link.toUtf8() + '\n';
    }
    for (const QString &property : properties) {
        text += "E:" + property.toUtf8() + '\n';
    }
    text += "G:systemd\nQ:systemd\nV:1\n";
    file(QStringLiteral("/run/udev/data/") + id, text);
}

// Appends one line, so the order of the calls is the order of the table. The device is a
// major:minor pair; one starting with 0: is anonymous and has no directory under /sys/dev/block.
void SysfsTree::mount(
    const QString &device, const QString &mountPoint, const QString &fsType, const QString &source)
{
    const QString path = m_root + QStringLiteral("/proc/self/mountinfo");
    QDir().mkpath(QFileInfo(path).path());
    QFile table(path);
    if (!table.open(QIODevice::ReadWrite | QIODevice::Append)) {
        return;
    }
    const qsizetype id = 20 + table.readAll().count('\n');
    // Blanks in mount points and sources are written as \040, as the kernel does.
    QString point = mountPoint;
    point.replace(QLatin1Char(' '), QLatin1String("\\040"));
    QString from = source;
    from.replace(QLatin1Char(' '), QLatin1String("\\040"));
    // The last four values go in through a single arg() call, so a percent sequence inside a mount
    // point or source is not taken for another placeholder. A root mount on sda1 ends in "8:1 / /
    // rw,relatime shared:1 - ext3 /dev/sda1 rw".
    table.write(QStringLiteral("%1 1 %2 / %3 rw,relatime shared:1 - %4 %5 rw\n")
                    .arg(id)
                    .arg(device, point, fsType, from)
                    .toUtf8());
}

// Writes a whole disk at dir and the three links that lead to it. The size is in units of 512
// bytes, as sysfs counts it whatever the block size of the medium. The returned Block is what
// partition() and stack() need to place their entries.
SysfsTree::Block SysfsTree::disk(const QString &dir, const QString &name, int major, int minor,
    qulonglong sectors, const QString &device, bool removable)
{
    const QByteArray number = QByteArray::number(major) + ':' + QByteArray::number(minor);
    file(dir + QStringLiteral("/dev"), number + '\n');
    file(dir + QStringLiteral("/size"), QByteArray::number(sectors) + '\n');
    file(dir + QStringLiteral("/removable"), removable ? "1\n" : "0\n");
    file(dir + QStringLiteral("/ro"), "0\n");
    file(dir + QStringLiteral("/hidden"), "0\n");
    file(dir + QStringLiteral("/queue/logical_block_size"), "512\n");
    file(dir + QStringLiteral("/uevent"),
        "MAJOR=" + QByteArray::number(major) + "\nMINOR=" + QByteArray::number(minor)
            + "\nDEVNAME=" + name.toUtf8() + "\nDEVTYPE=disk\n");
    link(dir + QStringLiteral("/subsystem"), QStringLiteral("/sys/class/block"));
    // Virtual disks such as md, dm, loop and zram pass no device and so get no "device" link; its
    // absence tells them from disks with hardware behind them.
    if (!device.isEmpty()) {
        link(dir + QStringLiteral("/device"), device);
    }
    // /sys/block lists whole disks only, /sys/class/block lists disks and partitions alike, and
    // /sys/dev/block finds the directory from a number, for example 8:0 from a mount line.
    link(QStringLiteral("/sys/block/") + name, dir);
    link(QStringLiteral("/sys/class/block/") + name, dir);
    link(QStringLiteral("/sys/dev/block/") + QString::fromLatin1(number), dir);
    // An empty regular file takes the place of the device node: the path exists, but there is
    // nothing to read from it, and no special rights are needed to create it.
    file(QStringLiteral("/dev/") + name, QByteArray());
    return { dir, name, major, minor };
}

// The directory lies inside that of the disk, which is how a reader gets from a partition to its
// disk. The major number is taken over from the disk, and the minor is the caller's choice. There
// is no link in /sys/block, since that directory is for whole disks.
SysfsTree::Block SysfsTree::partition(const Block &disk, const QString &name, int number, int minor,
    qulonglong start, qulonglong sectors, bool oldKernel)
{
    const QString dir = disk.dir + QLatin1Char('/') + name;
    const QByteArray devnum = QByteArray::number(disk.major) + ':' + QByteArray::number(minor);
    file(dir + QStringLiteral("/dev"), devnum + '\n');
    file(dir + QStringLiteral("/size"), QByteArray::number(sectors) + '\n');
    file(dir + QStringLiteral("/start"), QByteArray::number(start) + '\n');
    file(dir + QStringLiteral("/ro"), "0\n");
    QByteArray uevent = "MAJOR=" + QByteArray::number(disk.major)
        + "\nMINOR=" + QByteArray::number(minor) + "\nDEVNAME=" + name.toUtf8() + '\n';
    // Without these entries a partition can still be told from a disk by its "start" attribute and
    // by its place below the disk, and its number has to come from the name.
    if (!oldKernel) {
        file(dir + QStringLiteral("/partition"), QByteArray::number(number) + '\n');
        uevent += "DEVTYPE=partition\nPARTN=" + QByteArray::number(number) + '\n';
    }
    file(dir + QStringLiteral("/uevent"), uevent);
    link(dir + QStringLiteral("/subsystem"), QStringLiteral("/sys/class/block"));
    link(QStringLiteral("/sys/class/block/") + name, dir);
    link(QStringLiteral("/sys/dev/block/") + QString::fromLatin1(devnum), dir);
    file(QStringLiteral("/dev/") + name, QByteArray());
    return { dir, name, disk.major, minor };
}

// Writes the relation in both directions, as the kernel does, so it can be followed from either
// end. stack(md0, sda2) gives md0/slaves/sda2 and sda2/holders/md0.
void SysfsTree::stack(const Block &holder, const Block &slave)
{
    link(holder.dir + QStringLiteral("/slaves/") + slave.name, slave.dir);
    link(slave.dir + QStringLiteral("/holders/") + holder.name, holder.dir);
}

// Vendor and model are written as given, so callers pad them with blanks to the 8 and 16
// characters of a SCSI inquiry; a longer model is cut there. Type 5 is a CD or DVD drive, and any
// other value here gets the disk driver.
void SysfsTree::scsiDevice(
    const QString &dir, const QByteArray &vendor, const QByteArray &model, int type)
{
    file(dir + QStringLiteral("/vendor"), vendor + '\n');
    file(dir + QStringLiteral("/model"), model + '\n');
    file(dir + QStringLiteral("/rev"), "0001\n");
    file(dir + QStringLiteral("/type"), QByteArray::number(type) + '\n');
    file(dir + QStringLiteral("/uevent"),
        "DEVTYPE=scsi_device\nDRIVER=" + QByteArray(type == 5 ? "sr" : "sd") + '\n');
    link(dir + QStringLiteral("/driver"),
        QStringLiteral("/sys/bus/scsi/drivers/") + QLatin1String(type == 5 ? "sr" : "sd"));
    link(dir + QStringLiteral("/subsystem"), QStringLiteral("/sys/bus/scsi"));
}

// The driver appears twice, as text in uevent and as the last part of the link. The vendor is the
// same for every adapter, also in the AMD machine, so only the driver tells adapters apart.
void SysfsTree::pciDevice(const QString &dir, const QString &driver)
{
    file(dir + QStringLiteral("/uevent"), "DRIVER=" + driver.toUtf8() + '\n');
    file(dir + QStringLiteral("/vendor"), "0x8086\n");
    link(dir + QStringLiteral("/driver"), QStringLiteral("/sys/bus/pci/drivers/") + driver);
    link(dir + QStringLiteral("/subsystem"), QStringLiteral("/sys/bus/pci"));
}

// The block holds the lines that follow "processor" and must end with a newline; the one added
// after it makes the blank line between two processors. All processors get the same block, and
// count is at least 1.
void SysfsTree::cpuinfo(int count, const QByteArray &block)
{
    QByteArray text;
    for (int n = 0; n < count; ++n) {
        text += "processor\t: " + QByteArray::number(n) + '\n' + block + '\n';
        const QString dir = QStringLiteral("/sys/devices/system/cpu/cpu%1").arg(n);
        file(dir + QStringLiteral("/uevent"), "DRIVER=processor\n");
        // The first processor gets no "online" file, as on machines where it cannot be switched
        // off. A reader has to take the missing file as online.
        if (n > 0) {
            file(dir + QStringLiteral("/online"), "1\n");
        }
        link(dir + QStringLiteral("/subsystem"), QStringLiteral("/sys/bus/cpu"));
        link(QStringLiteral("/sys/bus/cpu/devices/cpu%1").arg(n), dir);
    }
    // The kernel's list format: four processors give "0-3", a single one gives "0" and not "0-0".
    const QByteArray range
        = count > 1 ? QByteArray("0-" + QByteArray::number(count - 1) + '\n') : QByteArray("0\n");
    for (const char *name : { "online", "possible", "present" }) {
        file(QStringLiteral("/sys/devices/system/cpu/") + QLatin1String(name), range);
    }
    file(QStringLiteral("/proc/cpuinfo"), text);
}

// The files live in the virtual device directory and the class path is a link to it, so changing a
// file there, as damage() does with product_name, shows under both paths.
void SysfsTree::dmi(const QByteArray &vendor, const QByteArray &product)
{
    const QString dir = QStringLiteral("/sys/devices/virtual/dmi/id");
    file(dir + QStringLiteral("/sys_vendor"), vendor + '\n');
    file(dir + QStringLiteral("/product_name"), product + '\n');
    file(dir + QStringLiteral("/product_serial"), "CZJ93607KX\n");
    file(dir + QStringLiteral("/product_uuid"), "4c4c4544-0031-3410-8036-b3c04f4e3732\n");
    file(dir + QStringLiteral("/uevent"), "MODALIAS=dmi:svn" + vendor + ":pn" + product + ":\n");
    link(QStringLiteral("/sys/class/dmi/id"), dir);
}

namespace
{
// Inside the tree, without the root, like the paths that the SysfsTree methods take.
const QString pci = QStringLiteral("/sys/devices/pci0000:00");

// The host number fills all placeholders at once. Adapter A with port ata5 and host 4 gives
// A/ata5/host4/target4:0:0/4:0:0:0; an empty port leaves that level out, which is the layout of
// the old kernel.
QString scsiPath(const QString &adapter, const QString &port, int host)
{
    const QString h = QString::number(host);
    return adapter + (port.isEmpty() ? QString() : QLatin1Char('/') + port)
        + QStringLiteral("/host%1/target%1:0:0/%1:0:0:0").arg(h);
}

// The disk on port @p n of an AHCI adapter: sda, sdb, ... behind ata1, ata2, ...
SysfsTree::Block sataDisk(
    SysfsTree &t, const QString &ahci, int n, const QByteArray &model, qulonglong sectors)
{
    const QString name = QStringLiteral("sd") + QLatin1Char(char('a' + n));
    // Ports count from 1 and hosts from 0, so n = 1 is sdb behind ata2/host1.
    const QString device = scsiPath(ahci, QStringLiteral("ata%1").arg(n + 1), n);
    t.scsiDevice(device, "ATA     ", model, 0);
    // Each disk owns 16 minor numbers, the first for the disk itself and the others for its
    // partitions: sdb is 8:16 and sdb1 is 8:17. Callers number their partitions as n * 16 + 1 and
    // so on to match.
    return t.disk(device + QStringLiteral("/block/") + name, name, 8, n * 16, sectors, device);
}
}

// A ThinkPad of 2007 on a 2.6.2x kernel, without a udev database: a SATA disk behind
// ata_piix (no ataN directories yet, so the bus comes from the adapter's driver), an MBR
// with a logical partition and no "partition" attributes, and an empty DVD writer behind
// the PATA side of the same chip, whose size is the kernel's placeholder.
void buildOldLaptopStorage(const QString &root)
{
    // Only storage is described here; there are no DMI or processor entries.
    SysfsTree t(root);
    const QString sata = pci + QStringLiteral("/0000:00:1f.2");
    const QString pata = pci + QStringLiteral("/0000:00:1f.1");
    t.pciDevice(sata, QStringLiteral("ata_piix"));
    t.pciDevice(pata, QStringLiteral("ata_piix"));

    const QString diskDevice = scsiPath(sata, QString(), 0);
    t.scsiDevice(diskDevice, "ATA     ", "HTS541616J9SA00 ", 0);
    const auto sda = t.disk(diskDevice + QStringLiteral("/block/sda"), QStringLiteral("sda"), 8, 0,
        312581808, diskDevice);
    // The partitions follow each other as on a disk with 63-sector tracks: 63 + 292969737 =
    // 292969800, where sda2 starts, and sda5 starts 63 sectors later, at 292969863. It ends at
    // 312581745, inside the 312581808 sectors of the disk.
    t.partition(sda, QStringLiteral("sda1"), 1, 1, 63, 292969737, true);
    // The kernel reports an extended partition as a stub of 2 sectors, not with its real extent.
    // By these numbers sda5 lies outside sda2, so the relation between them cannot be found by
    // comparing ranges.
    t.partition(sda, QStringLiteral("sda2"), 2, 2, 292969800, 2, true); // the extended one
    t.partition(sda, QStringLiteral("sda5"), 5, 5, 292969863, 19611882, true);

    const QString dvdDevice = scsiPath(pata, QString(), 1);
    t.scsiDevice(dvdDevice, "MATSHITA", "DVD-RAM UJ-842  ", 5);
    // The size is one sector short of 1 GiB, so it looks like a small medium although the drive is
    // empty; a size above zero is no proof of a disc.
    t.disk(dvdDevice + QStringLiteral("/block/sr0"), QStringLiteral("sr0"), 11, 0, 2097151,
        dvdDevice, true);
    // Without udev's ID_CDROM properties, this table is the one place in the tree that lists what
    // the writer can do. The columns after the tabs belong to the drives in the "drive name" line,
    // here just sr0.
    t.file(QStringLiteral("/proc/sys/dev/cdrom/info"),
        "CD-ROM information, Id: cdrom.c 3.20 2003/12/17\n\n"
        "drive name:\t\tsr0\ndrive speed:\t\t24\ndrive # of slots:\t1\n"
        "Can close tray:\t\t1\nCan open tray:\t\t1\nCan lock tray:\t\t1\n"
        "Can change speed:\t1\nCan select disk:\t0\nCan read multisession:\t1\n"
        "Can read MCN:\t\t1\nReports media changed:\t1\nCan play audio:\t\t1\n"
        "Can write CD-R:\t\t1\nCan write CD-RW:\t1\nCan read DVD:\t\t1\n"
        "Can write DVD-R:\t1\nCan write DVD-RAM:\t1\nCan read MRW:\t\t1\n"
        "Can write MRW:\t\t1\nCan write RAM:\t\t1\n\n");
    t.mount(QStringLiteral("8:1"), QStringLiteral("/"), QStringLiteral("ext3"),
        QStringLiteral("/dev/sda1"));
    // A mount with no block device behind it: 0:14 has no entry in /sys/dev/block, and its source
    // is not a path.
    t.mount(QStringLiteral("0:14"), QStringLiteral("/proc"), QStringLiteral("proc"),
        QStringLiteral("proc"));
}

// A rack server: two SATA disks behind AHCI, a RAID 1 of their second partitions, LVM on
// it with a root, a data and a swap volume, an NFS and a CIFS share.
void buildRaidServer(const QString &root)
{
    SysfsTree t(root);
    t.dmi("Dell Inc.", "PowerEdge R740");
    t.cpuinfo(2,
        "vendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Xeon(R) Silver 4214 CPU @ 2.20GHz\n"
        "cpu MHz\t\t: 2194.843\nflags\t\t: fpu mmx sse sse2 pni ssse3 sse4_1 sse4_2 avx avx2\n");
    const QString ahci = pci + QStringLiteral("/0000:00:17.0");
    t.pciDevice(ahci, QStringLiteral("ahci"));
    // Collected here because the array they belong to is created after the loop, and stack() needs
    // both ends.
    QList<SysfsTree::Block> members;
    const char *const serials[] = { "ZC1A2B3C", "ZC1D4E5F" };
    for (int n = 0; n < 2; ++n) {
        const auto disk = sataDisk(t, ahci, n, "ST4000NM0035-1V4", 7814037168);
        const QString &name = disk.name;
        // The boot partition ends where the RAID member starts: 2048 + 2048 = 4096.
        const auto boot = t.partition(disk, name + QLatin1Char('1'), 1, n * 16 + 1, 2048, 2048);
        const auto member
            = t.partition(disk, name + QLatin1Char('2'), 2, n * 16 + 2, 4096, 7814033072);
        members.append(member);
        const QString serial = QLatin1String(serials[n]);
        const QString id = QStringLiteral("ata-ST4000NM0035-1V4107_") + serial;
        // Properties of the disk that its partitions carry as well, as udev hands them down. The
        // model is complete here, while the SCSI attribute stops after 16 characters, at
        // ST4000NM0035-1V4. The last digits keep the two disks apart.
        const QStringList common = { QStringLiteral("ID_ATA=1"), QStringLiteral("ID_BUS=ata"),
            QStringLiteral("ID_TYPE=disk"), QStringLiteral("ID_MODEL=ST4000NM0035-1V4107"),
            QStringLiteral("ID_SERIAL=ST4000NM0035-1V4107_") + serial,
            QStringLiteral("ID_SERIAL_SHORT=") + serial,
            QStringLiteral("ID_WWN=0x5000c500a1b2c3d") + QString::number(n),
            QStringLiteral("ID_PART_TABLE_TYPE=gpt"),
            QStringLiteral("ID_PART_TABLE_UUID=5e2a91c0-7d1b-4c3e-9f8a-0b1c2d3e4f5")
                + QString::number(n) };
        t.udev(QStringLiteral("b8:%1").arg(n * 16),
            common + QStringList { QStringLiteral("DEVTYPE=disk") },
            { QStringLiteral("disk/by-id/") + id });
        // The file gets a literal \x20, udev's encoding of a blank. There is no ID_FS_TYPE, since
        // this partition holds no file system.
        t.udev(QStringLiteral("b8:%1").arg(n * 16 + 1),
            common
                + QStringList { QStringLiteral("DEVTYPE=partition"),
                    QStringLiteral("ID_PART_ENTRY_NAME=BIOS\\x20boot"),
                    QStringLiteral("ID_PART_ENTRY_TYPE=21686148-6449-6e6f-744e-656564454649"),
                    QStringLiteral("ID_PART_ENTRY_NUMBER=1") },
            { QStringLiteral("disk/by-id/") + id + QStringLiteral("-part1") });
        // Both members carry the same ID_FS_UUID, that of the array, and differ in ID_FS_UUID_SUB.
        // The array's own MD_UUID has the same digits grouped with colons, so a comparison has to
        // ignore the punctuation.
        t.udev(QStringLiteral("b8:%1").arg(n * 16 + 2),
            common
                + QStringList { QStringLiteral("DEVTYPE=partition"),
                    QStringLiteral("ID_FS_TYPE=linux_raid_member"),
                    QStringLiteral("ID_FS_USAGE=raid"), QStringLiteral("ID_FS_VERSION=1.2"),
                    QStringLiteral("ID_FS_UUID=3f2b8c1a-9d4e-5f60-7182-93a4b5c6d7e8"),
                    QStringLiteral("ID_FS_UUID_SUB=aa11bb22-cc33-dd44-ee55-ff66778899a")
                        + QString::number(n),
                    QStringLiteral("ID_FS_LABEL=rack7:0"),
                    QStringLiteral("ID_PART_ENTRY_NUMBER=2") },
            { QStringLiteral("disk/by-id/") + id + QStringLiteral("-part2") });
        Q_UNUSED(boot);
    }

    // A mirror is as large as one member, not as their sum, and somewhat smaller than the
    // 7814033072 sectors of the partition because RAID metadata takes its share.
    const auto md0 = t.disk(
        QStringLiteral("/sys/devices/virtual/block/md0"), QStringLiteral("md0"), 9, 0, 7813770240);
    t.file(md0.dir + QStringLiteral("/md/level"), "raid1\n");
    t.file(md0.dir + QStringLiteral("/md/raid_disks"), "2\n");
    t.file(md0.dir + QStringLiteral("/md/array_state"), "clean\n");
    t.file(md0.dir + QStringLiteral("/md/uuid"), "3f2b8c1a:9d4e5f60:718293a4:b5c6d7e8\n");
    for (const auto &member : std::as_const(members)) {
        t.stack(md0, member);
    }
    // The array holds an LVM physical volume, so it has an ID_FS_TYPE but no file system that
    // could be mounted; those are on the volumes above it.
    t.udev(QStringLiteral("b9:0"),
        { QStringLiteral("DEVTYPE=disk"), QStringLiteral("MD_LEVEL=raid1"),
            QStringLiteral("MD_DEVICES=2"), QStringLiteral("MD_NAME=rack7:0"),
            QStringLiteral("MD_UUID=3f2b8c1a:9d4e5f60:718293a4:b5c6d7e8"),
            QStringLiteral("ID_FS_TYPE=LVM2_member"), QStringLiteral("ID_FS_USAGE=raid"),
            QStringLiteral("ID_FS_UUID=Xk3p9d-Qw2e-Rt5y-Ui8o-Pa1s-Df4g-Hj7kL0") },
        { QStringLiteral("md/rack7:0"), QStringLiteral("disk/by-id/md-name-rack7:0") });

    // One logical volume; a null mount point means that it gets no line in the mount table.
    struct Volume
    {
        const char *name;
        const char *fsType;
        const char *mountPoint;
        qulonglong sectors;
    };
    // The three sizes add up to 7721634816 sectors, which fits in the 7813770240 of md0. The swap
    // volume has to stay at index 2, because the udev entry below picks its usage by that index.
    const Volume volumes[] = { { "root", "ext4", "/", 104857600 },
        { "srv", "xfs", "/srv", 7600000000 }, { "swap", "swap", nullptr, 16777216 } };
    for (int n = 0; n < 3; ++n) {
        const QString name = QStringLiteral("dm-%1").arg(n);
        const auto dm = t.disk(
            QStringLiteral("/sys/devices/virtual/block/") + name, name, 253, n, volumes[n].sectors);
        const QString lv = QLatin1String(volumes[n].name);
        // The kernel name is dm-0, the name people see is vg0-root. The mount table uses the
        // latter, so the two meet through this file, the udev link or the number 253:0.
        t.file(dm.dir + QStringLiteral("/dm/name"), "vg0-" + lv.toUtf8() + '\n');
        t.file(dm.dir + QStringLiteral("/dm/uuid"),
            "LVM-w8Yq2kXbT1mN5vC3zR7pL0sD9fG4hJ6a" + QByteArray::number(n)
                + "Qe1Rt2Yu3Io4Pa5Sd6Fg7Hj8Kl9Zx0Cv\n");
        // Completes the chain sda2 and sdb2, md0, dm-N, which can be followed through the slaves
        // and holders links.
        t.stack(dm, md0);
        t.udev(QStringLiteral("b253:%1").arg(n),
            { QStringLiteral("DEVTYPE=disk"), QStringLiteral("DM_NAME=vg0-") + lv,
                QStringLiteral("DM_VG_NAME=vg0"), QStringLiteral("DM_LV_NAME=") + lv,
                QStringLiteral("ID_FS_TYPE=") + QLatin1String(volumes[n].fsType),
                QStringLiteral("ID_FS_USAGE=") + QLatin1String(n == 2 ? "other" : "filesystem"),
                QStringLiteral("ID_FS_UUID=7c9e6679-7425-40de-944b-e07fc1f90ae")
                    + QString::number(n),
                QStringLiteral("ID_FS_LABEL=") + lv },
            { QStringLiteral("mapper/vg0-") + lv, QStringLiteral("vg0/") + lv });
        if (volumes[n].mountPoint) {
            t.mount(QStringLiteral("253:%1").arg(n), QLatin1String(volumes[n].mountPoint),
                QLatin1String(volumes[n].fsType), QStringLiteral("/dev/mapper/vg0-") + lv);
        }
    }
    // Network mounts have anonymous numbers and name their server in the source, as host:/path for
    // NFS and //host/share for CIFS. The blank in the second source is stored as \040 and has to
    // be decoded.
    t.mount(QStringLiteral("0:52"), QStringLiteral("/mnt/backup"), QStringLiteral("nfs4"),
        QStringLiteral("backup.corp.example:/export/rack7"));
    t.mount(QStringLiteral("0:53"), QStringLiteral("/mnt/scans"), QStringLiteral("cifs"),
        QStringLiteral("//filer01/Scans Dept"));
}

// A desktop on an NVMe disk, with a DVD writer holding a data DVD, a USB stick mounted for
// its user, and the loop, RAM and compressed-RAM devices a modern distribution has.
void buildNvmeDesktop(const QString &root)
{
    SysfsTree t(root);
    t.dmi("ASUS", "System Product Name");
    // Four processors are listed although the model name speaks of 8 cores; the count comes from
    // the entries, not from the text.
    t.cpuinfo(4,
        "vendor_id\t: AuthenticAMD\nmodel name\t: AMD Ryzen 7 5800X 8-Core Processor\n"
        "cpu MHz\t\t: 3800.000\nflags\t\t: fpu mmx sse sse2 pni ssse3 sse4_1 sse4_2 avx avx2\n");
    // cpufreq counts in kHz: 4850000 is 4850 MHz, above the 3800 MHz that /proc/cpuinfo gives for
    // the same processor. damage() later spoils the maximum of cpu1.
    for (int n = 0; n < 4; ++n) {
        const QString freq = QStringLiteral("/sys/devices/system/cpu/cpu%1/cpufreq/").arg(n);
        t.file(freq + QStringLiteral("cpuinfo_max_freq"), "4850000\n");
        t.file(freq + QStringLiteral("cpuinfo_min_freq"), "2200000\n");
    }

    // The controller sits behind a bridge, so its directory is one PCI level deeper than those of
    // the other adapters. damage() spells out this path again; the two must change together.
    const QString controller = pci + QStringLiteral("/0000:00:01.1/0000:01:00.0");
    t.pciDevice(controller, QStringLiteral("nvme"));
    const QString nvme0 = controller + QStringLiteral("/nvme/nvme0");
    // Model and serial are padded with blanks, as NVMe reports them, while the udev properties
    // have them trimmed.
    t.file(nvme0 + QStringLiteral("/model"), "Samsung SSD 980 PRO 1TB                 \n");
    t.file(nvme0 + QStringLiteral("/serial"), "S5GXNF0R123456A     \n");
    t.file(nvme0 + QStringLiteral("/firmware_rev"), "5B2QGXA7\n");
    // The disk lies directly in the controller's directory, without the "block" level of SCSI
    // disks, and its "device" link leads to nvme0 rather than to a SCSI device.
    const auto disk = t.disk(
        nvme0 + QStringLiteral("/nvme0n1"), QStringLiteral("nvme0n1"), 259, 0, 1953525168, nvme0);
    t.file(disk.dir + QStringLiteral("/wwid"), "eui.002538b911a2b3c4\n");
    // There is no ID_BUS here, so the bus of this disk has to be found through sysfs.
    const QStringList nvme = { QStringLiteral("ID_MODEL=Samsung SSD 980 PRO 1TB"),
        QStringLiteral("ID_SERIAL=Samsung SSD 980 PRO 1TB_S5GXNF0R123456A"),
        QStringLiteral("ID_SERIAL_SHORT=S5GXNF0R123456A"),
        QStringLiteral("ID_WWN=eui.002538b911a2b3c4"), QStringLiteral("ID_PART_TABLE_TYPE=gpt"),
        QStringLiteral("ID_PART_TABLE_UUID=0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9") };
    t.udev(QStringLiteral("b259:0"), nvme + QStringList { QStringLiteral("DEVTYPE=disk") },
        { QStringLiteral("disk/by-id/nvme-Samsung_SSD_980_PRO_1TB_S5GXNF0R123456A") });
    struct Part
    {
        const char *fsType;
        const char *uuid;
        const char *label;
        const char *mountPoint;
        qulonglong sectors;
    };
    const Part parts[] = { { "vfat", "7E1A-2B3C", "", "/boot/efi", 1048576 },
        { "ext4", "9f1c2d3e-4b5a-6978-8a9b-0c1d2e3f4a5b", "", "/", 1918873600 },
        { "swap", "1d2e3f4a-5b6c-4d7e-8f90-a1b2c3d4e5f6", "", nullptr, 33554432 } };
    // Each partition starts where the one before ends: 2048, 1050624 and 1919924224. The last ends
    // at 1953478656, inside the 1953525168 sectors of the disk.
    qulonglong start = 2048;
    for (int n = 0; n < 3; ++n) {
        const QString name = QStringLiteral("nvme0n1p%1").arg(n + 1);
        t.partition(disk, name, n + 1, n + 1, start, parts[n].sectors);
        start += parts[n].sectors;
        // Again the usage depends on swap being at index 2. The minor is n + 1, the same as in the
        // partition() call above, so that entry and directory belong together.
        t.udev(QStringLiteral("b259:%1").arg(n + 1),
            nvme
                + QStringList { QStringLiteral("DEVTYPE=partition"),
                    QStringLiteral("ID_FS_TYPE=") + QLatin1String(parts[n].fsType),
                    QStringLiteral("ID_FS_USAGE=") + QLatin1String(n == 2 ? "other" : "filesystem"),
                    QStringLiteral("ID_FS_UUID=") + QLatin1String(parts[n].uuid),
                    QStringLiteral("ID_PART_ENTRY_NUMBER=%1").arg(n + 1) },
            { QStringLiteral("disk/by-uuid/") + QLatin1String(parts[n].uuid) });
        if (parts[n].mountPoint) {
            t.mount(QStringLiteral("259:%1").arg(n + 1), QLatin1String(parts[n].mountPoint),
                QLatin1String(parts[n].fsType), QStringLiteral("/dev/") + name);
        }
    }

    const QString ahci = pci + QStringLiteral("/0000:02:00.1");
    t.pciDevice(ahci, QStringLiteral("ahci"));
    const QString dvd = scsiPath(ahci, QStringLiteral("ata5"), 4);
    t.scsiDevice(dvd, "HL-DT-ST", "DVDRAM GH24NSD1 ", 5);
    // The size is that of the disc, 9180416 * 512 bytes or about 4.7 GB, and not a property of the
    // drive.
    t.disk(dvd + QStringLiteral("/block/sr0"), QStringLiteral("sr0"), 11, 0, 9180416, dvd, true);
    // ID_CDROM_MEDIA and the keys that begin with it describe the disc, the other ID_CDROM keys
    // the drive. This tree has no /proc/sys/dev/cdrom/info, the reverse of the old laptop. The
    // disc has a file system but no mount line, so it is inserted and not mounted.
    t.udev(QStringLiteral("b11:0"),
        { QStringLiteral("DEVTYPE=disk"), QStringLiteral("ID_BUS=ata"), QStringLiteral("ID_ATA=1"),
            QStringLiteral("ID_TYPE=cd"), QStringLiteral("ID_MODEL=HL-DT-ST_DVDRAM_GH24NSD1"),
            QStringLiteral("ID_CDROM=1"), QStringLiteral("ID_CDROM_CD=1"),
            QStringLiteral("ID_CDROM_CD_R=1"), QStringLiteral("ID_CDROM_CD_RW=1"),
            QStringLiteral("ID_CDROM_DVD=1"), QStringLiteral("ID_CDROM_DVD_R=1"),
            QStringLiteral("ID_CDROM_DVD_RW=1"), QStringLiteral("ID_CDROM_DVD_RAM=1"),
            QStringLiteral("ID_CDROM_DVD_PLUS_R=1"), QStringLiteral("ID_CDROM_DVD_PLUS_RW=1"),
            QStringLiteral("ID_CDROM_DVD_PLUS_R_DL=1"), QStringLiteral("ID_CDROM_MEDIA=1"),
            QStringLiteral("ID_CDROM_MEDIA_DVD=1"), QStringLiteral("ID_CDROM_MEDIA_STATE=complete"),
            QStringLiteral("ID_CDROM_MEDIA_SESSION_COUNT=1"),
            QStringLiteral("ID_CDROM_MEDIA_TRACK_COUNT_DATA=1"), QStringLiteral("ID_FS_TYPE=udf"),
            QStringLiteral("ID_FS_USAGE=filesystem"), QStringLiteral("ID_FS_LABEL=HOLIDAY_2023"),
            QStringLiteral("ID_FS_LABEL_ENC=HOLIDAY_2023"),
            QStringLiteral("ID_FS_UUID=4e1a2b3c5d6e7f80") },
        { QStringLiteral("cdrom"), QStringLiteral("dvd") });

    const QString xhci = pci + QStringLiteral("/0000:00:14.0");
    t.pciDevice(xhci, QStringLiteral("xhci_hcd"));
    const QString usb = xhci + QStringLiteral("/usb2/2-3/2-3:1.0");
    // The USB device and its interface are levels above the SCSI device; their uevent files say
    // which is which, and usb-storage is the driver of the interface, not of the device.
    t.file(xhci + QStringLiteral("/usb2/2-3/uevent"), "DEVTYPE=usb_device\nDRIVER=usb\n");
    t.file(usb + QStringLiteral("/uevent"), "DEVTYPE=usb_interface\nDRIVER=usb-storage\n");
    const QString stickDevice = usb + QStringLiteral("/host6/target6:0:0/6:0:0:0");
    t.scsiDevice(stickDevice, "SanDisk ", "Cruzer Blade    ", 0);
    // The stick is sdb although there is no sda, so disk letters need not start at the first one.
    const auto stick = t.disk(stickDevice + QStringLiteral("/block/sdb"), QStringLiteral("sdb"), 8,
        16, 30031872, stickDevice, true);
    t.partition(stick, QStringLiteral("sdb1"), 1, 17, 2048, 30029824);
    const QStringList usbProps
        = { QStringLiteral("ID_BUS=usb"), QStringLiteral("ID_USB_DRIVER=usb-storage"),
              QStringLiteral("ID_VENDOR=SanDisk"), QStringLiteral("ID_MODEL=Cruzer_Blade"),
              QStringLiteral("ID_SERIAL=SanDisk_Cruzer_Blade_4C530001230213105165-0:0"),
              QStringLiteral("ID_SERIAL_SHORT=4C530001230213105165"),
              QStringLiteral("ID_PART_TABLE_TYPE=dos") };
    t.udev(QStringLiteral("b8:16"), usbProps + QStringList { QStringLiteral("DEVTYPE=disk") });
    // ID_FS_LABEL has unusual characters replaced by underscores; only the encoded form gives back
    // the real label, BOB'S STICK.
    t.udev(QStringLiteral("b8:17"),
        usbProps
            + QStringList { QStringLiteral("DEVTYPE=partition"), QStringLiteral("ID_FS_TYPE=vfat"),
                QStringLiteral("ID_FS_USAGE=filesystem"), QStringLiteral("ID_FS_UUID=64A1-F00D"),
                QStringLiteral("ID_FS_LABEL=BOB_S_STICK"),
                QStringLiteral("ID_FS_LABEL_ENC=BOB\\x27S\\x20STICK") },
        { QStringLiteral("disk/by-label/BOB\\x27S\\x20STICK") });
    // Only the blank is escaped, so the table reads /media/bob/BOB'S\040STICK with the quote as it
    // is.
    t.mount(QStringLiteral("8:17"), QStringLiteral("/media/bob/BOB'S STICK"),
        QStringLiteral("vfat"), QStringLiteral("/dev/sdb1"));

    // What a distribution adds: a snap on a loop device, an unused loop device, a RAM disk
    // and compressed swap in RAM.
    const auto snap = t.disk(
        QStringLiteral("/sys/devices/virtual/block/loop0"), QStringLiteral("loop0"), 7, 0, 113640);
    // The backing file is what marks a loop device as in use; loop1 below has none, and its size
    // is 0.
    t.file(
        snap.dir + QStringLiteral("/loop/backing_file"), "/var/lib/snapd/snaps/core22_1380.snap\n");
    t.udev(QStringLiteral("b7:0"),
        { QStringLiteral("DEVTYPE=disk"), QStringLiteral("ID_FS_TYPE=squashfs"),
            QStringLiteral("ID_FS_USAGE=filesystem"), QStringLiteral("ID_FS_VERSION=4.0") });
    t.mount(QStringLiteral("7:0"), QStringLiteral("/snap/core22/1380"), QStringLiteral("squashfs"),
        QStringLiteral("/dev/loop0"));
    t.disk(QStringLiteral("/sys/devices/virtual/block/loop1"), QStringLiteral("loop1"), 7, 1, 0);
    t.disk(QStringLiteral("/sys/devices/virtual/block/ram0"), QStringLiteral("ram0"), 1, 0, 131072);
    const auto zram = t.disk(QStringLiteral("/sys/devices/virtual/block/zram0"),
        QStringLiteral("zram0"), 252, 0, 16777216);
    // The kernel lists the available algorithms and puts the chosen one in brackets, here zstd.
    t.file(zram.dir + QStringLiteral("/comp_algorithm"), "lzo [zstd]\n");
    t.udev(QStringLiteral("b252:0"),
        { QStringLiteral("DEVTYPE=disk"), QStringLiteral("ID_FS_TYPE=swap"),
            QStringLiteral("ID_FS_USAGE=other") });
}

// A btrfs file system spread over two disks, mounted once: the mount table names one of
// them and an anonymous device number.
void buildMultiDeviceFileSystem(const QString &root)
{
    SysfsTree t(root);
    t.dmi("Supermicro", "SYS-5019C-M");
    t.cpuinfo(1,
        "vendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Xeon(R) E-2224 CPU @ 3.40GHz\n"
        "cpu MHz\t\t: 3400.000\nflags\t\t: fpu mmx sse sse2 pni ssse3 sse4_1 sse4_2\n");
    const QString ahci = pci + QStringLiteral("/0000:00:17.0");
    t.pciDevice(ahci, QStringLiteral("ahci"));
    // The first disk holds the ext4 system, the other two the btrfs pool.
    for (int n = 0; n < 3; ++n) {
        const auto disk = sataDisk(t, ahci, n, "WDC WD40EFAX-68J", 7814037168);
        const QString &name = disk.name;
        const QStringList common = { QStringLiteral("ID_ATA=1"), QStringLiteral("ID_BUS=ata"),
            QStringLiteral("ID_MODEL=WDC_WD40EFAX-68JH4N1"),
            QStringLiteral("ID_SERIAL=WDC_WD40EFAX-68JH4N1_WD-WX12D") + QString::number(n),
            QStringLiteral("ID_PART_TABLE_TYPE=gpt") };
        t.udev(QStringLiteral("b8:%1").arg(n * 16),
            common + QStringList { QStringLiteral("DEVTYPE=disk") });
        // The partition ends at 7814037135, which leaves the last 33 sectors of the disk for the
        // backup of the GPT.
        t.partition(disk, name + QLatin1Char('1'), 1, n * 16 + 1, 2048, 7814035087);
        const bool pool = n > 0;
        // sdb1 and sdc1 share ID_FS_UUID and label, which makes them one file system;
        // ID_FS_UUID_SUB tells the devices apart.
        t.udev(QStringLiteral("b8:%1").arg(n * 16 + 1),
            common
                + QStringList { QStringLiteral("DEVTYPE=partition"),
                    QStringLiteral("ID_FS_TYPE=") + QLatin1String(pool ? "btrfs" : "ext4"),
                    QStringLiteral("ID_FS_USAGE=filesystem"),
                    QStringLiteral("ID_FS_UUID=")
                        + QLatin1String(pool ? "b7a1c2d3-e4f5-4061-8273-94a5b6c7d8e9"
                                             : "0f1e2d3c-4b5a-4968-8776-5a4b3c2d1e0f"),
                    QStringLiteral("ID_FS_UUID_SUB=c0ffee00-0000-4000-8000-00000000000")
                        + QString::number(n),
                    QStringLiteral("ID_FS_LABEL=") + QLatin1String(pool ? "pool" : "system") });
    }
    t.mount(QStringLiteral("8:1"), QStringLiteral("/"), QStringLiteral("ext4"),
        QStringLiteral("/dev/sda1"));
    // 0:45 leads to no block device, so the mount has to be matched by its source, /dev/sdb1. That
    // sdc1 belongs to it as well follows only from the common ID_FS_UUID.
    t.mount(QStringLiteral("0:45"), QStringLiteral("/data"), QStringLiteral("btrfs"),
        QStringLiteral("/dev/sdb1"));
}

// Expects the tree of buildNvmeDesktop() under the same root, since it names that machine's paths
// directly. The cases are a value that is missing, cut short, binary, out of range, huge, empty,
// unreadable or blocking.
void damage(const QString &root)
{
    SysfsTree t(root);
    // Opening a FIFO for reading blocks until somebody writes to it, so a reader that opens it
    // without checking the file type hangs. The old file is removed first because mkfifo() fails
    // on an existing name. Do not call file() on such a path afterwards: opening it for writing
    // would block as well.
    auto fifo = [&](const QString &path) {
        const QByteArray full = QFile::encodeName(root + path);
        ::unlink(full.constData());
        QDir().mkpath(QFileInfo(root + path).path());
        ::mkfifo(full.constData(), 0644);
    };
    const QString nvme = pci + QStringLiteral("/0000:00:01.1/0000:01:00.0/nvme/nvme0");
    const QString disk = nvme + QStringLiteral("/nvme0n1");
    QFile::remove(root + disk + QStringLiteral("/size")); // gone
    t.file(disk + QStringLiteral("/nvme0n1p1/dev"), "259:"); // truncated
    // The length is given because the zero byte in third place would otherwise end the text after
    // two bytes. Eleven bytes are written out, and the twelfth is the terminating zero of the
    // literal.
    t.file(disk + QStringLiteral("/nvme0n1p2/size"),
        QByteArray("\xff\xfe\x00garbage\x01", 12)); // binary
    // Negative, and with 23 digits beyond the range of a 64-bit integer.
    t.file(disk + QStringLiteral("/nvme0n1p3/size"), "-99999999999999999999999\n");
    // 8 MiB in one line without a newline, where a few dozen bytes are usual.
    t.file(nvme + QStringLiteral("/model"), QByteArray(8 * 1024 * 1024, 'A')); // huge
    t.file(QStringLiteral("/run/udev/data/b259:1"), "E:ID_FS_TYPE=vf"); // truncated
    // The label contains a terminal colour sequence, a zero byte and a bell, so it shows whether
    // control characters pass through to the output. The length of 24 again keeps what follows the
    // zero byte.
    t.file(QStringLiteral("/run/udev/data/b259:2"),
        QByteArray("E:ID_FS_LABEL=\x1b[31mred\x00\x07", 24));
    fifo(disk + QStringLiteral("/nvme0n1p3/uevent"));
    fifo(QStringLiteral("/run/udev/data/b11:0"));
    fifo(QStringLiteral("/sys/devices/system/cpu/cpu1/cpufreq/cpuinfo_max_freq"));
    fifo(QStringLiteral("/sys/devices/virtual/dmi/id/product_name"));
    const QString stick
        = pci + QStringLiteral("/0000:00:14.0/usb2/2-3/2-3:1.0/host6/target6:0:0/6:0:0:0");
    fifo(stick + QStringLiteral("/model"));
    t.file(stick + QStringLiteral("/vendor"), QByteArray()); // empty
    // Mode 0 takes away the right to read but leaves the file visible. It has no effect when the
    // test runs as root, who can read it anyway.
    const QString unreadable = root + stick + QStringLiteral("/block/sdb/removable");
    ::chmod(QFile::encodeName(unreadable).constData(), 0);
    // A link that points at itself, one that leaves the tree, and a dangling one.
    t.link(QStringLiteral("/sys/class/block/loopy"), QStringLiteral("/sys/class/block/loopy"));
    ::symlink("../../../../../../../../../../etc",
        QFile::encodeName(root + QStringLiteral("/sys/class/block/outside")).constData());
    // The entry is listed in /sys/block, but following it finds nothing.
    t.link(QStringLiteral("/sys/block/ghost"), QStringLiteral("/sys/devices/virtual/block/ghost"));
    // The mount table ends in the middle of a line, and has a line of garbage.
    QFile table(root + QStringLiteral("/proc/self/mountinfo"));
    // Has to come after the mount() calls: the last line has no newline and stops inside the file
    // system type, so anything appended later would run into it. The good lines before it remain
    // and can still be read.
    if (table.open(QIODevice::Append)) {
        table.write("garbage without fields\n\x01\x02\n31 1 259:2 / /home rw - ext");
    }
    fifo(QStringLiteral("/proc/cpuinfo"));
}
