/*
 * Generates fake machines of a chosen size and hands them to the library, and reads the memory the
 * process uses. A generator fills a list of device entries through a small builder, machineFile()
 * turns the list into XML, writeMachineFile() stores it, and useMachine() names the file in the
 * environment. That last step has to come before the thread that is to load the machine is
 * started. Every value is derived from a position or an index, with nothing random, so the same
 * size gives the same machine in each run.
 */
#include "benchsupport.h"

#include <Vorlix/private/fakehw/fakemanager.h>

#include <QFile>
#include <QTemporaryDir>

#include <malloc.h>
#include <unistd.h>

namespace VorlixBench
{
namespace
{
// Root of every UDI made here. Children name their parent by building the same string again, so a
// change to one UDI pattern has to be repeated wherever it is used as a parent.
const QString prefix = QStringLiteral(VORLIX_FAKE_UDI_PREFIX);

// Pads with zeros: num(7) is "00007" and num(42, 8) is "00000042". A longer number is not cut, so
// results stay distinct beyond the width.
QString num(int value, int width = 5)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

// Appends to a list owned by the caller, which has to outlive the builder. device() opens an entry
// and each with() adds a property to the entry opened last, so with() must not come before the
// first device(). Properties keep the order of the calls, and a repeated key is not merged.
class Builder
{
public:
    explicit Builder(QList<DeviceEntry> &out)
        : m_out(out)
    {
    }

    Builder &device(const QString &udi)
    {
        m_out.append(DeviceEntry { udi, {} });
        return *this;
    }
    Builder &with(const char *key, const QString &value)
    {
        m_out.last().properties.append({ QLatin1String(key), value });
        return *this;
    }
    Builder &with(const char *key, const char *value) { return with(key, QLatin1String(value)); }
    // The overloads end in the QString one. A plain 0 picks this one rather than the pointer
    // overload, and a bool would come here too and be written as 0 or 1, which is why flags are
    // passed as the strings "true" and "false".
    Builder &with(const char *key, int value) { return with(key, qint64(value)); }
    Builder &with(const char *key, qint64 value) { return with(key, QString::number(value)); }

private:
    QList<DeviceEntry> &m_out;
};

QString computerUdi()
{
    return prefix + QStringLiteral("/computer");
}

// The root of the tree: the one entry without a parent.
void addComputer(Builder &b)
{
    b.device(computerUdi())
        .with("name", "Computer")
        .with("vendor", "Vorlix")
        .with("chassis", "desktop")
        .with("serial", "VX-0001-2046")
        .with("biosVendor", "Open Firmware Group")
        .with("biosVersion", "2.14.1")
        .with("uuid", "4c4c4544-0034-3610-8052-b4c04f4e3432")
        .with("hostname", "bench")
        .with("subsystem", "dmi")
        .with("driver", "none");
}

// One device of a block of the mixed machine; `slot` is its position in the block.
void addMixed(Builder &b, int block, int slot, int serial)
{
    using S = MixedShare;
    const QString blockUdi = prefix + QStringLiteral("/b") + num(block);
    // Slot 0 of a block, so it is written before everything that hangs below it.
    const QString controller = blockUdi + QStringLiteral("/ctl0");
    int first = 0;
    // Claims the next `count` slots and tells whether `slot` is among them. It moves `first` on a
    // miss as well, so the calls below have to stay in order, one per kind. With the present
    // shares the ranges are controllers 0-3, processors 4-5, battery 6, drives 7-10, volumes
    // 11-18, optical drive 19, media device 20, share 21.
    auto in = [&](int count) {
        const bool hit = slot >= first && slot < first + count;
        first += count;
        return hit;
    };
    // `serial` is the device's index in the whole machine, so serial numbers do not repeat between
    // blocks.
    const QString sn = QStringLiteral("SN") + num(serial, 8);

    if (in(S::controllers)) {
        // Controllers are the first range, so the slot is already the index. The first hangs below
        // the computer and the others below the first. The PCI slot has the block in hex: block
        // 26, controller 2 gives 0000:1a:00.2.
        const int k = slot;
        b.device(blockUdi + QStringLiteral("/ctl") + QString::number(k))
            .with("parent", k == 0 ? computerUdi() : controller)
            .with("name", k % 2 ? "USB 3.1 xHCI Host Controller" : "SATA AHCI Controller")
            .with("vendor", "Intel Corporation")
            .with("subsystem", "pci")
            .with("driver", k % 2 ? "xhci_hcd" : "ahci")
            .with("bus", "pci")
            .with("slot",
                QStringLiteral("0000:%1:00.%2").arg(block % 256, 2, 16, QLatin1Char('0')).arg(k))
            .with("revision", "0x10")
            .with("modalias", "pci:v00008086d0000A12Fsv00001028sd000006DC")
            .with("serial", sn);
        return;
    }
    if (in(S::processors)) {
        // in() has already moved `first` past the range, so its start is `first` minus the share:
        // slot 5 gives 5 - (6 - 2) = 1. The processor number runs on across blocks; block 3,
        // processor 1 is number 7.
        const int k = slot - (first - S::processors);
        b.device(blockUdi + QStringLiteral("/cpu") + QString::number(k))
            .with("parent", computerUdi())
            .with("interfaces", "Processor")
            .with("name", "Vorlix Core i7-8650U")
            .with("vendor", "GenuineIntel")
            .with("number", block * S::processors + k)
            .with("maxSpeed", 4200)
            .with("canChangeFrequency", "true")
            .with("instructionSets", "mmx,sse,sse2,sse3,ssse3,sse4_1,sse4_2,avx,avx2")
            .with("driver", "processor")
            .with("subsystem", "cpu");
        return;
    }
    if (in(S::batteries)) {
        // Varied by block so that batteries differ: every third one is charging, and the level
        // runs from 20 to 99.
        b.device(blockUdi + QStringLiteral("/battery"))
            .with("parent", controller)
            .with("interfaces", "Battery")
            .with("name", "Primary Battery")
            .with("vendor", "Panasonic")
            .with("isPresent", "true")
            .with("batteryType", "primary")
            .with("chargeState", block % 3 ? "discharging" : "charging")
            .with("currentLevel", 20 + block % 80)
            .with("isRechargeable", "true")
            .with("technology", "lithium-ion")
            .with("serial", sn);
        return;
    }
    if (in(S::drives)) {
        const int k = slot - (first - S::drives);
        // Even drives are fixed SATA disks, odd ones removable USB sticks. Node names and minors
        // start again in each block (sda with 0, sdb with 16), so only the UDI identifies a drive.
        // The size is widened before the shift because 256 << 30 does not fit an int.
        b.device(blockUdi + QStringLiteral("/disk") + QString::number(k))
            .with("parent", controller)
            .with("interfaces", "Block,StorageDrive")
            .with("name", k % 2 ? "USB Flash Disk" : "Samsung SSD 860")
            .with("vendor", k % 2 ? "SanDisk" : "Samsung")
            .with("major", 8)
            .with("minor", k * 16)
            .with("device", QStringLiteral("/dev/sd") + QChar(u'a' + k))
            .with("bus", k % 2 ? "usb" : "sata")
            .with("driveType", "disk")
            .with("isRemovable", k % 2 ? "true" : "false")
            .with("isHotpluggable", k % 2 ? "true" : "false")
            .with("size", qint64(256) << 30);
        return;
    }
    if (in(S::volumes)) {
        const int k = slot - (first - S::volumes);
        // Two volumes to a disk with the present shares. The share of volumes has to stay a
        // multiple of the share of drives, or the last volumes would name a disk that does not
        // exist. Volume 5 is on disk 2, as /dev/sdc2 with minor 2 * 16 + 1 + 1 = 34.
        const int disk = k / (S::volumes / S::drives);
        const bool table = k % S::volumes == 0; // the partition table of the first disk
        // Serves as label and as mount directory; with the block in it, as in b00003v5, mount
        // points are unique in the machine.
        const QString id
            = QStringLiteral("b") + num(block) + QStringLiteral("v") + QString::number(k);
        b.device(blockUdi + QStringLiteral("/disk") + QString::number(disk) + QStringLiteral("/vol")
             + QString::number(k))
            .with("parent", blockUdi + QStringLiteral("/disk") + QString::number(disk))
            .with("interfaces", "Block,StorageVolume,StorageAccess")
            .with("name", "Volume")
            .with("major", 8)
            .with("minor", disk * 16 + k % 2 + 1)
            .with("device",
                QStringLiteral("/dev/sd") + QChar(u'a' + disk) + QString::number(k % 2 + 1))
            .with("usage", table ? "partitiontable" : "filesystem")
            .with("fsType", table ? "" : "ext4")
            .with("label", id)
            .with("uuid", QStringLiteral("0f2d5c9e-") + num(serial, 8))
            .with("size", qint64(64) << 30)
            .with("isMounted", table ? "false" : "true")
            .with("mountPoint", table ? QString() : QStringLiteral("/media/") + id);
        return;
    }
    if (in(S::opticalDrives)) {
        b.device(blockUdi + QStringLiteral("/cdrom"))
            .with("parent", controller)
            .with("interfaces", "Block,StorageDrive,OpticalDrive")
            .with("name", "DVD-RW Drive")
            .with("vendor", "HL-DT-ST")
            .with("major", 11)
            .with("minor", 0)
            .with("device", "/dev/sr0")
            .with("bus", "sata")
            .with("driveType", "cdrom")
            .with("supportedMedia", "cdr,cdrw,dvd,dvdr,dvdrw")
            .with("readSpeed", 7056)
            .with("writeSpeed", 4234);
        return;
    }
    if (in(S::mediaDevices)) {
        // Controller 1 is a USB one. The block's parity then picks the kind: odd blocks get a
        // camera, even ones a player.
        const QString parent = blockUdi + QStringLiteral("/ctl1");
        if (block % 2) {
            b.device(blockUdi + QStringLiteral("/camera"))
                .with("parent", parent)
                .with("interfaces", "Camera")
                .with("name", "EOS 2000D")
                .with("vendor", "Canon")
                .with("accessMethod", "ptp")
                .with("gphotoSupport", "true")
                .with("supportedProtocols", "ptp")
                .with("supportedDrivers", "gphoto")
                .with("subsystem", "usb")
                .with("serial", sn);
        } else {
            b.device(blockUdi + QStringLiteral("/player"))
                .with("parent", parent)
                .with("interfaces", "PortableMediaPlayer")
                .with("name", "Media Player")
                .with("vendor", "Sony")
                .with("supportedProtocols", "mtp")
                .with("supportedDrivers", "usb")
                .with("subsystem", "usb")
                .with("driver", "usb-storage")
                .with("bus", "usb")
                .with("serial", sn);
        }
        return;
    }
    if (in(S::shares)) {
        // A share has no hardware above it, so it hangs directly below the computer.
        b.device(blockUdi + QStringLiteral("/share"))
            .with("parent", computerUdi())
            .with("interfaces", "NetworkShare,StorageAccess")
            .with("name", "Team files")
            .with("vendor", "NFS")
            .with("type", "nfs")
            .with("url", QStringLiteral("nfs://fileserver/export/") + num(block))
            .with("isMounted", "true")
            .with("mountPoint", QStringLiteral("/net/share") + num(block))
            .with("fsType", "nfs4")
            .with("subsystem", "net");
        return;
    }
    // Whatever no range claimed. `first` is 22 by now, so k runs from 0 to 27. Parents are
    // controllers 1 to 3, which needs at least four controllers in a block. Every third device is
    // a PCI bridge, the others USB input devices.
    const int k = slot - first;
    b.device(blockUdi + QStringLiteral("/dev") + num(k, 2))
        .with("parent", blockUdi + QStringLiteral("/ctl") + QString::number(1 + k % 3))
        .with("name", k % 3 ? "USB Input Device" : "PCI Bridge")
        .with("vendor", k % 3 ? "Logitech" : "Intel Corporation")
        .with("subsystem", k % 3 ? "usb" : "pci")
        .with("driver", k % 3 ? "usbhid" : "pcieport")
        .with("bus", k % 3 ? "usb" : "pci")
        .with("serial", sn)
        .with("modalias", "usb:v046DpC52Bd2411dc00dsc00dp00ic03isc01ip01in00")
        .with("revision", "24.11")
        .with("sysfsPath", QStringLiteral("/sys/devices/pci0000:00/") + num(serial, 8));
}
}

QList<DeviceEntry> mixedDevices(int devices)
{
    QList<DeviceEntry> out;
    out.reserve(devices);
    Builder b(out);
    // The computer counts as one of the devices, so a size of zero gives an empty list and a size
    // of one the computer alone.
    if (devices > 0) {
        addComputer(b);
    }
    // Index 0 is the computer, hence the i - 1: device 1 is block 0, slot 0, and device 51 is
    // block 1, slot 0. The last block may be cut short, as with 1000 devices, where it ends at
    // slot 48. Parents have lower slots than their children, so a cut leaves no child without its
    // parent.
    for (int i = 1; i < devices; ++i) {
        addMixed(b, (i - 1) / MixedShare::blockSize, (i - 1) % MixedShare::blockSize, i);
    }
    return out;
}

QString volumeMountPoint(int index)
{
    return QStringLiteral("/media/vol") + num(index);
}

// The list is longer than `volumes`: the computer, the controller and one disk for each eight
// volumes or part of eight come on top. 20 volumes give 3 disks and 25 entries.
QList<DeviceEntry> volumeDevices(int volumes)
{
    QList<DeviceEntry> out;
    Builder b(out);
    addComputer(b);
    const QString controller = prefix + QStringLiteral("/ctl");
    b.device(controller)
        .with("parent", computerUdi())
        .with("name", "SATA AHCI Controller")
        .with("vendor", "Intel Corporation")
        .with("subsystem", "pci")
        .with("driver", "ahci");
    for (int i = 0; i < volumes; ++i) {
        const QString disk = controller + QStringLiteral("/disk") + num(i / 8);
        // The disk is written once, just before the first of its volumes. Volume 17 finds
        // disk00002 already there, written at 16, and gets minor 2.
        if (i % 8 == 0) {
            b.device(disk)
                .with("parent", controller)
                .with("interfaces", "Block,StorageDrive")
                .with("name", "Disk")
                .with("major", 8)
                .with("bus", "sata")
                .with("driveType", "disk");
        }
        // The index runs through the whole machine, so labels and mount points are unique, and
        // volumeMountPoint() finds the volume again from its index alone.
        b.device(disk + QStringLiteral("/vol") + num(i))
            .with("parent", disk)
            .with("interfaces", "Block,StorageVolume,StorageAccess")
            .with("name", "Volume")
            .with("major", 8)
            .with("minor", i % 8 + 1)
            .with("usage", "filesystem")
            .with("fsType", "ext4")
            .with("label", QStringLiteral("vol") + num(i))
            .with("isMounted", "true")
            .with("mountPoint", volumeMountPoint(i));
    }
    return out;
}

QByteArray machineFile(const QList<DeviceEntry> &devices)
{
    QByteArray xml;
    // An estimate per device that saves reallocations; a longer file simply grows.
    xml.reserve(devices.size() * 600);
    xml += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<machine>\n";
    for (const DeviceEntry &device : devices) {
        xml += "  <device udi=\"" + device.udi.toUtf8() + "\">\n";
        for (const auto &property : device.properties) {
            // Keys and values go in as they are, so they have to be free of characters that XML
            // treats specially.
            xml += "    <property key=\"" + property.first.toUtf8() + "\">"
                + property.second.toUtf8() + "</property>\n";
        }
        xml += "  </device>\n";
    }
    xml += "</machine>\n";
    return xml;
}

QString writeMachineFile(const QString &name, const QByteArray &contents)
{
    // Made on the first call and removed with its files when the process exits normally.
    static QTemporaryDir dir;
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(contents) != contents.size()) {
        // Stops the program, because a benchmark on a missing or cut file would measure some other
        // machine.
        qFatal("cannot write the machine file %s", qPrintable(path));
    }
    return path;
}

void useMachine(const QString &path)
{
    // The environment belongs to the whole process, so the setting holds for every later thread
    // until the next call.
    qputenv("VORLIX_FAKEHW", path.toLocal8Bit());
}

qint64 residentBytes()
{
    // Without this, memory already freed but still held by the allocator would count as in use.
    malloc_trim(0);
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly)) {
        return -1;
    }
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field of statm is the resident set in pages: 1000 pages of 4096 bytes give
    // 4096000. A missing field reads as 0, while a file that cannot be opened gives -1.
    return fields.value(1).toLongLong() * sysconf(_SC_PAGESIZE);
}
}
