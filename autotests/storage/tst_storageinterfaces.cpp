/*
 * Tests the six storage frontends (block, access, drive, volume, optical drive, disc) against
 * machines described in files for the fake backend. A test makes a device, asks it for a frontend
 * and compares what the frontend returns or emits with what the fake object behind it holds. Some
 * tests delete or drive that fake object directly to see the defaults and the relays. Frontends
 * must be made through the helpers that announce the warnings about missing signals, once for each
 * frontend, before the warning is due. Path lookup, drive usage and queries over many devices are
 * covered as well.
 */
#include <Vorlix/Block>
#include <Vorlix/Device>
#include <Vorlix/OpticalDisc>
#include <Vorlix/OpticalDrive>
#include <Vorlix/StorageAccess>
#include <Vorlix/StorageDrive>
#include <Vorlix/StorageVolume>
#include <Vorlix/private/backendaccess_p.h>
#include <Vorlix/private/fakehw/fakecdrom.h>
#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakemanager.h>
#include <Vorlix/private/fakehw/fakestorageaccess.h>

#include "testhelpers.h"

#include <QMetaEnum>
#include <QMetaProperty>
#include <QtTest>

#include <memory>

using namespace Vorlix;
using Vorlix::BackendAccess::backendDevice;
using Vorlix::Backends::Fake::FakeCdrom;
using Vorlix::Backends::Fake::FakeDevice;
using Vorlix::Backends::Fake::FakeDeviceInterface;
using Vorlix::Backends::Fake::FakeManager;
using Vorlix::Backends::Fake::FakeStorageAccess;

// Must be a string literal, because P "/one" relies on the compiler joining neighbouring literals.
#define P VORLIX_FAKE_UDI_PREFIX

namespace
{
// Spells a bool for the event log of mountSignals().
QString yesNo(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Announces one warning to come. QTest fails a test whose announced message never arrives, so a
// call also demands the warning, and two warnings need two calls.
void expectMissingSignal(const char *fakeClass, const char *signature)
{
    const QString text = QStringLiteral("QObject::connect: No such signal Vorlix::Backends::Fake::")
        + QLatin1String(fakeClass) + QStringLiteral("::") + QLatin1String(signature);
    // The signature contains parentheses, so the text is escaped. The pattern is tied to the start
    // of the message but not to its end, which leaves room for whatever Qt adds after the
    // signature.
    QTest::ignoreMessage(
        QtWarningMsg, QRegularExpression(QLatin1Char('^') + QRegularExpression::escape(text)));
}

// The fake storage access leaves both repair notifications to the contract.
void expectMissingRepairSignals()
{
    expectMissingSignal("FakeStorageAccess", "repairRequested(QString)");
    expectMissingSignal("FakeStorageAccess", "repairDone(Vorlix::ErrorType,QVariant,QString)");
}

// The warnings come while as() makes the frontend, so they must be announced first. Call this once
// for a device: a later request returns the frontend already made, and the warnings announced for
// it would never come.
Vorlix::StorageAccess *createStorageAccess(Device &device)
{
    expectMissingRepairSignals();
    return device.as<Vorlix::StorageAccess>();
}

// The frontend of @p type, created now: the fake backend lacks some relayed signals, and
// the object system says so once per connection.
DeviceInterface *createFrontend(Device &device, DeviceInterface::Type type)
{
    // Just these two types lack a relayed signal in the fake backend; for the other types nothing
    // is announced. The same rule of one call for each device and type holds here.
    if (type == DeviceInterface::StorageAccess) {
        expectMissingRepairSignals();
    } else if (type == DeviceInterface::OpticalDrive) {
        expectMissingSignal("FakeCdrom", "ejectRequested(QString)");
    }
    return device.asDeviceInterface(type);
}

// Gives tests access to the object behind the frontend, to change its properties, delete its
// interfaces or emit its signals. The result is null if the backend device is of another class.
FakeDevice *fakeDevice(const Device &device)
{
    return qobject_cast<FakeDevice *>(backendDevice(device));
}

// Finds a class by its full name, such as "Vorlix::Block", so that test rows can carry plain text.
// An unlisted name gives nullptr, which declarations() turns into a failure; a class added to the
// rows has to be added here too.
const QMetaObject *metaObjectOf(const QString &className)
{
    const QMetaObject *const classes[] = {
        &Vorlix::StorageAccess::staticMetaObject,
        &Vorlix::Block::staticMetaObject,
        &Vorlix::StorageDrive::staticMetaObject,
        &Vorlix::StorageVolume::staticMetaObject,
        &Vorlix::OpticalDrive::staticMetaObject,
        &Vorlix::OpticalDisc::staticMetaObject,
    };
    for (const QMetaObject *mo : classes) {
        if (className == QLatin1String(mo->className())) {
            return mo;
        }
    }
    return nullptr;
}

// Keeps the enum, flags or list type inside the variant. The tests compare the type as well as the
// value, so an enumerator stored as a plain int would not match.
template<typename E>
QVariant value(E e)
{
    return QVariant::fromValue(e);
}

// Adds a row to the current data table, whose columns must be UDI, type, property and expected
// value in this order. For "usb_disk/part1" and "label" the row is called "usb_disk/part1 label",
// and the UDI column gets the prefix and a slash in front.
void addProperty(
    const char *udi, DeviceInterface::Type type, const char *property, const QVariant &expected)
{
    QTest::addRow("%s %s", udi, property)
        << (QStringLiteral(P "/") + QLatin1String(udi)) << type << QByteArray(property) << expected;
}
}

// Tests that touch devices run their body through runInFreshThread(): the announced warnings come
// when a frontend is first made, so none may be left from an earlier test.
class TestStorageInterfaces : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void declarations_data();
    void declarations();
    void frontendClasses();
    void readsThroughFrontend_data();
    void readsThroughFrontend();
    void defaultsWithoutBackend_data();
    void defaultsWithoutBackend();
    void operationsWithoutBackend();
    void encryptedContainer();
    void mountSignals_data();
    void mountSignals();
    void opticalRelays();
    void missingRelaysWarnOnCreationOnly();
    void storageAccessFromPath_data();
    void storageAccessFromPath();
    void storageAccessFromPathWithoutBackend();
    void isInUse_data();
    void isInUse();
    void inUseFollowsMounting();
    void propertyChecks_data();
    void propertyChecks();
};

// The machine for tests that name no other. Those that need another call setMachine() again before
// they start their thread.
void TestStorageInterfaces::init()
{
    setMachine(testData("storage-machine.xml"));
}

// The lists follow the order of declaration in the classes and are compared as a whole, so moving,
// adding or renaming a property or an enum means changing the row.
void TestStorageInterfaces::declarations_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QStringList>("properties"); // "type name", "!" after constant ones
    QTest::addColumn<QStringList>("enums"); // "*" after flag types
    QTest::addRow("StorageAccess")
        << QStringLiteral("Vorlix::StorageAccess")
        << QStringList { QStringLiteral("bool accessible"), QStringLiteral("QString filePath"),
               QStringLiteral("bool ignored"), QStringLiteral("bool encrypted") }
        << QStringList {};
    QTest::addRow("Block") << QStringLiteral("Vorlix::Block")
                           << QStringList { QStringLiteral("int major"),
                                  QStringLiteral("int minor"), QStringLiteral("QString device") }
                           << QStringList {};
    // The time of detection is the one property in these tables marked as constant; the time of
    // media detection is not, since a medium can come later.
    QTest::addRow("StorageDrive")
        << QStringLiteral("Vorlix::StorageDrive")
        << QStringList { QStringLiteral("Vorlix::StorageDrive::Bus bus"),
               QStringLiteral("Vorlix::StorageDrive::DriveType driveType"),
               QStringLiteral("bool removable"), QStringLiteral("bool hotpluggable"),
               QStringLiteral("bool inUse"), QStringLiteral("qulonglong size"),
               QStringLiteral("QDateTime timeDetected!"),
               QStringLiteral("QDateTime timeMediaDetected") }
        << QStringList { QStringLiteral("Bus"), QStringLiteral("DriveType") };
    QTest::addRow("StorageVolume")
        << QStringLiteral("Vorlix::StorageVolume")
        << QStringList { QStringLiteral("bool ignored"),
               QStringLiteral("Vorlix::StorageVolume::UsageType usage"),
               QStringLiteral("QString fsType"), QStringLiteral("QString label"),
               QStringLiteral("QString uuid"), QStringLiteral("qulonglong size") }
        << QStringList { QStringLiteral("UsageType") };
    // Just the class's own properties are listed. Those inherited from the drive, such as the bus,
    // are left out because declarations() starts counting after the base classes. An enum and the
    // flags type built on it make two entries.
    QTest::addRow("OpticalDrive")
        << QStringLiteral("Vorlix::OpticalDrive")
        << QStringList { QStringLiteral("QFlags<Vorlix::OpticalDrive::MediumType> supportedMedia"),
               QStringLiteral("int readSpeed"), QStringLiteral("int writeSpeed"),
               QStringLiteral("QList<int> writeSpeeds") }
        << QStringList { QStringLiteral("MediumType"), QStringLiteral("MediumTypes*") };
    QTest::addRow("OpticalDisc")
        << QStringLiteral("Vorlix::OpticalDisc")
        << QStringList { QStringLiteral(
                             "QFlags<Vorlix::OpticalDisc::ContentType> availableContent"),
               QStringLiteral("Vorlix::OpticalDisc::DiscType discType"),
               QStringLiteral("bool appendable"), QStringLiteral("bool blank"),
               QStringLiteral("bool rewritable"), QStringLiteral("qulonglong capacity") }
        << QStringList { QStringLiteral("ContentType"), QStringLiteral("ContentTypes*"),
               QStringLiteral("DiscType") };
}

// Predicates read these by name and convert enumerator names through them.
void TestStorageInterfaces::declarations()
{
    QFETCH(QString, className);
    QFETCH(QStringList, properties);
    QFETCH(QStringList, enums);
    const QMetaObject *mo = metaObjectOf(className);
    QVERIFY(mo);
    QStringList actual;
    // The offset is the number of inherited properties, so the loop sees just what this class
    // declares.
    for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
        const QMetaProperty property = mo->property(i);
        // A property here must be readable, without a setter and without a notify signal; adding
        // either to a class fails this line.
        QVERIFY(property.isReadable() && !property.isWritable() && !property.hasNotifySignal());
        // Builds entries in the form of the table, such as "int major" or "QDateTime
        // timeDetected!".
        actual << QLatin1String(property.typeName()) + QLatin1Char(' ')
                + QLatin1String(property.name()) + QLatin1String(property.isConstant() ? "!" : "");
    }
    QCOMPARE(actual, properties);
    QStringList actualEnums;
    // As with the properties, inherited enums are skipped by starting at the offset.
    for (int i = mo->enumeratorOffset(); i < mo->enumeratorCount(); ++i) {
        const QMetaEnum e = mo->enumerator(i);
        actualEnums << QLatin1String(e.name()) + QLatin1String(e.isFlag() ? "*" : "");
    }
    QCOMPARE(actualEnums, enums);
}

// A request is answered with the class of the type asked for, never with a subclass.
void TestStorageInterfaces::frontendClasses()
{
    runInFreshThread([] {
        Device device(QStringLiteral(P "/everything"));
        // The device offers the six types at once, so a request could be met by the wrong object
        // if types were mixed up. Each type is listed once, which keeps the warnings announced by
        // createFrontend() in step with the frontends made.
        const std::pair<DeviceInterface::Type, const char *> expected[] = {
            { DeviceInterface::Block, "Vorlix::Block" },
            { DeviceInterface::StorageAccess, "Vorlix::StorageAccess" },
            { DeviceInterface::StorageDrive, "Vorlix::StorageDrive" },
            { DeviceInterface::OpticalDrive, "Vorlix::OpticalDrive" },
            { DeviceInterface::StorageVolume, "Vorlix::StorageVolume" },
            { DeviceInterface::OpticalDisc, "Vorlix::OpticalDisc" },
        };
        for (const auto &[type, className] : expected) {
            const DeviceInterface *iface = createFrontend(device, type);
            QVERIFY(iface);
            QCOMPARE(iface->metaObject()->className(), className);
            QVERIFY(iface->isValid());
        }
        QVERIFY(device.as<Vorlix::OpticalDrive>());
        // An optical drive is also a storage drive, and one already exists for this device at this
        // point. The request for the base type must still give the plain class.
        QCOMPARE(device.as<Vorlix::StorageDrive>()->metaObject(),
            &Vorlix::StorageDrive::staticMetaObject);
    });
}

void TestStorageInterfaces::readsThroughFrontend_data()
{
    QTest::addColumn<QString>("udi");
    QTest::addColumn<DeviceInterface::Type>("type");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("expected");
    using T = DeviceInterface;
    // Fixed in UTC, so that the comparison does not depend on the time zone of the host.
    const QDateTime detected(QDate(2024, 3, 1), QTime(10, 20, 30), Qt::UTC);
    const QDateTime mediaDetected(QDate(2024, 3, 1), QTime(11, 0), Qt::UTC);

    addProperty("usb_disk", T::Block, "major", 8);
    addProperty("usb_disk", T::Block, "minor", 16);
    addProperty("usb_disk", T::Block, "device", QStringLiteral("/dev/sdb"));
    addProperty("usb_disk", T::StorageDrive, "bus", value(StorageDrive::Usb));
    addProperty("usb_disk", T::StorageDrive, "driveType", value(StorageDrive::SdMmc));
    addProperty("usb_disk", T::StorageDrive, "removable", true);
    addProperty("usb_disk", T::StorageDrive, "hotpluggable", true);
    // The cast is needed twice over: the number does not fit into 32 bits, and the type has to be
    // that of the property.
    addProperty("usb_disk", T::StorageDrive, "size", qulonglong(8000000000000));
    addProperty("usb_disk", T::StorageDrive, "timeDetected", detected);
    addProperty("usb_disk", T::StorageDrive, "timeMediaDetected", mediaDetected);

    addProperty("usb_disk/part1", T::Block, "minor", 17);
    addProperty("usb_disk/part1", T::StorageVolume, "ignored", false);
    addProperty("usb_disk/part1", T::StorageVolume, "usage", value(StorageVolume::FileSystem));
    addProperty("usb_disk/part1", T::StorageVolume, "fsType", QStringLiteral("vfat"));
    addProperty("usb_disk/part1", T::StorageVolume, "label", QStringLiteral("STICK"));
    addProperty("usb_disk/part1", T::StorageVolume, "uuid", QStringLiteral("ab12-cd34-ef"));
    addProperty("usb_disk/part1", T::StorageVolume, "size", qulonglong(4294967296));
    addProperty("usb_disk/part1", T::StorageAccess, "accessible", false);
    // The path is reported although the volume is not accessible, as the row before shows; a path
    // alone does not tell that something is mounted.
    addProperty("usb_disk/part1", T::StorageAccess, "filePath", QStringLiteral("/media/STICK"));
    addProperty("usb_disk/part1", T::StorageAccess, "ignored", false);
    addProperty("usb_disk/part1", T::StorageAccess, "encrypted", true);

    // The expected value is wrapped as the flags type. Combining two enumerators without it would
    // not give the type that the property has.
    addProperty("dvd_writer", T::OpticalDrive, "supportedMedia",
        value(OpticalDrive::MediumTypes(OpticalDrive::Cdr | OpticalDrive::Dvd)));
    addProperty("dvd_writer", T::OpticalDrive, "readSpeed", 5540);
    addProperty("dvd_writer", T::OpticalDrive, "writeSpeed", 2770);
    addProperty("dvd_writer", T::OpticalDrive, "writeSpeeds", value(QList<int> { 2770, 1385 }));
    // Inherited getters go to the same backend object.
    addProperty("dvd_writer", T::OpticalDrive, "bus", value(StorageDrive::Sata));
    addProperty("dvd_writer", T::OpticalDrive, "driveType", value(StorageDrive::CdromDrive));
    // QObject::property() answers an unknown name with an invalid variant, which equals the empty
    // one here in type and value.
    addProperty("dvd_writer", T::OpticalDrive, "major", QVariant()); // not a block frontend
    addProperty("dvd_writer", T::StorageDrive, "bus", value(StorageDrive::Sata));
    addProperty("dvd_writer", T::Block, "device", QStringLiteral("/dev/sr0"));

    addProperty("dvd_writer/disc", T::OpticalDisc, "availableContent",
        value(OpticalDisc::ContentTypes(OpticalDisc::Data | OpticalDisc::VideoDvd)));
    addProperty(
        "dvd_writer/disc", T::OpticalDisc, "discType", value(OpticalDisc::DvdPlusRewritable));
    addProperty("dvd_writer/disc", T::OpticalDisc, "appendable", true);
    addProperty("dvd_writer/disc", T::OpticalDisc, "blank", false);
    addProperty("dvd_writer/disc", T::OpticalDisc, "rewritable", true);
    addProperty("dvd_writer/disc", T::OpticalDisc, "capacity", qulonglong(4700000000));
    // A disc is a volume too, so the volume's getters must work through the disc frontend.
    addProperty("dvd_writer/disc", T::OpticalDisc, "usage", value(StorageVolume::FileSystem));
    addProperty("dvd_writer/disc", T::OpticalDisc, "fsType", QStringLiteral("udf"));
    addProperty("everything", T::OpticalDisc, "discType", value(OpticalDisc::UnknownDiscType));
}

void TestStorageInterfaces::readsThroughFrontend()
{
    QFETCH(QString, udi);
    QFETCH(DeviceInterface::Type, type);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, expected);
    runInFreshThread([&] {
        Device device(udi);
        DeviceInterface *iface = createFrontend(device, type);
        QVERIFY(iface);
        // Reads by name through the meta-object, which covers the declared property together with
        // its getter.
        const QVariant actual = iface->property(property.constData());
        // QVariant can call numbers of different types equal, such as an int 8 and a qulonglong 8.
        // Comparing the types first catches a property declared with the wrong one.
        QCOMPARE(actual.metaType(), expected.metaType());
        QCOMPARE(actual, expected);
    });
}

// Lists what each getter returns once the object behind the frontend is gone. Values are mostly
// zero, empty or false; the exceptions are chosen enumerators and the ignored flag.
void TestStorageInterfaces::defaultsWithoutBackend_data()
{
    QTest::addColumn<DeviceInterface::Type>("type");
    QTest::addColumn<QByteArray>("property");
    QTest::addColumn<QVariant>("expected");
    using T = DeviceInterface;
    // Names the row after the type and the property, for example "Block major", and fills the
    // three columns in the order declared above.
    const auto row = [](T::Type type, const char *property, const QVariant &expected) {
        QTest::addRow("%s %s", T::typeToString(type).toLatin1().constData(), property)
            << type << QByteArray(property) << expected;
    };
    row(T::StorageAccess, "accessible", false);
    row(T::StorageAccess, "filePath", QString());
    // This default is true, unlike the other flags: storage that nothing describes any more counts
    // as ignored. The same holds for volumes and discs below.
    row(T::StorageAccess, "ignored", true);
    row(T::StorageAccess, "encrypted", false);
    row(T::Block, "major", 0);
    row(T::Block, "minor", 0);
    row(T::Block, "device", QString());
    row(T::StorageDrive, "bus", value(StorageDrive::Platform));
    row(T::StorageDrive, "driveType", value(StorageDrive::HardDisk));
    row(T::StorageDrive, "removable", false);
    row(T::StorageDrive, "hotpluggable", false);
    row(T::StorageDrive, "size", qulonglong(0));
    row(T::StorageDrive, "timeDetected", QDateTime());
    row(T::StorageDrive, "timeMediaDetected", QDateTime());
    row(T::StorageVolume, "ignored", true);
    row(T::StorageVolume, "usage", value(StorageVolume::Unused));
    row(T::StorageVolume, "fsType", QString());
    row(T::StorageVolume, "label", QString());
    row(T::StorageVolume, "uuid", QString());
    row(T::StorageVolume, "size", qulonglong(0));
    row(T::OpticalDrive, "supportedMedia", value(OpticalDrive::MediumTypes()));
    row(T::OpticalDrive, "readSpeed", 0);
    row(T::OpticalDrive, "writeSpeed", 0);
    row(T::OpticalDrive, "writeSpeeds", value(QList<int>()));
    // The inherited getter falls back to the drive's default also when it is called on an optical
    // drive.
    row(T::OpticalDrive, "bus", value(StorageDrive::Platform));
    row(T::OpticalDisc, "availableContent", value(OpticalDisc::ContentTypes()));
    row(T::OpticalDisc, "discType", value(OpticalDisc::UnknownDiscType));
    row(T::OpticalDisc, "appendable", false);
    row(T::OpticalDisc, "blank", false);
    row(T::OpticalDisc, "rewritable", false);
    row(T::OpticalDisc, "capacity", qulonglong(0));
    row(T::OpticalDisc, "ignored", true);
    row(T::OpticalDisc, "usage", value(StorageVolume::Unused));
}

// The fake device stays; only the interface object behind the frontend is deleted.
void TestStorageInterfaces::defaultsWithoutBackend()
{
    QFETCH(DeviceInterface::Type, type);
    QFETCH(QByteArray, property);
    QFETCH(QVariant, expected);
    runInFreshThread([&] {
        Device device(QStringLiteral(P "/everything"));
        DeviceInterface *iface = createFrontend(device, type);
        QVERIFY(iface);
        // Just one frontend was made for this device in this thread, so exactly one interface
        // object may hang below the fake device. The count makes sure that the right one is
        // deleted.
        const QList<FakeDeviceInterface *> backends
            = fakeDevice(device)->findChildren<FakeDeviceInterface *>(Qt::FindDirectChildrenOnly);
        QCOMPARE(backends.size(), 1);
        delete backends.constFirst();
        // Losing the backend object makes the frontend invalid but does not destroy it. The device
        // stays valid and goes on handing out the same frontend instead of making a new one.
        QVERIFY(!iface->isValid());
        QVERIFY(device.isValid());
        QCOMPARE(device.asDeviceInterface(type), iface);
        // The read goes through the now empty frontend, so it must return the default and must not
        // reach for the deleted object.
        const QVariant actual = iface->property(property.constData());
        QCOMPARE(actual.metaType(), expected.metaType());
        QCOMPARE(actual, expected);
    });
}

// Three frontends of one device lose their backend objects together. After that an operation must
// return false, and a lookup an invalid device, without a crash.
void TestStorageInterfaces::operationsWithoutBackend()
{
    runInFreshThread([] {
        Device device(QStringLiteral(P "/everything"));
        auto *access = createStorageAccess(device);
        auto *drive = static_cast<Vorlix::OpticalDrive *>(
            createFrontend(device, DeviceInterface::OpticalDrive));
        auto *volume = device.as<Vorlix::StorageVolume>();
        QVERIFY(access && drive && volume);
        QVERIFY(access->isAccessible()); // "isMounted" is true in the file
        // The spy listens before the objects are deleted, so the relay it relies on existed and
        // must have ended with them.
        QSignalSpy accessibility(access, &Vorlix::StorageAccess::accessibilityChanged);

        qDeleteAll(fakeDevice(device)->findChildren<FakeDeviceInterface *>());
        QVERIFY(!access->isValid() && !drive->isValid() && !volume->isValid());
        QVERIFY(!access->setup());
        QVERIFY(!access->teardown());
        QVERIFY(!access->canCheck());
        QVERIFY(!access->check());
        QVERIFY(!access->canRepair());
        QVERIFY(!access->repair());
        QVERIFY(!drive->eject());
        QVERIFY(!drive->isInUse());
        // The container is a device in its own right. None is found here, so both its validity and
        // its UDI are checked.
        QVERIFY(!volume->encryptedContainer().isValid());
        QVERIFY(volume->encryptedContainer().udi().isEmpty());

        // No relays remain: a change of the fake device reaches nobody.
        QVERIFY(fakeDevice(device)->setProperty(QStringLiteral("isMounted"), false));
        QCOMPARE(accessibility.count(), 0);
    });
}

void TestStorageInterfaces::encryptedContainer()
{
    runInFreshThread([] {
        // The file names a container, but the fake volume never reports one.
        const Device device(QStringLiteral(P "/usb_disk/part1"));
        const auto *volume = device.as<Vorlix::StorageVolume>();
        QVERIFY(volume);
        QVERIFY(!volume->encryptedContainer().isValid());
        QVERIFY(volume->encryptedContainer().udi().isEmpty());
        // Shows that devices of this machine can be found at all, so the invalid container above
        // does not come from a machine that failed to load.
        QVERIFY(Device(QStringLiteral(P "/usb_disk")).isValid());
    });
}

// The two devices differ because the test needs the opposite state at the start: the partition is
// unmounted in the file, while the other device is mounted.
void TestStorageInterfaces::mountSignals_data()
{
    QTest::addColumn<QString>("udi");
    QTest::addColumn<bool>("mount"); // setup() when true, teardown() otherwise
    QTest::addRow("mount") << QStringLiteral(P "/usb_disk/part1") << true;
    QTest::addRow("unmount") << QStringLiteral(P "/everything") << false;
}

// All that a fake mount or unmount shows callers: one accessibilityChanged, delivered
// inside the call, with the new state already readable.
void TestStorageInterfaces::mountSignals()
{
    QFETCH(QString, udi);
    QFETCH(bool, mount);
    runInFreshThread([&] {
        Device device(udi);
        auto *access = createStorageAccess(device);
        QVERIFY(access);
        // Guards the starting state. A request for the state already reached is refused and would
        // leave the log empty.
        QCOMPARE(access->isAccessible(), !mount);

        // True just while setup() or teardown() runs. An entry made then ends in " inside", a
        // later one in " after", which tells direct delivery from delayed delivery.
        bool inCall = false;
        QStringList log;
        const auto record = [&](const QString &event) {
            log << event + (inCall ? QStringLiteral(" inside") : QStringLiteral(" after"));
        };
        using SA = Vorlix::StorageAccess;
        // Reads the state and the emblem from within the signal, since a receiver must already see
        // the new values. The entry holds the signal's own value, whether the UDI is right, the
        // state read back and the emblems.
        connect(access, &SA::accessibilityChanged, access, [&](bool accessible, const QString &at) {
            record(QStringLiteral("accessibilityChanged(%1, %2) reads %3 %4")
                       .arg(yesNo(accessible), yesNo(at == udi), yesNo(access->isAccessible()),
                           device.emblems().join(QLatin1Char(','))));
        });
        // Makes a handler that logs just the name of its signal. None of the signals connected to
        // it below may appear in the expected log, so one that is sent fails the comparison.
        const auto logAs
            = [&](const char *name) { return [&, name] { record(QLatin1String(name)); }; };
        connect(access, &SA::setupRequested, access, logAs("setupRequested"));
        connect(access, &SA::teardownRequested, access, logAs("teardownRequested"));
        connect(access, &SA::setupDone, access, logAs("setupDone"));
        connect(access, &SA::teardownDone, access, logAs("teardownDone"));
        connect(access, &SA::repairRequested, access, logAs("repairRequested"));
        connect(access, &SA::repairDone, access, logAs("repairDone"));

        // A fake storage access on another copy of the same device announces it too.
        std::unique_ptr<QObject> otherCopy(FakeManager::threadManager()->createDevice(udi));
        auto *otherDevice = qobject_cast<FakeDevice *>(otherCopy.get());
        auto *other = qobject_cast<FakeStorageAccess *>(
            otherDevice->createDeviceInterface(DeviceInterface::StorageAccess));
        QVERIFY(other);
        connect(other, &FakeStorageAccess::accessibilityChanged, other, [&](bool accessible) {
            record(QStringLiteral("other copy %1").arg(yesNo(accessible)));
        });

        inCall = true;
        QVERIFY(mount ? access->setup() : access->teardown());
        inCall = false;
        const QString state = mount ? QStringLiteral("true") : QStringLiteral("false");
        const QString emblem
            = mount ? QStringLiteral("emblem-mounted") : QStringLiteral("emblem-unmounted");
        // For the mount row the log must read "accessibilityChanged(true, true) reads true
        // emblem-mounted inside", then "other copy true inside". The order of the two entries
        // counts, and a further one from any connected signal would be a failure.
        QCOMPARE(log,
            (QStringList {
                QStringLiteral("accessibilityChanged(%1, true) reads %1 %2 inside")
                    .arg(state, emblem),
                QStringLiteral("other copy %1 inside").arg(state),
            }));

        // Repeating the request is refused silently.
        log.clear();
        // The state was reached by the first call, so the same request now returns false and emits
        // nothing.
        QVERIFY(!(mount ? access->setup() : access->teardown()));
        QVERIFY(log.isEmpty());
    });
}

void TestStorageInterfaces::opticalRelays()
{
    runInFreshThread([] {
        const QString udi = QStringLiteral(P "/dvd_writer");
        Device device(udi);
        auto *drive = static_cast<Vorlix::OpticalDrive *>(
            createFrontend(device, DeviceInterface::OpticalDrive));
        QVERIFY(drive);
        // The fake object exists because the frontend was made just before; the test emits its
        // signals by hand.
        auto *cdrom = fakeDevice(device)->findChild<FakeCdrom *>();
        QVERIFY(cdrom);
        QSignalSpy pressed(drive, &Vorlix::OpticalDrive::ejectPressed);
        QSignalSpy done(drive, &Vorlix::OpticalDrive::ejectDone);
        QSignalSpy requested(drive, &Vorlix::OpticalDrive::ejectRequested);

        // The fake drive refuses to eject and stays silent about it, so the relays cannot be
        // tested through eject() itself.
        QVERIFY(!drive->eject());
        QCOMPARE(pressed.count() + done.count() + requested.count(), 0);

        // Sent from the backend object, the two signals must come out of the frontend once each,
        // with their arguments unchanged.
        Q_EMIT cdrom->ejectPressed(udi);
        Q_EMIT cdrom->ejectDone(Vorlix::NoError, QVariant(), udi);
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(pressed.at(0), QVariantList { udi });
        QCOMPARE(done.count(), 1);
        QCOMPARE(done.at(0).at(0).value<Vorlix::ErrorType>(), Vorlix::NoError);
        // The error data was sent as an invalid variant and must arrive as one.
        QVERIFY(!done.at(0).at(1).value<QVariant>().isValid());
        QCOMPARE(done.at(0).at(2), QVariant(udi));
        // The fake drive has no such signal, so nothing can be relayed, and the other two must not
        // set it off.
        QCOMPARE(requested.count(), 0);
    });
}

// The relays are connected once something listens, but a backend lacking a signal is still
// told of when the frontend is made, once; listening later adds no warning and no relay.
void TestStorageInterfaces::missingRelaysWarnOnCreationOnly()
{
    runInFreshThread([] {
        Device volume(QStringLiteral(P "/usb_disk/part1"));
        Device writer(QStringLiteral(P "/dvd_writer"));
        auto *access = createStorageAccess(volume); // expects the two warnings
        auto *drive = static_cast<Vorlix::OpticalDrive *>(
            createFrontend(writer, DeviceInterface::OpticalDrive));
        QVERIFY(access && drive);
        // Matches any warning that has text. It is set after the frontends were made, so their
        // announced warnings are over and a further one from the connections below fails the test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));

        using SA = Vorlix::StorageAccess;
        // Each spy is a listener that can bring a relay into being, also for the signals the fake
        // backend lacks.
        QSignalSpy repairDone(access, &SA::repairDone);
        QSignalSpy repairRequested(access, &SA::repairRequested);
        QSignalSpy accessibility(access, &SA::accessibilityChanged);
        QSignalSpy requested(drive, &Vorlix::OpticalDrive::ejectRequested);
        QSignalSpy done(drive, &Vorlix::OpticalDrive::ejectDone);
        QVERIFY(access->setup());
        Q_EMIT fakeDevice(writer)->findChild<FakeCdrom *>()->ejectDone(
            Vorlix::NoError, QVariant(), writer.udi());
        // A count of exactly 1 shows that the relay exists and was not connected twice.
        QCOMPARE(accessibility.count(), 1);
        QCOMPARE(done.count(), 1);
        QCOMPARE(repairDone.count() + repairRequested.count() + requested.count(), 0);
    });
}

// A row gives mount points to four devices and names the one whose storage must be found for a
// path. The comparison is one of text: the longest mount point that ends at a slash or at the end
// of the path wins.
void TestStorageInterfaces::storageAccessFromPath_data()
{
    QTest::addColumn<QStringList>("mountPoints"); // of a, b, c, d; empty for none
    QTest::addColumn<QString>("usageOfC");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected"); // the last UDI component, empty for no device
    const QString table = QStringLiteral("partitiontable");
    // Leaves c and d without a mount point unless the row gives one, as most rows need just a and
    // b.
    const auto mounts = [](const char *a, const char *b, const char *c = "", const char *d = "") {
        return QStringList { QLatin1String(a), QLatin1String(b), QLatin1String(c),
            QLatin1String(d) };
    };
    // Without a usage of its own, a row makes c a partition table, which is never returned. That
    // keeps c out of the rows that do not deal with it.
    const auto row = [&](const char *name, const QStringList &mountPoints, const char *path,
                         const char *expected, const QString &usageOfC = QString()) {
        // The name goes through "%s" because addRow() takes a format string.
        QTest::addRow("%s", name) << mountPoints << (usageOfC.isEmpty() ? table : usageOfC)
                                  << QString::fromLatin1(path) << QString::fromLatin1(expected);
    };
    row("root holds every absolute path", mounts("/", ""), "/home/user", "a");
    row("root holds itself", mounts("/", ""), "/", "a");
    // Nothing is made absolute: "media/x" is matched against the mount point "media" as it stands,
    // and in the next row "home/user" is not below "/".
    row("relative path", mounts("/", "media"), "media/x", "b");
    row("relative path outside", mounts("/", ""), "home/user", "");
    row("empty path", mounts("/", ""), "", "");
    row("nothing mounted", mounts("", ""), "/home", "");
    // This row and the next give the same mount points in both orders, so the length must decide
    // and not the order of the devices.
    row("longer mount point wins", mounts("/", "/mnt/data"), "/mnt/data/file", "b");
    row("longer mount point wins later", mounts("/mnt/data", "/"), "/mnt/data/file", "a");
    row("mount point itself", mounts("/", "/mnt/data"), "/mnt/data", "b");
    // Four rows for a slash at the end of the mount point, of the path, of both or of neither
    // side. It must not change the answer.
    row("mount point with slash, path inside", mounts("/", "/mnt/data/"), "/mnt/data/file", "b");
    row("mount point with slash, path with slash", mounts("/", "/mnt/data/"), "/mnt/data/", "b");
    row("mount point with slash names itself", mounts("/", "/mnt/data/"), "/mnt/data", "b");
    row("mount point without slash, path with slash", mounts("/", "/mnt/data"), "/mnt/data/", "b");
    // "/mnt/dat" is the beginning of "/mnt/data/file", but the next character is "a" and not a
    // slash. So b does not match and the root on a is found.
    row("other character after mount point", mounts("/", "/mnt/dat"), "/mnt/data/file", "a");
    row("near miss without root", mounts("", "/mnt/dat"), "/mnt/data/file", "");
    row("longer path than mount point", mounts("", "/mnt/data/file"), "/mnt/data", "");
    // With equal mount points the device that comes first keeps its place; a later one must be
    // longer to replace it.
    row("same mount point, first wins", mounts("/mnt/data", "/mnt/data"), "/mnt/data/x", "a");
    row("same root, first wins", mounts("/", "/"), "/x", "a");
    // The slash at the end does not count as length. Taken as text, "/mnt/data/" with 10
    // characters would beat "/mnt/data" with 9 and b would win; here it is a tie, and the first
    // device is returned. The next row swaps the two.
    row("with and without slash, first wins", mounts("/mnt/data", "/mnt/data/"), "/mnt/data/x",
        "a");
    row("with and without slash, first wins again", mounts("/mnt/data/", "/mnt/data"),
        "/mnt/data/x", "a");
    // Paths are not tidied up first. "/mnt//data/x" does not begin with "/mnt/data" and falls to
    // the root, while "/mnt/data/../x" does and stays with b, although it leads out of that
    // directory.
    row("doubled slash taken as it is", mounts("/", "/mnt/data"), "/mnt//data/x", "a");
    row("parent reference taken as it is", mounts("/", "/mnt/data"), "/mnt/data/../x", "b");
    row("letter case matters", mounts("/", "/mnt/data"), "/Mnt/data/x", "a");
    // Here c has the longest match but is a partition table, so the next best, b, is returned.
    row("partition table never returned", mounts("/", "/mnt", "/mnt/data"), "/mnt/data/x", "b");
    row("unused volume never returned", mounts("", "", "/mnt/data"), "/mnt/data/x", "",
        QStringLiteral("unused"));
    // The fake device's usage is text in its own spelling. "FileSystem" is the enumerator's name
    // and not that spelling, so c is passed over, whereas "filesystem" in the next row makes it
    // count.
    row("usage written as enumerator name", mounts("", "", "/mnt/data"), "/mnt/data/x", "",
        QStringLiteral("FileSystem"));
    row("file system usage of c", mounts("", "", "/mnt/data"), "/mnt/data/x", "c",
        QStringLiteral("filesystem"));
    // Here d has storage access without being a volume, so there is no usage to rule it out and
    // its longer mount point wins over b.
    row("storage without volume", mounts("/", "/net", "", "/net/share"), "/net/share/doc", "d");
}

void TestStorageInterfaces::storageAccessFromPath()
{
    QFETCH(QStringList, mountPoints);
    QFETCH(QString, usageOfC);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    setMachine(testData("storage-paths.xml"));
    runInFreshThread([&] {
        const char *names[] = { "a", "b", "c", "d" };
        for (int i = 0; i < 4; ++i) {
            Device device(QStringLiteral(P "/") + QLatin1String(names[i]));
            // Makes the four frontends before the lookup, so that the warnings fall due here,
            // where they are announced.
            QVERIFY(createFrontend(device, DeviceInterface::StorageAccess));
            FakeDevice *fake = fakeDevice(device);
            // An empty entry sets nothing and leaves the device as the file describes it.
            if (!mountPoints.at(i).isEmpty()) {
                fake->setProperty(QStringLiteral("mountPoint"), mountPoints.at(i));
            }
            // Index 2 is c, the one device whose usage the rows vary.
            if (i == 2) {
                fake->setProperty(QStringLiteral("usage"), usageOfC);
            }
        }
        const Device found = Device::storageAccessFromPath(path);
        // No match gives an invalid device with an empty UDI, not a null pointer or an error.
        QCOMPARE(found.isValid(), !expected.isEmpty());
        QCOMPARE(found.udi(), expected.isEmpty() ? QString() : QStringLiteral(P "/") + expected);
    });
}

void TestStorageInterfaces::storageAccessFromPathWithoutBackend()
{
    // An empty name sets no machine file; even the root path must then find nothing.
    setMachine(QString());
    runInFreshThread(
        [] { QVERIFY(!Device::storageAccessFromPath(QStringLiteral("/")).isValid()); });
}

// A drive is in use if its own storage or that of a direct child is mounted. The last column names
// the devices whose storage access the question brings into being.
void TestStorageInterfaces::isInUse_data()
{
    QTest::addColumn<QString>("drive");
    QTest::addColumn<bool>("inUse");
    QTest::addColumn<QStringList>("asked"); // the children whose storage access is read
    QTest::addRow("mounted and unmounted child") << QStringLiteral(
        P "/one") << true << QStringList { QStringLiteral(P "/one/a"), QStringLiteral(P "/one/b") };
    QTest::addRow("mounted grandchild only") << QStringLiteral(P "/two") << false << QStringList {};
    QTest::addRow("no children") << QStringLiteral(P "/three") << false << QStringList {};
    QTest::addRow("own file system mounted")
        << QStringLiteral(P "/four") << true << QStringList { QStringLiteral(P "/four") };
}

void TestStorageInterfaces::isInUse()
{
    QFETCH(QString, drive);
    QFETCH(bool, inUse);
    QFETCH(QStringList, asked);
    setMachine(testData("storage-inuse.xml"));
    runInFreshThread([&] {
        Device device(drive);
        const auto *storage = device.as<Vorlix::StorageDrive>();
        QVERIFY(storage);
        // isInUse() makes these frontends itself, and each of them warns twice. An announced
        // warning that does not come is a failure, so this also demands that the devices named are
        // really asked.
        for (int i = 0; i < asked.size(); ++i) {
            expectMissingRepairSignals();
        }
        QCOMPARE(storage->isInUse(), inUse);
        // The property must agree with the getter. The frontends exist by now, so no further
        // warnings are announced.
        QCOMPARE(storage->property("inUse"), QVariant(inUse));
        // Every child is asked, also after a mounted one was found.
        for (const QString &child : asked) {
            // Exactly one fake storage access below each device named shows that it was asked and
            // that the second question made no other.
            QCOMPARE(fakeDevice(Device(child))->findChildren<FakeStorageAccess *>().size(), 1);
        }
    });
}

void TestStorageInterfaces::inUseFollowsMounting()
{
    setMachine(testData("storage-inuse.xml"));
    runInFreshThread([] {
        Device one(QStringLiteral(P "/one"));
        Device a(QStringLiteral(P "/one/a"));
        Device b(QStringLiteral(P "/one/b"));
        Device inner(QStringLiteral(P "/one/b/inner"));
        // The three frontends are made before the drive is asked, so their warnings are over and
        // isInUse() finds them ready.
        auto *mountedA = createStorageAccess(a);
        auto *mountedB = createStorageAccess(b);
        auto *mountedInner = createStorageAccess(inner);
        const auto *drive = one.as<Vorlix::StorageDrive>();
        QVERIFY(mountedA && mountedB && mountedInner && drive);
        QVERIFY(drive->isInUse());
        // With a unmounted no direct child is mounted, so the answer turns to false on the same
        // drive frontend, although the device below b still is.
        QVERIFY(mountedA->teardown());
        QVERIFY(!drive->isInUse());
        QVERIFY(mountedInner->isAccessible()); // a grandchild does not count
        // The other child now makes the drive busy: one mounted child is enough, whichever it is.
        QVERIFY(mountedB->setup());
        QVERIFY(drive->isInUse());
        QVERIFY(mountedB->teardown());
        QVERIFY(!drive->isInUse());
    });
}

// Each query runs over the devices of storage-predicates.xml. The number in the second column is
// that of the optical drive frontends made while it is answered.
void TestStorageInterfaces::propertyChecks_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("opticalDrives"); // frontends made, each missing one relay
    QTest::addColumn<QStringList>("expected");
    const auto udis = [](std::initializer_list<const char *> names) {
        QStringList list;
        for (const char *name : names) {
            list << QStringLiteral(P "/") + QLatin1String(name);
        }
        return list;
    };
    // The same property is asked for by enumerator name and, in the next row, by the number 2;
    // both must find the same volume.
    QTest::addRow("usage by name")
        << QStringLiteral("StorageVolume.usage == 'FileSystem'") << 0 << udis({ "volume_fs" });
    QTest::addRow("usage by number")
        << QStringLiteral("StorageVolume.usage == 2") << 0 << udis({ "volume_fs" });
    // Names are compared with their letter case. A name the enum does not have matches no device
    // at all.
    QTest::addRow("usage by unknown key")
        << QStringLiteral("StorageVolume.usage == 'Filesystem'") << 0 << QStringList {};
    // The operator tests bits: 24 is 16 + 8 and 9 is 8 + 1, so both share the bit 8 with the mask,
    // just as 8 itself does.
    QTest::addRow("major mask") << QStringLiteral("Block.major & 8") << 0
                                << udis({ "major24", "major8", "major9" });
    QTest::addRow("unknown disc type")
        << QStringLiteral("OpticalDisc.discType == 'UnknownDiscType'") << 0
        << udis({ "disc_unknown" });
    QTest::addRow("disc type") << QStringLiteral("OpticalDisc.discType == 'DvdRom'") << 0
                               << udis({ "disc_dvd" });
    // One shared medium is enough. The next row shows that drive_dvd supports exactly Dvdr and
    // Dvd, and of this mask it has just Dvd, yet it is found. The file's three optical drives are
    // asked, hence three warnings.
    QTest::addRow("media mask") << QStringLiteral("OpticalDrive.supportedMedia & 'Dvd|Cdr'") << 3
                                << udis({ "drive_bd", "drive_dvd" });
    // Equality wants the whole set and nothing more, so drive_bd, found by the mask, is not found
    // here.
    QTest::addRow("media equal") << QStringLiteral("OpticalDrive.supportedMedia == 'Dvdr|Dvd'") << 3
                                 << udis({ "drive_dvd" });
    QTest::addRow("bus") << QStringLiteral("StorageDrive.bus == 'Usb'") << 0
                         << udis({ "drive_bd", "drive_usb" });
    // Asking whether a device is an optical drive makes no frontend of that type, and the bus is
    // read through the plain drive. So no warning is expected, although an optical drive is found.
    QTest::addRow("optical drive on usb")
        << QStringLiteral("[IS OpticalDrive AND StorageDrive.bus == 'Usb']") << 0
        << udis({ "drive_bd" });
}

void TestStorageInterfaces::propertyChecks()
{
    QFETCH(QString, query);
    QFETCH(int, opticalDrives);
    QFETCH(QStringList, expected);
    setMachine(testData("storage-predicates.xml"));
    runInFreshThread([&] {
        // Announced before the query, since the frontends are made while it runs. A wrong number
        // in the row fails the test if fewer warnings come than were announced.
        for (int i = 0; i < opticalDrives; ++i) {
            expectMissingSignal("FakeCdrom", "ejectRequested(QString)");
        }
        QStringList found;
        const QList<Device> devices = Device::listFromQuery(query);
        for (const Device &device : devices) {
            found << device.udi();
        }
        // The lists are compared in order, so the devices must be returned in the sequence the row
        // gives.
        QCOMPARE(found, expected);
    });
}

QTEST_GUILESS_MAIN(TestStorageInterfaces)
#include "tst_storageinterfaces.moc"
