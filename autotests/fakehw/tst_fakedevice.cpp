/*
 * Pins how a single FakeDevice behaves and how the Convert helpers read its values, with each
 * device built directly from a UDI and a property map, so no machine file or manager takes part.
 * Rows filled by a slot ending in _data are fetched by column name in the slot it is named after,
 * which runs once for each row. Changes are observed from outside, through return values and
 * signal spies, and a spy must be attached before the change it counts. The conversion tables at
 * the end also explain device behaviour seen earlier, such as what a device without an interface
 * list offers.
 */
#include <Vorlix/DeviceInterface>
#include <Vorlix/private/fakehw/fakeconversions_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>

#include <QtTest>

using Vorlix::DeviceInterface;
using Vorlix::Backends::Fake::FakeDevice;
namespace Convert = Vorlix::Backends::Fake::Convert;
using Properties = QMap<QString, QVariant>;
using Changes = QMap<QString, int>;

// Each slot builds its own devices, so no state passes from one slot or row to the next and they
// can be run singly or reordered.
class TestFakeDevice : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void contract();
    void interfaceList_data();
    void interfaceList();
    void icon_data();
    void icon();
    void emblems();
    void changeMaps();
    void brokenAndLock();
    void copiesShareState();
    void createDeviceInterface();
    void conversions_data();
    void conversions();
    void listRule();
};

// The three texts given to the constructor come back through the named getters. The name serves as
// product and also as description and display name, since nothing more specific is set here.
void TestFakeDevice::contract()
{
    FakeDevice device(QStringLiteral("/org/vorlix/fakehw/d"),
        { { QStringLiteral("parent"), QStringLiteral("/org/vorlix/fakehw/p") },
            { QStringLiteral("vendor"), QStringLiteral("ACME") },
            { QStringLiteral("name"), QStringLiteral("Widget") } });
    QCOMPARE(device.udi(), QStringLiteral("/org/vorlix/fakehw/d"));
    QCOMPARE(device.parentUdi(), QStringLiteral("/org/vorlix/fakehw/p"));
    QCOMPARE(device.vendor(), QStringLiteral("ACME"));
    QCOMPARE(device.product(), QStringLiteral("Widget"));
    QCOMPARE(device.description(), QStringLiteral("Widget"));
    QCOMPARE(device.displayName(), device.description());

    // Reading absent keys never creates them.
    const Properties before = device.allProperties();
    // An absent key reads as an invalid QVariant. The whole map is compared after both lookups, so
    // a getter that inserts a default entry, as the non-const QMap subscript does, would fail
    // here.
    QVERIFY(!device.property(QStringLiteral("missing")).isValid());
    QVERIFY(!device.propertyExists(QStringLiteral("missing")));
    QCOMPARE(device.allProperties(), before);
}

// The interfaces column is a QVariant rather than a string so that a row can tell a key that is
// not set from one set to an empty text. The number columns hold plain int because some rows ask
// for values that have no enumerator.
void TestFakeDevice::interfaceList_data()
{
    QTest::addColumn<QVariant>("interfaces");
    QTest::addColumn<QList<int>>("offered");
    QTest::addColumn<QList<int>>("notOffered");
    using T = DeviceInterface;
    // GenericInterface is offered without being listed. The number 11 is not, because this list
    // has two named entries and no empty one.
    QTest::addRow("plain") << QVariant(QStringLiteral("Block,StorageVolume"))
                           << QList<int> { T::Block, T::StorageVolume, T::GenericInterface }
                           << QList<int> { T::StorageAccess, T::Unknown, 11 };
    // Splitting at the comma leaves the second entry as a blank followed by StorageVolume, and
    // that does not equal the type's name. White space is dropped only at the ends of the whole
    // text, as the next row shows.
    QTest::addRow("blank after comma")
        << QVariant(QStringLiteral("Block, StorageVolume"))
        << QList<int> { T::Block, T::GenericInterface } << QList<int> { T::StorageVolume };
    QTest::addRow("outer white space") << QVariant(QStringLiteral("  Battery \n"))
                                       << QList<int> { T::Battery } << QList<int> { T::Block };
    QTest::addRow("case matters") << QVariant(QStringLiteral("battery"))
                                  << QList<int> { T::GenericInterface }
                                  << QList<int> { T::Battery };
    // Unknown and Last can be matched by name like other types, but listing them does not open the
    // list to numbers without a name.
    QTest::addRow("named Unknown and Last")
        << QVariant(QStringLiteral("Unknown,Last"))
        << QList<int> { T::Unknown, T::Last, T::GenericInterface }
        << QList<int> { T::Block, 11, 0xfffe };
    // The empty entry matches every number without an enumerator name.
    QTest::addRow("absent") << QVariant() << QList<int> { T::GenericInterface, 11, 13, 99 }
                            << QList<int> { T::Unknown, T::Block, T::Last };
    // An empty text splits into one empty entry, so it gives the same answers as an absent key.
    QTest::addRow("empty") << QVariant(QString()) << QList<int> { T::GenericInterface, 13 }
                           << QList<int> { T::Processor };
}

void TestFakeDevice::interfaceList()
{
    QFETCH(QVariant, interfaces);
    QFETCH(QList<int>, offered);
    QFETCH(QList<int>, notOffered);
    Properties properties { { QStringLiteral("name"), QStringLiteral("x") } };
    // For the absent row the key is left out of the map altogether, rather than stored with an
    // invalid value. The name entry keeps the map from being empty in that case.
    if (interfaces.isValid()) {
        properties.insert(QStringLiteral("interfaces"), interfaces);
    }
    FakeDevice device(QStringLiteral("/org/vorlix/fakehw/d"), properties);
    // The cast lets numbers outside the enumeration reach the query, and the failing number is
    // printed because the row's name alone would not tell which one it was.
    for (int type : offered) {
        QVERIFY2(device.queryDeviceInterface(DeviceInterface::Type(type)),
            qPrintable(QString::number(type)));
    }
    for (int type : notOffered) {
        QVERIFY2(!device.queryDeviceInterface(DeviceInterface::Type(type)),
            qPrintable(QString::number(type)));
    }

    // Derived once: a later change of "interfaces" is announced but offers nothing new.
    QSignalSpy spy(&device, &FakeDevice::propertyChanged);
    // Camera appears in none of the rows, so the final refusal holds for each of them. The queries
    // above have already run, so this does not tell whether the list is derived in the constructor
    // or at the first query.
    QVERIFY(device.setProperty(QStringLiteral("interfaces"), QStringLiteral("Camera")));
    QCOMPARE(spy.count(), 1);
    QVERIFY(!device.queryDeviceInterface(DeviceInterface::Camera));
}

// The rows fix an order of precedence between interfaces. In those where two icons compete, the
// winner is listed after the loser: Block,StorageDrive,OpticalDrive must give the optical icon,
// which taking the first entry that has an icon would not.
void TestFakeDevice::icon_data()
{
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QString>("interfaces");
    QTest::addColumn<QString>("icon");
    const QString p = QStringLiteral("/org/vorlix/fakehw/p");
    // An empty parent decides before any interface is looked at, so even an optical drive at the
    // root gets the system icon.
    QTest::addRow("root") << QString() << QStringLiteral("OpticalDrive,Block")
                          << QStringLiteral("system");
    QTest::addRow("optical") << p << QStringLiteral("Block,StorageDrive,OpticalDrive")
                             << QStringLiteral("cdrom-unmount");
    QTest::addRow("player") << p << QStringLiteral("Camera,PortableMediaPlayer")
                            << QStringLiteral("ipod-unmount");
    QTest::addRow("camera") << p << QStringLiteral("Processor,Camera")
                            << QStringLiteral("camera-unmount");
    QTest::addRow("cpu") << p << QStringLiteral("Block,Processor") << QStringLiteral("cpu");
    QTest::addRow("drive") << p << QStringLiteral("Block,StorageDrive")
                           << QStringLiteral("hdd-unmount");
    QTest::addRow("block") << p << QStringLiteral("StorageVolume,Block")
                           << QStringLiteral("blockdevice");
    // Battery has no icon of its own in this choice and falls through to the general one.
    QTest::addRow("other") << p << QStringLiteral("Battery") << QStringLiteral("hwinfo");
}

void TestFakeDevice::icon()
{
    QFETCH(QString, parent);
    QFETCH(QString, interfaces);
    QFETCH(QString, icon);
    // The parent key is present in each row, and the root row gives it an empty value. A root is
    // thus recognised by the parent's text being empty, not by the key being absent.
    FakeDevice device(QStringLiteral("/org/vorlix/fakehw/d"),
        { { QStringLiteral("parent"), parent }, { QStringLiteral("interfaces"), interfaces } });
    QCOMPARE(device.icon(), icon);
}

// An emblem depends on two things: the device must offer StorageAccess, and isMounted then picks
// between the two emblems.
void TestFakeDevice::emblems()
{
    // The mounted flag alone gives no emblem, because this device does not list StorageAccess.
    FakeDevice plain(QStringLiteral("/org/vorlix/fakehw/a"),
        { { QStringLiteral("isMounted"), QStringLiteral("true") } });
    QCOMPARE(plain.emblems(), QStringList());

    FakeDevice volume(QStringLiteral("/org/vorlix/fakehw/v"),
        { { QStringLiteral("interfaces"), QStringLiteral("StorageAccess") },
            { QStringLiteral("isMounted"), QStringLiteral("false") } });
    QCOMPARE(volume.emblems(), QStringList { QStringLiteral("emblem-unmounted") });
    // The flag was the text false so far and is now a real bool. Both forms go through the same
    // reading, and the emblem is worked out anew at each call.
    volume.setProperty(QStringLiteral("isMounted"), true);
    QCOMPARE(volume.emblems(), QStringList { QStringLiteral("emblem-mounted") });
    // With the key gone the flag reads as false, so the volume shows as unmounted instead of
    // losing its emblem.
    volume.removeProperty(QStringLiteral("isMounted"));
    QCOMPARE(volume.emblems(), QStringList { QStringLiteral("emblem-unmounted") });
}

// Each signal carries a map from the changed key to a number: 1 for a key that was added, 0 for
// one that was given a value again and 2 for one that was removed.
void TestFakeDevice::changeMaps()
{
    FakeDevice device(QStringLiteral("/org/vorlix/fakehw/d"), { { QStringLiteral("a"), 1 } });
    QSignalSpy spy(&device, &FakeDevice::propertyChanged);
    const QString key = QStringLiteral("key");

    QVERIFY(device.setProperty(key, 5));
    QVERIFY(device.setProperty(key, 5)); // same value: still a modification
    QVERIFY(device.removeProperty(key));
    // Removing a key that is no longer there returns false and emits nothing, which is why the
    // count below is 3 after four calls.
    QVERIFY(!device.removeProperty(key));
    QCOMPARE(spy.count(), 3);
    QCOMPARE(spy.at(0).at(0).value<Changes>(), (Changes { { key, 1 } }));
    QCOMPARE(spy.at(1).at(0).value<Changes>(), (Changes { { key, 0 } }));
    QCOMPARE(spy.at(2).at(0).value<Changes>(), (Changes { { key, 2 } }));

    // Values keep the caller's type.
    device.setProperty(key, true);
    // The bool must not be turned into a text on the way in, although devices read from a machine
    // file hold texts.
    QCOMPARE(device.property(key).metaType(), QMetaType::fromType<bool>());
}

// Broken and locked are independent states. A lock only guards against a second lock, while a
// broken device refuses changes, locking and unlocking.
void TestFakeDevice::brokenAndLock()
{
    FakeDevice device(QStringLiteral("/org/vorlix/fakehw/d"), { { QStringLiteral("a"), 1 } });
    QSignalSpy changes(&device, &FakeDevice::propertyChanged);
    QSignalSpy conditions(&device, &FakeDevice::conditionRaised);

    QVERIFY(device.lock(QStringLiteral("first")));
    // Locks do not nest. The second attempt fails and leaves the first reason in place, so a
    // single unlock is enough to free the device.
    QVERIFY(!device.lock(QStringLiteral("second")));
    QCOMPARE(device.lockReason(), QStringLiteral("first"));
    QVERIFY(device.setProperty(QStringLiteral("a"), 2)); // a lock does not stop changes
    QVERIFY(device.unlock());
    QVERIFY(device.lockReason().isEmpty());
    QVERIFY(!device.unlock());

    device.setBroken(true);
    QVERIFY(device.isBroken());
    QVERIFY(!device.setProperty(QStringLiteral("a"), 3));
    QVERIFY(!device.removeProperty(QStringLiteral("a")));
    QVERIFY(!device.lock(QStringLiteral("r")));
    QVERIFY(!device.isLocked());
    // Conditions still get through on a broken device. The counts below therefore differ in
    // meaning: one change from before the break, and one condition raised during it.
    device.raiseCondition(QStringLiteral("x"), QStringLiteral("y"));
    QCOMPARE(device.property(QStringLiteral("a")), QVariant(2));
    QCOMPARE(changes.count(), 1);
    QCOMPARE(conditions.count(), 1);
    QCOMPARE(conditions.at(0), (QVariantList { QStringLiteral("x"), QStringLiteral("y") }));

    // The device is repaired first because a broken one cannot be locked. It is then broken while
    // locked, to show that unlock is refused and the lock stays.
    device.setBroken(false);
    QVERIFY(device.lock(QStringLiteral("r")));
    device.setBroken(true);
    QVERIFY(!device.unlock());
    QVERIFY(device.isLocked());
}

void TestFakeDevice::copiesShareState()
{
    // The original is on the heap so that it can be destroyed while the copy is still in use.
    auto *original
        = new FakeDevice(QStringLiteral("/org/vorlix/fakehw/d"), { { QStringLiteral("a"), 1 } });
    FakeDevice copy(*original);
    QSignalSpy originalSpy(original, &FakeDevice::propertyChanged);
    QSignalSpy copySpy(&copy, &FakeDevice::propertyChanged);
    QSignalSpy copyConditions(&copy, &FakeDevice::conditionRaised);

    QVERIFY(original->setProperty(QStringLiteral("a"), 2));
    original->raiseCondition(QStringLiteral("c"), QStringLiteral("r"));
    // One change gives one signal on each object, so a listener attached to either of them learns
    // of it exactly once.
    QCOMPARE(originalSpy.count(), 1);
    QCOMPARE(copySpy.count(), 1);
    QCOMPARE(copyConditions.count(), 1);
    QCOMPARE(copy.property(QStringLiteral("a")), QVariant(2));
    original->lock(QStringLiteral("why"));
    QCOMPARE(copy.lockReason(), QStringLiteral("why"));

    delete original; // the state lives on in the copy
    QVERIFY(copy.setProperty(QStringLiteral("b"), 3));
    // The count goes from 1 to 2: the first signal came from the change made through the original,
    // the second from the copy's own change after the original was destroyed. The lock set through
    // the original is still held as well.
    QCOMPARE(copySpy.count(), 2);
    QVERIFY(copy.isLocked());
}

void TestFakeDevice::createDeviceInterface()
{
    FakeDevice device(QStringLiteral("/org/vorlix/fakehw/d"),
        { { QStringLiteral("name"), QStringLiteral("x") } });
    // Offered through the empty entry, but no fake class exists for these numbers.
    QVERIFY(device.queryDeviceInterface(DeviceInterface::Type(11)));
    QVERIFY(!device.createDeviceInterface(DeviceInterface::Type(11)));
    // These two have enumerator names, so the empty entry does not match them and they are not
    // even offered here.
    QVERIFY(!device.createDeviceInterface(DeviceInterface::Unknown));
    QVERIFY(!device.createDeviceInterface(DeviceInterface::Last));
    QVERIFY(!device.createDeviceInterface(DeviceInterface::Battery)); // not offered
}

// Each row gives one stored value and what each of the five readers must make of it. The common
// rule is that a reader returns 0 when the value does not fit its type exactly, and never a
// wrapped, clipped or rounded number.
void TestFakeDevice::conversions_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("asBool");
    QTest::addColumn<int>("asInt");
    QTest::addColumn<qlonglong>("asLongLong");
    QTest::addColumn<qulonglong>("asULongLong");
    QTest::addColumn<double>("asDouble");
    auto text = [](const char *t) { return QVariant(QString::fromLatin1(t)); };
    QTest::addRow("absent") << QVariant() << false << 0 << 0LL << 0ULL << 0.0;
    QTest::addRow("empty") << text("") << false << 0 << 0LL << 0ULL << 0.0;
    QTest::addRow("zero") << text("0") << false << 0 << 0LL << 0ULL << 0.0;
    QTest::addRow("FALSE") << text("FALSE") << false << 0 << 0LL << 0ULL << 0.0;
    // The word is true for the boolean reader but is no number, so the others give 0. A stored
    // bool is different: the bool value row below reads as 1.
    QTest::addRow("true") << text("true") << true << 0 << 0LL << 0ULL << 0.0;
    // The boolean reader does not need the word true. A text that is neither empty, zero nor false
    // in any case counts as true.
    QTest::addRow("word") << text("yes") << true << 0 << 0LL << 0ULL << 0.0;
    QTest::addRow("42") << text("42") << true << 42 << 42LL << 42ULL << 42.0;
    // The unsigned reader gives 0 and not 18446744073709551609, which is what wrapping -7 to 64
    // bits would yield.
    QTest::addRow("-7") << text("-7") << true << -7 << -7LL << 0ULL << -7.0;
    QTest::addRow("2.5") << text("2.5") << true << 0 << 0LL << 0ULL << 2.5;
    // 99999999999 is above the int limit of 2147483647 but fits in 64 bits, so only the int reader
    // gives 0.
    QTest::addRow("int overflow") << text("99999999999") << true << 0 << 99999999999LL
                                  << 99999999999ULL << 99999999999.0;
    // This is 2^63, one more than the signed 64-bit maximum, so it fits the unsigned reader alone
    // among the integer ones. The next row is 2^64, one more than that reader's maximum.
    QTest::addRow("int64 overflow") << text("9223372036854775808") << true << 0 << 0LL
                                    << 9223372036854775808ULL << 9223372036854775808.0;
    QTest::addRow("uint64 overflow")
        << text("18446744073709551616") << true << 0 << 0LL << 0ULL << 18446744073709551616.0;
    QTest::addRow("int value") << QVariant(42) << true << 42 << 42LL << 42ULL << 42.0;
    QTest::addRow("bool value") << QVariant(true) << true << 1 << 1LL << 1ULL << 1.0;
    QTest::addRow("wide value") << QVariant(qlonglong(1) << 40) << true << 0 << (1LL << 40)
                                << (1ULL << 40) << double(1LL << 40);
    // Numbers stored as numbers: a number that does not fit reads as 0, as text does.
    QTest::addRow("negative value") << QVariant(-1) << true << -1 << -1LL << 0ULL << -1.0;
    QTest::addRow("negative wide value") << QVariant(-(qlonglong(1) << 40)) << true << 0
                                         << -(1LL << 40) << 0ULL << -double(1LL << 40);
    // 4000000000 fits an unsigned int but not an int. A plain cast would give -294967296 where the
    // reader must give 0.
    QTest::addRow("uint value") << QVariant(4000000000U) << true << 0 << 4000000000LL
                                << 4000000000ULL << 4000000000.0;
    QTest::addRow("uint64 max value")
        << QVariant(std::numeric_limits<qulonglong>::max()) << true << 0 << 0LL
        << std::numeric_limits<qulonglong>::max() << 18446744073709551615.0;
    QTest::addRow("whole real value") << QVariant(-3.0) << true << -3 << -3LL << 0ULL << -3.0;
    QTest::addRow("fraction value") << QVariant(2.5) << true << 0 << 0LL << 0ULL << 2.5;
    // The range has to be checked before a real is converted to an integer, since in C++
    // converting one that is out of range is undefined.
    QTest::addRow("huge real value") << QVariant(1e30) << true << 0 << 0LL << 0ULL << 1e30;
    // A double holds 2^63 exactly, while the signed maximum 2^63 - 1 rounds up to it. Comparing
    // with that maximum as a double would let this value pass as fitting.
    QTest::addRow("2^63 real value") << QVariant(9223372036854775808.0) << true << 0 << 0LL
                                     << 9223372036854775808ULL << 9223372036854775808.0;
    // Bytes are parsed as text, with the same results as the text row for -7.
    QTest::addRow("byte array value")
        << QVariant(QByteArray("-7")) << true << -7 << -7LL << 0ULL << -7.0;
}

void TestFakeDevice::conversions()
{
    QFETCH(QVariant, value);
    QFETCH(bool, asBool);
    QFETCH(int, asInt);
    QFETCH(qlonglong, asLongLong);
    QFETCH(qulonglong, asULongLong);
    QFETCH(double, asDouble);
    QCOMPARE(Convert::toBool(value), asBool);
    QCOMPARE(Convert::toInt(value), asInt);
    QCOMPARE(Convert::toLongLong(value), asLongLong);
    QCOMPARE(Convert::toULongLong(value), asULongLong);
    QCOMPARE(Convert::toDouble(value), asDouble);
}

// The second argument says whether white space at the ends of the whole text is dropped before it
// is split. Blanks beside a comma and empty entries are kept either way.
void TestFakeDevice::listRule()
{
    const QVariant text(QStringLiteral("  a ,, b  "));
    QCOMPARE(Convert::toList(text, true),
        (QStringList { QStringLiteral("a "), QString(), QStringLiteral(" b") }));
    QCOMPARE(Convert::toList(text, false),
        (QStringList { QStringLiteral("  a "), QString(), QStringLiteral(" b  ") }));
    // An absent value still gives one entry, an empty one, and not an empty list. Callers that
    // loop over the result thus run once, which is how a device without an interface list comes to
    // have an empty entry.
    QCOMPARE(Convert::toList(QVariant(), true), QStringList { QString() });
    // The text carries no zone and is read as local time, which the expected value uses as well.
    // Text that is no date, or no value, gives an invalid QDateTime and no default date.
    QCOMPARE(Convert::toDateTime(QStringLiteral("2024-02-29T13:14:15")),
        QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15)));
    QVERIFY(!Convert::toDateTime(QStringLiteral("yesterday")).isValid());
    QVERIFY(!Convert::toDateTime(QVariant()).isValid());
}

QTEST_GUILESS_MAIN(TestFakeDevice)
#include "tst_fakedevice.moc"
