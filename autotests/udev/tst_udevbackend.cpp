// glib's "signals" clashes with Qt's macro: umockdev comes first.
#include <umockdev.h>

#include "interfaces/udevblock.h"
#include "interfaces/udevgenericinterface.h"
#include "interfaces/udevnetworkshare.h"
#include "interfaces/udevopticaldisc.h"
#include "interfaces/udevopticaldrive.h"
#include "interfaces/udevstorageaccess.h"
#include "interfaces/udevstoragedrive.h"
#include "interfaces/udevstoragevolume.h"
#include "readers/blockreader_p.h"
#include "readers/sysvalue_p.h"
#include "readers/udevmappings_p.h"
#include "readers/volumeprobe_p.h"
#include "udevdevice.h"
#include "udevmanager.h"

#include <Vorlix/Device>
#include <Vorlix/DeviceNotifier>
#include <Vorlix/GenericInterface>
#include <Vorlix/StorageAccess>
#include <Vorlix/private/backendaccess_p.h>
#include <Vorlix/private/ifaces/genericinterface.h>

#include <QDir>
#include <QMutex>
#include <QProcess>
#include <QThread>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <optional>
#include <memory>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace Vorlix::Backends::UDev;
using Type = Vorlix::DeviceInterface::Type;

// A macro and not a constant, so that the prefix joins neighbouring literals at compile time: "+"
// P "/sdc" becomes one literal that QStringLiteral accepts, and qstrlen(P "/") measures it.
// VORLIX_UDEV_UDI_PREFIX therefore has to expand to a plain string literal.
#define P VORLIX_UDEV_UDI_PREFIX

// Turns a short name into the full identifier the backend uses, so udi("sda1") is the prefix, a
// slash and sda1. The name may hold slashes of its own, as in udi("share/mnt/media") or
// udi("power_supply/BAT0").
static QString udi(const char *name)
{
    return QStringLiteral(P "/") + QLatin1String(name);
}

// VORLIX_TEST_DATA_DIR is joined to the literal beside it, so the build has to define it as a
// quoted string without a trailing slash.
static QString dataFile(const char *name)
{
    return QStringLiteral(VORLIX_TEST_DATA_DIR "/udev/") + QLatin1String(name);
}

// A backend device and one interface of it, both deleted with the holder.
template<typename Iface>
struct Interface
{
    // Owning the device through a unique_ptr makes the holder movable but not copyable, so two
    // holders never delete the same device.
    std::unique_ptr<QObject> device;
    // Null when there is no such device or it does not offer the interface. operator->() does not
    // check, so test the holder as a bool first wherever the interface may be missing.
    Iface *iface = nullptr;
    Iface *operator->() const { return iface; }
    explicit operator bool() const { return iface; }
};

// Iface and type have to belong together: type chooses what the device creates, and the cast to
// Iface yields null when something else comes back. An unknown identifier, a device of another
// class and an interface not offered all end in a holder that tests false. Iface cannot be deduced
// from the arguments and has to be named by the caller.
template<typename Iface>
static Interface<Iface> interfaceOf(UDevManager &manager, const QString &udi, Type type)
{
    Interface<Iface> result;
    // createDevice() hands its caller a new object, and the holder takes it over here. Two holders
    // for one identifier have separate device objects, yet both follow the manager's current
    // state: opticalMediumComesAndGoes() reads new times through a holder made before the medium
    // came.
    result.device.reset(manager.createDevice(udi));
    auto *device = qobject_cast<UDevDevice *>(result.device.get());
    if (device) {
        result.iface = qobject_cast<Iface *>(device->createDeviceInterface(type));
    }
    return result;
}

// What happens to the machine in a row of keptAnswers.
enum class Change {
    // Feeds the whole change in through an "add" event, with the manager already running.
    Plugged,
    Unplugged,
    // loop0 starts without a file system type and gains one through a "change" event.
    Formatted,
    // Inserted and Ejected share the code that applies them. They differ in the medium's state
    // before the manager is made: absent for the first, present for the second.
    Inserted,
    Ejected,
    Mounted,
    ShareMounted,
    // Needs the share in the mount table before the manager is made, or there would be nothing to
    // unmount.
    ShareUnmounted,
    // An event still arrives in this row, but what it makes the backend read is the same as
    // before.
    Unchanged,
};
// The test table stores its cells by meta type, and this makes the enum usable in addColumn() and
// QFETCH.
Q_DECLARE_METATYPE(Change)

// Which conversion a row of textRules feeds.
enum class Rule {
    // SysValue::toNumber(), where success is reported apart from the value.
    Number,
    // SysValue::toStrictText(), which answers with a null string for bytes that are no valid text.
    Strict,
    // SysValue::toText(), which makes something readable of stray bytes instead of refusing them.
    Name,
    // Mapping::decodeUdev(), which undoes the \xNN escapes of udev's encoded properties.
    Escaped,
    // No direct call: the bytes are written into a real ext2 image as its label and read back
    // through probeVolume().
    Probed,
};
Q_DECLARE_METATYPE(Rule)

class TestUDevBackend : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest runs init() and cleanup() around each test function, and for data-driven ones around
    // each row, so no row sees devices or mounts left over from the one before.
    void init();
    void cleanup();

    void disksAndPartitions();
    void busFromTheHostAdapter_data();
    void busFromTheHostAdapter();
    void leftOutDevices();
    void opticalDrive();
    void opticalMediumComesAndGoes();
    void hotplugOrder();
    void removedDiskTakesItsPartitions();
    void addedDiskComesWithItsPartitions();
    void changeReportsExactlyTheChangedKeys();
    void backendTellsChangesAfterTheDevice();
    void eventsDuringEnumeration();
    void mountsAndShares();
    void multiDeviceFileSystem();
    void raidAndMappedVolumes();
    void arrayOutlivesAMember();
    void devicesToHide();
    void ejectButton();
    void oldKernelPartitionWithoutUdev_data();
    void oldKernelPartitionWithoutUdev();
    void emptiedDirectoriesAreNotListed();
    void noProbesThatCouldBlock_data();
    void noProbesThatCouldBlock();
    void garbageAttributes_data();
    void garbageAttributes();
    void textRules_data();
    void textRules();
    void namesAndPropertiesOfAnyBytes();
    void specialFilesNeverBlock();
    void systemRootWithUdevDatabase();
    void applicationNotifications();
    void keptAnswers_data();
    void keptAnswers();

private:
    void addFromFile(const char *name);
    void addFromString(const char *text);
    QString sysRoot() const;
    void writeMountInfo(const QByteArray &lines);
    /// Lets every listening monitor read what is waiting (umockdev aborts when ~10 pile up).
    void drain();

    // Made in init() and released in cleanup(). The managers are locals of the test functions, so
    // they are gone before the testbed they read from.
    UMockdevTestbed *m_testbed = nullptr;
};

void TestUDevBackend::init()
{
    m_testbed = umockdev_testbed_new();
    // Only after the testbed exists, or its add calls stop sending "add" events.
    QVERIFY(umockdev_in_mock_environment());
    // Starts with an empty mount table, so what a test finds mounted is what it wrote itself.
    // Tables written before a manager is made are read by its constructor; later ones need
    // refreshMountTable().
    writeMountInfo(QByteArray());
}

void TestUDevBackend::cleanup()
{
    g_object_unref(m_testbed);
    m_testbed = nullptr;
}

// Loads a recorded device description from the data directory. The path goes through encodeName()
// because umockdev is a C library that takes the file name as bytes in the local encoding.
void TestUDevBackend::addFromFile(const char *name)
{
    // GLib requires the error pointer to be null before the call and fills it in when the call
    // fails, which is why message is read inside the failure branch and nowhere else.
    GError *error = nullptr;
    const QByteArray path = QFile::encodeName(dataFile(name));
    if (!umockdev_testbed_add_from_file(m_testbed, path.constData(), &error)) {
        QFAIL(error->message);
    }
}

// Adds the devices described in text. A "P:" line opens a device, and the lines after it belong to
// that device up to the next blank line: "N:" its node, "E:" a udev property, "A:" a sysfs
// attribute, "L:" a link. Called before a manager exists, it sets up the machine the manager will
// enumerate; called afterwards, the same text counts as plugging the devices in.
void TestUDevBackend::addFromString(const char *text)
{
    GError *error = nullptr;
    if (!umockdev_testbed_add_from_string(m_testbed, text, &error)) {
        QFAIL(error->message);
    }
}

// The temporary directory that stands for the machine's root. Tests use it to write files that
// umockdev's own calls do not cover, such as the mount table, raw bytes or FIFOs.
QString TestUDevBackend::sysRoot() const
{
    // The returned string belongs to the caller. decodeName() makes its own copy, so freeing the
    // original right after it is fine, but not before.
    gchar *root = umockdev_testbed_get_root_dir(m_testbed);
    const QString path = QFile::decodeName(root);
    g_free(root);
    return path;
}

// Replaces the whole mount table. Each call has to give the complete new state, since a mount left
// out counts as unmounted at the next refresh. The file is closed when the function returns, so a
// refresh that follows reads the full content.
void TestUDevBackend::writeMountInfo(const QByteArray &lines)
{
    QDir().mkpath(sysRoot() + QLatin1String("/proc/self"));
    QFile file(sysRoot() + QLatin1String("/proc/self/mountinfo"));
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(lines);
}

void TestUDevBackend::drain()
{
    // qWait() runs the event loop, which is what lets a monitor's handler read its queue; a plain
    // sleep would deliver nothing. Tests also call it before checking that a count has not moved,
    // to give an unwanted signal the time to arrive.
    QTest::qWait(20);
}

void TestUDevBackend::disksAndPartitions()
{
    // The two mounts both name device 8:2. They differ in the fourth field, the directory inside
    // the file system that is mounted: "/" for /home, "/user/music" for /srv/music. The check on
    // filePath() below depends on that difference.
    addFromFile("sata-disk.umockdev");
    writeMountInfo("29 1 8:2 / /home rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
                   "30 29 8:2 /user/music /srv/music rw,relatime shared:1 - ext4 /dev/sda2 rw\n");
    UDevManager manager;
    drain();
    // The order counts here as well: the root comes first, then a parent ahead of its children.
    QCOMPARE(manager.allDevices(),
        QStringList({ udi("computer"), udi("sda"), udi("sda1"), udi("sda2") }));
    // A query with a parent looks at that parent's children. The disk offers a StorageVolume too,
    // for its partition table, but it is not its own child and so is missing from the answer.
    QCOMPARE(manager.devicesFromQuery(udi("sda"), Type::StorageVolume),
        QStringList({ udi("sda1"), udi("sda2") }));
    // An empty parent lifts the restriction to one parent. Partitions still drop out, because they
    // are volumes and not drives.
    QCOMPARE(manager.devicesFromQuery(QString(), Type::StorageDrive), QStringList({ udi("sda") }));

    std::unique_ptr<QObject> diskObject(manager.createDevice(udi("sda")));
    auto *disk = qobject_cast<UDevDevice *>(diskObject.get());
    QVERIFY(disk);
    QCOMPARE(disk->parentUdi(), udi("computer"));
    // The full model name, not the 16 characters of sysfs nor the underscored variant.
    QCOMPARE(disk->product(), QStringLiteral("Samsung SSD 870 EVO 1TB"));
    auto drive = interfaceOf<UDevStorageDrive>(manager, udi("sda"), Type::StorageDrive);
    QVERIFY(drive);
    QCOMPARE(drive->bus(), Vorlix::StorageDrive::Sata);
    QCOMPARE(drive->driveType(), Vorlix::StorageDrive::HardDisk);
    // Sysfs counts in sectors of 512 bytes, the interface in bytes: 1953525168 * 512 =
    // 1000204886016. The ULL suffix keeps the product in 64 bits.
    QCOMPARE(drive->size(), 1953525168ULL * 512);
    QCOMPARE(drive->deviceMajor(), 8);
    QCOMPARE(drive->device(), QStringLiteral("/dev/sda"));
    QVERIFY(!drive->isRemovable());
    QVERIFY(!drive->isHotpluggable());
    // A fixed disk's medium is there as long as the disk is.
    QVERIFY(drive->timeDetected().isValid());
    QCOMPARE(drive->timeMediaDetected(), drive->timeDetected());
    // A partitioned disk offers a volume whose usage is PartitionTable. It is marked ignored, and
    // the disk offers no StorageAccess, since the things to mount are its partitions.
    auto table = interfaceOf<UDevStorageVolume>(manager, udi("sda"), Type::StorageVolume);
    QVERIFY(table);
    QCOMPARE(table->usage(), Vorlix::StorageVolume::PartitionTable);
    QVERIFY(table->isIgnored());
    QVERIFY(!disk->queryDeviceInterface(Type::StorageAccess));

    auto esp = interfaceOf<UDevStorageVolume>(manager, udi("sda1"), Type::StorageVolume);
    QCOMPARE(esp->fsType(), QStringLiteral("vfat"));
    // A recognised file system is not enough to make a volume worth offering: sda1 holds vfat and
    // is ignored, sda2 is not.
    QVERIFY(esp->isIgnored());
    auto data = interfaceOf<UDevStorageVolume>(manager, udi("sda2"), Type::StorageVolume);
    QCOMPARE(data->usage(), Vorlix::StorageVolume::FileSystem);
    QCOMPARE(data->label(), QStringLiteral("my data"));
    QCOMPARE(data->uuid(), QStringLiteral("A1B2C3D4-E5F6-4711-8899-AABBCCDDEEFF"));
    QCOMPARE(data->size(), 1952474511ULL * 512);
    QVERIFY(!data->isIgnored());
    std::unique_ptr<QObject> dataObject(manager.createDevice(udi("sda2")));
    // A label names the volume; the partition's own name comes second.
    QCOMPARE(qobject_cast<UDevDevice *>(dataObject.get())->product(), QStringLiteral("my data"));

    auto access = interfaceOf<UDevStorageAccess>(manager, udi("sda2"), Type::StorageAccess);
    QVERIFY(access);
    QVERIFY(access->isAccessible());
    // The whole file system's mount point, not that of a bind mount of a directory in it.
    QCOMPARE(access->filePath(), QStringLiteral("/home"));
    // sda1 is absent from the mount table, which shows as not accessible together with an empty
    // path.
    auto espAccess = interfaceOf<UDevStorageAccess>(manager, udi("sda1"), Type::StorageAccess);
    QVERIFY(!espAccess->isAccessible());
    QVERIFY(espAccess->filePath().isEmpty());
    // Actions go to the storage daemon, one at a time; there is no system bus here.
    QSignalSpy requested(espAccess.iface, &UDevStorageAccess::setupRequested);
    QSignalSpy done(espAccess.iface, &UDevStorageAccess::setupDone);
    // True means the request was accepted, not that it worked. setupRequested comes during the
    // call, as the count right after it shows, while the outcome comes later through setupDone and
    // the event loop.
    QVERIFY(espAccess->setup());
    QCOMPARE(requested.count(), 1);
    // While the first request waits for its answer, a second setup() and also a teardown() are
    // turned down. They announce nothing either: requested still counts 1 at the end.
    QVERIFY(!espAccess->setup());
    QVERIFY(!espAccess->teardown());
    QVERIFY(done.wait());
    // Without a daemon to talk to, the request ends in an error instead of staying open. The
    // signal carries the error as its first argument and the device's identifier as its third.
    QCOMPARE(done.at(0).at(0).value<Vorlix::ErrorType>(), Vorlix::DaemonUnavailable);
    QCOMPARE(done.at(0).at(2).toString(), udi("sda1"));
    QCOMPARE(requested.count(), 1);

    auto generic = interfaceOf<Vorlix::Ifaces::GenericInterface>(
        manager, udi("sda2"), Type::GenericInterface);
    QVERIFY(generic);
    // Generic properties are raw, so the blank is still \x20 here, whereas label() above gave the
    // decoded "my data". Udev properties and sysfs attributes share one set of keys: "partition"
    // comes from sysfs. The uevent file is not offered as a property.
    QCOMPARE(generic->property(QStringLiteral("ID_FS_LABEL_ENC")).toString(),
        QStringLiteral("my\\x20data"));
    QCOMPARE(generic->property(QStringLiteral("partition")).toString(), QStringLiteral("2"));
    QVERIFY(!generic->propertyExists(QStringLiteral("uevent")));
}

void TestUDevBackend::busFromTheHostAdapter_data()
{
    // Without udev's ID_BUS the transport comes from the path and the host adapter's driver.
    QTest::addColumn<QByteArray>("path");
    // The last component of the host adapter's driver link.
    QTest::addColumn<QByteArray>("driver");
    // Left empty where the device has no ID_BUS property at all.
    QTest::addColumn<QByteArray>("idBus");
    QTest::addColumn<Vorlix::StorageDrive::Bus>("bus");
    QTest::addColumn<bool>("hotpluggable");
    // The two paths differ in the ata1 component. With it, an unknown driver still gives Sata;
    // without it, the driver or ID_BUS has to decide.
    const QByteArray ata = "/devices/pci0000:00/0000:00:01.1/ata1/host0/target0:0:0/0:0:0:0";
    const QByteArray scsi = "/devices/pci0000:00/0000:00:01.1/host0/target0:0:0/0:0:0:0";
    using Bus = Vorlix::StorageDrive;
    // Same path, different drivers: ahci gives Sata, while ata_piix and a name starting with pata
    // give Ide.
    QTest::addRow("ahci") << ata << QByteArray("ahci") << QByteArray() << Bus::Sata << false;
    QTest::addRow("ata_piix") << ata << QByteArray("ata_piix") << QByteArray() << Bus::Ide << false;
    QTest::addRow("pata") << ata << QByteArray("pata_amd") << QByteArray() << Bus::Ide << false;
    QTest::addRow("libata-unknown")
        << ata << QByteArray("foo") << QByteArray() << Bus::Sata << false;
    // Some releases call a SATA disk "scsi": the adapter knows better.
    QTest::addRow("ahci-said-scsi")
        << ata << QByteArray("ahci") << QByteArray("scsi") << Bus::Sata << false;
    QTest::addRow("virtio-scsi") << scsi << QByteArray("virtio_scsi") << QByteArray() << Bus::Scsi
                                 << false;
    // Nothing in the path or the driver says ATA here, so the answer rests on ID_BUS alone, and
    // "ata" from udev without further evidence is taken as Ide.
    QTest::addRow("udev-ata-pata")
        << scsi << QByteArray("foo") << QByteArray("ata") << Bus::Ide << false;
    // A USB component in the path settles the bus although the adapter's driver is xhci_hcd. It is
    // also the one row that expects a hotpluggable drive.
    QTest::addRow("usb") << QByteArray("/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host4/"
                                       "target4:0:0/4:0:0:0")
                         << QByteArray("xhci_hcd") << QByteArray() << Bus::Usb << true;
    QTest::addRow("virtio-blk") << QByteArray("/devices/pci0000:00/0000:00:04.0/virtio1")
                                << QByteArray("virtio-pci") << QByteArray() << Bus::Platform
                                << false;
}

void TestUDevBackend::busFromTheHostAdapter()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, driver);
    QFETCH(QByteArray, idBus);
    QFETCH(Vorlix::StorageDrive::Bus, bus);
    QFETCH(bool, hotpluggable);
    // Cuts the path after the PCI device. In "/devices/pci0000:00/0000:00:01.1/ata1/..." the text
    // "0000:00:" is first found at index 20, because the bus component before it ends in "/" and
    // not in ":". The next slash is at 32, so the adapter is "/devices/pci0000:00/0000:00:01.1".
    const qsizetype adapterEnd = path.indexOf("/", path.indexOf("0000:00:") + 1);
    const QByteArray adapter = path.left(adapterEnd);
    // The adapter has to be a device of its own in the testbed, with a driver link, since the
    // backend finds the driver by walking up from the disk. The disk's block comes last, so that
    // the ID_BUS line appended below falls into it.
    QByteArray text = "P: " + adapter + "\nE: SUBSYSTEM=pci\nL: driver=../../../bus/pci/drivers/"
        + driver + "\n\nP: " + path + "/block/sdb\nN: sdb\nE: SUBSYSTEM=block\nE: DEVTYPE=disk\n"
        + "E: MAJOR=8\nE: MINOR=16\nA: dev=8:16\nA: size=100\n";
    if (!idBus.isEmpty()) {
        text += "E: ID_BUS=" + idBus + "\n";
    }
    addFromString(text.constData());
    UDevManager manager;
    drain();
    auto drive = interfaceOf<UDevStorageDrive>(manager, udi("sdb"), Type::StorageDrive);
    QVERIFY(drive);
    QCOMPARE(drive->bus(), bus);
    QCOMPARE(drive->isHotpluggable(), hotpluggable);
}

void TestUDevBackend::leftOutDevices()
{
    // Four virtual disks of which one is of interest: loop1 has a backing file, loop0 has none,
    // and ram0 and zram0 are memory.
    addFromString("P: /devices/virtual/block/loop0\nN: loop0\nE: SUBSYSTEM=block\n"
                  "E: DEVTYPE=disk\nE: MAJOR=7\nE: MINOR=240\nA: dev=7:240\nA: size=0\n\n"
                  "P: /devices/virtual/block/loop1\nN: loop1\nE: SUBSYSTEM=block\n"
                  "E: DEVTYPE=disk\nE: MAJOR=7\nE: MINOR=241\nA: dev=7:241\nA: size=2048\n"
                  "A: loop/backing_file=/srv/images/disk.img\n\n"
                  "P: /devices/virtual/block/ram0\nN: ram0\nE: SUBSYSTEM=block\n"
                  "E: DEVTYPE=disk\nE: MAJOR=1\nE: MINOR=0\nA: dev=1:0\nA: size=8192\n\n"
                  "P: /devices/virtual/block/zram0\nN: zram0\nE: SUBSYSTEM=block\n"
                  "E: DEVTYPE=disk\nE: MAJOR=252\nE: MINOR=0\nA: dev=252:0\nA: size=8192\n");
    {
        // Each one left out says why, when asked to.
        QLoggingCategory::setFilterRules(QStringLiteral("vorlix.udev.debug=true"));
        // An expected message that does not appear fails the test, so these lines check the
        // reasons as well as keeping the output quiet. They have to come before the manager, whose
        // constructor does the enumeration and writes the messages.
        QTest::ignoreMessage(QtDebugMsg, "left out loop0 - a loop device without a file");
        QTest::ignoreMessage(QtDebugMsg, "left out ram0 - a memory disk");
        QTest::ignoreMessage(QtDebugMsg, "left out zram0 - a memory disk");
        UDevManager manager;
        // The messages belong to the constructor, so the filter is reset as soon as it has
        // returned, and the second manager below logs nothing.
        QLoggingCategory::setFilterRules(QString());
        drain();
        QCOMPARE(manager.allDevices(), QStringList({ udi("computer"), udi("loop1") }));
        std::unique_ptr<QObject> loop(manager.createDevice(udi("loop1")));
        // A loop device takes its product name from the backing file, without the directories:
        // /srv/images/disk.img gives disk.img.
        QCOMPARE(qobject_cast<UDevDevice *>(loop.get())->product(), QStringLiteral("disk.img"));
    }
    Options all;
    all.allBlockDevices = true;
    UDevManager manager(all);
    drain();
    // The computer plus the four block devices: with allBlockDevices set, loop0, ram0 and zram0
    // are no longer left out.
    QCOMPARE(manager.allDevices().size(), 5);
}

void TestUDevBackend::opticalDrive()
{
    addFromFile("optical.umockdev");
    UDevManager manager;
    drain();
    // The drive is empty, so there is no sr0_disc beside it.
    QCOMPARE(manager.allDevices(), QStringList({ udi("computer"), udi("sr0") }));
    auto drive = interfaceOf<UDevOpticalDrive>(manager, udi("sr0"), Type::OpticalDrive);
    QVERIFY(drive);
    using M = Vorlix::OpticalDrive;
    QCOMPARE(drive->supportedMedia(), M::MediumTypes(M::Cdr | M::Cdrw | M::Dvd | M::Bd));
    QCOMPARE(drive->driveType(), Vorlix::StorageDrive::CdromDrive);
    QVERIFY(drive->isRemovable());
    QSignalSpy ejected(drive.iface, &UDevOpticalDrive::ejectDone);
    // Ejecting follows the same pattern as setup() and teardown() of a storage access: one request
    // at a time, with a signal that carries the result later.
    QVERIFY(drive->eject());
    QVERIFY(!drive->eject());
    QVERIFY(ejected.wait());
    QCOMPARE(ejected.at(0).at(0).value<Vorlix::ErrorType>(), Vorlix::DaemonUnavailable);
    // A drive is no volume; only a disc in it is.
    QVERIFY(
        !qobject_cast<UDevDevice *>(drive.device.get())->queryDeviceInterface(Type::StorageVolume));

    // Without udev, the placeholder size of an empty drive is no disc.
    addFromString("P: /devices/pci0000:00/0000:00:01.1/ata3/host2/target2:0:0/2:0:0:0/block/sr1\n"
                  "N: sr1\nE: SUBSYSTEM=block\nE: DEVTYPE=disk\nE: MAJOR=11\nE: MINOR=1\n"
                  "A: dev=11:1\nA: size=8388604\nA: removable=1\n");
    drain();
    // The second check gives the first its meaning: sr1 itself is listed, so its event was read,
    // and the missing disc is a decision and not an event still waiting.
    QVERIFY(!manager.record(udi("sr1_disc")));
    QVERIFY(manager.record(udi("sr1")));
}

void TestUDevBackend::opticalMediumComesAndGoes()
{
    addFromFile("optical.umockdev");
    // Together with the time taken after the manager is made, this brackets timeDetected(), so the
    // test needs no fixed clock.
    const QDateTime start = QDateTime::currentDateTimeUtc();
    UDevManager manager;
    drain();
    // The drive is seen as the backend starts; a medium when it comes, and no sooner.
    auto drive = interfaceOf<UDevOpticalDrive>(manager, udi("sr0"), Type::OpticalDrive);
    const QDateTime detected = drive->timeDetected();
    QVERIFY(detected >= start && detected <= QDateTime::currentDateTimeUtc());
    QVERIFY(!drive->timeMediaDetected().isValid());
    // Puts a few milliseconds between the drive's detection and beforeMedium. Otherwise the two
    // could be the same instant, and a medium that wrongly took over the drive's time would go
    // unnoticed.
    QTest::qWait(5);
    const QDateTime beforeMedium = QDateTime::currentDateTimeUtc();
    QSignalSpy added(&manager, &UDevManager::deviceAdded);
    QSignalSpy removed(&manager, &UDevManager::deviceRemoved);
    // The umockdev calls that change a device take its full path starting with /sys, unlike the
    // "P:" lines, which start at /devices.
    const char *sr0
        = "/sys/devices/pci0000:00/0000:00:1f.2/ata2/host1/target1:0:0/1:0:0:0/block/sr0";
    // Setting attributes and properties tells nobody. The whole new state is prepared first, and
    // the single "change" event at the end makes the backend read it in one go, as with a real
    // drive.
    umockdev_testbed_set_attribute(m_testbed, sr0, "size", "1440000");
    umockdev_testbed_set_property(m_testbed, sr0, "ID_CDROM_MEDIA", "1");
    umockdev_testbed_set_property(m_testbed, sr0, "ID_CDROM_MEDIA_DVD_PLUS_RW", "1");
    umockdev_testbed_set_property(m_testbed, sr0, "ID_CDROM_MEDIA_STATE", "complete");
    umockdev_testbed_set_property(m_testbed, sr0, "ID_CDROM_MEDIA_TRACK_COUNT_DATA", "1");
    umockdev_testbed_set_property(m_testbed, sr0, "ID_FS_TYPE", "udf");
    umockdev_testbed_set_property(m_testbed, sr0, "ID_FS_USAGE", "filesystem");
    umockdev_testbed_set_property(m_testbed, sr0, "ID_FS_LABEL", "BACKUP");
    umockdev_testbed_uevent(m_testbed, sr0, "change");
    QTRY_COMPARE(added.count(), 1);
    QCOMPARE(added.at(0).at(0).toString(), udi("sr0_disc"));
    QCOMPARE(drive->timeDetected(), detected);
    // Read through the interface made before the disc came, so the object has to look at the
    // current state and not at a copy from its creation.
    const QDateTime mediumDetected = drive->timeMediaDetected();
    QVERIFY(mediumDetected >= beforeMedium);
    QCOMPARE(
        manager.devicesFromQuery(udi("sr0"), Type::OpticalDisc), QStringList({ udi("sr0_disc") }));
    auto disc = interfaceOf<UDevOpticalDisc>(manager, udi("sr0_disc"), Type::OpticalDisc);
    QVERIFY(disc);
    // Each answer rests on one of the values set above: the type on ID_CDROM_MEDIA_DVD_PLUS_RW,
    // not blank on the state "complete", the data content on the data track count, and the
    // capacity on the size, 1440000 * 512 = 737280000 bytes.
    QCOMPARE(disc->discType(), Vorlix::OpticalDisc::DvdPlusRewritable);
    QVERIFY(disc->isRewritable());
    QVERIFY(!disc->isBlank());
    QCOMPARE(
        disc->availableContent(), Vorlix::OpticalDisc::ContentTypes(Vorlix::OpticalDisc::Data));
    QCOMPARE(disc->capacity(), 1440000ULL * 512);
    QCOMPARE(disc->usage(), Vorlix::StorageVolume::FileSystem);
    QCOMPARE(disc->label(), QStringLiteral("BACKUP"));
    // The disc is a device of its own in the tree but has no node of its own; it answers with the
    // drive's.
    QCOMPARE(disc->device(), QStringLiteral("/dev/sr0"));
    std::unique_ptr<QObject> discDevice(manager.createDevice(udi("sr0_disc")));
    QVERIFY(
        qobject_cast<UDevDevice *>(discDevice.get())->queryDeviceInterface(Type::StorageAccess));

    // Ejected: udev's probe says no medium; the disc goes, the drive stays.
    umockdev_testbed_set_property(m_testbed, sr0, "ID_CDROM_MEDIA", "0");
    umockdev_testbed_set_attribute(m_testbed, sr0, "size", "0");
    umockdev_testbed_uevent(m_testbed, sr0, "change");
    QTRY_COMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).toString(), udi("sr0_disc"));
    // Still the one from the insertion: the ejection must not announce the drive or the disc anew.
    QCOMPARE(added.count(), 1);
    QVERIFY(manager.record(udi("sr0")));
    QCOMPARE(drive->timeDetected(), detected);
    QVERIFY(!drive->timeMediaDetected().isValid());
}

void TestUDevBackend::hotplugOrder()
{
    // The manager starts on a machine without devices, so whatever appears in the log came through
    // events and not through enumeration.
    UDevManager manager;
    drain();
    QStringList log;
    // Both signals write to one log with a sign in front, because the order across them matters,
    // and two separate spies could not show it.
    connect(&manager, &UDevManager::deviceAdded, this,
        [&](const QString &udi) { log.append(QLatin1String("+") + udi); });
    connect(&manager, &UDevManager::deviceRemoved, this,
        [&](const QString &udi) { log.append(QLatin1String("-") + udi); });
    // Parents before children in the string, as the kernel sends them.
    addFromString("P: /devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host4/target4:0:0/"
                  "4:0:0:0/block/sdc\nN: sdc\nE: SUBSYSTEM=block\nE: DEVTYPE=disk\n"
                  "E: MAJOR=8\nE: MINOR=32\nE: ID_BUS=usb\nE: ID_VENDOR=SanDisk\n"
                  "E: ID_MODEL=Cruzer\nA: dev=8:32\nA: size=1000\nA: removable=1\n\n"
                  "P: /devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host4/target4:0:0/"
                  "4:0:0:0/block/sdc/sdc1\nN: sdc1\nE: SUBSYSTEM=block\nE: DEVTYPE=partition\n"
                  "E: MAJOR=8\nE: MINOR=33\nE: ID_FS_TYPE=exfat\nE: ID_FS_USAGE=filesystem\n"
                  "A: dev=8:33\nA: size=998\nA: partition=1\n");
    // The disk's event is enough to list both, since sdc1 already exists in sysfs when the event
    // is read. The partition's own event then finds it known.
    QTRY_COMPARE(log, QStringList({ QStringLiteral("+" P "/sdc"), QStringLiteral("+" P "/sdc1") }));
    drain();
    QCOMPARE(log.size(), 2); // the partition's own event changes nothing more
    auto drive = interfaceOf<UDevStorageDrive>(manager, udi("sdc"), Type::StorageDrive);
    QCOMPARE(drive->bus(), Vorlix::StorageDrive::Usb);
    QVERIFY(drive->isHotpluggable());
    QVERIFY(drive->isRemovable());
    QCOMPARE(qobject_cast<UDevDevice *>(drive.device.get())->vendor(), QStringLiteral("SanDisk"));

    const char *sdc1 = "/sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host4/"
                       "target4:0:0/4:0:0:0/block/sdc/sdc1";
    const char *sdc = "/sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host4/"
                      "target4:0:0/4:0:0:0/block/sdc";
    log.clear();
    // The kernel sends a partition's removal first; either way children go first.
    umockdev_testbed_uevent(m_testbed, sdc1, "remove");
    umockdev_testbed_uevent(m_testbed, sdc, "remove");
    QTRY_COMPARE(log, QStringList({ QStringLiteral("-" P "/sdc1"), QStringLiteral("-" P "/sdc") }));
    // The directory goes after the events, and the tree has to be back to the bare computer by
    // then.
    umockdev_testbed_remove_device(m_testbed, sdc);
    QCOMPARE(manager.allDevices(), QStringList({ udi("computer") }));
}

void TestUDevBackend::removedDiskTakesItsPartitions()
{
    addFromFile("sata-disk.umockdev");
    UDevManager manager;
    drain();
    QStringList removed;
    connect(&manager, &UDevManager::deviceRemoved, this,
        [&](const QString &udi) { removed.append(udi); });
    const char *sda
        = "/sys/devices/pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/block/sda";
    // Only the disk's own event: its partitions go with it, before it.
    umockdev_testbed_uevent(m_testbed, sda, "remove");
    // Removal runs in the reverse of the listing order: the last partition first, the disk at the
    // end. A listener therefore never holds a child whose parent has already been reported gone.
    QTRY_COMPARE(removed, QStringList({ udi("sda2"), udi("sda1"), udi("sda") }));
    QCOMPARE(manager.allDevices(), QStringList({ udi("computer") }));
}

void TestUDevBackend::addedDiskComesWithItsPartitions()
{
    // Nothing but its partitions makes this disk a partition table.
    addFromString("P: /devices/virtual/block/sdd\nN: sdd\nE: SUBSYSTEM=block\nE: DEVTYPE=disk\n"
                  "E: MAJOR=8\nE: MINOR=48\nA: dev=8:48\nA: size=4096\n\n"
                  "P: /devices/virtual/block/sdd/sdd1\nN: sdd1\nE: SUBSYSTEM=block\n"
                  "E: DEVTYPE=partition\nE: MAJOR=8\nE: MINOR=49\nE: ID_FS_TYPE=ext4\n"
                  "E: ID_FS_USAGE=filesystem\nA: dev=8:49\nA: size=2048\nA: partition=1\n\n"
                  "P: /devices/virtual/block/sdd/sdd2\nN: sdd2\nE: SUBSYSTEM=block\n"
                  "E: DEVTYPE=partition\nE: MAJOR=8\nE: MINOR=50\nA: dev=8:50\nA: size=1024\n"
                  "A: partition=2\n");
    UDevManager manager;
    drain();
    const char *sdd = "/sys/devices/virtual/block/sdd";
    // An event without removing the directories: the manager forgets the disk and its partitions
    // while sysfs still shows them. The later "add" thus meets a disk whose partitions are there
    // already.
    umockdev_testbed_uevent(m_testbed, sdd, "remove");
    // Waits until the removal has been handled before the log is connected, so that the log starts
    // with the "add" event.
    QTRY_VERIFY(!manager.record(udi("sdd1")));
    QStringList log;
    connect(&manager, &UDevManager::deviceAdded, this, [&](const QString &udi) {
        log.append(udi);
        // The disk as complete when it is told of as it is once all is read.
        const RecordPointer record = manager.record(udi);
        // Catches a disk announced half-read and completed afterwards: any later correction would
        // add a "changed" line and break the exact comparison below. udi is captured by value
        // because the reference ends with the signal.
        connect(record.get(), &DeviceRecord::propertyChanged, this,
            [&, udi] { log.append(QStringLiteral("changed ") + udi); });
        // Among the three devices it is the disk that offers StorageDrive. At the moment it is
        // announced, its volume has to be a partition table already, although no
        // ID_PART_TABLE_TYPE says so.
        if (record->data.offers(Type::StorageDrive)) {
            QVERIFY(record->data.offers(Type::StorageVolume));
            QCOMPARE(record->data.volume.usage, Vorlix::StorageVolume::PartitionTable);
        }
    });
    connect(&manager, &UDevManager::deviceRemoved, this,
        [&](const QString &udi) { log.append(QStringLiteral("removed ") + udi); });
    // Only the disk's own event, its partitions there already.
    umockdev_testbed_uevent(m_testbed, sdd, "add");
    QTRY_COMPARE(log, QStringList({ udi("sdd"), udi("sdd1"), udi("sdd2") }));
    drain();
    QCOMPARE(log.size(), 3);
    QCOMPARE(manager.devicesFromQuery(udi("sdd"), Type::StorageVolume),
        QStringList({ udi("sdd1"), udi("sdd2") }));
    // sdd2 has no file system, so it is a volume but nothing to access.
    QCOMPARE(
        manager.devicesFromQuery(QString(), Type::StorageAccess), QStringList({ udi("sdd1") }));
}

void TestUDevBackend::changeReportsExactlyTheChangedKeys()
{
    addFromFile("sata-disk.umockdev");
    UDevManager manager;
    drain();
    auto generic = interfaceOf<Vorlix::Ifaces::GenericInterface>(
        manager, udi("sda2"), Type::GenericInterface);
    QVERIFY(generic);
    // The interface class is not a QObject itself; the signal belongs to the object that
    // implements it. Hence the cast, and the connection by signature text instead of by member
    // pointer.
    auto *object = dynamic_cast<QObject *>(generic.iface);
    QSignalSpy changed(object, SIGNAL(propertyChanged(QMap<QString, int>)));
    QSignalSpy added(&manager, &UDevManager::deviceAdded);
    const char *sda2
        = "/sys/devices/pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/block/sda/sda2";
    umockdev_testbed_set_property(m_testbed, sda2, "ID_FS_LABEL_ENC", "archive");
    umockdev_testbed_set_property(m_testbed, sda2, "ID_FS_VERSION", "1.0");
    umockdev_testbed_set_attribute(m_testbed, sda2, "ro", "1");
    umockdev_testbed_uevent(m_testbed, sda2, "change");
    // Two properties and one attribute changed, but one event was sent, so one signal has to carry
    // all three keys.
    QTRY_COMPARE(changed.count(), 1);
    const auto changes = changed.at(0).at(0).value<QMap<QString, int>>();
    // The value says how a key changed. ID_FS_LABEL_ENC had a value before and is reported with 0;
    // the other two are reported with 1. Keys that kept their value must not be in the map, which
    // is why the whole map is compared.
    QCOMPARE(changes,
        (QMap<QString, int> { { QStringLiteral("ID_FS_LABEL_ENC"), 0 },
            { QStringLiteral("ID_FS_VERSION"), 1 }, { QStringLiteral("ro"), 1 } }));
    auto volume = interfaceOf<UDevStorageVolume>(manager, udi("sda2"), Type::StorageVolume);
    QCOMPARE(volume->label(), QStringLiteral("archive"));
    // The same state again: nothing to tell.
    umockdev_testbed_uevent(m_testbed, sda2, "change");
    drain();
    QCOMPARE(changed.count(), 1);
    QCOMPARE(added.count(), 0);
}

void TestUDevBackend::backendTellsChangesAfterTheDevice()
{
    addFromFile("sata-disk.umockdev");
    UDevManager manager;
    drain();
    auto generic = interfaceOf<UDevGenericInterface>(manager, udi("sda2"), Type::GenericInterface);
    auto access = interfaceOf<UDevStorageAccess>(manager, udi("sda2"), Type::StorageAccess);
    QVERIFY(generic);
    QVERIFY(access);
    // One log for three signals. The rule it checks is that the device's own signal comes first
    // and the manager's devicePropertiesChanged second, so someone told by the manager finds the
    // device's listeners already informed.
    QStringList log;
    connect(generic.iface, &UDevGenericInterface::propertyChanged, this,
        [&] { log << QStringLiteral("property"); });
    connect(access.iface, &UDevStorageAccess::accessibilityChanged, this,
        [&] { log << QStringLiteral("accessibility"); });
    connect(&manager, &UDevManager::devicePropertiesChanged, this,
        [&](const QString &u) { log << QStringLiteral("backend ") + u; });
    const char *sda2
        = "/sys/devices/pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/block/sda/sda2";

    umockdev_testbed_set_property(m_testbed, sda2, "ID_FS_LABEL_ENC", "archive");
    umockdev_testbed_uevent(m_testbed, sda2, "change");
    QTRY_COMPARE(log.size(), 2);
    QCOMPARE(
        log, QStringList({ QStringLiteral("property"), QStringLiteral("backend ") + udi("sda2") }));
    // Read again, unchanged: nothing.
    umockdev_testbed_uevent(m_testbed, sda2, "change");
    drain();
    QCOMPARE(log.size(), 2);

    // The mount table: the mounted volume is told of, the share that came is not.
    log.clear();
    writeMountInfo("29 1 8:2 / /media/data rw - ext4 /dev/sda2 rw\n"
                   "40 1 0:51 / /mnt/media rw - nfs4 nas.example.org:/export/media rw\n");
    // Works within the call, so the log can be compared straight away without running the event
    // loop.
    manager.refreshMountTable();
    QCOMPARE(log,
        QStringList({ QStringLiteral("accessibility"), QStringLiteral("backend ") + udi("sda2") }));
    log.clear();
    manager.refreshMountTable();
    QVERIFY(log.isEmpty());
    // Mounted elsewhere as well: still accessible, but a new place to find it.
    writeMountInfo("29 1 8:2 / /media/data rw - ext4 /dev/sda2 rw\n"
                   "30 1 8:2 / /srv/data rw - ext4 /dev/sda2 rw\n"
                   "40 1 0:51 / /mnt/media rw - nfs4 nas.example.org:/export/media rw\n");
    manager.refreshMountTable();
    // accessibilityChanged stays silent because the answer is still yes. The manager's signal
    // comes all the same, since the list of mount points is no longer the same.
    QCOMPARE(log, QStringList({ QStringLiteral("backend ") + udi("sda2") }));
}

void TestUDevBackend::eventsDuringEnumeration()
{
    addFromFile("sata-disk.umockdev");
    Options options;
    // Between the monitor's start and the first read: one device plugged, one unplugged,
    // one plugged and unplugged again.
    options.aboutToEnumerate = [this] {
        addFromString("P: /devices/virtual/block/sdx\nN: sdx\nE: SUBSYSTEM=block\n"
                      "E: DEVTYPE=disk\nE: MAJOR=8\nE: MINOR=112\nA: dev=8:112\nA: size=64\n");
        const char *sda
            = "/sys/devices/pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/block/sda";
        umockdev_testbed_uevent(m_testbed, sda, "remove");
        umockdev_testbed_remove_device(m_testbed, sda);
        addFromString("P: /devices/virtual/block/sdy\nN: sdy\nE: SUBSYSTEM=block\n"
                      "E: DEVTYPE=disk\nE: MAJOR=8\nE: MINOR=128\nA: dev=8:128\nA: size=64\n");
        umockdev_testbed_uevent(m_testbed, "/sys/devices/virtual/block/sdy", "remove");
        umockdev_testbed_remove_device(m_testbed, "/sys/devices/virtual/block/sdy");
    };
    UDevManager manager(options);
    // Connected after the constructor and before the event loop runs, so the spies see exactly
    // what the queued events cause.
    QSignalSpy added(&manager, &UDevManager::deviceAdded);
    QSignalSpy removed(&manager, &UDevManager::deviceRemoved);
    // Correct before any event is read: sdx is there, sda with its partitions is gone, and sdy was
    // never seen.
    QCOMPARE(manager.allDevices(), QStringList({ udi("computer"), udi("sdx") }));
    drain();
    // The queue still held additions of a device already listed and removals of devices not
    // listed. Neither may be passed on, and the list stays the same.
    QCOMPARE(added.count(), 0);
    QCOMPARE(removed.count(), 0);
    QCOMPARE(manager.allDevices(), QStringList({ udi("computer"), udi("sdx") }));
}

void TestUDevBackend::mountsAndShares()
{
    addFromFile("sata-disk.umockdev");
    UDevManager manager;
    drain();
    auto access = interfaceOf<UDevStorageAccess>(manager, udi("sda2"), Type::StorageAccess);
    QSignalSpy accessibility(access.iface, &UDevStorageAccess::accessibilityChanged);
    QSignalSpy added(&manager, &UDevManager::deviceAdded);
    QSignalSpy removed(&manager, &UDevManager::deviceRemoved);
    QVERIFY(!access->isAccessible());

    // The kernel writes a blank in a mount point as the octal escape \040 (the C++ literal doubles
    // the backslash), so the path read back has to be "/media/my data". The device numbers
    // starting with 0: belong to no block device; those lines are recognised as shares by their
    // file system type.
    writeMountInfo("29 1 8:2 / /media/my\\040data rw - ext4 /dev/sda2 rw\n"
                   "40 1 0:51 / /mnt/media rw - nfs4 nas.example.org:/export/media rw\n"
                   "41 1 0:52 / /mnt/projects rw - cifs //fileserver/projects rw\n"
                   "42 1 0:53 / /mnt/v6 rw - smb3 //[fe80::1]/share rw\n"
                   "43 1 0:54 / /mnt/odd rw - nfs not-a-share-source rw\n");
    // The kernel cannot tell about a mocked table; production code reads it when told.
    manager.refreshMountTable();
    QCOMPARE(accessibility.count(), 1);
    QCOMPARE(accessibility.at(0).at(0).toBool(), true);
    QCOMPARE(accessibility.at(0).at(1).toString(), udi("sda2"));
    QCOMPARE(access->filePath(), QStringLiteral("/media/my data"));
    QStringList shares;
    for (const auto &args : std::as_const(added)) {
        shares.append(args.at(0).toString());
    }
    // A share's identifier is "share" followed by its mount point, and the shares are announced in
    // the order of the table.
    QCOMPARE(shares,
        QStringList({ udi("share/mnt/media"), udi("share/mnt/projects"), udi("share/mnt/v6"),
            udi("share/mnt/odd") }));
    auto nfs = interfaceOf<UDevNetworkShare>(manager, udi("share/mnt/media"), Type::NetworkShare);
    QCOMPARE(nfs->type(), Vorlix::NetworkShare::Nfs);
    // The source "host:/path" of NFS becomes a URL with the host and path apart. For cifs,
    // "//fileserver/projects" becomes an smb URL in the same way.
    QCOMPARE(nfs->url(), QUrl(QStringLiteral("nfs://nas.example.org/export/media")));
    auto cifs
        = interfaceOf<UDevNetworkShare>(manager, udi("share/mnt/projects"), Type::NetworkShare);
    QCOMPARE(cifs->type(), Vorlix::NetworkShare::Cifs);
    QCOMPARE(cifs->url(), QUrl(QStringLiteral("smb://fileserver/projects")));
    auto v6 = interfaceOf<UDevNetworkShare>(manager, udi("share/mnt/v6"), Type::NetworkShare);
    QCOMPARE(v6->type(), Vorlix::NetworkShare::Smb3);
    // The brackets around an IPv6 address belong to the notation and not to the host name.
    QCOMPARE(v6->url().host(), QStringLiteral("fe80::1"));
    auto odd = interfaceOf<UDevNetworkShare>(manager, udi("share/mnt/odd"), Type::NetworkShare);
    // The source has neither of the known forms. The share is listed all the same, because it is
    // mounted; what it lacks is a valid URL.
    QVERIFY(!odd->url().isValid());
    auto shareAccess
        = interfaceOf<UDevStorageAccess>(manager, udi("share/mnt/media"), Type::StorageAccess);
    QVERIFY(shareAccess->isAccessible());
    QCOMPARE(shareAccess->filePath(), QStringLiteral("/mnt/media"));

    // Reading the same table again tells nothing.
    manager.refreshMountTable();
    QCOMPARE(accessibility.count(), 1);
    QCOMPARE(added.count(), 4);

    // A request still running when its device goes is answered before the device goes, once.
    QStringList log;
    // Both signals go to one log, to prove the order of answer and removal. The request is started
    // here and its share disappears from the table before the event loop can bring an answer.
    connect(shareAccess.iface, &UDevStorageAccess::teardownDone, this,
        [&](Vorlix::ErrorType error) { log << QStringLiteral("teardownDone %1").arg(error); });
    connect(&manager, &UDevManager::deviceRemoved, this,
        [&](const QString &udi) { log << QStringLiteral("removed ") + udi; });
    QVERIFY(shareAccess->teardown());
    writeMountInfo("41 1 0:52 / /mnt/projects rw - cifs //fileserver/projects rw\n");
    manager.refreshMountTable();
    // Limited to the first two lines because the shares that went along with it are logged after
    // them.
    QCOMPARE(log.mid(0, 2),
        QStringList({ QStringLiteral("teardownDone %1").arg(Vorlix::OperationFailed),
            QStringLiteral("removed ") + udi("share/mnt/media") }));
    drain();
    // The daemon's own reply may still come in while draining. The request has been answered by
    // then, so a second teardownDone must not follow.
    QCOMPARE(log.filter(QStringLiteral("teardownDone")).size(), 1);
    QCOMPARE(accessibility.count(), 2);
    QCOMPARE(accessibility.at(1).at(0).toBool(), false);
    QVERIFY(!access->isAccessible());
    // The new table keeps one line: media, v6 and odd are gone, projects stays. sda2 lost its
    // mount as well, which is the second accessibility change.
    QCOMPARE(removed.count(), 3);
    QVERIFY(manager.record(udi("share/mnt/projects")));
}

void TestUDevBackend::multiDeviceFileSystem()
{
    // Two members of one file system, recognisable by the same ID_FS_UUID.
    addFromString("P: /devices/virtual/block/sdg\nN: sdg\nE: SUBSYSTEM=block\nE: DEVTYPE=disk\n"
                  "E: MAJOR=8\nE: MINOR=96\nE: ID_FS_TYPE=btrfs\nE: ID_FS_USAGE=filesystem\n"
                  "E: ID_FS_UUID=5d0e7a1b-44c2-4f8a-9b3e-2c6d8e0f1a2b\nA: dev=8:96\nA: size=64\n\n"
                  "P: /devices/virtual/block/sdh\nN: sdh\nE: SUBSYSTEM=block\nE: DEVTYPE=disk\n"
                  "E: MAJOR=8\nE: MINOR=112\nE: ID_FS_TYPE=btrfs\nE: ID_FS_USAGE=filesystem\n"
                  "E: ID_FS_UUID=5d0e7a1b-44c2-4f8a-9b3e-2c6d8e0f1a2b\nA: dev=8:112\nA: size=64\n");
    // btrfs reports a device number of its own and names one member as the source.
    writeMountInfo("50 1 0:40 / /pool rw - btrfs /dev/sdg rw\n");
    UDevManager manager;
    drain();
    // Neither member matches the table by number: they are 8:96 and 8:112, the mount says 0:40.
    // sdg is found through the source; sdh is not named anywhere and has to be tied to the mount
    // through the UUID it shares with sdg.
    for (const char *name : { "sdg", "sdh" }) {
        auto access = interfaceOf<UDevStorageAccess>(manager, udi(name), Type::StorageAccess);
        QVERIFY2(access && access->isAccessible(), name);
        QCOMPARE(access->filePath(), QStringLiteral("/pool"));
    }
    // bcachefs names every member in the source.
    writeMountInfo("50 1 0:41 / /tank rw - bcachefs /dev/sdg:/dev/sdh rw\n");
    manager.refreshMountTable();
    for (const char *name : { "sdg", "sdh" }) {
        auto access = interfaceOf<UDevStorageAccess>(manager, udi(name), Type::StorageAccess);
        QVERIFY2(access && access->isAccessible(), name);
        QCOMPARE(access->filePath(), QStringLiteral("/tank"));
    }
}

void TestUDevBackend::raidAndMappedVolumes()
{
    addFromFile("sata-disk.umockdev");
    // A stacked device has its parent in the slaves/ links and not in its path: all of these sit
    // side by side in devices/virtual/block, yet md0 stands on sda2 and dm-0 on md0.
    addFromString("P: /devices/virtual/block/md0\nN: md0\nE: SUBSYSTEM=block\nE: DEVTYPE=disk\n"
                  "E: MAJOR=9\nE: MINOR=0\nE: MD_NAME=host:store\nE: ID_FS_TYPE=xfs\n"
                  "E: ID_FS_USAGE=filesystem\nA: dev=9:0\nA: size=4096\nA: md/level=raid1\n"
                  "L: slaves/sda2=../../../../pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/"
                  "0:0:0:0/block/sda/sda2\n\n"
                  "P: /devices/virtual/block/dm-0\nN: dm-0\nE: SUBSYSTEM=block\nE: DEVTYPE=disk\n"
                  "E: MAJOR=253\nE: MINOR=200\nE: ID_FS_TYPE=ext4\nE: ID_FS_USAGE=filesystem\n"
                  "A: dev=253:200\nA: size=4096\nA: dm/name=luks-home\n"
                  "A: dm/uuid=CRYPT-LUKS2-0123-luks-home\nL: slaves/md0=../../md0\n\n"
                  // slaves/ that cannot be read as a directory, and one naming a RAM disk,
                  // which is not listed.
                  "P: /devices/virtual/block/md1\nN: md1\nE: SUBSYSTEM=block\nE: DEVTYPE=disk\n"
                  "E: MAJOR=9\nE: MINOR=1\nE: ID_FS_TYPE=ext4\nE: ID_FS_USAGE=filesystem\n"
                  "A: dev=9:1\nA: size=64\nA: md/level=raid1\nA: slaves=garbage\n\n"
                  "P: /devices/virtual/block/ram0\nN: ram0\nE: SUBSYSTEM=block\n"
                  "E: DEVTYPE=disk\nE: MAJOR=1\nE: MINOR=0\nA: dev=1:0\nA: size=64\n\n"
                  "P: /devices/virtual/block/md2\nN: md2\nE: SUBSYSTEM=block\nE: DEVTYPE=disk\n"
                  "E: MAJOR=9\nE: MINOR=2\nE: ID_FS_TYPE=ext4\nE: ID_FS_USAGE=filesystem\n"
                  "A: dev=9:2\nA: size=64\nA: md/level=raid1\nL: slaves/ram0=../../ram0\n");
    UDevManager manager;
    drain();
    // Neither is a second root.
    QCOMPARE(manager.record(udi("md1"))->data.parentUdi, udi("computer"));
    QCOMPARE(manager.record(udi("md2"))->data.parentUdi, udi("computer"));
    std::unique_ptr<QObject> md(manager.createDevice(udi("md0")));
    auto *mdDevice = qobject_cast<UDevDevice *>(md.get());
    QVERIFY(mdDevice);
    QCOMPARE(mdDevice->parentUdi(), udi("sda2"));
    QVERIFY(mdDevice->queryDeviceInterface(Type::StorageVolume));
    // An array holds a volume but is no piece of hardware, so it does not count as a drive.
    QVERIFY(!mdDevice->queryDeviceInterface(Type::StorageDrive));
    std::unique_ptr<QObject> dm(manager.createDevice(udi("dm-0")));
    auto *dmDevice = qobject_cast<UDevDevice *>(dm.get());
    QCOMPARE(dmDevice->parentUdi(), udi("md0"));
    QCOMPARE(dmDevice->product(), QStringLiteral("luks-home"));
    auto volume = interfaceOf<UDevStorageVolume>(manager, udi("dm-0"), Type::StorageVolume);
    // dm-0 has a uuid starting with CRYPT-, and the device it is mapped from is reported as the
    // encrypted container.
    QCOMPARE(volume->encryptedContainerUdi(), udi("md0"));
}

// md0 mirrors sda2 and sdb1; dm-0 maps md0.
static const char raidOverTwoDisks[]
    = "P: /devices/virtual/block/sdb\nN: sdb\nE: SUBSYSTEM=block\nE: DEVTYPE=disk\n"
      "E: MAJOR=8\nE: MINOR=16\nE: ID_PART_TABLE_TYPE=gpt\nA: dev=8:16\nA: size=8192\n\n"
      "P: /devices/virtual/block/sdb/sdb1\nN: sdb1\nE: SUBSYSTEM=block\nE: DEVTYPE=partition\n"
      "E: MAJOR=8\nE: MINOR=17\nE: ID_FS_TYPE=linux_raid_member\nE: ID_FS_USAGE=raid\n"
      "A: dev=8:17\nA: size=4096\nA: partition=1\n\n"
      "P: /devices/virtual/block/md0\nN: md0\nE: SUBSYSTEM=block\nE: DEVTYPE=disk\n"
      "E: MAJOR=9\nE: MINOR=0\nE: ID_FS_TYPE=xfs\nE: ID_FS_USAGE=filesystem\nA: dev=9:0\n"
      "A: size=4096\nA: md/level=raid1\nA: md/array_state=clean\n"
      "L: slaves/sda2=../../../../pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/"
      "block/sda/sda2\nL: slaves/sdb1=../../sdb/sdb1\n\n"
      "P: /devices/virtual/block/dm-0\nN: dm-0\nE: SUBSYSTEM=block\nE: DEVTYPE=disk\n"
      "E: MAJOR=253\nE: MINOR=0\nE: ID_FS_TYPE=ext4\nE: ID_FS_USAGE=filesystem\n"
      "A: dev=253:0\nA: size=4096\nA: dm/name=data\nL: slaves/md0=../../md0\n";

void TestUDevBackend::arrayOutlivesAMember()
{
    addFromFile("sata-disk.umockdev");
    addFromString(raidOverTwoDisks);
    UDevManager manager;
    drain();
    // With two members the first one, sda2, serves as parent. The steps below take the members
    // away one by one and watch where md0 goes.
    QCOMPARE(manager.record(udi("md0"))->data.parentUdi, udi("sda2"));
    QStringList removed;
    connect(&manager, &UDevManager::deviceRemoved, this,
        [&](const QString &udi) { removed.append(udi); });
    // The member's event comes while its directory (and the array's link to it) is there.
    umockdev_testbed_uevent(m_testbed,
        "/sys/devices/pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/block/sda/sda2",
        "remove");
    // md0 hangs below sda2 in the tree, but unlike a partition it does not go with its parent. It
    // moves to the member that is left, and dm-0 stays on md0.
    QTRY_COMPARE(removed, QStringList { udi("sda2") });
    QCOMPARE(manager.record(udi("md0"))->data.parentUdi, udi("sdb1"));
    QCOMPARE(manager.record(udi("dm-0"))->data.parentUdi, udi("md0"));
    // Gone from sysfs afterwards: the array's link to it dangles.
    umockdev_testbed_remove_device(m_testbed,
        "/sys/devices/pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/block/sda/sda2");

    // The other member's whole disk: the array runs on, degraded, below the computer.
    removed.clear();
    umockdev_testbed_uevent(m_testbed, "/sys/devices/virtual/block/sdb", "remove");
    // The disk takes its partition along, child first, and still not the array. With sda2 and sdb1
    // both gone, md0 falls back to the computer.
    QTRY_COMPARE(removed, QStringList({ udi("sdb1"), udi("sdb") }));
    QCOMPARE(manager.record(udi("md0"))->data.parentUdi, udi("computer"));
    QVERIFY(manager.record(udi("dm-0")));
    // The rule behind all the moves: apart from the root, each listed device has a parent that is
    // listed too.
    for (const QString &device : manager.allDevices()) {
        const RecordPointer record = manager.record(device);
        QVERIFY2(device == udi("computer") || manager.record(record->data.parentUdi),
            qPrintable(device));
    }

    // The mapping, then the array stopped (the kernel stops nothing that is held).
    removed.clear();
    umockdev_testbed_uevent(m_testbed, "/sys/devices/virtual/block/dm-0", "remove");
    umockdev_testbed_uevent(m_testbed, "/sys/devices/virtual/block/md0", "remove");
    QTRY_COMPARE(removed, QStringList({ udi("dm-0"), udi("md0") }));
}

void TestUDevBackend::devicesToHide()
{
    addFromString(
        // Whole disk and mapping marked by udev rules to be left alone.
        "P: /devices/virtual/block/sdc\nN: sdc\nE: SUBSYSTEM=block\nE: DEVTYPE=disk\n"
        "E: MAJOR=8\nE: MINOR=32\nE: ID_FS_TYPE=ext4\nE: ID_FS_USAGE=filesystem\n"
        "E: UDISKS_IGNORE=1\nA: dev=8:32\nA: size=64\n\n"
        "P: /devices/virtual/block/dm-3\nN: dm-3\nE: SUBSYSTEM=block\nE: DEVTYPE=disk\n"
        "E: MAJOR=253\nE: MINOR=3\nE: ID_FS_TYPE=ext4\nE: ID_FS_USAGE=filesystem\n"
        "E: UDISKS_IGNORE=1\nA: dev=253:3\nA: size=64\nA: dm/name=hidden\n\n"
        // A member of a multi-device file system still waiting for the others.
        "P: /devices/virtual/block/sdd\nN: sdd\nE: SUBSYSTEM=block\nE: DEVTYPE=disk\n"
        "E: MAJOR=8\nE: MINOR=48\nE: ID_FS_TYPE=btrfs\nE: ID_FS_USAGE=filesystem\n"
        "E: SYSTEMD_READY=0\nA: dev=8:48\nA: size=64\n\n"
        // An inactive array and a mapping being set up.
        "P: /devices/virtual/block/md127\nN: md127\nE: SUBSYSTEM=block\nE: DEVTYPE=disk\n"
        "E: MAJOR=9\nE: MINOR=127\nE: SYSTEMD_READY=0\nA: dev=9:127\nA: size=0\n"
        "A: md/array_state=inactive\n\n"
        "P: /devices/virtual/block/dm-4\nN: dm-4\nE: SUBSYSTEM=block\nE: DEVTYPE=disk\n"
        "E: MAJOR=253\nE: MINOR=4\nE: DM_UDEV_DISABLE_OTHER_RULES_FLAG=1\nA: dev=253:4\n"
        "A: size=64\nA: dm/name=coming\n\n"
        // The paths of a multipath map, and the map.
        "P: /devices/virtual/block/sde\nN: sde\nE: SUBSYSTEM=block\nE: DEVTYPE=disk\n"
        "E: MAJOR=8\nE: MINOR=64\nE: DM_MULTIPATH_DEVICE_PATH=1\n"
        "E: ID_FS_TYPE=mpath_member\nA: dev=8:64\nA: size=64\n\n"
        "P: /devices/virtual/block/sdf\nN: sdf\nE: SUBSYSTEM=block\nE: DEVTYPE=disk\n"
        "E: MAJOR=8\nE: MINOR=80\nE: DM_MULTIPATH_DEVICE_PATH=1\n"
        "E: ID_FS_TYPE=mpath_member\nA: dev=8:80\nA: size=64\n\n"
        "P: /devices/virtual/block/dm-5\nN: dm-5\nE: SUBSYSTEM=block\nE: DEVTYPE=disk\n"
        "E: MAJOR=253\nE: MINOR=5\nE: ID_FS_TYPE=xfs\nE: ID_FS_USAGE=filesystem\n"
        "A: dev=253:5\nA: size=64\nA: dm/name=mpatha\nA: dm/uuid=mpath-3600508b4000\n"
        "L: slaves/sde=../../sde\nL: slaves/sdf=../../sdf\n");
    UDevManager manager;
    drain();
    // Two degrees of hiding. These three stay in the list, with their interfaces, and are marked
    // ignored; the names in the next loop have no record at all.
    for (const char *name : { "sdc", "dm-3", "sdd" }) {
        auto access = interfaceOf<UDevStorageAccess>(manager, udi(name), Type::StorageAccess);
        QVERIFY2(access && access->isIgnored(), name);
        auto volume = interfaceOf<UDevStorageVolume>(manager, udi(name), Type::StorageVolume);
        QVERIFY2(volume && volume->isIgnored(), name);
    }
    // Not usable in themselves: an array without members, a mapping not finished, and two paths
    // that the map dm-5 stands for.
    for (const char *name : { "md127", "dm-4", "sde", "sdf" }) {
        QVERIFY2(!manager.record(udi(name)), name);
    }
    // The map stands for its paths, below the computer.
    QCOMPARE(manager.record(udi("dm-5"))->data.parentUdi, udi("computer"));
    auto map = interfaceOf<UDevStorageAccess>(manager, udi("dm-5"), Type::StorageAccess);
    QVERIFY(map && !map->isIgnored());

    // The array assembled: listed from its event on.
    const char *md127 = "/sys/devices/virtual/block/md127";
    // A device left out earlier is judged again when its next event comes. Here a "change" is
    // enough to list it; no "add" is needed.
    umockdev_testbed_set_attribute(m_testbed, md127, "md/array_state", "clean");
    umockdev_testbed_set_attribute(m_testbed, md127, "size", "64");
    umockdev_testbed_set_property(m_testbed, md127, "SYSTEMD_READY", "1");
    umockdev_testbed_uevent(m_testbed, md127, "change");
    QTRY_VERIFY(manager.record(udi("md127")));
}

void TestUDevBackend::ejectButton()
{
    addFromFile("optical.umockdev");
    UDevManager manager;
    drain();
    auto drive = interfaceOf<UDevOpticalDrive>(manager, udi("sr0"), Type::OpticalDrive);
    QVERIFY(drive);
    QSignalSpy pressed(drive.iface, &UDevOpticalDrive::ejectPressed);
    const char *sr0
        = "/sys/devices/pci0000:00/0000:00:1f.2/ata2/host1/target1:0:0/1:0:0:0/block/sr0";
    // A change without the request is no press.
    umockdev_testbed_uevent(m_testbed, sr0, "change");
    // There is no signal to wait for, so the event gets time to be handled before the count is
    // checked.
    drain();
    QCOMPARE(pressed.count(), 0);
    umockdev_testbed_set_property(m_testbed, sr0, "DISK_EJECT_REQUEST", "1");
    umockdev_testbed_uevent(m_testbed, sr0, "change");
    // The request arrives as a property of a "change" event, and the signal names the drive it
    // came from.
    QTRY_COMPARE(pressed.count(), 1);
    QCOMPARE(pressed.at(0).at(0).toString(), udi("sr0"));
}

// A tree of a machine's shape below a temporary directory.
struct Tree
{
    // Deleted with its contents when the Tree goes. The tests declare the Tree before the manager,
    // so the manager is destroyed first and never outlives the files it reads.
    QTemporaryDir root;
    // Creates the missing parent directories, then writes the file anew. The path is relative to
    // the temporary root. False means the file could not be opened or not all bytes were taken, so
    // wrap the call in QVERIFY.
    bool file(const QString &path, const QByteArray &content)
    {
        QDir().mkpath(QFileInfo(root.filePath(path)).path());
        QFile f(root.filePath(path));
        return f.open(QIODevice::WriteOnly) && f.write(content) == content.size();
    }
    // The target is stored as given and is resolved from the directory of the link, not from the
    // temporary root. "../devices/virtual/block/vdb" in sys/block therefore leads to
    // sys/devices/virtual/block/vdb.
    bool link(const QString &target, const QString &path)
    {
        QDir().mkpath(QFileInfo(root.filePath(path)).path());
        return QFile::link(target, root.filePath(path));
    }
};

void TestUDevBackend::oldKernelPartitionWithoutUdev_data()
{
    QTest::addColumn<QString>("listing"); // the directory that lists block devices
    QTest::addColumn<QByteArray>("uevent"); // the partition's
    QTest::addRow("sys/block, with DEVTYPE")
        << "sys/block" << QByteArray("MAJOR=8\nMINOR=1\nDEVNAME=sda1\nDEVTYPE=partition\n");
    QTest::addRow("sys/block, start only")
        << "sys/block" << QByteArray("MAJOR=8\nMINOR=1\nDEVNAME=sda1\n");
    QTest::addRow("sys/class/block, start only")
        << "sys/class/block" << QByteArray("MAJOR=8\nMINOR=1\nDEVNAME=sda1\n");
}

void TestUDevBackend::oldKernelPartitionWithoutUdev()
{
    QFETCH(QString, listing);
    QFETCH(QByteArray, uevent);
    // No udev database; a copied tree that lists the partition beside its disk, which has
    // its start sector but no "partition" attribute.
    Tree tree;
    const QString disk = QStringLiteral("sys/devices/pci0000:00/host0/block/sda");
    QVERIFY(tree.file(
        disk + QLatin1String("/uevent"), "MAJOR=8\nMINOR=0\nDEVNAME=sda\nDEVTYPE=disk\n"));
    QVERIFY(tree.file(disk + QLatin1String("/size"), "4096\n"));
    QVERIFY(tree.file(disk + QLatin1String("/sda1/uevent"), uevent));
    QVERIFY(tree.file(disk + QLatin1String("/sda1/size"), "2048\n"));
    QVERIFY(tree.file(disk + QLatin1String("/sda1/start"), "2048\n"));
    QVERIFY(tree.file(QStringLiteral("proc/self/mountinfo"), QByteArray()));
    // sys/block lies one level below sys and sys/class/block two, so the relative link has to
    // climb once or twice to reach sys/devices.
    const QString up = listing == QLatin1String("sys/block") ? QStringLiteral("../devices/")
                                                             : QStringLiteral("../../devices/");
    QVERIFY(tree.link(
        up + QLatin1String("pci0000:00/host0/block/sda"), listing + QLatin1String("/sda")));
    QVERIFY(tree.link(
        up + QLatin1String("pci0000:00/host0/block/sda/sda1"), listing + QLatin1String("/sda1")));
    Options options;
    // Makes the manager read this tree instead of the machine or the testbed.
    options.systemRoot = tree.root.path();
    UDevManager manager(options);
    QCOMPARE(manager.allDevices(), QStringList({ udi("computer"), udi("sda"), udi("sda1") }));
    const RecordPointer part = manager.record(udi("sda1"));
    // Although the listing shows sda1 beside sda, the partition has to end up below its disk and
    // must not pass for a second drive, even in the rows whose uevent file lacks DEVTYPE.
    QCOMPARE(part->data.parentUdi, udi("sda"));
    QVERIFY(!part->data.offers(Type::StorageDrive));
    QVERIFY(part->data.offers(Type::StorageVolume));
}

void TestUDevBackend::emptiedDirectoriesAreNotListed()
{
    Tree tree;
    // A disk and a battery whose directories are left without their files, and one of each
    // that is whole.
    QVERIFY(tree.file(QStringLiteral("sys/devices/virtual/block/vdb/holders/.keep"), QByteArray()));
    // vdc has the uevent file that vdb lacks. The .keep files serve to create directories, so that
    // the links to vdb and BAT1 lead somewhere that exists but describes nothing.
    QVERIFY(tree.file(QStringLiteral("sys/devices/virtual/block/vdc/uevent"),
        "MAJOR=252\nMINOR=32\nDEVNAME=vdc\nDEVTYPE=disk\n"));
    QVERIFY(tree.file(QStringLiteral("sys/devices/virtual/block/vdc/size"), "64\n"));
    QVERIFY(
        tree.link(QStringLiteral("../devices/virtual/block/vdb"), QStringLiteral("sys/block/vdb")));
    QVERIFY(
        tree.link(QStringLiteral("../devices/virtual/block/vdc"), QStringLiteral("sys/block/vdc")));
    QVERIFY(tree.file(
        QStringLiteral("sys/devices/platform/bat/power_supply/BAT1/power/.keep"), QByteArray()));
    QVERIFY(
        tree.file(QStringLiteral("sys/devices/platform/bat/power_supply/BAT0/type"), "Battery\n"));
    QVERIFY(
        tree.file(QStringLiteral("sys/devices/platform/bat/power_supply/BAT0/capacity"), "50\n"));
    QVERIFY(tree.link(QStringLiteral("../../devices/platform/bat/power_supply/BAT1"),
        QStringLiteral("sys/class/power_supply/BAT1")));
    QVERIFY(tree.link(QStringLiteral("../../devices/platform/bat/power_supply/BAT0"),
        QStringLiteral("sys/class/power_supply/BAT0")));
    QVERIFY(tree.file(QStringLiteral("proc/self/mountinfo"), QByteArray()));
    Options options;
    options.systemRoot = tree.root.path();
    UDevManager manager(options);
    QVERIFY(manager.record(udi("vdc")));
    // Each missing device is checked next to a whole one of the same kind, which shows that its
    // listing directory was read at all.
    QVERIFY(!manager.record(udi("vdb")));
    QVERIFY(manager.record(udi("power_supply/BAT0")));
    QVERIFY(!manager.record(udi("power_supply/BAT1")));
}

void TestUDevBackend::noProbesThatCouldBlock_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("attribute"); // relative to the device, "" for none
    QTest::addColumn<QByteArray>("value");
    // The type the probe should find. Rows without one expect that the node was not opened: the
    // image is the same in each row, so a probe would have found the swap signature.
    QTest::addColumn<QString>("fsType");
    // A mapping and its suspended state are separate rows because reading a suspended mapping
    // waits until it is resumed. With the attribute at 0, or absent, probing goes ahead.
    QTest::addRow("mapping") << "dm-1"
                             << "" << QByteArray() << "swap";
    QTest::addRow("suspended mapping") << "dm-1"
                                       << "dm/suspended" << QByteArray("1\n") << "";
    QTest::addRow("resumed mapping") << "dm-1"
                                     << "dm/suspended" << QByteArray("0\n") << "swap";
    // A floppy is left alone whatever its state, since there is no attribute here that could hold
    // the probe back.
    QTest::addRow("floppy") << "fd0"
                            << "" << QByteArray() << "";
    QTest::addRow("disk") << "sdx"
                          << "device/state" << QByteArray("running\n") << "swap";
    QTest::addRow("offline disk") << "sdx"
                                  << "device/state" << QByteArray("offline\n") << "";
}

void TestUDevBackend::noProbesThatCouldBlock()
{
    QFETCH(QString, name);
    QFETCH(QString, attribute);
    QFETCH(QByteArray, value);
    QFETCH(QString, fsType);
    // No udev database: the backend would probe the node itself, here an image that holds a
    // swap signature.
    Tree tree;
    const QString dir = QStringLiteral("sys/devices/virtual/block/") + name;
    QVERIFY(tree.file(dir + QLatin1String("/uevent"),
        "MAJOR=7\nMINOR=9\nDEVNAME=" + name.toUtf8() + "\nDEVTYPE=disk\n"));
    QVERIFY(tree.file(dir + QLatin1String("/size"), "2048\n"));
    if (!attribute.isEmpty()) {
        QVERIFY(tree.file(dir + QLatin1Char('/') + attribute, value));
    }
    QVERIFY(tree.link(
        QStringLiteral("../devices/virtual/block/") + name, QStringLiteral("sys/block/") + name));
    // One MiB of zeros, that is 256 pages of 4096 bytes. Page 255 is the last one, which is the
    // number stored at 1028.
    QByteArray image(1 << 20, '\0');
    image[1024] = 1; // version
    image[1028] = char(255); // last page
    for (int i = 0; i < 16; ++i) {
        image[1036 + i] = char(i + 1); // UUID
    }
    // The signature fills the last ten bytes of the first page: 4096 - 10 = 4086. The text has ten
    // characters as well, so the replacement leaves the size of the image unchanged.
    image.replace(4086, 10, "SWAPSPACE2");
    QVERIFY(tree.file(QStringLiteral("dev/") + name, image));
    QVERIFY(tree.file(QStringLiteral("proc/self/mountinfo"), QByteArray()));
    Options options;
    options.systemRoot = tree.root.path();
    UDevManager manager(options);
    const RecordPointer record = manager.record(udi(qPrintable(name)));
    QVERIFY(record);
    QCOMPARE(record->data.volume.fsType, fsType);
}

void TestUDevBackend::garbageAttributes_data()
{
    QTest::addColumn<QByteArray>("size");
    QTest::addColumn<QByteArray>("removable");
    QTest::addColumn<QByteArray>("dev");
    // The size in bytes the drive should report; 0 where the attribute is no usable number.
    QTest::addColumn<qulonglong>("bytes");
    // 8 sectors of 512 bytes are 4096 bytes.
    QTest::addRow("plain") << QByteArray("8\n") << QByteArray("1\n") << QByteArray("8:144\n")
                           << 4096ULL;
    QTest::addRow("words") << QByteArray("lots") << QByteArray("yes") << QByteArray("eight")
                           << 0ULL;
    QTest::addRow("negative") << QByteArray("-8") << QByteArray("-1") << QByteArray("-8:-1")
                              << 0ULL;
    QTest::addRow("empty") << QByteArray() << QByteArray() << QByteArray() << 0ULL;
    QTest::addRow("huge") << QByteArray("99999999999999999999999999") << QByteArray("2")
                          << QByteArray("99999999999:1") << 0ULL;
    // A valid number that cannot be converted: 36028797018963968 is 2 to the power of 55, and
    // times 512 it is 2 to the power of 64, one more than 64 bits can hold.
    QTest::addRow("overflowing") << QByteArray("36028797018963968") << QByteArray("1")
                                 << QByteArray("8:144") << 0ULL;
    // The length is given because the bytes include a NUL, at which a plain literal would end.
    QTest::addRow("binary") << QByteArray("\x01\xff\0\x80", 4) << QByteArray("\0", 1)
                            << QByteArray("\xc3\x28") << 0ULL;
    QTest::addRow("long") << QByteArray(200000, '7') << QByteArray(100000, '1')
                          << QByteArray(100000, ':') << 0ULL;
    // Cut at the size cap, each would read as a good value.
    QTest::addRow("over the cap") << QByteArray("8").append(Sysfs::DefaultCap, '\n').append('9')
                                  << QByteArray("1").append(Sysfs::DefaultCap, ' ')
                                  << QByteArray("8:144").append(Sysfs::DefaultCap, '\n') << 0ULL;
}

void TestUDevBackend::garbageAttributes()
{
    QFETCH(QByteArray, size);
    QFETCH(QByteArray, removable);
    QFETCH(QByteArray, dev);
    QFETCH(qulonglong, bytes);
    // The device is added in good order and its files are overwritten afterwards, as the text
    // format could not carry NUL bytes or broken lines.
    addFromString("P: /devices/virtual/block/sdj\nN: sdj\nE: SUBSYSTEM=block\nE: DEVTYPE=disk\n"
                  "A: dev=8:144\n");
    const QString dir = sysRoot() + QLatin1String("/sys/devices/virtual/block/sdj/");
    auto write = [&](const char *name, const QByteArray &content) {
        QFile file(dir + QLatin1String(name));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    };
    write("size", size);
    write("removable", removable);
    write("dev", dev);
    // Lines a parser could trip over: a number that is none, an equals sign without a key, a line
    // without an equals sign, and then the row's raw bytes.
    write("uevent", QByteArray("SUBSYSTEM=block\nDEVTYPE=disk\nMAJOR=x\n=\nnothing\n") + size);
    UDevManager manager;
    drain();
    // The device stays, with defaults where its values are no good.
    auto drive = interfaceOf<UDevStorageDrive>(manager, udi("sdj"), Type::StorageDrive);
    QVERIFY(drive);
    QCOMPARE(drive->size(), bytes);
    // Exactly "1", with or without the newline, means removable. "2", "yes", a long run of ones
    // and a 1 followed by too many blanks all mean no.
    QCOMPARE(drive->isRemovable(), removable == "1\n" || removable == "1");
    QVERIFY(drive->deviceMajor() >= 0);
    QVERIFY(drive->deviceMinor() >= 0);
    auto generic = interfaceOf<Vorlix::Ifaces::GenericInterface>(
        manager, udi("sdj"), Type::GenericInterface);
    const QMap<QString, QVariant> all = generic->allProperties();
    // What goes out as a property must be clean whatever came in: no NUL inside, and nothing
    // longer than the cap on reading a file.
    for (auto it = all.cbegin(); it != all.cend(); ++it) {
        QVERIFY(!it.value().toString().contains(QChar(0)));
        QVERIFY(it.value().toString().size() <= Sysfs::DefaultCap);
    }
}

void TestUDevBackend::textRules_data()
{
    // The expected value: a number, a string, or nothing (no number, a null string).
    QTest::addColumn<Rule>("rule");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QVariant>("expected");
    // An invalid QVariant. textRules() takes it to mean that the conversion has to fail; its
    // toLongLong() is 0, so a failed number has to be 0 as well.
    const QVariant none;
    QTest::addRow("number") << Rule::Number << QByteArray(" -4096\n") << QVariant(-4096LL);
    // NULs at the end are dropped before the number is read. In the next row the NUL is followed
    // by more text, and the whole value is refused.
    QTest::addRow("number, device-tree NULs")
        << Rule::Number << QByteArray("8\0\0", 3) << QVariant(8LL);
    QTest::addRow("number, NUL then garbage") << Rule::Number << QByteArray("5\0abc", 5) << none;
    QTest::addRow("number, hex") << Rule::Number << QByteArray("0x10") << none;
    // The two bytes are valid UTF-8 for an Arabic-Indic digit. A conversion that accepts any
    // Unicode digit would read a 1.
    QTest::addRow("number, not ASCII") << Rule::Number << QByteArray("\xd9\xa1") << none;
    // The blanks at both ends go, but the control character stays: strict text is checked for its
    // encoding and not tidied up for display.
    QTest::addRow("strict") << Rule::Strict << QByteArray(" Caf\xc3\xa9\x1b\n")
                            << QVariant(QStringLiteral("Caf\u00e9\x1b"));
    // Empty input is valid text, so the result is empty but not null.
    QTest::addRow("strict, empty")
        << Rule::Strict << QByteArray("") << QVariant(QStringLiteral(""));
    QTest::addRow("strict, device-tree string")
        << Rule::Strict << QByteArray("model\0", 6) << QVariant(QStringLiteral("model"));
    QTest::addRow("strict, binary") << Rule::Strict << QByteArray("\x01\0\x80", 3) << none;
    // 0xc3 announces a second byte of a certain range, and 0x28 is not in it.
    QTest::addRow("strict, not UTF-8") << Rule::Strict << QByteArray("\xc3\x28") << none;
    QTest::addRow("name, Latin-1")
        << Rule::Name << QByteArray("Sch\xf6n\n") << QVariant(QStringLiteral("Sch\u00f6n"));
    // A stray byte leaves the UTF-8 around it alone (it made the whole name Latin-1).
    QTest::addRow("name, UTF-8 and a stray byte") << Rule::Name << QByteArray("Caf\xc3\xa9 \xff")
                                                  << QVariant(QStringLiteral("Caf\u00e9 \u00ff"));
    // Three kinds of control character go: ESC, DEL, and the byte 0x9b, which as Latin-1 is one
    // too. The printable rest of the escape sequence remains, and the tab at the end is trimmed.
    QTest::addRow("name, control characters")
        << Rule::Name << QByteArray("\x1b[1mA\x7f\x9b B\t") << QVariant(QStringLiteral("[1mA B"));
    QTest::addRow("name, byte-order mark")
        << Rule::Name << QByteArray("\xef\xbb\xbfmodel") << QVariant(QStringLiteral("model"));
    // udev escapes what is not safe as it stands, a label in a legacy code page among it:
    // it gave U+FFFD and control characters.
    QTest::addRow("escaped, Latin-1 label")
        << Rule::Escaped << QByteArray("M\\xe9dia\\x07") << QVariant(QStringLiteral("M\u00e9dia"));
    QTest::addRow("escaped, UTF-8 label")
        << Rule::Escaped << QByteArray("M\\xc3\\xa9dia") << QVariant(QStringLiteral("M\u00e9dia"));
    QTest::addRow("escaped, blanks kept") << Rule::Escaped << QByteArray("\\x20my\\x20data\\x20")
                                          << QVariant(QStringLiteral(" my data "));
    // An escaped NUL stays as the four characters it was written with, so no decoded string
    // contains a real NUL.
    QTest::addRow("escaped, no NUL")
        << Rule::Escaped << QByteArray("a\\x00b") << QVariant(QStringLiteral("a\\x00b"));
    // libblkid hands on a superblock's label bytes as they are.
    QTest::addRow("probed, Latin-1 label") << Rule::Probed
                                           << QByteArray("M\xe9"
                                                         "dia\x07")
                                           << QVariant(QStringLiteral("M\u00e9dia"));
    QTest::addRow("probed, UTF-8 label with blanks") << Rule::Probed
                                                     << QByteArray(" M\xc3\xa9"
                                                                   "dia")
                                                     << QVariant(QStringLiteral(" M\u00e9dia"));
    // An escape needs two hex digits. A sign or a blank, which a general number parser might
    // accept, leaves the text as it is.
    QTest::addRow("escaped, no escape") << Rule::Escaped << QByteArray("a\\x-1\\x 1\\x+f")
                                        << QVariant(QStringLiteral("a\\x-1\\x 1\\x+f"));
}

void TestUDevBackend::textRules()
{
    QFETCH(Rule, rule);
    QFETCH(QByteArray, bytes);
    QFETCH(QVariant, expected);
    if (rule == Rule::Number) {
        bool ok = false;
        const qlonglong number = SysValue::toNumber(bytes, &ok);
        QCOMPARE(ok, expected.isValid());
        // Compared on failure as well, where both sides have to be 0.
        QCOMPARE(number, expected.toLongLong());
        return;
    }
    if (rule == Rule::Probed) {
        // An ext2 image whose label is then overwritten byte for byte: mke2fs takes its
        // arguments as text, and ext2 keeps no checksum over the superblock.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString image = dir.filePath(QStringLiteral("ext2.img"));
        QFile file(image);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Only sets the length, which is enough for mke2fs to lay out a file system of one MiB.
        QVERIFY(file.resize(1024 * 1024));
        file.close();
        QProcess mkfs;
        mkfs.start(QStringLiteral("mke2fs"),
            { QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-t"),
                QStringLiteral("ext2"), image });
        // waitForFinished() also returns false when the program could not be started, so a machine
        // without mke2fs skips these rows instead of failing them.
        if (!mkfs.waitForFinished() || mkfs.exitStatus() != QProcess::NormalExit) {
            QSKIP("mke2fs (e2fsprogs) is not installed");
        }
        QCOMPARE(mkfs.exitCode(), 0);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.seek(1024 + 120)); // the superblock's s_volume_name, 16 bytes
        // The field has a fixed length and is filled up with NULs: "M\xe9dia\x07" has 6 bytes and
        // gets 10 more. leftJustified() does not shorten, so a row with more than 16 bytes would
        // fail at this comparison.
        QCOMPARE(file.write(QByteArray(bytes).leftJustified(16, '\0')), 16);
        file.close();
        const ProbedVolume probed = probeVolume(QFile::encodeName(image));
        QVERIFY(probed.readable);
        QCOMPARE(probed.type, QStringLiteral("ext2"));
        QCOMPARE(probed.label, expected.toString());
        return;
    }
    // The escaped input is plain ASCII in each row, so fromUtf8() changes nothing before
    // decodeUdev() sees it.
    const QString text = rule == Rule::Strict ? SysValue::toStrictText(bytes)
        : rule == Rule::Name                  ? SysValue::toText(bytes)
                                              : Mapping::decodeUdev(QString::fromUtf8(bytes));
    // Checked apart from the text because QString counts a null string and an empty one as equal,
    // while the strict rule tells them apart.
    QCOMPARE(text.isNull(), !expected.isValid());
    QCOMPARE(text, expected.toString());
}

// Bytes no kernel or udev writes reach neither a name nor a property as U+FFFD or control
// characters.
void TestUDevBackend::namesAndPropertiesOfAnyBytes()
{
    addFromString("P: /devices/virtual/block/sdm\nN: sdm\nE: SUBSYSTEM=block\nE: DEVTYPE=disk\n"
                  "E: MAJOR=8\nE: MINOR=192\nE: ID_FS_TYPE=vfat\nE: ID_FS_USAGE=filesystem\n"
                  "E: ID_FS_LABEL_ENC=M\\xe9dia\\x07\nE: ID_MODEL_ENC=Disk\\x1b\nA: dev=8:192\n"
                  "A: size=64\n");
    QFile uevent(sysRoot() + QLatin1String("/sys/devices/virtual/block/sdm/uevent"));
    // Appends, so that the lines umockdev wrote for the device remain and the odd ones come after
    // them.
    QVERIFY(uevent.open(QIODevice::Append));
    uevent.write("ODD=\xff\xfe\nEVEN=x\n");
    uevent.close();
    UDevManager manager;
    drain();
    std::unique_ptr<QObject> disk(manager.createDevice(udi("sdm")));
    QVERIFY(disk);
    // The label and the model arrive as udev escapes: \xe9 becomes the letter é, while \x07 and
    // \x1b are dropped.
    QCOMPARE(qobject_cast<UDevDevice *>(disk.get())->product(), QStringLiteral("Disk"));
    auto volume = interfaceOf<UDevStorageVolume>(manager, udi("sdm"), Type::StorageVolume);
    QVERIFY(volume);
    QCOMPARE(volume->label(), QStringLiteral("M\u00e9dia"));
    auto generic = interfaceOf<Vorlix::Ifaces::GenericInterface>(
        manager, udi("sdm"), Type::GenericInterface);
    QVERIFY(generic);
    // A value that is not valid text takes its own key out and no other: EVEN, on the line after
    // it, is still read.
    QVERIFY(!generic->propertyExists(QStringLiteral("ODD")));
    QCOMPARE(generic->property(QStringLiteral("EVEN")).toString(), QStringLiteral("x"));
}

void TestUDevBackend::specialFilesNeverBlock()
{
    addFromString("P: /devices/virtual/block/sdk\nN: sdk\nE: SUBSYSTEM=block\nE: DEVTYPE=disk\n"
                  "E: MAJOR=8\nE: MINOR=160\nA: dev=8:160\nA: size=64\nA: removable=0\n\n"
                  "P: /devices/virtual/block/sdk/sdk1\nN: sdk1\nE: SUBSYSTEM=block\n"
                  "E: DEVTYPE=partition\nE: MAJOR=8\nE: MINOR=161\nA: dev=8:161\nA: size=32\n"
                  "A: partition=1\n");
    drain();
    const QString dir = sysRoot() + QLatin1String("/sys/devices/virtual/block/sdk/");
    // A FIFO for the size, for the uevent file of the partition, and for an extra attribute;
    // a dangling /sys/block entry and a device directory replaced by a file.
    QStringList fifos;
    for (const char *name : { "size", "sdk1/uevent", "stat" }) {
        const QString path = dir + QLatin1String(name);
        QFile::remove(path);
        // Opening a FIFO for reading waits until someone opens it for writing, which nobody does
        // here. A backend that opened these like regular files would hang.
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0644), 0);
        fifos.append(path);
    }
    QVERIFY(QFile::link(QStringLiteral("../devices/virtual/block/gone"),
        sysRoot() + QLatin1String("/sys/block/gone")));
    QFile plain(sysRoot() + QLatin1String("/sys/block/plainfile"));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.close();

    // A reader stuck on a FIFO under the testbed's lock would stop every open() in the
    // process: free it with raw system calls, which bypass the lock.
    std::atomic<bool> done { false };
    std::atomic<bool> rescued { false };
    std::thread watchdog([&] {
        // 100 rounds of 50 ms: the backend has about five seconds before it counts as stuck. On a
        // normal run the loop ends within one round of done being set.
        for (int i = 0; i < 100 && !done; ++i) {
            ::usleep(50000);
        }
        if (done) {
            return;
        }
        rescued = true;
        for (const QString &fifo : std::as_const(fifos)) {
            const QByteArray name = QFile::encodeName(fifo);
            // With O_NONBLOCK, opening for writing fails at once when no one is reading, so the
            // watchdog cannot get stuck itself. If a reader is waiting, the open succeeds and
            // wakes it, and the close gives it the end of the file.
            const long fd
                = ::syscall(SYS_openat, AT_FDCWD, name.constData(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ::syscall(SYS_close, fd);
            }
        }
    });
    // Results are collected here and checked after the join. A failed check returns from the
    // function at once, and destroying a std::thread that has not been joined ends the process.
    QStringList devices;
    QVariantMap attributes;
    {
        UDevManager manager;
        devices = manager.allDevices();
        auto generic = interfaceOf<Vorlix::Ifaces::GenericInterface>(
            manager, udi("sdk"), Type::GenericInterface);
        if (generic) {
            attributes = generic->allProperties();
        }
    }
    // Has to come before join(), or the watchdog would wait its full time and then report a rescue
    // that was not needed.
    done = true;
    watchdog.join();
    QVERIFY2(!rescued, "a read blocked on a FIFO");
    // sdk1 is listed although its uevent file cannot be read, while the dangling link and the
    // plain file in sys/block are passed over.
    QCOMPARE(devices, QStringList({ udi("computer"), udi("sdk"), udi("sdk1") }));
    QVERIFY(!attributes.contains(QStringLiteral("size")));
    QVERIFY(!attributes.contains(QStringLiteral("stat")));
    // An ordinary attribute beside the FIFOs is still there: the special files are skipped one by
    // one, and the rest of the directory is read.
    QCOMPARE(attributes.value(QStringLiteral("removable")).toString(), QStringLiteral("0"));
}

void TestUDevBackend::systemRootWithUdevDatabase()
{
    // A tree of the machine's own shape, read through the options instead of the testbed.
    QTemporaryDir root;
    QVERIFY(root.isValid());
    auto file = [&](const QString &path, const QByteArray &content) {
        QDir().mkpath(QFileInfo(root.filePath(path)).path());
        QFile f(root.filePath(path));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    };
    const QString disk = QStringLiteral("sys/devices/platform/host0/block/vda");
    file(disk + QLatin1String("/uevent"), "MAJOR=254\nMINOR=0\nDEVNAME=vda\nDEVTYPE=disk\n");
    file(disk + QLatin1String("/size"), "2048\n");
    file(disk + QLatin1String("/vda1/uevent"),
        "MAJOR=254\nMINOR=1\nDEVNAME=vda1\nDEVTYPE=partition\nPARTN=1\n");
    file(disk + QLatin1String("/vda1/size"), "2000\n");
    // Old kernels: no "partition" attribute, only the start sector.
    file(disk + QLatin1String("/vda1/start"), "48\n");
    // Udev names its data files after the kind and number of the device, so b254:1 belongs to the
    // block device with MAJOR=254 and MINOR=1, which is vda1. The "S:" line is there as something
    // to be skipped on the way to the properties.
    file(QStringLiteral("run/udev/data/b254:1"),
        "S:disk/by-uuid/x\nE:ID_FS_TYPE=xfs\nE:ID_FS_USAGE=filesystem\nE:ID_FS_LABEL=root\n");
    file(QStringLiteral("run/udev/data/b254:0"),
        "E:ID_PART_TABLE_TYPE=dos\nE:ID_MODEL=QEMU_HARDDISK\n");
    file(QStringLiteral("proc/self/mountinfo"), "22 1 254:1 / / rw - xfs /dev/vda1 rw\n");
    QDir().mkpath(root.filePath(QStringLiteral("sys/block")));
    QVERIFY(QFile::link(QStringLiteral("../devices/platform/host0/block/vda"),
        root.filePath(QStringLiteral("sys/block/vda"))));
    Options options;
    options.systemRoot = root.path();
    UDevManager manager(options);
    // A tree read through systemRoot is a copy that sends no events, so the manager has no event
    // source.
    QVERIFY(manager.eventSource().isEmpty());
    QCOMPARE(manager.allDevices(), QStringList({ udi("computer"), udi("vda"), udi("vda1") }));
    std::unique_ptr<QObject> vda(manager.createDevice(udi("vda")));
    // There is no ID_MODEL_ENC here, so the name comes from ID_MODEL, whose underscores stand for
    // blanks.
    QCOMPARE(qobject_cast<UDevDevice *>(vda.get())->product(), QStringLiteral("QEMU HARDDISK"));
    auto volume = interfaceOf<UDevStorageVolume>(manager, udi("vda1"), Type::StorageVolume);
    QCOMPARE(volume->fsType(), QStringLiteral("xfs"));
    QCOMPARE(volume->label(), QStringLiteral("root"));
    QCOMPARE(volume->size(), 2000ULL * 512);
    auto access = interfaceOf<UDevStorageAccess>(manager, udi("vda1"), Type::StorageAccess);
    QCOMPARE(access->filePath(), QStringLiteral("/"));

    // The thread's options are what a registry's backend is made with.
    setThreadOptions(options);
    UDevManager threadManager;
    // Put back before the comparison, because a failed check would leave the function and the
    // later tests in this thread would read a deleted tree.
    setThreadOptions(Options());
    QCOMPARE(threadManager.allDevices(), manager.allDevices());
}

// What an application sees through the registry of its thread: the notifier, a storage
// access and a generic interface, each with exactly the notifications it should get.
void TestUDevBackend::applicationNotifications()
{
    addFromFile("sata-disk.umockdev");
    // The log is filled in the other thread and read in this one.
    QMutex mutex;
    QStringList log;
    auto note = [&](const QString &line) {
        QMutexLocker locker(&mutex);
        log.append(line);
    };
    // Returns a copy made under the lock, so the comparison can take its time while the other
    // thread goes on writing.
    auto logged = [&] {
        QMutexLocker locker(&mutex);
        return log;
    };
    // The environment belongs to the whole process, so the variable is taken out before the thread
    // starts and creates its backends.
    const QByteArray fakeHw = qgetenv("VORLIX_FAKEHW");
    qunsetenv("VORLIX_FAKEHW");
    QThread thread;
    // Lives in the thread, so slots connected with it as their context run there.
    QObject context;
    context.moveToThread(&thread);
    thread.start();
    // Failures are noted in the thread and checked here (QtTest fails in one thread only).
    auto inThread = [&](auto body) {
        // Runs body in the thread's event loop and returns when it is done. That is why the
        // lambdas may refer to locals here, and why the steps have a fixed order. Called from the
        // thread itself it would wait for itself forever.
        QMetaObject::invokeMethod(&context, body, Qt::BlockingQueuedConnection);
    };
    // Held in an optional so that the device can be made and destroyed inside the thread whose
    // registry it belongs to.
    std::optional<Vorlix::Device> sda2;
    inThread([&] {
        auto *notifier = Vorlix::DeviceNotifier::instance();
        connect(notifier, &Vorlix::DeviceNotifier::deviceAdded, &context,
            [&](const QString &udi) { note(QStringLiteral("added ") + udi); });
        connect(notifier, &Vorlix::DeviceNotifier::deviceRemoved, &context,
            [&](const QString &udi) { note(QStringLiteral("removed ") + udi); });
        sda2.emplace(udi("sda2"));
        auto *access = sda2->as<Vorlix::StorageAccess>();
        auto *generic = sda2->as<Vorlix::GenericInterface>();
        if (!access || !generic) {
            // Not one of the expected lines, so it makes the final comparison fail and says why.
            note(QStringLiteral("no interfaces"));
            return;
        }
        connect(access, &Vorlix::StorageAccess::accessibilityChanged, &context,
            [&](bool accessible, const QString &udi) {
                note(QStringLiteral("accessible %1 %2").arg(accessible).arg(udi));
            });
        connect(generic, &Vorlix::GenericInterface::propertyChanged, &context,
            [&](const QMap<QString, int> &changes) {
                QStringList keys;
                for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
                    keys.append(QStringLiteral("%1=%2").arg(it.key()).arg(it.value()));
                }
                note(QStringLiteral("changed ") + keys.join(QLatin1Char(',')));
            });
    });
    writeMountInfo("29 1 8:2 / /home rw - ext4 /dev/sda2 rw\n");
    inThread([&] {
        for (QObject *backend : Vorlix::BackendAccess::threadBackends()) {
            // Called by name, since the registry hands its backends out as plain QObjects. By the
            // time inThread() returns, the accessibility change is in the log, ahead of the
            // property change caused next.
            QMetaObject::invokeMethod(backend, "refreshMountTable");
        }
    });
    const char *sda2Path
        = "/sys/devices/pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/block/sda/sda2";
    umockdev_testbed_set_property(m_testbed, sda2Path, "ID_FS_LABEL_ENC", "archive");
    umockdev_testbed_uevent(m_testbed, sda2Path, "change");
    // Waiting for each step before the next one keeps the order of the log fixed and the event
    // queue short.
    QTRY_COMPARE(logged().size(), 2);
    addFromString("P: /devices/virtual/block/sdz\nN: sdz\nE: SUBSYSTEM=block\nE: DEVTYPE=disk\n"
                  "E: MAJOR=8\nE: MINOR=240\nA: dev=8:240\nA: size=64\n");
    QTRY_COMPARE(logged().size(), 3);
    umockdev_testbed_uevent(m_testbed, "/sys/devices/virtual/block/sdz", "remove");
    QTRY_COMPARE(logged().size(), 4);
    umockdev_testbed_remove_device(m_testbed, "/sys/devices/virtual/block/sdz");
    // Has to happen while the thread's event loop is still running; after quit() the blocking call
    // would never return.
    inThread([&] { sda2.reset(); });
    thread.quit();
    thread.wait();
    qputenv("VORLIX_FAKEHW", fakeHw);
    // The thread has ended, so the log is final. Comparing all of it shows that nothing was
    // announced twice and no extra line crept in.
    QCOMPARE(logged(),
        QStringList({ QStringLiteral("accessible 1 " P "/sda2"),
            QStringLiteral("changed ID_FS_LABEL_ENC=0"), QStringLiteral("added " P "/sdz"),
            QStringLiteral("removed " P "/sdz") }));
}

void TestUDevBackend::keptAnswers_data()
{
    QTest::addColumn<Change>("change");
    // What the backend announces: +added, -removed, ~properties changed, @mounted or not.
    QTest::addColumn<QStringList>("announced");
    // Parents are announced before children when they come and after them when they go. With a
    // medium, the drive's own change frames this: it comes before the disc's arrival and after its
    // departure.
    QTest::addRow("disk plugged") << Change::Plugged
                                  << QStringList { QStringLiteral("+sdc"),
                                         QStringLiteral("+sdc1") };
    QTest::addRow("disk unplugged")
        << Change::Unplugged
        << QStringList { QStringLiteral("-sda2"), QStringLiteral("-sda1"), QStringLiteral("-sda") };
    QTest::addRow("loop device formatted")
        << Change::Formatted << QStringList { QStringLiteral("~loop0") };
    QTest::addRow("medium inserted")
        << Change::Inserted << QStringList { QStringLiteral("~sr0"), QStringLiteral("+sr0_disc") };
    QTest::addRow("medium ejected")
        << Change::Ejected << QStringList { QStringLiteral("-sr0_disc"), QStringLiteral("~sr0") };
    QTest::addRow("loop device mounted")
        << Change::Mounted << QStringList { QStringLiteral("@loop0") };
    QTest::addRow("share mounted")
        << Change::ShareMounted << QStringList { QStringLiteral("+share/mnt/media") };
    QTest::addRow("share unmounted")
        << Change::ShareUnmounted << QStringList { QStringLiteral("-share/mnt/media") };
    QTest::addRow("event without a change") << Change::Unchanged << QStringList();
}

// A query asked again hands out the very list it gave last time, so the registry can tell
// that nothing changed, until something did; then the answer is the new one at once.
void TestUDevBackend::keptAnswers()
{
    QFETCH(Change, change);
    QFETCH(QStringList, announced);
    const char *sr0
        = "/sys/devices/pci0000:00/0000:00:1f.2/ata2/host1/target1:0:0/1:0:0:0/block/sr0";
    // Sets the state and sends no event. It is used twice: before the manager exists, to choose
    // the starting state, and later to make the change.
    const auto setMedium = [&](bool in) {
        umockdev_testbed_set_attribute(m_testbed, sr0, "size", in ? "1440000" : "0");
        umockdev_testbed_set_property(m_testbed, sr0, "ID_CDROM_MEDIA", in ? "1" : "0");
        umockdev_testbed_set_property(m_testbed, sr0, "ID_FS_TYPE", in ? "udf" : "");
        umockdev_testbed_set_property(m_testbed, sr0, "ID_FS_USAGE", in ? "filesystem" : "");
    };
    const QByteArray share = "40 1 0:51 / /mnt/media rw - nfs4 nas.example.org:/export/media rw\n";
    addFromFile("sata-disk.umockdev");
    addFromFile("optical.umockdev");
    // A minor far from the host's own loop devices, whose udev data would leak in.
    addFromString("P: /devices/virtual/block/loop0\nN: loop0\nE: SUBSYSTEM=block\n"
                  "E: DEVTYPE=disk\nE: MAJOR=7\nE: MINOR=250\nA: dev=7:250\nA: size=2048\n"
                  "A: loop/backing_file=/srv/images/disk.img\n");
    // The medium is in from the start in the row that ejects it, and out in the others.
    setMedium(change == Change::Ejected);
    writeMountInfo(change == Change::ShareUnmounted ? share : QByteArray());
    UDevManager manager;
    drain();

    // Some of these are affected by a row's change and some are not. An empty parent means any
    // parent, and Type::Unknown any type, so the two queries with a parent and Unknown list the
    // children as they are.
    const QList<std::pair<QString, Type>> queries = {
        { QString(), Type::StorageVolume },
        { QString(), Type::StorageAccess },
        { QString(), Type::NetworkShare },
        { QString(), Type::OpticalDisc },
        { QString(), Type::Block },
        { udi("computer"), Type::Unknown },
        { udi("sr0"), Type::Unknown },
        { udi("sda"), Type::StorageVolume },
    };
    const auto ask = [&](const std::pair<QString, Type> &query) {
        return manager.devicesFromQuery(query.first, query.second);
    };
    QList<QStringList> before;
    for (const auto &query : queries) {
        before.append(ask(query));
        // isSharedWith() asks whether both lists use the same data in memory, which is stricter
        // than being equal: a list built again with the same content would not pass.
        QVERIFY(before.last().isSharedWith(ask(query)));
    }
    const QStringList all = manager.allDevices();
    QVERIFY(all.isSharedWith(manager.allDevices()));

    // What a listener asks while it is told already knows of what it is told.
    QStringList log;
    // Asked from inside the signal handlers below. The kept answers have to be discarded before a
    // signal goes out, or a listener would be told of a device the query does not know yet, or
    // still finds one that is gone.
    const auto listed = [&](const QString &udi) {
        return manager.devicesFromQuery(QString(), Type::GenericInterface).contains(udi);
    };
    const auto name = [](const QString &udi) { return udi.mid(qstrlen(P "/")); };
    connect(&manager, &UDevManager::deviceAdded, this, [&](const QString &udi) {
        log.append(QLatin1Char('+') + name(udi));
        QVERIFY(listed(udi));
    });
    connect(&manager, &UDevManager::deviceRemoved, this, [&](const QString &udi) {
        log.append(QLatin1Char('-') + name(udi));
        QVERIFY(!listed(udi));
    });
    // Connects the devices known before the change. A device that comes later shows in the log by
    // its "+" line alone.
    for (const QString &udi : all) {
        DeviceRecord *record = manager.record(udi).get();
        connect(record, &DeviceRecord::propertyChanged, this,
            [&, udi] { log.append(QLatin1Char('~') + name(udi)); });
        connect(record, &DeviceRecord::accessibilityChanged, this,
            [&, udi] { log.append(QLatin1Char('@') + name(udi)); });
    }

    const char *sda
        = "/sys/devices/pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/block/sda";
    const char *loop0 = "/sys/devices/virtual/block/loop0";
    switch (change) {
    case Change::Plugged:
        addFromString("P: /devices/virtual/block/sdc\nN: sdc\nE: SUBSYSTEM=block\n"
                      "E: DEVTYPE=disk\nE: MAJOR=8\nE: MINOR=32\nA: dev=8:32\nA: size=1000\n\n"
                      "P: /devices/virtual/block/sdc/sdc1\nN: sdc1\nE: SUBSYSTEM=block\n"
                      "E: DEVTYPE=partition\nE: MAJOR=8\nE: MINOR=33\nE: ID_FS_TYPE=exfat\n"
                      "E: ID_FS_USAGE=filesystem\nA: dev=8:33\nA: size=998\nA: partition=1\n");
        break;
    case Change::Unplugged:
        umockdev_testbed_uevent(m_testbed, sda, "remove");
        // The event is handled while the directory still exists, as when the kernel announces a
        // removal; the directory goes after that.
        QTRY_COMPARE(log, announced);
        umockdev_testbed_remove_device(m_testbed, sda);
        break;
    case Change::Formatted:
        umockdev_testbed_set_property(m_testbed, loop0, "ID_FS_TYPE", "ext4");
        umockdev_testbed_set_property(m_testbed, loop0, "ID_FS_USAGE", "filesystem");
        umockdev_testbed_uevent(m_testbed, loop0, "change");
        break;
    case Change::Inserted:
    case Change::Ejected:
        setMedium(change == Change::Inserted);
        umockdev_testbed_uevent(m_testbed, sr0, "change");
        break;
    case Change::Mounted:
        // 7:250 is loop0's number. The device starts without a file system type, so being mounted
        // is what makes the difference for it.
        writeMountInfo("29 1 7:250 / /mnt/image rw - ext4 /dev/loop0 rw\n");
        manager.refreshMountTable();
        break;
    case Change::ShareMounted:
    case Change::ShareUnmounted:
        writeMountInfo(change == Change::ShareMounted ? share : QByteArray());
        manager.refreshMountTable();
        break;
    case Change::Unchanged:
        umockdev_testbed_uevent(m_testbed, sda, "change");
        break;
    }
    QTRY_COMPARE(log, announced);
    drain();
    // The wait above ends as soon as the log matches. A second look after draining catches
    // anything announced too much.
    QCOMPARE(log, announced);

    // Kept or not, every answer is what the devices themselves say, and holds what a backend
    // reading the machine afresh finds (in its own order: it lists newcomers in place).
    UDevManager fresh;
    // Takes its argument by value, so sorting works on a copy and the answer still shares its data
    // for the check below.
    const auto sorted = [](QStringList list) {
        list.sort();
        return list;
    };
    bool changed = false;
    for (qsizetype i = 0; i < queries.size(); ++i) {
        const auto &[parent, type] = queries.at(i);
        const QStringList answer = ask(queries.at(i));
        QStringList expected;
        for (const QString &udi : manager.allDevices()) {
            std::unique_ptr<QObject> object(manager.createDevice(udi));
            auto *device = qobject_cast<UDevDevice *>(object.get());
            // The query's meaning spelled out device by device, without using what the manager
            // keeps: the parent matches or is not asked for, and the type is offered or is not
            // asked for.
            if ((parent.isEmpty() || device->parentUdi() == parent)
                && (type == Type::Unknown || device->queryDeviceInterface(type))) {
                expected.append(udi);
            }
        }
        // Compared in order with the manager's own list, but sorted with the fresh manager's,
        // whose order may differ.
        QCOMPARE(answer, expected);
        QCOMPARE(sorted(answer), sorted(fresh.devicesFromQuery(parent, type)));
        QVERIFY(answer.isSharedWith(ask(queries.at(i))));
        changed = changed || answer != before.at(i);
        if (change == Change::Unchanged) {
            // An event that changed nothing must not cost the kept lists: the answer still shares
            // its data with the one given before the event.
            QVERIFY(answer.isSharedWith(before.at(i)));
        }
    }
    QCOMPARE(sorted(manager.allDevices()), sorted(fresh.allDevices()));
    // Looks at all queries together: each real change has to alter at least one answer, and the
    // event without a change none. A row whose change did not show in any query would prove
    // nothing about the kept lists.
    QCOMPARE(changed, change != Change::Unchanged);
}

// The variant without a GUI: the tests need an event loop but no display. The moc file is included
// below because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(TestUDevBackend)
#include "tst_udevbackend.moc"
