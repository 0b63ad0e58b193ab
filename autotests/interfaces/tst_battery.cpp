/*
 * Checks the Battery interface of the library against a fake backend whose properties the tests
 * can rewrite. A test puts raw values into the fake device or calls a setter on the fake battery,
 * then reads the result through the Battery frontend or watches the signals relayed by it. The
 * scratch handle and its three pointers are set up once by initTestCase and shared from then on,
 * so values stored by one test are still there for the next, and a test has to store the keys its
 * result depends on. Tests that need an untouched or a damaged battery open their own Device on
 * another entry.
 */
#include "testhelpers.h"

#include <Vorlix/Battery>
#include <Vorlix/Device>
#include <Vorlix/private/backendaccess_p.h>
#include <Vorlix/private/fakehw/fakebattery.h>
#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakemanager.h>

#include <QtTest>

#include <limits>
#include <mutex>
#include <optional>

using namespace Vorlix;
using Backends::Fake::FakeBattery;
using Backends::Fake::FakeDevice;

namespace
{
// These UDIs have to match entries in interfaces-battery.xml. The entries are kept apart by use:
// this one is compared with fixed values in properties(), so no test may store anything in it.
const QString fullBattery = QStringLiteral(VORLIX_FAKE_UDI_PREFIX "/acpi_BAT0");
const QString bareBattery = QStringLiteral(VORLIX_FAKE_UDI_PREFIX "/acpi_BAT1");
// Loses its backend object for good in defaultsWithoutBackend, so no other test should rely on it.
const QString goneBattery = QStringLiteral(VORLIX_FAKE_UDI_PREFIX "/acpi_BAT2");
// The entry whose properties the tests overwrite freely; nothing may depend on its values from the
// machine file.
const QString scratchBattery = QStringLiteral(VORLIX_FAKE_UDI_PREFIX "/mouse_battery");

// Collects the one-argument form of chargeStateChanged, which only a connection by
// signature text can reach.
class ShortFormReceiver : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    // Has to be a real slot known to the meta-object system, because SLOT(take(int)) is looked up
    // by its text at run time.
    void take(int state) { states.append(state); }

public:
    // Kept in order of arrival, so a signal delivered twice shows up as a second entry.
    QList<int> states;
};
}

class TstBattery : public QObject
{
    Q_OBJECT

    // Created once the machine is set: the first handle creates the thread's registry.
    std::optional<Device> m_scratch;
    // Borrowed from m_scratch in initTestCase and not deleted here; it must not be used once
    // m_scratch is gone.
    Battery *m_battery = nullptr;
    // The backend object behind m_battery. What it emits is expected to come out of m_battery as
    // well.
    FakeBattery *m_fake = nullptr;
    // Holds the raw key and value pairs that m_fake converts on reading; also the source of
    // propertyChanged.
    FakeDevice *m_fakeDevice = nullptr;

private Q_SLOTS:
    // QtTest runs this before the other tests and skips them all if a check here fails, so they
    // can use the pointers without testing them again.
    void initTestCase()
    {
        // Has to be registered before the message appears. QtTest also reports a failure if the
        // message never comes, so this doubles as a check that the machine file is parsed.
        QTest::ignoreMessage(
            QtDebugMsg, QRegularExpression(QStringLiteral("Parsing fake computer XML")));
        setMachine(testData("interfaces-battery.xml"));
        m_scratch.emplace(scratchBattery);
        QVERIFY(m_scratch->isValid());
        m_battery = m_scratch->as<Battery>();
        QVERIFY(m_battery);
        m_fakeDevice = fakeDeviceOf(*m_scratch);
        // The fake battery is found as a child of the fake device, after as<Battery>() has been
        // called, an order the other tests keep too.
        m_fake = m_fakeDevice->findChild<FakeBattery *>();
        QVERIFY(m_fake);
    }

    void onlyBatteriesHaveOne()
    {
        QVERIFY(!Device(QStringLiteral(VORLIX_FAKE_UDI_PREFIX "/cpu0")).as<Battery>());
        Device device(fullBattery);
        // Compares pointers: two calls on one Device are equal only if the interface object is
        // kept and handed out again.
        QCOMPARE(device.as<Battery>(), device.as<Battery>());
        QCOMPARE(device.as<Battery>()->isValid(), true);
    }

    // Every property as the meta-object system sees it, read from a complete machine entry.
    void properties_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("typeName");
        QTest::addColumn<QByteArray>("notify"); // empty: a constant property
        QTest::addColumn<QVariant>("value");

        QTest::addRow("present") << QByteArray("present") << QByteArray("bool")
                                 << QByteArray("presentStateChanged(bool,QString)")
                                 << QVariant(true);
        QTest::addRow("type") << QByteArray("type") << QByteArray("Vorlix::Battery::BatteryType")
                              << QByteArray() << QVariant::fromValue(Battery::PrimaryBattery);
        QTest::addRow("chargePercent")
            << QByteArray("chargePercent") << QByteArray("int")
            << QByteArray("chargePercentChanged(int,QString)") << QVariant(50);
        QTest::addRow("capacity") << QByteArray("capacity") << QByteArray("int")
                                  << QByteArray("capacityChanged(int,QString)") << QVariant(93);
        QTest::addRow("rechargeable")
            << QByteArray("rechargeable") << QByteArray("bool") << QByteArray() << QVariant(true);
        QTest::addRow("powerSupply")
            << QByteArray("powerSupply") << QByteArray("bool")
            << QByteArray("powerSupplyStateChanged(bool,QString)") << QVariant(true);
        // The property has the enum type while its notify signal carries the state as a plain int,
        // so the two columns differ on purpose.
        QTest::addRow("chargeState")
            << QByteArray("chargeState") << QByteArray("Vorlix::Battery::ChargeState")
            << QByteArray("chargeStateChanged(int,QString)")
            << QVariant::fromValue(Battery::Discharging);
        // 9000000000 is above 2147483647, the largest 32-bit int, so a narrowing step anywhere on
        // the way would change the value.
        QTest::addRow("timeToEmpty") << QByteArray("timeToEmpty") << QByteArray("qlonglong")
                                     << QByteArray("timeToEmptyChanged(qlonglong,QString)")
                                     << QVariant(qlonglong(9000000000LL));
        QTest::addRow("timeToFull")
            << QByteArray("timeToFull") << QByteArray("qlonglong")
            << QByteArray("timeToFullChanged(qlonglong,QString)") << QVariant(qlonglong(0));
        QTest::addRow("energy") << QByteArray("energy") << QByteArray("double")
                                << QByteArray("energyChanged(double,QString)") << QVariant(35.5);
        QTest::addRow("energyFull")
            << QByteArray("energyFull") << QByteArray("double")
            << QByteArray("energyFullChanged(double,QString)") << QVariant(42.25);
        QTest::addRow("energyFullDesign")
            << QByteArray("energyFullDesign") << QByteArray("double")
            << QByteArray("energyFullDesignChanged(double,QString)") << QVariant(45.0);
        // A negative rate, to show that the sign survives the conversion.
        QTest::addRow("energyRate")
            << QByteArray("energyRate") << QByteArray("double")
            << QByteArray("energyRateChanged(double,QString)") << QVariant(-11.5);
        QTest::addRow("voltage") << QByteArray("voltage") << QByteArray("double")
                                 << QByteArray("voltageChanged(double,QString)") << QVariant(12.1);
        QTest::addRow("temperature")
            << QByteArray("temperature") << QByteArray("double")
            << QByteArray("temperatureChanged(double,QString)") << QVariant(31.5);
        QTest::addRow("technology")
            << QByteArray("technology") << QByteArray("Vorlix::Battery::Technology") << QByteArray()
            << QVariant::fromValue(Battery::LithiumPolymer);
        QTest::addRow("serial") << QByteArray("serial") << QByteArray("QString") << QByteArray()
                                << QVariant(QStringLiteral("BAT-0042"));
        QTest::addRow("remainingTime")
            << QByteArray("remainingTime") << QByteArray("qlonglong")
            << QByteArray("remainingTimeChanged(qlonglong,QString)") << QVariant(qlonglong(3599));
    }

    // Goes through QMetaObject instead of the getters, so type name, constness, notify signal and
    // value are checked as QML or other generic code would see them.
    void properties()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, typeName);
        QFETCH(QByteArray, notify);
        QFETCH(QVariant, value);

        Device device(fullBattery);
        Battery *battery = device.as<Battery>();
        QVERIFY(battery);
        const QMetaObject *mo = battery->metaObject();
        // An unknown name gives index -1 and from that an invalid property, which the next check
        // catches.
        const QMetaProperty property = mo->property(mo->indexOfProperty(name.constData()));
        QVERIFY(property.isValid());
        QCOMPARE(QByteArray(property.typeName()), typeName);
        QVERIFY(!property.isWritable());
        // The empty notify column marks a constant property, and the check works both ways: a
        // property with a notify signal must not be declared constant.
        QCOMPARE(property.isConstant(), notify.isEmpty());
        // For a property without a notify signal Qt returns an invalid method whose signature is
        // empty, so constant rows pass here too.
        QCOMPARE(property.notifySignal().methodSignature(), notify);
        QCOMPARE(property.read(battery), value);
    }

    // Among the values read here, three differ from those in defaultsWithoutBackend: capacity is 0
    // instead of 100, power supply is false instead of true, and the remaining time is 0 instead
    // of -1.
    void fakeAnswersForMissingKeys()
    {
        Device device(bareBattery);
        Battery *battery = device.as<Battery>();
        QVERIFY(battery);
        // Not the frontend's defaults: those apply only without a backend object.
        QCOMPARE(battery->capacity(), 0);
        QCOMPARE(battery->isPowerSupply(), false);
        QCOMPARE(battery->remainingTime(), 0);
        QCOMPARE(battery->isPresent(), false);
        QCOMPARE(battery->type(), Battery::UnknownBattery);
        QCOMPARE(battery->chargePercent(), 0);
        QCOMPARE(battery->chargeState(), Battery::NoCharge);
        QCOMPARE(battery->technology(), Battery::UnknownTechnology);
        QCOMPARE(battery->energy(), 0.0);
        QCOMPARE(battery->timeToEmpty(), 0);
        QCOMPARE(battery->serial(), QString());
    }

    // Covers a backend object that disappears while the frontend is still held: the getters must
    // fall back to fixed defaults instead of reaching through a dead pointer.
    void defaultsWithoutBackend()
    {
        Device device(goneBattery);
        Battery *battery = device.as<Battery>();
        QVERIFY(battery);
        // Read first to prove that the backend answers at this point. The 50 seen here and the 100
        // seen after the deletion cannot come from the same source.
        QCOMPARE(battery->capacity(), 50);
        delete fakeDeviceOf(device)->findChild<FakeBattery *>();
        QVERIFY(!battery->isValid());
        QCOMPARE(device.as<Battery>(), battery); // still cached, for good invalid

        QCOMPARE(battery->isPresent(), false);
        QCOMPARE(battery->type(), Battery::UnknownBattery);
        QCOMPARE(battery->chargePercent(), 0);
        QCOMPARE(battery->capacity(), 100);
        QCOMPARE(battery->isRechargeable(), false);
        QCOMPARE(battery->isPowerSupply(), true);
        QCOMPARE(battery->chargeState(), Battery::NoCharge);
        QCOMPARE(battery->timeToEmpty(), 0);
        QCOMPARE(battery->timeToFull(), 0);
        QCOMPARE(battery->technology(), Battery::UnknownTechnology);
        QCOMPARE(battery->energy(), 0.0);
        QCOMPARE(battery->energyFull(), 0.0);
        QCOMPARE(battery->energyFullDesign(), 0.0);
        QCOMPARE(battery->energyRate(), 0.0);
        QCOMPARE(battery->voltage(), 0.0);
        QCOMPARE(battery->temperature(), 0.0);
        QCOMPARE(battery->serial(), QString());
        // With no backend the answer is -1, which a caller can tell apart from the 0 given for a
        // missing or unreadable key.
        QCOMPARE(battery->remainingTime(), -1);
    }

    // The text is held in a QVariant so that a row can be an invalid variant, meaning no key at
    // all, as distinct from an empty string.
    void batteryTypeTable_data()
    {
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<Battery::BatteryType>("expected");

        const std::pair<const char *, Battery::BatteryType> known[] = {
            { "pda", Battery::PdaBattery },
            { "ups", Battery::UpsBattery },
            { "primary", Battery::PrimaryBattery },
            { "mouse", Battery::MouseBattery },
            { "keyboard", Battery::KeyboardBattery },
            { "keyboard_mouse", Battery::KeyboardMouseBattery },
            { "camera", Battery::CameraBattery },
            { "gaminginput", Battery::GamingInputBattery },
            { "bluetooth", Battery::BluetoothBattery },
            { "tablet", Battery::TabletBattery },
        };
        // addRow takes a printf-style format, so the name is passed through "%s" and not as the
        // format itself.
        for (const auto &entry : known) {
            QTest::addRow("%s", entry.first)
                << QVariant(QLatin1String(entry.first)) << entry.second;
        }
        // No text produces the phone, monitor, headphone, headset or touchpad kinds.
        QTest::addRow("phone") << QVariant(QStringLiteral("phone")) << Battery::UnknownBattery;
        // The match is exact: a capital letter, a leading blank or a hyphen in place of the
        // underscore is enough to give UnknownBattery.
        QTest::addRow("capitalised")
            << QVariant(QStringLiteral("Primary")) << Battery::UnknownBattery;
        QTest::addRow("leading-blank")
            << QVariant(QStringLiteral(" ups")) << Battery::UnknownBattery;
        QTest::addRow("hyphen") << QVariant(QStringLiteral("keyboard-mouse"))
                                << Battery::UnknownBattery;
        QTest::addRow("empty") << QVariant(QString()) << Battery::UnknownBattery;
        QTest::addRow("absent") << QVariant() << Battery::UnknownBattery;
    }

    // The type property is declared constant, yet the getter has to follow the key from row to
    // row, so the frontend must not remember its first answer.
    void batteryTypeTable()
    {
        QFETCH(QVariant, text);
        QFETCH(Battery::BatteryType, expected);
        storeOrRemove(m_fakeDevice, QStringLiteral("batteryType"), text);
        QCOMPARE(m_battery->type(), expected);
    }

    // Matching is case-sensitive, including the capital inside "fullyCharged". Unknown text ends
    // up as NoCharge, so that result alone does not show whether "noCharge" was really stored.
    void chargeStateTable_data()
    {
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<Battery::ChargeState>("expected");

        QTest::addRow("charging") << QVariant(QStringLiteral("charging")) << Battery::Charging;
        QTest::addRow("discharging")
            << QVariant(QStringLiteral("discharging")) << Battery::Discharging;
        QTest::addRow("fullyCharged")
            << QVariant(QStringLiteral("fullyCharged")) << Battery::FullyCharged;
        QTest::addRow("noCharge") << QVariant(QStringLiteral("noCharge")) << Battery::NoCharge;
        QTest::addRow("capitalised") << QVariant(QStringLiteral("Charging")) << Battery::NoCharge;
        QTest::addRow("lowercase-fully")
            << QVariant(QStringLiteral("fullycharged")) << Battery::NoCharge;
        QTest::addRow("empty") << QVariant(QString()) << Battery::NoCharge;
        QTest::addRow("absent") << QVariant() << Battery::NoCharge;
    }

    void chargeStateTable()
    {
        QFETCH(QVariant, text);
        QFETCH(Battery::ChargeState, expected);
        storeOrRemove(m_fakeDevice, QStringLiteral("chargeState"), text);
        QCOMPARE(m_battery->chargeState(), expected);
    }

    // The percentage is the current level times 100 divided by the last full level, cut toward
    // zero and not limited to 0 to 100. A last full level that is zero, negative, missing or not a
    // number gives 0.
    void chargePercent_data()
    {
        QTest::addColumn<QVariant>("lastFull");
        QTest::addColumn<QVariant>("current");
        QTest::addColumn<int>("expected");

        // Stores the number as a string, so the backend has to parse it. The integer-values row
        // stores real ints to cover the other path.
        const auto text = [](const char *t) { return QVariant(QLatin1String(t)); };
        QTest::addRow("half") << text("84") << text("42") << 50;
        // 1 * 100 / 3 is 33.3, which becomes 33.
        QTest::addRow("truncated") << text("3") << text("1") << 33;
        QTest::addRow("above-full") << text("100") << text("150") << 150;
        QTest::addRow("negative-level") << text("100") << text("-50") << -50;
        // -1 * 100 / 3 is -33.3 and has to give -33; rounding down would give -34.
        QTest::addRow("truncated-toward-zero") << text("3") << text("-1") << -33;
        // The divisor must be checked before the division; a full level of 0 is answered with 0.
        QTest::addRow("full-zero") << text("0") << text("50") << 0;
        QTest::addRow("full-negative") << text("-5") << text("50") << 0;
        QTest::addRow("full-absent") << QVariant() << text("50") << 0;
        QTest::addRow("full-not-a-number") << text("lots") << text("50") << 0;
        QTest::addRow("level-absent") << text("100") << QVariant() << 0;
        QTest::addRow("integer-values") << QVariant(200) << QVariant(50) << 25;
        // Level times 100 does not fit an int; the percentage still comes out exact.
        QTest::addRow("huge-level") << text("100000") << text("2000000000") << 2000000;
        // 2000000000 * 100 / 1 is 200000000000, too large for an int. The result stops at the
        // largest int and does not wrap round.
        QTest::addRow("beyond-int")
            << text("1") << text("2000000000") << std::numeric_limits<int>::max();
    }

    // Writes both keys for each row, since a level left over from the row before would change the
    // result.
    void chargePercent()
    {
        QFETCH(QVariant, lastFull);
        QFETCH(QVariant, current);
        QFETCH(int, expected);
        storeOrRemove(m_fakeDevice, QStringLiteral("lastFullLevel"), lastFull);
        storeOrRemove(m_fakeDevice, QStringLiteral("currentLevel"), current);
        QCOMPARE(m_battery->chargePercent(), expected);
    }

    // How the remaining keys convert, read back through the frontend's properties.
    void conversions_data()
    {
        QTest::addColumn<QByteArray>("property");
        // The backend key is listed apart from the property because the names can differ, as with
        // isPresent and present.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("expected");

        const auto text = [](const char *t) { return QVariant(QLatin1String(t)); };
        // The technology is stored as the number of the enum value. A name such as LithiumIon does
        // not parse and gives UnknownTechnology, as the next row shows.
        QTest::addRow("technology-number") << QByteArray("technology") << "technology" << text("6")
                                           << QVariant::fromValue(Battery::NickelMetalHydride);
        QTest::addRow("technology-name")
            << QByteArray("technology") << "technology" << text("LithiumIon")
            << QVariant::fromValue(Battery::UnknownTechnology);
        QTest::addRow("present-false-any-case")
            << QByteArray("present") << "isPresent" << text("FALSE") << QVariant(false);
        QTest::addRow("present-zero")
            << QByteArray("present") << "isPresent" << text("0") << QVariant(false);
        // "false" in any case and "0" count as false, while other text such as "yes" counts as
        // true.
        QTest::addRow("present-other-text")
            << QByteArray("present") << "isPresent" << text("yes") << QVariant(true);
        // A number too large for an int gives 0 here. It is not held at the maximum, unlike the
        // computed percentage.
        QTest::addRow("capacity-too-big")
            << QByteArray("capacity") << "capacity" << text("99999999999") << QVariant(0);
        QTest::addRow("time-64bit") << QByteArray("timeToFull") << "timeToFull"
                                    << text("-9000000000") << QVariant(qlonglong(-9000000000LL));
        QTest::addRow("time-not-a-number") << QByteArray("remainingTime") << "remainingTime"
                                           << text("soon") << QVariant(qlonglong(0));
        QTest::addRow("double-exponent")
            << QByteArray("voltage") << "voltage" << text("1.5e1") << QVariant(15.0);
        QTest::addRow("double-not-a-number")
            << QByteArray("energyRate") << "energyRate" << text("fast") << QVariant(0.0);
        // Leading, trailing and doubled blanks must survive; the serial is neither trimmed nor
        // simplified.
        QTest::addRow("serial-kept-as-is") << QByteArray("serial") << "serial" << text(" a  b ")
                                           << QVariant(QStringLiteral(" a  b "));
    }

    void conversions()
    {
        QFETCH(QByteArray, property);
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        QFETCH(QVariant, expected);
        storeOrRemove(m_fakeDevice, key, stored);
        QCOMPARE(m_battery->property(property.constData()), expected);
    }

    // Each backend emission comes out once, with the backend's own arguments, also when
    // nothing changed.
    void relaysEverySignal_data()
    {
        QTest::addColumn<QByteArray>("signature");
        // The variant must hold exactly the type of the signal's first parameter, because its type
        // name and raw data are handed to invoke() as they are.
        QTest::addColumn<QVariant>("value");

        QTest::addRow("present") << QByteArray("presentStateChanged(bool,QString)")
                                 << QVariant(true);
        QTest::addRow("chargePercent")
            << QByteArray("chargePercentChanged(int,QString)") << QVariant(77);
        QTest::addRow("capacity") << QByteArray("capacityChanged(int,QString)") << QVariant(88);
        QTest::addRow("powerSupply")
            << QByteArray("powerSupplyStateChanged(bool,QString)") << QVariant(false);
        QTest::addRow("chargeState")
            << QByteArray("chargeStateChanged(int,QString)") << QVariant(9);
        // 1LL << 40 is 1099511627776, which needs more than 32 bits.
        QTest::addRow("timeToEmpty") << QByteArray("timeToEmptyChanged(qlonglong,QString)")
                                     << QVariant(qlonglong(1LL << 40));
        QTest::addRow("timeToFull")
            << QByteArray("timeToFullChanged(qlonglong,QString)") << QVariant(qlonglong(-3));
        QTest::addRow("energy") << QByteArray("energyChanged(double,QString)") << QVariant(1.25);
        QTest::addRow("energyFull")
            << QByteArray("energyFullChanged(double,QString)") << QVariant(2.5);
        QTest::addRow("energyFullDesign")
            << QByteArray("energyFullDesignChanged(double,QString)") << QVariant(3.75);
        QTest::addRow("energyRate")
            << QByteArray("energyRateChanged(double,QString)") << QVariant(-4.0);
        QTest::addRow("voltage") << QByteArray("voltageChanged(double,QString)") << QVariant(5.5);
        QTest::addRow("temperature")
            << QByteArray("temperatureChanged(double,QString)") << QVariant(-6.5);
        QTest::addRow("remainingTime")
            << QByteArray("remainingTimeChanged(qlonglong,QString)") << QVariant(qlonglong(7));
    }

    // The same signature text is looked up on the frontend and on the backend, so a row also fails
    // if the two declarations drift apart.
    void relaysEverySignal()
    {
        QFETCH(QByteArray, signature);
        QFETCH(QVariant, value);

        const QMetaObject *fmo = m_battery->metaObject();
        const QMetaMethod frontendSignal = fmo->method(fmo->indexOfSignal(signature.constData()));
        QVERIFY(frontendSignal.isValid());
        const QMetaObject *bmo = m_fake->metaObject();
        const QMetaMethod backendSignal = bmo->method(bmo->indexOfSignal(signature.constData()));
        // A missing signal gives an invalid method, whose type is Method and not Signal, so this
        // check covers that case too.
        QCOMPARE(backendSignal.methodType(), QMetaMethod::Signal);

        QSignalSpy spy(m_battery, frontendSignal);
        QVERIFY(spy.isValid());
        // Not the device's UDI: the relay passes the backend's text through untouched.
        const QString udi = QStringLiteral("any text");
        // The second round repeats the same value; a relay that dropped repeats would leave the
        // count at 1.
        for (int i = 0; i < 2; ++i) {
            // The argument only points into value, which therefore has to outlive the call. With a
            // direct connection the signal is delivered before invoke() returns, so the spy can be
            // read at once.
            QVERIFY(backendSignal.invoke(m_fake, Qt::DirectConnection,
                QGenericArgument(value.typeName(), value.constData()), Q_ARG(QString, udi)));
        }
        QCOMPARE(spy.count(), 2);
        // as_const keeps the loop from detaching the list that the spy is built on.
        for (const QList<QVariant> &arguments : std::as_const(spy)) {
            QCOMPARE(arguments, (QList<QVariant> { value, udi }));
        }
    }

    // One backend emission has to reach a receiver of the short form and a spy on the full form,
    // once each, with the UDI simply left out for the former.
    void chargeStateShortForm()
    {
        QSignalSpy longForm(m_battery, &Battery::chargeStateChanged);
        ShortFormReceiver receiver;
        // Signatures stay as written: the object system quotes them in its warnings.
        // clang-format off
        QVERIFY(connect(m_battery, SIGNAL(chargeStateChanged(int)), &receiver, SLOT(take(int))));
        // clang-format on

        Q_EMIT m_fake->chargeStateChanged(2, m_scratch->udi());
        QCOMPARE(receiver.states, QList<int> { 2 });
        QCOMPARE(longForm.count(), 1);
        QCOMPARE(longForm.at(0), (QList<QVariant> { 2, m_scratch->udi() }));

        // The short form is the same signal with an empty UDI.
        QSignalSpy direct(m_battery, &Battery::chargeStateChanged);
        // longForm and receiver are still connected and already hold the first emission. The new
        // spy starts empty, so its index 0 is this one.
        Q_EMIT m_battery->chargeStateChanged(3);
        QCOMPARE(direct.at(0), (QList<QVariant> { 3, QString() }));
    }

    // A receiver of the short form alone is enough for the relay: it is the same signal.
    void shortFormAloneIsRelayed()
    {
        // The new thread gets a registry of its own, so this Battery is a separate object from
        // those in the main thread, and the short-form connections below are the first this test
        // makes on it. Everything is created and used inside the lambda so that no object crosses
        // threads.
        runInFreshThread([] {
            Device device(fullBattery);
            auto *battery = device.as<Battery>();
            QVERIFY(battery);
            auto *fake = fakeDeviceOf(device)->findChild<FakeBattery *>();
            QVERIFY(fake);
            ShortFormReceiver receiver;
            // clang-format off
            QSignalSpy spy(battery, SIGNAL(chargeStateChanged(int)));
            QVERIFY(connect(battery, SIGNAL(chargeStateChanged(int)), &receiver, SLOT(take(int))));
            // clang-format on
            Q_EMIT fake->chargeStateChanged(1, device.udi());
            QCOMPARE(receiver.states, QList<int> { 1 });
            QCOMPARE(spy.count(), 1);
            // A spy on the short form records one argument, so the UDI sent by the backend does
            // not appear here.
            QCOMPARE(spy.at(0), QList<QVariant> { 1 });
        });
    }

    // text is what the setter must leave under the chargeState key, and readBack is what the
    // frontend makes of that text.
    void setChargeState_data()
    {
        QTest::addColumn<int>("state");
        QTest::addColumn<QString>("text");
        QTest::addColumn<Battery::ChargeState>("readBack");

        QTest::addRow("NoCharge") << int(Battery::NoCharge) << "noCharge" << Battery::NoCharge;
        QTest::addRow("Charging") << int(Battery::Charging) << "charging" << Battery::Charging;
        QTest::addRow("Discharging")
            << int(Battery::Discharging) << "discharging" << Battery::Discharging;
        QTest::addRow("FullyCharged")
            << int(Battery::FullyCharged) << "fullyCharged" << Battery::FullyCharged;
        // A value outside the enum is stored as empty text and so reads back as NoCharge, while
        // the signal still carries the 7.
        QTest::addRow("out-of-range") << 7 << "" << Battery::NoCharge;
    }

    void setChargeState()
    {
        QFETCH(int, state);
        QFETCH(QString, text);
        QFETCH(Battery::ChargeState, readBack);

        // Both signals append to one list, so the final comparison checks their order as well as
        // their content.
        QStringList events;
        // Ends both connections when the test returns, also after a failed check. It is declared
        // after events and so destroyed before it, which matters because the lambdas hold a
        // reference to that list.
        QObject context;
        connect(m_fakeDevice, &FakeDevice::propertyChanged, &context,
            [&events](const QMap<QString, int> &changes) {
                // firstKey() needs a non-empty map. The setter changes a single key, so the first
                // one is enough.
                events << QStringLiteral("property ") + changes.firstKey();
            });
        connect(m_battery, &Battery::chargeStateChanged, &context,
            [&events](int newState, const QString &udi) {
                events << QStringLiteral("state %1 %2").arg(newState).arg(udi);
            });

        // By name, the way a test script drives the fake.
        QVERIFY(QMetaObject::invokeMethod(m_fake, "setChargeState",
            Q_ARG(Vorlix::Battery::ChargeState, Battery::ChargeState(state))));
        QCOMPARE(m_fakeDevice->property(QStringLiteral("chargeState")), QVariant(text));
        QCOMPARE(m_battery->chargeState(), readBack);
        // The property change has to come first: code that reacts to the state signal by reading
        // chargeState() then already finds the new text.
        QCOMPARE(events,
            (QStringList { QStringLiteral("property chargeState"),
                QStringLiteral("state %1 %2").arg(state).arg(scratchBattery) }));
    }

    // level is the raw amount passed to the setter and percent is what the signal must report: 42
    // of 84 gives 50.
    void setChargeLevel_data()
    {
        QTest::addColumn<QVariant>("lastFull");
        QTest::addColumn<int>("level");
        QTest::addColumn<int>("percent");

        QTest::addRow("half") << QVariant(QStringLiteral("84")) << 42 << 50;
        QTest::addRow("above-full") << QVariant(QStringLiteral("100")) << 150 << 150;
        // Without a last full level the setter still stores 42, but the percentage announced is 0.
        QTest::addRow("no-last-full") << QVariant() << 42 << 0;
    }

    void setChargeLevel()
    {
        QFETCH(QVariant, lastFull);
        QFETCH(int, level);
        QFETCH(int, percent);
        storeOrRemove(m_fakeDevice, QStringLiteral("lastFullLevel"), lastFull);

        QStringList events;
        QObject context;
        connect(m_fakeDevice, &FakeDevice::propertyChanged, &context,
            [&events](const QMap<QString, int> &changes) {
                events << QStringLiteral("property ") + changes.firstKey();
            });
        connect(m_battery, &Battery::chargePercentChanged, &context,
            [&events](int value, const QString &udi) {
                events << QStringLiteral("percent %1 %2").arg(value).arg(udi);
            });

        QVERIFY(QMetaObject::invokeMethod(m_fake, "setChargeLevel", Q_ARG(int, level)));
        const QVariant stored = m_fakeDevice->property(QStringLiteral("currentLevel"));
        // The setter stores an int, where the other tests mostly store strings under this key, so
        // chargePercent() has to cope with both.
        QCOMPARE(stored.metaType(), QMetaType::fromType<int>());
        QCOMPARE(stored.toInt(), level);
        // Storing before announcing matters here too, since the announced percentage is worked out
        // from the stored level.
        QCOMPARE(events,
            (QStringList { QStringLiteral("property currentLevel"),
                QStringLiteral("percent %1 %2").arg(percent).arg(scratchBattery) }));
    }

    // On a broken device the setters must leave the stored values alone, yet their signals still
    // go out.
    void settersOnBrokenDevice()
    {
        // These starting values go in before the device is broken, because after that the setters
        // no longer change them.
        storeOrRemove(m_fakeDevice, QStringLiteral("chargeState"), QStringLiteral("discharging"));
        storeOrRemove(m_fakeDevice, QStringLiteral("lastFullLevel"), QStringLiteral("100"));
        storeOrRemove(m_fakeDevice, QStringLiteral("currentLevel"), QStringLiteral("40"));
        m_fakeDevice->setBroken(true);
        // A failed check returns from the function early. The guard makes sure the shared device
        // is working again for the tests that follow.
        auto unbreak = qScopeGuard([this] { m_fakeDevice->setBroken(false); });

        QSignalSpy changes(m_fakeDevice, &FakeDevice::propertyChanged);
        QSignalSpy state(m_battery, &Battery::chargeStateChanged);
        QSignalSpy percent(m_battery, &Battery::chargePercentChanged);

        m_fake->setChargeState(Battery::Charging);
        m_fake->setChargeLevel(90);

        QCOMPARE(changes.count(), 0);
        QCOMPARE(m_battery->chargeState(), Battery::Discharging);
        QCOMPARE(
            m_fakeDevice->property(QStringLiteral("currentLevel")), QVariant(QStringLiteral("40")));
        // Still announced: the requested state, and the percentage of the unchanged level.
        QCOMPARE(state.count(), 1);
        QCOMPARE(state.at(0), (QList<QVariant> { int(Battery::Charging), scratchBattery }));
        QCOMPARE(percent.count(), 1);
        // The level is still 40 of 100, so 40 is announced and not the 90 that was asked for.
        QCOMPARE(percent.at(0), (QList<QVariant> { 40, scratchBattery }));
    }

    // The signals come from the setters and not from watching the stored keys: a key written
    // directly shows up in the getter but is not announced.
    void directPropertyChangesAreSilent()
    {
        QSignalSpy state(m_battery, &Battery::chargeStateChanged);
        QSignalSpy percent(m_battery, &Battery::chargePercentChanged);
        storeOrRemove(m_fakeDevice, QStringLiteral("chargeState"), QStringLiteral("charging"));
        storeOrRemove(m_fakeDevice, QStringLiteral("currentLevel"), QStringLiteral("10"));
        QCOMPARE(m_battery->chargeState(), Battery::Charging);
        // Counts cannot be negative, so a sum of 0 means that neither signal was sent.
        QCOMPARE(state.count() + percent.count(), 0);
    }

    // Checks that the relayed signal follows Qt's normal rules for threads: a receiver living
    // elsewhere is called in its own thread, with the arguments intact.
    void receiverInAnotherThread()
    {
        ReceiverThread worker;

        // Guards deliveredIn and arguments, which are written in the worker thread and read in
        // this one.
        std::mutex mutex;
        QThread *deliveredIn = nullptr;
        QList<QVariant> arguments;
        // The receiver belongs to the worker's thread, so the default connection type queues the
        // call and the lambda runs there, not inside setChargeState().
        connect(m_battery, &Battery::chargeStateChanged, worker.receiver(),
            [&](int newState, const QString &udi) {
                std::lock_guard<std::mutex> lock(mutex);
                deliveredIn = QThread::currentThread();
                arguments = { newState, udi };
            });

        m_fake->setChargeState(Battery::FullyCharged);
        // setChargeState() returns before the queued call has run, so the result has to be polled.
        // The lock is taken anew for each poll; holding it across the wait would keep the worker
        // from storing its result.
        QTRY_VERIFY([&] {
            std::lock_guard<std::mutex> lock(mutex);
            return deliveredIn != nullptr;
        }());
        std::lock_guard<std::mutex> lock(mutex);
        QCOMPARE(deliveredIn, worker.thread());
        QCOMPARE(arguments, (QList<QVariant> { int(Battery::FullyCharged), scratchBattery }));
    }
};

// The GUI-less main still creates a QCoreApplication, which the event processing in QTRY_VERIFY
// needs. The moc output is included below because classes with Q_OBJECT are defined in this source
// file.
QTEST_GUILESS_MAIN(TstBattery)
#include "tst_battery.moc"
