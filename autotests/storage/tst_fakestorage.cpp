/*
 * Checks how the stored properties of a fake device come out through its storage interfaces, and
 * how mounting and unmounting write back to them. The read tests are tables of interface, key,
 * stored value and expected answer; one shared routine builds the device, asks the interface
 * object, removes the key and asks again. The other tests hold interface objects directly and
 * watch their signals, casts and return values. Interface objects are fetched from a device and
 * not deleted here, so the device is kept alive for as long as they are used. All devices carry
 * the same UDI, which the signal checks expect as an argument.
 */
#include <Vorlix/DeviceInterface>
#include <Vorlix/private/fakehw/fakecdrom.h>
#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakeopticaldisc.h>
#include <Vorlix/private/fakehw/fakestorageaccess.h>

#include <QtTest>

#include <memory>

using Vorlix::DeviceInterface;
using Vorlix::Backends::Fake::FakeCdrom;
using Vorlix::Backends::Fake::FakeDevice;
using Vorlix::Backends::Fake::FakeStorageAccess;
namespace Ifaces = Vorlix::Ifaces;
using Properties = QMap<QString, QVariant>;
using Changes = QMap<QString, int>;

namespace
{
// The accessibility signals carry this UDI as their last argument, so the tests compare against
// the same constant that makeDevice() used.
const QString udi = QStringLiteral("/org/vorlix/fakehw/d");

// A device offering @p iface, with @p key set to @p value unless the value is invalid.
std::unique_ptr<FakeDevice> makeDevice(
    const QString &iface, const QString &key, const QVariant &value)
{
    Properties properties { { QStringLiteral("interfaces"), iface } };
    // An invalid value leaves the key out, which differs from an empty text: text("") is valid and
    // is stored, absent is not.
    if (value.isValid()) {
        properties.insert(key, value);
    }
    return std::make_unique<FakeDevice>(udi, properties);
}

// What the fake interface @p object answers for the operation reading @p key; enums and
// flags as int, so one table column serves every operation.
QVariant read(QObject *object, const QString &key)
{
    // Returning a text instead of crashing makes the comparison fail with a readable value, as no
    // row expects this answer.
    if (!object) {
        return QStringLiteral("no interface");
    }
    // These blocks are not alternatives. An optical drive passes the Block, StorageDrive and
    // OpticalDrive casts in turn, and a key that one block does not know falls through to the
    // next. So "bus" asked of an optical drive is answered by the StorageDrive block. "size" and
    // "isIgnored" appear in two blocks each; for an object with both contracts, the earlier block
    // would win.
    if (auto *block = qobject_cast<Ifaces::Block *>(object)) {
        if (key == QLatin1String("major"))
            return block->deviceMajor();
        if (key == QLatin1String("minor"))
            return block->deviceMinor();
        if (key == QLatin1String("device"))
            return block->device();
    }
    if (auto *drive = qobject_cast<Ifaces::StorageDrive *>(object)) {
        if (key == QLatin1String("bus"))
            return int(drive->bus());
        if (key == QLatin1String("driveType"))
            return int(drive->driveType());
        if (key == QLatin1String("isRemovable"))
            return drive->isRemovable();
        if (key == QLatin1String("isHotpluggable"))
            return drive->isHotpluggable();
        if (key == QLatin1String("size"))
            return drive->size();
        if (key == QLatin1String("timeDetected"))
            return drive->timeDetected();
        if (key == QLatin1String("timeMediaDetected"))
            return drive->timeMediaDetected();
    }
    if (auto *optical = qobject_cast<Ifaces::OpticalDrive *>(object)) {
        if (key == QLatin1String("supportedMedia"))
            return optical->supportedMedia().toInt();
        if (key == QLatin1String("readSpeed"))
            return optical->readSpeed();
        if (key == QLatin1String("writeSpeed"))
            return optical->writeSpeed();
        // A QList<int> has no direct QVariant constructor, so it is wrapped explicitly; the
        // expected lists in the table are wrapped the same way.
        if (key == QLatin1String("writeSpeeds"))
            return QVariant::fromValue(optical->writeSpeeds());
    }
    if (auto *disc = qobject_cast<Ifaces::OpticalDisc *>(object)) {
        if (key == QLatin1String("availableContent"))
            return disc->availableContent().toInt();
        if (key == QLatin1String("discType"))
            return int(disc->discType());
        if (key == QLatin1String("isAppendable"))
            return disc->isAppendable();
        if (key == QLatin1String("isBlank"))
            return disc->isBlank();
        if (key == QLatin1String("isRewritable"))
            return disc->isRewritable();
        if (key == QLatin1String("capacity"))
            return disc->capacity();
    }
    if (auto *volume = qobject_cast<Ifaces::StorageVolume *>(object)) {
        if (key == QLatin1String("isIgnored"))
            return volume->isIgnored();
        if (key == QLatin1String("usage"))
            return int(volume->usage());
        if (key == QLatin1String("fsType"))
            return volume->fsType();
        if (key == QLatin1String("label"))
            return volume->label();
        if (key == QLatin1String("uuid"))
            return volume->uuid();
        if (key == QLatin1String("size"))
            return volume->size();
        if (key == QLatin1String("encryptedContainerUdi"))
            return volume->encryptedContainerUdi();
    }
    if (auto *access = qobject_cast<Ifaces::StorageAccess *>(object)) {
        // Key and method differ in name here: "isMounted" is seen through isAccessible(), and
        // "mountPoint" below through filePath().
        if (key == QLatin1String("isMounted"))
            return access->isAccessible();
        if (key == QLatin1String("mountPoint"))
            return access->filePath();
        if (key == QLatin1String("isIgnored"))
            return access->isIgnored();
        if (key == QLatin1String("isEncrypted"))
            return access->isEncrypted();
    }
    // Reached when the object lacks the contract or the key is misspelt in a row. The text names
    // the key, so the failing comparison shows which one.
    return QString(QStringLiteral("no operation for ") + key);
}

// The order of the streamed values has to match the columns set up by columns(): interface, key,
// stored value, expected answer. The row name goes through "%s", so a percent sign in it is not
// taken as a format.
void addRead(const char *name, const char *iface, const char *key, const QVariant &text,
    const QVariant &expected)
{
    QTest::addRow("%s", name) << QString::fromLatin1(iface) << QString::fromLatin1(key) << text
                              << expected;
}

// Makes the variant hold a QString, so that stored values and expected texts have the same type as
// what the string operations return.
QVariant text(const char *value)
{
    return QString::fromUtf8(value);
}

// An invalid variant, which makeDevice() takes as "do not set the key".
const QVariant absent;

// Gives null when the device offers no such interface or the object is of another class, so
// callers check the result before use. The object is not handed over to the caller.
template<typename T>
T *create(FakeDevice &device, DeviceInterface::Type type)
{
    return qobject_cast<T *>(device.createDeviceInterface(type));
}

// qt_metacast() can be asked by class name: "Block" becomes "Vorlix::Ifaces::Block".
QByteArray contractName(const QString &contract)
{
    return QByteArray("Vorlix::Ifaces::" + contract.toLatin1());
}

// qt_metacast() can also be asked by interface identifier: "Block" becomes
// "org.vorlix.Vorlix.Ifaces.Block/0.1". The version is fixed here, so a contract with another
// version cannot be looked up through this helper.
QByteArray identifier(const QString &contract)
{
    return QByteArray("org.vorlix.Vorlix.Ifaces." + contract.toLatin1() + "/0.1");
}
}

class TestFakeStorage : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // QtTest pairs each slot with the slot of the same name plus "_data". Three tables share one
    // checking routine this way, yet are run and reported as separate tests.
    void mappedTexts_data();
    void mappedTexts() { verifyRead(); }
    void listRules_data();
    void listRules() { verifyRead(); }
    void conversions_data();
    void conversions() { verifyRead(); }
    void casts_data();
    void casts();
    void setupAndTeardown_data();
    void setupAndTeardown();
    void everyAccessAnnounces();
    void mountedKeyChanges_data();
    void mountedKeyChanges();
    void checkAndRepairDefaults();
    void ejectDoesNothing();

private:
    // Kept out of the slots section, because QtTest would run a private slot without arguments as
    // a test of its own.
    void columns();
    void verifyRead();
};

void TestFakeStorage::columns()
{
    QTest::addColumn<QString>("iface");
    QTest::addColumn<QString>("key");
    // Both value columns are variants, so that rows with numbers, texts, dates and lists fit into
    // one table.
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariant>("expected");
}

// Runs one row. The stored value is read through the interface first, then the key is removed from
// the living device and the same object is asked again.
void TestFakeStorage::verifyRead()
{
    QFETCH(QString, iface);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QVariant, expected);
    // The row gives the interface by name; the name serves both as the device's "interfaces"
    // property and, converted here, as the type to ask for.
    const DeviceInterface::Type type = DeviceInterface::stringToType(iface);
    const std::unique_ptr<FakeDevice> device = makeDevice(iface, key, value);
    QObject *object = device->createDeviceInterface(type);
    QCOMPARE(read(object, key), expected);

    // Nothing is cached: the same object sees the key vanish.
    const std::unique_ptr<FakeDevice> bare = makeDevice(iface, key, absent);
    // For rows with an absent value there is nothing to remove, so the result of the call is not
    // checked.
    device->removeProperty(key);
    // The answer after removal is held against a device that never had the key, so the default
    // need not be written into each row. The second device must live until this comparison is
    // done.
    QCOMPARE(read(object, key), read(bare->createDeviceInterface(type), key));
}

// Each expected number is the enumerator's value as int. A text outside the table gives a
// fallback: 5 for the bus, 0 for the drive type and the usage, -1 for the disc type. An absent key
// gives the same fallback as an unknown text.
void TestFakeStorage::mappedTexts_data()
{
    columns();
    addRead("bus ide", "StorageDrive", "bus", text("ide"), 0);
    addRead("bus usb", "StorageDrive", "bus", text("usb"), 1);
    addRead("bus ieee1394", "StorageDrive", "bus", text("ieee1394"), 2);
    addRead("bus scsi", "StorageDrive", "bus", text("scsi"), 3);
    addRead("bus sata", "StorageDrive", "bus", text("sata"), 4);
    // The look-up is case-sensitive: "usb" gives 1, but "USB" misses the table and ends at the
    // fallback 5.
    addRead("bus in capitals", "StorageDrive", "bus", text("USB"), 5);
    addRead("bus platform", "StorageDrive", "bus", text("platform"), 5);
    addRead("bus absent", "StorageDrive", "bus", absent, 5);

    addRead("driveType disk", "StorageDrive", "driveType", text("disk"), 0);
    addRead("driveType cdrom", "StorageDrive", "driveType", text("cdrom"), 1);
    addRead("driveType floppy", "StorageDrive", "driveType", text("floppy"), 2);
    addRead("driveType tape", "StorageDrive", "driveType", text("tape"), 3);
    addRead("driveType compact_flash", "StorageDrive", "driveType", text("compact_flash"), 4);
    addRead("driveType memory_stick", "StorageDrive", "driveType", text("memory_stick"), 5);
    addRead("driveType smart_media", "StorageDrive", "driveType", text("smart_media"), 6);
    addRead("driveType sd_mmc", "StorageDrive", "driveType", text("sd_mmc"), 7);
    // The drive type fallback 0 is also the value for "disk", so this row shows that "Xd" is not
    // accepted, as it would otherwise not come out as a disk.
    addRead("driveType enumerator Xd", "StorageDrive", "driveType", text("Xd"), 0);
    addRead("driveType enumerator SdMmc", "StorageDrive", "driveType", text("SdMmc"), 0);
    addRead("driveType absent", "StorageDrive", "driveType", absent, 0);

    addRead("usage filesystem", "StorageVolume", "usage", text("filesystem"), 2);
    addRead("usage partitiontable", "StorageVolume", "usage", text("partitiontable"), 3);
    addRead("usage raid", "StorageVolume", "usage", text("raid"), 4);
    // The numbers do not follow the order of the rows: "unused" is 1, below "filesystem" with 2,
    // while 0 is left for unknown texts.
    addRead("usage unused", "StorageVolume", "usage", text("unused"), 1);
    addRead("usage encrypted", "StorageVolume", "usage", text("encrypted"), 5);
    addRead("usage enumerator FileSystem", "StorageVolume", "usage", text("FileSystem"), 0);
    addRead("usage other", "StorageVolume", "usage", text("other"), 0);
    addRead("usage absent", "StorageVolume", "usage", absent, 0);

    // The last three entries are near misses that must give -1: capitals, a trailing blank and an
    // empty text. The blank shows that the text is not trimmed before the look-up.
    const std::pair<const char *, int> discTypes[] = {
        { "cd_rom", 0 },
        { "cd_r", 1 },
        { "cd_rw", 2 },
        { "dvd_rom", 3 },
        { "dvd_ram", 4 },
        { "dvd_r", 5 },
        { "dvd_rw", 6 },
        { "dvd_plus_r", 7 },
        { "dvd_plus_rw", 8 },
        { "dvd_plus_r_dl", 9 },
        { "dvd_plus_rw_dl", 10 },
        { "bd_rom", 11 },
        { "bd_r", 12 },
        { "bd_re", 13 },
        { "hddvd_rom", 14 },
        { "hddvd_r", 15 },
        { "hddvd_rw", 16 },
        { "BD_RE", -1 },
        { "dvd_plus_rw ", -1 },
        { "", -1 },
    };
    // The quotes in the row name keep the entry with the trailing blank apart from the one without
    // it, and make the empty one visible.
    for (const auto &[disc, value] : discTypes) {
        QTest::addRow("discType '%s'", disc)
            << QStringLiteral("OpticalDisc") << QStringLiteral("discType") << text(disc)
            << QVariant(value);
    }
    addRead("discType absent", "OpticalDisc", "discType", absent, -1);
}

void TestFakeStorage::listRules_data()
{
    columns();
    // Each known text stands for one bit, doubling from 1 for "cdr" to 32768 for "hddvdrw", so a
    // list can be checked as a plain sum. Unknown texts and capitals add no bit.
    const std::pair<const char *, int> media[] = {
        { "cdr", 1 },
        { "cdrw", 2 },
        { "dvd", 4 },
        { "dvdr", 8 },
        { "dvdrw", 16 },
        { "dvdram", 32 },
        { "dvdplusr", 64 },
        { "dvdplusrw", 128 },
        { "dvdplusrdl", 256 },
        { "dvdplusrwdl", 512 },
        { "bd", 1024 },
        { "bdr", 2048 },
        { "bdre", 4096 },
        { "hddvd", 8192 },
        { "hddvdr", 16384 },
        { "hddvdrw", 32768 },
        { "dvdplusdl", 0 },
        { "DVD", 0 },
    };
    for (const auto &[medium, bit] : media) {
        QTest::addRow("supportedMedia '%s'", medium)
            << QStringLiteral("OpticalDrive") << QStringLiteral("supportedMedia") << text(medium)
            << QVariant(bit);
    }
    // The bits are combined: cdr 1, cdrw 2 and dvd 4 make 7.
    addRead("supportedMedia list", "OpticalDrive", "supportedMedia", text("cdr,cdrw,dvd"), 7);
    // Splitting at the comma leaves " dvd" with its blank, which is not in the table, so only the
    // 1 of "cdr" remains.
    addRead(
        "supportedMedia blank after comma", "OpticalDrive", "supportedMedia", text("cdr, dvd"), 1);
    // Whitespace at both ends of the whole text goes away before the split, line break included,
    // so both parts match: 1 + 4 = 5.
    addRead("supportedMedia outer blanks simplified", "OpticalDrive", "supportedMedia",
        text("  cdr,dvd \n"), 5);
    // Empty parts from leading, doubled and trailing commas count for nothing: cdr 1 and bd 1024
    // make 1025.
    addRead(
        "supportedMedia empty parts", "OpticalDrive", "supportedMedia", text(",cdr,,bd,"), 1025);
    addRead("supportedMedia absent", "OpticalDrive", "supportedMedia", absent, 0);

    // Wraps the list exactly as read() does, so the variants compare by their QList<int> content.
    const auto speeds = [](QList<int> list) { return QVariant::fromValue(list); };
    addRead("writeSpeeds list", "OpticalDrive", "writeSpeeds", text("1,2,3"), speeds({ 1, 2, 3 }));
    // An empty part is not dropped but becomes 0 and keeps its place, so the list has as many
    // entries as the text has parts.
    addRead(
        "writeSpeeds empty part", "OpticalDrive", "writeSpeeds", text("1,,2"), speeds({ 1, 0, 2 }));
    addRead(
        "writeSpeeds simplified", "OpticalDrive", "writeSpeeds", text(" 4,8 "), speeds({ 4, 8 }));
    // A number part converts with blanks around it; only table look-ups are that strict.
    addRead(
        "writeSpeeds inner blank", "OpticalDrive", "writeSpeeds", text("4, 8"), speeds({ 4, 8 }));
    // 2147483648 is one above the largest 32-bit int. That part becomes 0 and does not disturb the
    // 7 after it.
    addRead("writeSpeeds out of range", "OpticalDrive", "writeSpeeds", text("2147483648,7"),
        speeds({ 0, 7 }));
    addRead("writeSpeeds word", "OpticalDrive", "writeSpeeds", text("fast"), speeds({ 0 }));
    // An absent key gives a list with a single 0, not an empty list, just as splitting an empty
    // text leaves one empty part that converts to 0.
    addRead("writeSpeeds absent", "OpticalDrive", "writeSpeeds", absent, speeds({ 0 }));

    addRead("availableContent list", "OpticalDisc", "availableContent", text("audio,data"), 3);
    // One bit per text again: 1 + 2 + 4 + 8 + 16 = 31.
    addRead("availableContent every text", "OpticalDisc", "availableContent",
        text("audio,data,vcd,svcd,videodvd"), 31);
    addRead("availableContent blank after comma", "OpticalDisc", "availableContent",
        text("audio, data"), 1);
    // Unlike supportedMedia, the whole text is not trimmed here: " audio" misses the table and
    // only the 2 of "data" is left.
    addRead("availableContent outer blank kept", "OpticalDisc", "availableContent",
        text(" audio,data"), 2);
    // Only the lower-case texts are known; these two spellings match nothing and leave the flags
    // empty.
    addRead("availableContent enumerator name", "OpticalDisc", "availableContent",
        text("VideoBluRay,Audio"), 0);
    addRead("availableContent absent", "OpticalDisc", "availableContent", absent, 0);
}

// Covers keys whose value is converted by type instead of looked up in a table, along with the
// answer for a missing key or a text that does not convert.
void TestFakeStorage::conversions_data()
{
    columns();
    addRead("major number", "Block", "major", text("8"), 8);
    // A text that is no number gives 0, without any sign of failure.
    addRead("minor word", "Block", "minor", text("first"), 0);
    addRead("device", "Block", "device", text("/dev/sda"), text("/dev/sda"));
    addRead("device absent", "Block", "device", absent, QString());
    // The block operations of a drive and a volume are the same key readings.
    addRead("drive as block", "StorageDrive", "major", text("8"), 8);
    addRead("optical disc as block", "OpticalDisc", "device", text("/dev/sr0"), text("/dev/sr0"));

    // The texts follow QVariant's rule for strings: empty, "0" and "false" in any case are false,
    // and everything else is true. That is why "no" further down counts as true.
    addRead("removable false", "StorageDrive", "isRemovable", text("false"), false);
    addRead("removable 0", "StorageDrive", "isRemovable", text("0"), false);
    addRead("removable empty", "StorageDrive", "isRemovable", text(""), false);
    addRead("removable FALSE", "StorageDrive", "isRemovable", text("FALSE"), false);
    addRead("removable true", "StorageDrive", "isRemovable", text("true"), true);
    addRead("removable 1", "StorageDrive", "isRemovable", text("1"), true);
    addRead("removable word", "StorageDrive", "isRemovable", text("no"), true);
    addRead("hotpluggable stored bool", "StorageDrive", "isHotpluggable", true, true);
    // The value needs more than 32 bits, so a conversion through int would lose it. The expected
    // value is cast to qulonglong, the type the size is compared in.
    addRead("drive size above 32 bits", "StorageDrive", "size", text("8000000000000"),
        qulonglong(8000000000000));
    addRead("drive size negative", "StorageDrive", "size", text("-1"), qulonglong(0));
    // Set from code as a number: the same rule as the text, not a wrapped-around value.
    addRead("drive size negative number", "StorageDrive", "size", -1, qulonglong(0));
    // A plain cast of -5 to an unsigned 64-bit number would give 18446744073709551611; the row
    // asks for 0 instead.
    addRead("volume size negative number", "StorageVolume", "size", qlonglong(-5), qulonglong(0));
    addRead("capacity negative number", "OpticalDisc", "capacity", -1.0, qulonglong(0));
    // No zone is given, so the time is read as local time; the row after it ends in "Z" and must
    // come out as UTC.
    addRead("timeDetected", "StorageDrive", "timeDetected", text("2024-03-01T10:20:30"),
        QDateTime(QDate(2024, 3, 1), QTime(10, 20, 30)));
    addRead("timeMediaDetected", "StorageDrive", "timeMediaDetected", text("2024-03-02T08:00:00Z"),
        QDateTime(QDate(2024, 3, 2), QTime(8, 0), Qt::UTC));
    // A text that is not in ISO format gives an invalid QDateTime, the same as an absent key.
    addRead("timeDetected not ISO", "StorageDrive", "timeDetected", text("yesterday"), QDateTime());
    addRead("timeDetected absent", "StorageDrive", "timeDetected", absent, QDateTime());

    addRead("volume ignored", "StorageVolume", "isIgnored", text("true"), true);
    addRead("volume ignored absent", "StorageVolume", "isIgnored", absent, false);
    addRead("fsType", "StorageVolume", "fsType", text("ext4"), text("ext4"));
    addRead("label", "StorageVolume", "label", text("My Data"), text("My Data"));
    addRead("uuid unchanged", "StorageVolume", "uuid", text("AB12-CD34"), text("AB12-CD34"));
    // 4294967296 is 2 to the power of 32, the first size that no longer fits into 32 bits.
    addRead("volume size", "StorageVolume", "size", text("4294967296"), qulonglong(4294967296));
    // The key is set on the device and the answer must still be empty.
    addRead("encryptedContainerUdi never read", "StorageVolume", "encryptedContainerUdi",
        text("/org/vorlix/fakehw/luks"), QString());

    addRead("readSpeed", "OpticalDrive", "readSpeed", text("5540"), 5540);
    addRead("writeSpeed absent", "OpticalDrive", "writeSpeed", absent, 0);
    // The contract is inherited: an optical drive answers the bus question from the same key and
    // with the same numbers as a plain drive.
    addRead("optical drive bus", "OpticalDrive", "bus", text("sata"), 4);
    addRead("appendable", "OpticalDisc", "isAppendable", text("true"), true);
    addRead("blank", "OpticalDisc", "isBlank", text("0"), false);
    addRead("rewritable", "OpticalDisc", "isRewritable", text("yes"), true);
    addRead("capacity", "OpticalDisc", "capacity", text("4700000000"), qulonglong(4700000000));
    addRead("optical disc usage", "OpticalDisc", "usage", text("filesystem"), 2);

    addRead("mounted", "StorageAccess", "isMounted", text("true"), true);
    addRead("mounted absent", "StorageAccess", "isMounted", absent, false);
    addRead("mount point", "StorageAccess", "mountPoint", text("/media/x"), text("/media/x"));
    addRead("mount point absent", "StorageAccess", "mountPoint", absent, QString());
    // Unlike the frontend without a backend, a missing key means "not ignored".
    addRead("access ignored absent", "StorageAccess", "isIgnored", absent, false);
    addRead("access encrypted", "StorageAccess", "isEncrypted", text("1"), true);
    addRead("access encrypted absent", "StorageAccess", "isEncrypted", absent, false);
}

// Each row gives the contracts that one interface object must answer and some that it must refuse.
// The refused ones are a choice of contracts from other branches of the hierarchy, not a full
// list.
void TestFakeStorage::casts_data()
{
    QTest::addColumn<QString>("iface");
    QTest::addColumn<QStringList>("answers"); // contract names, "self" for the class name
    QTest::addColumn<QStringList>("refuses");
    QTest::addRow("block") << QStringLiteral("Block")
                           << QStringList { QStringLiteral("self"), QStringLiteral("Block"),
                                  QStringLiteral("DeviceInterface") }
                           << QStringList { QStringLiteral("StorageDrive"),
                                  QStringLiteral("StorageVolume") };
    QTest::addRow("storage drive")
        << QStringLiteral("StorageDrive")
        << QStringList { QStringLiteral("self"), QStringLiteral("StorageDrive"),
               QStringLiteral("Block"), QStringLiteral("DeviceInterface") }
        << QStringList { QStringLiteral("OpticalDrive"), QStringLiteral("StorageVolume") };
    QTest::addRow("optical drive")
        << QStringLiteral("OpticalDrive")
        << QStringList { QStringLiteral("self"), QStringLiteral("OpticalDrive"),
               QStringLiteral("StorageDrive"), QStringLiteral("Block"),
               QStringLiteral("DeviceInterface") }
        << QStringList { QStringLiteral("StorageVolume"), QStringLiteral("StorageAccess") };
    QTest::addRow("storage volume")
        << QStringLiteral("StorageVolume")
        << QStringList { QStringLiteral("self"), QStringLiteral("StorageVolume"),
               QStringLiteral("Block"), QStringLiteral("DeviceInterface") }
        << QStringList { QStringLiteral("OpticalDisc"), QStringLiteral("StorageDrive") };
    QTest::addRow("optical disc") << QStringLiteral("OpticalDisc")
                                  << QStringList { QStringLiteral("self"),
                                         QStringLiteral("OpticalDisc"),
                                         QStringLiteral("StorageVolume"), QStringLiteral("Block"),
                                         QStringLiteral("DeviceInterface") }
                                  << QStringList { QStringLiteral("OpticalDrive"),
                                         QStringLiteral("StorageAccess") };
    QTest::addRow("storage access")
        << QStringLiteral("StorageAccess")
        << QStringList { QStringLiteral("self"), QStringLiteral("StorageAccess"),
               QStringLiteral("DeviceInterface") }
        << QStringList { QStringLiteral("Block"), QStringLiteral("StorageVolume") };
}

// Every contract the object answers must be served by the one sub-object of that class,
// whether asked by class name or by identifier, with the single block and root sub-objects
// shared through virtual inheritance.
void TestFakeStorage::casts()
{
    QFETCH(QString, iface);
    QFETCH(QStringList, answers);
    QFETCH(QStringList, refuses);
    // With an absent value the empty key is never inserted, so the device has nothing but its
    // "interfaces" property.
    const std::unique_ptr<FakeDevice> device = makeDevice(iface, QString(), absent);
    QObject *object = device->createDeviceInterface(DeviceInterface::stringToType(iface));
    QVERIFY(object);

    // The sub-objects as the language finds them, to hold the casts by name against.
    const QHash<QString, void *> subObjects {
        { QStringLiteral("Block"), dynamic_cast<Ifaces::Block *>(object) },
        { QStringLiteral("StorageDrive"), dynamic_cast<Ifaces::StorageDrive *>(object) },
        { QStringLiteral("OpticalDrive"), dynamic_cast<Ifaces::OpticalDrive *>(object) },
        { QStringLiteral("StorageVolume"), dynamic_cast<Ifaces::StorageVolume *>(object) },
        { QStringLiteral("OpticalDisc"), dynamic_cast<Ifaces::OpticalDisc *>(object) },
        { QStringLiteral("StorageAccess"), dynamic_cast<Ifaces::StorageAccess *>(object) },
        { QStringLiteral("DeviceInterface"), dynamic_cast<Ifaces::DeviceInterface *>(object) },
    };
    for (const QString &answer : answers) {
        if (answer == QLatin1String("self")) {
            // The concrete class is asked for its own name at run time, so the table needs no
            // class names. The prefix check makes sure that the object is one of the fake classes
            // before the name is used for the cast.
            const QByteArray className = object->metaObject()->className();
            QVERIFY(className.startsWith("Vorlix::Backends::Fake::Fake"));
            QCOMPARE(object->qt_metacast(className.constData()), static_cast<void *>(object));
            continue;
        }
        // value() gives null for a name that is not in the hash, so this check catches both a
        // typing error in the row and a contract that the object does not inherit.
        void *expected = subObjects.value(answer);
        QVERIFY(expected);
        // With several base classes a sub-object may lie at another address than the object
        // itself. A cast to the wrong base would still give a non-null pointer, so the exact
        // address is compared, not just its presence.
        QCOMPARE(object->qt_metacast(contractName(answer).constData()), expected);
        QCOMPARE(object->qt_metacast(identifier(answer).constData()), expected);
    }
    for (const QString &refused : refuses) {
        // Both spellings must give null. A pointer here would make qobject_cast treat the object
        // as a contract it does not implement.
        QVERIFY(!object->qt_metacast(contractName(refused).constData()));
        QVERIFY(!object->qt_metacast(identifier(refused).constData()));
    }
    // The shared fake base class must stay reachable by name too, not just the concrete class and
    // the contracts.
    QVERIFY(object->qt_metacast("Vorlix::Backends::Fake::FakeDeviceInterface"));
    QCOMPARE(object->qt_metacast("QObject"), static_cast<void *>(object));
    QVERIFY(!object->qt_metacast("org.vorlix.Vorlix.Ifaces.Battery/0.3"));
}

// Rows combine the stored mount state with a broken or locked device. Broken refuses both
// directions, while a lock stops neither.
void TestFakeStorage::setupAndTeardown_data()
{
    QTest::addColumn<QVariant>("mounted");
    QTest::addColumn<bool>("broken");
    QTest::addColumn<bool>("locked");
    QTest::addColumn<bool>("mount"); // setup() when true, teardown() otherwise
    QTest::addColumn<bool>("accepted");
    QTest::addColumn<int>("change"); // the change kind announced, -1 for none
    // The key exists, so its change is announced as kind 0; the row below starts without the key
    // and gets kind 1, because mounting adds it.
    QTest::addRow("setup of unmounted") << text("false") << false << false << true << true << 0;
    QTest::addRow("setup without key") << absent << false << false << true << true << 1;
    QTest::addRow("setup of mounted") << text("true") << false << false << true << false << -1;
    QTest::addRow("setup while broken") << text("false") << true << false << true << false << -1;
    QTest::addRow("setup while locked") << text("false") << false << true << true << true << 0;
    QTest::addRow("teardown of mounted") << text("true") << false << false << false << true << 0;
    // "0" reads as not mounted, so there is nothing to tear down and the call is refused, just as
    // when the key is missing.
    QTest::addRow("teardown of unmounted") << text("0") << false << false << false << false << -1;
    QTest::addRow("teardown without key") << absent << false << false << false << false << -1;
    QTest::addRow("teardown while broken") << text("true") << true << false << false << false << -1;
    QTest::addRow("teardown while locked") << text("true") << false << true << false << true << 0;
}

void TestFakeStorage::setupAndTeardown()
{
    QFETCH(QVariant, mounted);
    QFETCH(bool, broken);
    QFETCH(bool, locked);
    QFETCH(bool, mount);
    QFETCH(bool, accepted);
    QFETCH(int, change);
    const QString key = QStringLiteral("isMounted");
    const std::unique_ptr<FakeDevice> device
        = makeDevice(QStringLiteral("StorageAccess"), key, mounted);
    auto *access = create<FakeStorageAccess>(*device, DeviceInterface::StorageAccess);
    QVERIFY(access);
    // Broken state and lock are set before the spies exist, so the spies count only what the call
    // under test causes.
    device->setBroken(broken);
    if (locked) {
        QVERIFY(device->lock(QStringLiteral("busy")));
    }
    // Taken before the call, because a refused call must leave the state as it was, whichever that
    // is.
    const bool before = access->isAccessible();
    QSignalSpy changes(device.get(), &FakeDevice::propertyChanged);
    QSignalSpy accessibility(access, &FakeStorageAccess::accessibilityChanged);
    QSignalSpy setupRequested(access, &FakeStorageAccess::setupRequested);
    QSignalSpy setupDone(access, &FakeStorageAccess::setupDone);
    QSignalSpy teardownRequested(access, &FakeStorageAccess::teardownRequested);
    QSignalSpy teardownDone(access, &FakeStorageAccess::teardownDone);

    QCOMPARE(mount ? access->setup() : access->teardown(), accepted);

    // A refused call must be silent as well: no property change and no accessibility signal.
    if (change < 0) {
        QCOMPARE(access->isAccessible(), before);
        QCOMPARE(changes.count(), 0);
        QCOMPARE(accessibility.count(), 0);
    } else {
        QCOMPARE(access->isAccessible(), mount);
        QCOMPARE(changes.count(), 1);
        // The signal's only checked argument maps each changed key to its kind, so this also
        // proves that no other key changed. The outer parentheses keep the commas in the braces
        // from splitting the macro's arguments.
        QCOMPARE(changes.at(0).at(0).value<Changes>(), (Changes { { key, change } }));
        QCOMPARE(accessibility.count(), 1);
        // The signal carries the new state first and the UDI second; after setup that is true,
        // after teardown false.
        QCOMPARE(accessibility.at(0), (QVariantList { mount, udi }));
        // Stored as a boolean, not as text.
        QCOMPARE(device->property(key).metaType(), QMetaType::fromType<bool>());
        // The same call again is refused.
        QVERIFY(!(mount ? access->setup() : access->teardown()));
        // Still one signal after the repeated call, so a refusal announces nothing here either.
        QCOMPARE(accessibility.count(), 1);
    }
    // Counts cannot be negative, so a sum of 0 means that none of these four signals was sent,
    // whether the call was accepted or refused.
    QCOMPARE(setupRequested.count() + setupDone.count() + teardownRequested.count()
            + teardownDone.count(),
        0);
}

// Mount state belongs to the device data that copies share, not to one interface object, so a
// change through any of the objects has to reach them all.
void TestFakeStorage::everyAccessAnnounces()
{
    const std::unique_ptr<FakeDevice> device
        = makeDevice(QStringLiteral("StorageAccess"), QStringLiteral("isMounted"), text("false"));
    // A copy of the device refers to the same state: what is set through the copy shows in the
    // original, and the other way round.
    FakeDevice copy(*device);
    auto *first = create<FakeStorageAccess>(*device, DeviceInterface::StorageAccess);
    auto *second = create<FakeStorageAccess>(copy, DeviceInterface::StorageAccess);
    // A second object from the same copy, to show that two objects on one device both announce,
    // not only objects on different copies.
    auto *third = create<FakeStorageAccess>(copy, DeviceInterface::StorageAccess);
    QVERIFY(first && second && third);
    QSignalSpy firstSpy(first, &FakeStorageAccess::accessibilityChanged);
    QSignalSpy secondSpy(second, &FakeStorageAccess::accessibilityChanged);
    QSignalSpy thirdSpy(third, &FakeStorageAccess::accessibilityChanged);

    // The call goes through the copy, while the first object hangs on the original. No event loop
    // runs before the counts are checked, so a queued signal would be missed and fail the test.
    QVERIFY(third->setup());
    // Each one exactly once, all before setup() returned.
    for (QSignalSpy *spy : { &firstSpy, &secondSpy, &thirdSpy }) {
        QCOMPARE(spy->count(), 1);
        QCOMPARE(spy->at(0), (QVariantList { true, udi }));
    }
    QVERIFY(first->isAccessible());
    // The emblem is read from the original although the mount went through the copy.
    QCOMPARE(device->emblems(), QStringList { QStringLiteral("emblem-mounted") });

    // Now the other way: the original unmounts and both objects of the copy must follow. Entry 1
    // of each spy is the new signal, as entry 0 is still that of the setup.
    QVERIFY(first->teardown());
    for (QSignalSpy *spy : { &firstSpy, &secondSpy, &thirdSpy }) {
        QCOMPARE(spy->count(), 2);
        QCOMPARE(spy->at(1), (QVariantList { false, udi }));
    }
    QVERIFY(!second->isAccessible());
}

// The device starts out mounted. Writing the key from outside must announce its new meaning as a
// boolean, without going through setup() or teardown().
void TestFakeStorage::mountedKeyChanges_data()
{
    QTest::addColumn<QString>("action"); // set, remove
    QTest::addColumn<QString>("key");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QVariantList>("announced"); // accessibility values, in order
    const QString mounted = QStringLiteral("isMounted");
    // Setting "true" over "true" still announces: the signal follows each write of the key, not a
    // change of its meaning.
    QTest::addRow("set to same value")
        << QStringLiteral("set") << mounted << text("true") << QVariantList { true };
    QTest::addRow("set to text false")
        << QStringLiteral("set") << mounted << text("FALSE") << QVariantList { false };
    // The word is neither empty, "0" nor "false", so it counts as mounted.
    QTest::addRow("set to a word")
        << QStringLiteral("set") << mounted << text("mounted") << QVariantList { true };
    // A missing key reads as not mounted, so removing it announces false.
    QTest::addRow("removed") << QStringLiteral("remove") << mounted << QVariant()
                             << QVariantList { false };
    QTest::addRow("other key") << QStringLiteral("set") << QStringLiteral("mountPoint")
                               << text("/mnt") << QVariantList {};
    // Keys are case-sensitive: "ismounted" is a separate key that gets stored, and the mount state
    // is left alone.
    QTest::addRow("key in other case")
        << QStringLiteral("set") << QStringLiteral("ismounted") << text("false") << QVariantList {};
}

void TestFakeStorage::mountedKeyChanges()
{
    QFETCH(QString, action);
    QFETCH(QString, key);
    QFETCH(QVariant, value);
    QFETCH(QVariantList, announced);
    const std::unique_ptr<FakeDevice> device
        = makeDevice(QStringLiteral("StorageAccess"), QStringLiteral("isMounted"), text("true"));
    auto *access = create<FakeStorageAccess>(*device, DeviceInterface::StorageAccess);
    QVERIFY(access);
    QSignalSpy spy(access, &FakeStorageAccess::accessibilityChanged);
    // Both calls have to report success, also for keys that lead to no announcement, so an empty
    // list cannot come from a refused write.
    QVERIFY(action == QLatin1String("set") ? device->setProperty(key, value)
                                           : device->removeProperty(key));
    // Checked before the loop, as spy.at(i) needs an entry for each expected value and a surplus
    // signal would otherwise go unnoticed.
    QCOMPARE(spy.count(), announced.size());
    for (int i = 0; i < announced.size(); ++i) {
        QCOMPARE(spy.at(i), (QVariantList { announced.at(i), udi }));
    }
}

// Checking and repairing are not offered: both questions and both actions answer false, even for a
// mounted device.
void TestFakeStorage::checkAndRepairDefaults()
{
    const std::unique_ptr<FakeDevice> device
        = makeDevice(QStringLiteral("StorageAccess"), QStringLiteral("isMounted"), text("true"));
    QObject *object = device->createDeviceInterface(DeviceInterface::StorageAccess);
    auto *access = qobject_cast<Ifaces::StorageAccess *>(object);
    QVERIFY(access);
    QVERIFY(!access->canCheck());
    QVERIFY(!access->check());
    QVERIFY(!access->canRepair());
    QVERIFY(!access->repair());
    // The repair notifications are left to the contract, so they are no signals.
    QCOMPARE(object->metaObject()->indexOfSignal("repairRequested(QString)"), -1);
    const QMetaObject *mo = object->metaObject();
    QCOMPARE(mo->indexOfSignal("repairDone(Vorlix::ErrorType,QVariant,QString)"), -1);
    // The counterpart to the -1 above: a signal with the same argument types is found, so the
    // spelling of the signature is right and repairDone is really no signal.
    QVERIFY(mo->indexOfSignal("setupDone(Vorlix::ErrorType,QVariant,QString)") >= 0);
}

// Ejecting is refused and leaves no trace: no signal, no changed property.
void TestFakeStorage::ejectDoesNothing()
{
    const std::unique_ptr<FakeDevice> device
        = makeDevice(QStringLiteral("OpticalDrive"), QStringLiteral("supportedMedia"), text("cdr"));
    auto *cdrom = create<FakeCdrom>(*device, DeviceInterface::OpticalDrive);
    QVERIFY(cdrom);
    // A copy of all properties taken before the call, to be compared as a whole afterwards.
    const Properties before = device->allProperties();
    QSignalSpy pressed(cdrom, &FakeCdrom::ejectPressed);
    QSignalSpy done(cdrom, &FakeCdrom::ejectDone);
    QSignalSpy changes(device.get(), &FakeDevice::propertyChanged);
    QVERIFY(!cdrom->eject());
    QCOMPARE(pressed.count() + done.count() + changes.count(), 0);
    QCOMPARE(device->allProperties(), before);
    // ejectRequested is not a signal of this class, so there is nothing to spy on; a lookup by
    // signature gives -1.
    QCOMPARE(cdrom->metaObject()->indexOfSignal("ejectRequested(QString)"), -1);
}

// Runs with a QCoreApplication, so no display is needed. The class with Q_OBJECT is defined in a
// .cpp file, so moc's output has to be included after it.
QTEST_GUILESS_MAIN(TestFakeStorage)
#include "tst_fakestorage.moc"
