// umockdev first: glib's headers use "signals", which Qt defines as a macro.
#include <umockdev.h>

#include "events/powersupplymonitor_p.h"
#include "interfaces/udevbattery.h"
#include "interfaces/udevgenericinterface.h"
#include "readers/powersupply_p.h"
#include "udevdevice.h"
#include "udevmanager.h"

#include <QMetaMethod>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

#include <sys/stat.h>

using namespace Vorlix::Backends::UDev;
using namespace Vorlix::Backends::UDev::PowerSupply;
using B = Vorlix::Battery;

// Mains is used as a column type in the data tables, and QVariant needs the type declared. The
// macro has to stand at global scope, outside the namespaces.
Q_DECLARE_METATYPE(Mains)

namespace
{
// "key=value;key=value" to attributes, the way the tables below spell them.
Attributes attributes(const QString &text)
{
    // Each entry needs its '='. The value may be empty, which stands for an attribute file that
    // exists and holds nothing. Where a key is repeated the later value has to win:
    // rateFromSuccessiveReadings() appends a second power_now to a text that already has one.
    Attributes a;
    const QStringList parts = text.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        a.insert(part.left(eq).toUtf8(), part.mid(eq + 1).toUtf8());
    }
    return a;
}

// Gives the members of a reading the short names used in the tables. Enums are stored as int, so a
// row writes "state=2" and not a name. A member that is not listed here, such as the model or the
// vendor, can't be named in a row until it gets a key.
QVariantMap fields(const Reading &r)
{
    return {
        { QStringLiteral("present"), r.present },
        { QStringLiteral("type"), int(r.type) },
        { QStringLiteral("percent"), r.chargePercent },
        { QStringLiteral("capacity"), r.capacity },
        { QStringLiteral("rechargeable"), r.rechargeable },
        { QStringLiteral("powerSupply"), r.powerSupply },
        { QStringLiteral("state"), int(r.chargeState) },
        { QStringLiteral("toEmpty"), r.timeToEmpty },
        { QStringLiteral("toFull"), r.timeToFull },
        { QStringLiteral("remaining"), r.remainingTime },
        { QStringLiteral("technology"), int(r.technology) },
        { QStringLiteral("energy"), r.energy },
        { QStringLiteral("energyFull"), r.energyFull },
        { QStringLiteral("energyFullDesign"), r.energyFullDesign },
        { QStringLiteral("rate"), r.energyRate },
        { QStringLiteral("voltage"), r.voltage },
        { QStringLiteral("temperature"), r.temperature },
        { QStringLiteral("serial"), r.serial },
    };
}

// Checks only the keys the text names, so a row can leave out what it does not care about. A
// misspelt key fails instead of passing unnoticed. Since the checks return from this helper and
// not from its caller, the caller must not depend on them having passed.
void compareFields(const Reading &reading, const QString &expected)
{
    const QVariantMap actual = fields(reading);
    const QStringList parts = expected.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    for (const QString &part : parts) {
        const qsizetype eq = part.indexOf(QLatin1Char('='));
        const QString key = part.left(eq);
        const QString want = part.mid(eq + 1);
        QVERIFY2(actual.contains(key), qPrintable(key));
        const QVariant got = actual.value(key);
        // Doubles are compared as numbers with a small tolerance, because a value like 22.2 is the
        // result of a multiplication. The rest is compared as text: a bool reads "true" or
        // "false", and "serial=" expects an empty string.
        if (got.typeId() == QMetaType::Double) {
            QVERIFY2(qAbs(got.toDouble() - want.toDouble()) < 1e-9,
                qPrintable(key + QLatin1String(": ") + got.toString()));
        } else {
            QCOMPARE(got.toString(), want);
        }
    }
}

// Every notification of one battery object, counted by the signal's name.
class BatterySignals
{
public:
    explicit BatterySignals(QObject *battery)
    {
        const QMetaObject *meta = battery->metaObject();
        // Starting at methodOffset() leaves out what the base classes declare, such as
        // destroyed(). A signal added to the battery class later is spied on without a change
        // here, so an unexpected notification shows up in the tables' comparison.
        for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
            const QMetaMethod method = meta->method(i);
            if (method.methodType() == QMetaMethod::Signal) {
                m_spies.push_back({ QString::fromLatin1(method.name()),
                    std::make_unique<QSignalSpy>(battery, method) });
            }
        }
    }
    // The sum over the spies; zero means that the battery has said nothing so far.
    int total() const
    {
        int n = 0;
        for (const auto &spy : m_spies) {
            n += spy.second->count();
        }
        return n;
    }
    /// The names of the signals sent, each with its count where that is not 1.
    QStringList sent() const
    {
        // The names come in the order the class declares its signals, not in the order they were
        // sent. One percent change and two state changes give "chargePercentChanged" and
        // "chargeStateChanged*2", so a repeated signal can't pass for a single one.
        QStringList names;
        for (const auto &spy : m_spies) {
            const int n = spy.second->count();
            if (n > 0) {
                names.append(
                    n == 1 ? spy.first : spy.first + QLatin1Char('*') + QString::number(n));
            }
        }
        return names;
    }

private:
    // A QSignalSpy can be neither copied nor moved, so the vector holds pointers and can still
    // grow.
    std::vector<std::pair<QString, std::unique_ptr<QSignalSpy>>> m_spies;
};

// Values are in the kernel's units: µWh, µV and tenths of a degree, so temp=315 is 31.5 degrees.
// 41.28 of 52.7 Wh gives 78 %, and 52.7 of the designed 57 Wh gives a capacity of 92 %. There is
// no status, so a row has to append one.
const QString laptop = QStringLiteral("type=Battery;present=1;technology=Li-ion;"
                                      "energy_now=41280000;energy_full=52700000;"
                                      "energy_full_design=57000000;voltage_now=16210000;temp=315");
}

// Tests the power-supply code in three layers. The tables and the Tracker tests work on attribute
// texts and times they make up, without a testbed. The monitor tests put supplies on the testbed
// and tell the monitor about them by direct calls. The last tests run the whole manager, with real
// uevents, and watch what battery objects, records and the manager itself announce.
class TestUDevPower : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void read_data();
    void read();
    void rateFromSuccessiveReadings();
    void rateEstimateStartsOverOnStateChange();
    void estimates_data();
    void estimates();
    void peripheralType_data();
    void peripheralType();
    void oldKernelLaptop();

    // Qt Test calls this once before the first test, wherever it is declared, so the table tests
    // above run with the testbed in place too.
    void initTestCase();
    // Runs after each test and each data row, also after those that added no supply; the list is
    // empty then and nothing happens.
    void cleanup();
    void eventReadsOnlyThatBattery();
    void pollingFindsChangesWithoutEvent();
    void pollingRates();
    void adapterChangeRereadsBatteries();
    void peripheralBattery();
    void specialFilesNeverBlock();

    void eventTellsEachBatteryOnce_data();
    void eventTellsEachBatteryOnce();
    void catchUpReachesTheRecordSilently();

private:
    // The list holds attribute names and values in turn. A null parent puts the supply at the top
    // of the testbed.
    QString addSupply(const char *name, const char *parent, std::initializer_list<const char *> kv);
    /// An adapter on mains and two batteries resting on it: their kernel paths by name.
    QHash<QString, QString> addLaptop();
    void setAttribute(const QString &syspath, const char *name, const char *value);

    UMockdevTestbed *m_bed = nullptr;
    // Holds the paths in the order cleanup() removes them, children before parents.
    QStringList m_added;
};

// Each row gives the attributes, the state of the mains and the fields the reading must then have.
// For "state", 0 is at rest, 1 charging, 2 discharging and 3 full. Energies come out in Wh, rates
// in W and times in seconds. In the first row 41.28 Wh at 8.4 W last 4.914 hours, which is 17691
// s, with the fraction cut off.
void TestUDevPower::read_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<Mains>("mains");
    QTest::addColumn<QString>("expected");

    // The example laptop's battery: its figures come out in the machine files' units.
    QTest::addRow("energy-units")
        << laptop + QStringLiteral(";status=Discharging;power_now=8400000") << Mains::Offline
        << "present=true;type=3;percent=78;capacity=92;state=2;energy=41.28;energyFull=52.7;"
           "energyFullDesign=57;rate=8.4;voltage=16.21;temperature=31.5;toEmpty=17691;"
           "toFull=0;remaining=17691;technology=1;powerSupply=true;rechargeable=true";
    // The charge is turned into energy with the design voltage: 2 Ah times 11.1 V is 22.2 Wh, of
    // 44.4 Wh full. The rate uses the present voltage instead: 1 A times 12 V is 12 W. That leaves
    // 22.2 / 12 hours, or 6660 s.
    QTest::addRow("charge-units-times-design-voltage")
        << "type=Battery;status=Discharging;charge_now=2000000;charge_full=4000000;"
           "charge_full_design=5000000;voltage_min_design=11100000;voltage_now=12000000;"
           "current_now=1000000"
        << Mains::Offline
        << "percent=50;capacity=80;energy=22.2;energyFull=44.4;energyFullDesign=55.5;"
           "rate=12;voltage=12;toEmpty=6660";
    // Kernels before power_now reported a mWh battery's power in current_now (µW).
    QTest::addRow("old-kernel-power-in-current_now")
        << "type=Battery;status=Discharging;energy_now=30000000;energy_full=60000000;"
           "current_now=15000000;voltage_now=12000000"
        << Mains::Offline << "rate=15;toEmpty=7200;percent=50";
    // Some batteries report the power with a sign. The status gives the direction, so the rate is
    // the plain amount: 30 Wh are missing, which at 10 W take 10800 s.
    QTest::addRow("rate-signed-by-direction")
        << "type=Battery;status=Charging;energy_now=30000000;energy_full=60000000;"
           "power_now=-10000000"
        << Mains::Online << "rate=10;state=1;toFull=10800;remaining=10800;toEmpty=0";
    // The full figures' unit decides; a stray energy_now beside them is left alone.
    QTest::addRow("charge-units-with-stray-energy_now")
        << "type=Battery;status=Discharging;charge_now=1680000;charge_full=4200000;"
           "charge_full_design=4400000;voltage_min_design=12000000;energy_now=0"
        << Mains::Offline << "percent=40;energy=20.16;energyFull=50.4;energyFullDesign=52.8";
    // 48 of 60 Wh is exactly the 80 % limit, so there is nothing left to wait for. Without the
    // limit, the missing 12 Wh at 0.005 W would come out as 2400 hours.
    QTest::addRow("charge-limit-reached")
        << "type=Battery;status=Charging;energy_now=48000000;energy_full=60000000;"
           "power_now=5000;charge_control_end_threshold=80"
        << Mains::Online << "state=1;toFull=0;remaining=0";
    // The goal is 80 % of 60 Wh, which is 48 Wh: the missing 18 Wh at 6 W take 10800 s. The
    // kernel's own 18000 s reach to a full battery and must not be used while a limit is set.
    QTest::addRow("charge-limit-ahead")
        << "type=Battery;status=Charging;energy_now=30000000;energy_full=60000000;"
           "power_now=6000000;time_to_full_now=18000;charge_control_end_threshold=80"
        << Mains::Online << "state=1;toFull=10800;remaining=10800";
    // The same figures as at the limit, but with no limit given: here it is the status that rules
    // out a time.
    QTest::addRow("not-charging-gives-no-time-to-full")
        << "type=Battery;status=Not charging;energy_now=48000000;energy_full=60000000;"
           "power_now=5000"
        << Mains::Online << "state=0;toFull=0;toEmpty=0;remaining=0";
    // The percentage is a ratio of two charges, 1 of 4 Ah, and needs no voltage. An energy can't
    // be worked out without one and stays 0.
    QTest::addRow("charge-without-any-voltage")
        << "type=Battery;status=Discharging;charge_now=1000000;charge_full=4000000"
        << Mains::Offline << "percent=25;energy=0;energyFull=0";
    // A full energy of 0 means unknown, not empty. The design figure takes its place, so 20 of 40
    // Wh is 50 % and the health is 40 of 40 Wh, or 100 %.
    QTest::addRow("last-full-unknown-uses-design")
        << "type=Battery;energy_now=20000000;energy_full=0;energy_full_design=40000000"
        << Mains::Unknown << "percent=50;capacity=100;energyFull=40";
    // 60 of 57 Wh would be 105 %; the health stops at 100.
    QTest::addRow("full-above-design-is-healthy")
        << "type=Battery;energy_now=1;energy_full=60000000;energy_full_design=57000000"
        << Mains::Unknown << "capacity=100";
    // There are no energies to calculate with, so the kernel's time and its percentage are taken
    // as they are.
    QTest::addRow("kernel-time-to-full")
        << "type=Battery;status=Charging;capacity=40;time_to_full_now=3600" << Mains::Online
        << "state=1;toFull=3600;remaining=3600;percent=40";
    QTest::addRow("full") << "type=Battery;status=Full;capacity=100" << Mains::Online
                          << "state=3;toEmpty=0;toFull=0;remaining=0";

    // "Not charging" and "Unknown" are never discharging while the mains are online.
    QTest::addRow("not-charging-at-full")
        << "type=Battery;status=Not charging;capacity=100" << Mains::Online << "state=3";
    // At 80 % the battery is being held, not full; the row before has the same status at 100 % and
    // is full.
    QTest::addRow("not-charging-at-threshold")
        << "type=Battery;status=Not charging;capacity=80" << Mains::Online << "state=0";
    QTest::addRow("not-charging-off-mains")
        << "type=Battery;status=Not charging;capacity=80" << Mains::Offline << "state=0";
    // On mains, 99 % with an "Unknown" status already counts as full, while 60 % in the next row
    // is merely at rest.
    QTest::addRow("unknown-on-mains-near-full")
        << "type=Battery;status=Unknown;capacity=99" << Mains::Online << "state=3";
    QTest::addRow("unknown-on-mains")
        << "type=Battery;status=Unknown;capacity=60" << Mains::Online << "state=0";
    // Off mains, "Unknown" is a discharge only with a rate: a second battery sits idle.
    QTest::addRow("unknown-off-mains")
        << "type=Battery;status=Unknown;capacity=60" << Mains::Offline << "state=0;toEmpty=0";
    // The same status and mains as in the row before, now with a rate: 30 Wh at 10 W last 10800 s.
    QTest::addRow("unknown-off-mains-with-rate")
        << "type=Battery;status=Unknown;energy_now=30000000;energy_full=60000000;"
           "power_now=10000000"
        << Mains::Offline << "state=2;toEmpty=10800";
    // Without an adapter to look at, "Unknown" is not taken for a discharge here.
    QTest::addRow("unknown-no-adapter")
        << "type=Battery;status=Unknown;capacity=60" << Mains::Unknown << "state=0";

    // scope=Device marks a battery that does not feed the machine. This is where the type handed
    // to read() comes through, as 4; with no full figures the health stays at 100.
    QTest::addRow("peripheral")
        << "type=Battery;scope=Device;status=Discharging;capacity=55" << Mains::Online
        << "powerSupply=false;percent=55;state=2;rechargeable=false;capacity=100;type=4";
    // The machine's mains say nothing about a peripheral, and even at 100 % "Unknown" is not
    // turned into full for it.
    QTest::addRow("peripheral-unknown-on-mains-is-no-charge")
        << "type=Battery;scope=Device;status=Unknown;capacity=100" << Mains::Offline
        << "state=0;powerSupply=false";
    // A UPS has a type of its own and counts as a power supply of the machine, unlike a
    // peripheral.
    QTest::addRow("ups") << "type=UPS;status=Full;capacity=100" << Mains::Online
                         << "type=2;powerSupply=true;state=3;percent=100";
    // present=0 is a battery bay with nothing in it: the levels are 0 and the state is at rest.
    QTest::addRow("absent") << "type=Battery;present=0" << Mains::Unknown
                            << "present=false;percent=0;state=0";

    // A value that is not a plain whole number, such as "abc", "1e3" or one too long for an
    // integer, counts as not given, and a negative full energy is no use either. A serial number
    // made of control characters comes out empty. None of this may spoil the fields that remain:
    // the battery is still present.
    QTest::addRow("garbage")
        << "type=Battery;status=Discharging;energy_now=abc;energy_full=-5;"
           "capacity=99999999999999999999999;temp=hot;voltage_now=\x01\x02;power_now=1e3;"
           "technology=Li-ion;serial_number=\x7f\x01"
        << Mains::Offline
        << "present=true;percent=0;capacity=100;energy=0;energyFull=0;rate=0;voltage=0;"
           "temperature=0;toEmpty=0;serial=";
    // Negative levels come out as 0, not as a negative percentage.
    QTest::addRow("negative-levels")
        << "type=Battery;energy_now=-1000;energy_full=50000000;capacity=-20" << Mains::Unknown
        << "percent=0;energy=0";
    QTest::addRow("percent-above-100")
        << "type=Battery;capacity=150" << Mains::Unknown << "percent=100";
    // 70 of 60 Wh would be 116 %; the percentage stops at 100.
    QTest::addRow("now-above-full") << "type=Battery;energy_now=70000000;energy_full=60000000"
                                    << Mains::Unknown << "percent=100";
    // Nearly a thousand million watts is dropped altogether and not cut down to some highest rate.
    // The negative time from the kernel is ignored as well, so no time is left to report.
    QTest::addRow("absurd-rate-and-times")
        << "type=Battery;status=Discharging;energy_now=1000000;energy_full=2000000;"
           "power_now=999999999999999;time_to_empty_now=-5"
        << Mains::Offline << "rate=0;toEmpty=0";
    // 50 Wh at a millionth of a watt would last fifty million hours. A time that long is reported
    // as 0, which means unknown.
    QTest::addRow("tiny-rate-gives-no-endless-time")
        << "type=Battery;status=Discharging;energy_now=50000000;energy_full=60000000;"
           "power_now=1"
        << Mains::Offline << "toEmpty=0";
    // An attribute that exists but is empty is treated like a missing one.
    QTest::addRow("empty-values") << "type=Battery;status=;energy_now=;capacity=;technology="
                                  << Mains::Unknown << "percent=0;technology=0;state=0";
}

void TestUDevPower::read()
{
    QFETCH(QString, attributes);
    QFETCH(Mains, mains);
    QFETCH(QString, expected);
    // The fetched variable hides the helper of the same name, hence the "::". MouseBattery is
    // handed in for each row but must show only where scope=Device; the other rows expect the type
    // of a main battery or a UPS.
    compareFields(PowerSupply::read(::attributes(attributes), mains, B::MouseBattery), expected);
}

// With power_now at 0 the rate has to come from how fast the energy falls. The Tracker keeps what
// it needs between updates and takes the time as an argument, so the test can let minutes pass
// without waiting.
void TestUDevPower::rateFromSuccessiveReadings()
{
    Tracker tracker;
    const QString base = QStringLiteral(
        "type=Battery;status=Discharging;energy_full=60000000;power_now=0;energy_now=");
    // The base text ends in "energy_now=", so the first thing appended has to be the energy; more
    // attributes may follow after a ';'.
    auto at = [&](const char *energy, qint64 ms) {
        return tracker.update(
            attributes(base + QLatin1String(energy)), Mains::Offline, B::UnknownBattery, ms);
    };
    // A single reading has nothing to be compared with, and the next one shows no change: both
    // leave the rate at 0.
    QCOMPARE(at("50000000", 0).energyRate, 0.0);
    QCOMPARE(at("50000000", 10000).energyRate, 0.0);
    // The first step only marks a moment: the first reading came at some time in a step.
    QCOMPARE(at("49990000", 20000).energyRate, 0.0);
    // 0.01 Wh in 36 s is 1 W.
    Reading r = at("49980000", 56000);
    // The time counts from the step at 20000 ms to the one at 56000 ms, not from the first reading
    // at 0.
    QVERIFY(qAbs(r.energyRate - 1.0) < 1e-9);
    // 49.98 Wh at 1 W last 49.98 hours, or 179928 s.
    QCOMPARE(r.timeToEmpty, qlonglong(179928));
    // Between steps the estimate holds; energy rising while discharging is noise.
    QVERIFY(qAbs(at("49980000", 60000).energyRate - 1.0) < 1e-9);
    // The energy goes up by 0.01 Wh here although the battery is discharging. Taking that for a
    // step would change the rate or its sign.
    QVERIFY(qAbs(at("49990000", 70000).energyRate - 1.0) < 1e-9);
    // A rate the kernel reports wins over the estimate.
    r = tracker.update(attributes(base + QLatin1String("49980000;power_now=7000000")),
        Mains::Offline, B::UnknownBattery, 80000);
    QCOMPARE(r.energyRate, 7.0);
}

// An estimate made while discharging says nothing about charging, so a change of status has to
// clear it along with the moment it was measured from.
void TestUDevPower::rateEstimateStartsOverOnStateChange()
{
    Tracker tracker;
    auto at = [&](const char *status, const char *energy, qint64 ms) {
        return tracker.update(
            attributes(QStringLiteral("type=Battery;energy_full=60000000;status=")
                + QLatin1String(status) + QLatin1String(";energy_now=") + QLatin1String(energy)),
            Mains::Unknown, B::UnknownBattery, ms);
    };
    at("Discharging", "50000000", 0);
    at("Discharging", "49000000", 1000);
    // The first step, at 1000 ms, marks the start; the second is 1 Wh in one second, which is 3600
    // W.
    QVERIFY(at("Discharging", "48000000", 2000).energyRate > 0);
    // The energy is unchanged and only the status differs, yet the old 3600 W are gone.
    QCOMPARE(at("Charging", "48000000", 3000).energyRate, 0.0);
    // Again the first step after the change marks a moment and gives no rate. The next step, 1 Wh
    // up in one second, gives 3600 W, positive although the energy now rises.
    QCOMPARE(at("Charging", "49000000", 4000).energyRate, 0.0);
    QVERIFY(qAbs(at("Charging", "50000000", 5000).energyRate - 3600.0) < 1e-6);
}

void TestUDevPower::estimates_data()
{
    // A series of readings, "ms mains status energy_now(µWh) power_now(µW)" separated by
    // "|", of a battery of 60 Wh; after the last one the times must be these.
    QTest::addColumn<QString>("series");
    // Both times are in seconds, and 0 stands for no estimate.
    QTest::addColumn<qlonglong>("toEmpty");
    QTest::addColumn<qlonglong>("toFull");

    // The last reading decides: 29.833333 Wh at 10 W last 10740 s.
    QTest::addRow("steady") << "0 off Discharging 30000000 10000000|60000 off Discharging "
                               "29833333 10000000"
                            << 10740LL << 0LL;
    // A burst of load for one reading moves the estimate a little, not to a third.
    QTest::addRow("burst-is-smoothed")
        << "0 off Discharging 30000000 10000000|30000 off Discharging 29916667 10000000|"
           "32000 off Discharging 29911111 30000000"
        << 10105LL << 0LL;
    // Unplugged: the first readings after the change say nothing yet.
    QTest::addRow("settling-after-unplug")
        << "0 on Charging 30000000 20000000|60000 off Discharging 30000000 25000000|"
           "70000 off Discharging 29930556 9000000"
        << 0LL << 0LL;
    // The reading comes 35 s after the change and has a time again: 29.902778 Wh at 10 W last
    // 10765 s. In the rows before and after this one, 10 s and 20 s are still too soon.
    QTest::addRow("settled-after-unplug")
        << "0 on Charging 30000000 20000000|60000 off Discharging 30000000 10000000|"
           "95000 off Discharging 29902778 10000000"
        << 10765LL << 0LL;
    QTest::addRow("settling-after-plug")
        << "0 off Discharging 30000000 10000000|60000 on Charging 29833333 30000000|"
           "80000 on Charging 30000000 30000000"
        << 0LL << 0LL;
    // The mains changed, the battery's own status not yet.
    QTest::addRow("settling-on-mains-alone")
        << "0 off Discharging 30000000 10000000|60000 on Discharging 29833333 10000000" << 0LL
        << 0LL;
    // The first reading of a series is not a change of mains, so there is no settling here. 29.5
    // Wh are missing, which at 30 W take 3540 s.
    QTest::addRow("charging-settled")
        << "0 on Charging 30000000 30000000|60000 on Charging 30500000 30000000" << 0LL << 3540LL;
    // A trickle at full: no time to full at all, however small the rate.
    QTest::addRow("not-charging")
        << "0 on Charging 59000000 1000000|60000 on Not_charging 59000000 2000" << 0LL << 0LL;
    // An idle second battery off mains, until its level falls.
    QTest::addRow("unknown-idle")
        << "0 off Unknown 30000000 0|60000 off Unknown 30000000 0|120000 off Unknown 30000000 0"
        << 0LL << 0LL;
    // Its level falls: discharging from then on, the rate measured from step to step.
    QTest::addRow("unknown-falling")
        << "0 off Unknown 30000000 0|60000 off Unknown 29900000 0|120000 off Unknown 29800000 0|"
           "180000 off Unknown 29700000 0"
        << 17820LL << 0LL;
}

// Sends one series through one Tracker and looks at the last reading only. In the unknown-falling
// row each minute takes 0.1 Wh, which is 6 W, and the 29.7 Wh left last 17820 s. In
// burst-is-smoothed the expected 10105 s match a rate of about 10.7 W, close to the usual 10 W and
// far from the burst's 30 W.
void TestUDevPower::estimates()
{
    QFETCH(QString, series);
    QFETCH(qlonglong, toEmpty);
    QFETCH(qlonglong, toFull);
    Tracker tracker;
    Reading r;
    const QStringList readings = series.split(QLatin1Char('|'));
    for (const QString &reading : readings) {
        const QStringList f = reading.split(QLatin1Char(' '));
        // Guards the lookups by index below against a row with a missing field.
        QCOMPARE(f.size(), 5);
        // Spaces separate the fields, so a status of two words is written with an underscore:
        // "Not_charging" becomes the kernel's "Not charging".
        const Attributes a = attributes(QStringLiteral("type=Battery;energy_full=60000000;status=")
            + QString(f.at(2)).replace(QLatin1Char('_'), QLatin1Char(' '))
            + QStringLiteral(";energy_now=") + f.at(3) + QStringLiteral(";power_now=") + f.at(4));
        r = tracker.update(a, f.at(1) == QLatin1String("on") ? Mains::Online : Mains::Offline,
            B::UnknownBattery, f.at(0).toLongLong());
    }
    QCOMPARE(r.timeToEmpty, toEmpty);
    QCOMPARE(r.timeToFull, toFull);
    // A battery has at most one of the two times, so their sum is the one that applies, or 0.
    QCOMPARE(r.remainingTime, toEmpty + toFull);
}

// The rows fix the order in which the hints count: first the input kinds udev has set, then words
// in the supply's name, and last the Bluetooth connection. "inputs" is a list separated by commas.
void TestUDevPower::peripheralType_data()
{
    QTest::addColumn<QString>("inputs");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("bluetooth");
    QTest::addColumn<int>("type");

    QTest::addRow("mouse") << "ID_INPUT_MOUSE"
                           << "hidpp_battery_0" << false << int(B::MouseBattery);
    // Two kinds together give a type of their own, and the Bluetooth flag does not override them.
    QTest::addRow("keyboard-and-mouse") << "ID_INPUT_MOUSE,ID_INPUT_KEYBOARD"
                                        << "hid-x" << true << int(B::KeyboardMouseBattery);
    QTest::addRow("touchpad-beats-mouse") << "ID_INPUT_MOUSE,ID_INPUT_TOUCHPAD"
                                          << "x" << false << int(B::TouchpadBattery);
    QTest::addRow("joystick") << "ID_INPUT_JOYSTICK"
                              << "x" << false << int(B::GamingInputBattery);
    // The device is on Bluetooth too, but a name that tells the kind wins over the connection.
    QTest::addRow("controller-by-name")
        << ""
        << "ps-controller-battery-aa:bb" << true << int(B::GamingInputBattery);
    QTest::addRow("tablet-by-name") << ""
                                    << "wacom_battery_0" << false << int(B::TabletBattery);
    // The same name as in the last row; the Bluetooth flag alone makes the difference.
    QTest::addRow("bluetooth-otherwise") << ""
                                         << "hid-aa:bb-battery" << true << int(B::BluetoothBattery);
    QTest::addRow("unknown") << ""
                             << "hid-aa:bb-battery" << false << int(B::UnknownBattery);
}

void TestUDevPower::peripheralType()
{
    QFETCH(QString, inputs);
    QFETCH(QString, name);
    QFETCH(bool, bluetooth);
    QFETCH(int, type);
    // Splitting an empty text gives a list with one empty entry, not an empty list, so
    // peripheralType() must let an entry that matches nothing pass.
    const QByteArrayList kinds = inputs.toUtf8().split(',');
    QCOMPARE(int(PowerSupply::peripheralType(kinds, name, bluetooth)), type);
}

void TestUDevPower::oldKernelLaptop()
{
    // A synthetic machine: one battery counting energy with its power in current_now, one
    // counting charge, and the adapter unplugged.
    const Sysfs tree(QStringLiteral(VORLIX_TEST_DATA_DIR "/sysfs/laptop-old-kernel"));
    const QString classDir = QStringLiteral("/sys/class/power_supply/");
    const Attributes ac = readAttributes(tree, classDir + QLatin1String("AC"));
    // The adapter has to be read first, because its state is an argument to both battery readings
    // below.
    QCOMPARE(kind(ac), Kind::Adapter);
    const Mains mains = adapterState(ac);
    QCOMPARE(mains, Mains::Offline);
    const Attributes bat0 = readAttributes(tree, classDir + QLatin1String("BAT0"));
    QCOMPARE(kind(bat0), Kind::Battery);
    // 30 Wh at 15 W last two hours, or 7200 s. The rate is the power that this battery reports in
    // current_now.
    compareFields(PowerSupply::read(bat0, mains),
        QStringLiteral("percent=50;capacity=90;energy=30;energyFull=60;energyFullDesign=66;"
                       "rate=15;voltage=11.8;state=2;toEmpty=7200;serial=20174;technology=1"));
    // This battery counts charge, and its rate is a current times the voltage: 22.2 Wh at 12 W
    // last 6660 s. Both come from one tree, so the unit has to be decided for each battery and not
    // for the machine.
    compareFields(PowerSupply::read(readAttributes(tree, classDir + QLatin1String("BAT1")), mains),
        QStringLiteral("percent=50;capacity=80;energy=22.2;energyFull=44.4;"
                       "energyFullDesign=55.5;rate=12;voltage=12;state=2;toEmpty=6660"));
}

// --- The monitor on a testbed ---------------------------------------------------------

void TestUDevPower::initTestCase()
{
    m_bed = umockdev_testbed_new();
    QVERIFY(umockdev_in_mock_environment());
}

// Takes the supplies off the shared testbed, so that the next test can use a name like BAT0 again
// and a new manager does not list leftovers.
void TestUDevPower::cleanup()
{
    for (const QString &path : std::as_const(m_added)) {
        umockdev_testbed_remove_device(m_bed, path.toUtf8().constData());
    }
    m_added.clear();
}

// Returns the path of the new device, beginning with "/sys". The device exists before its
// attributes do, so a monitor or manager must be told of it, or be created, only after this
// returns.
QString TestUDevPower::addSupply(
    const char *name, const char *parent, std::initializer_list<const char *> kv)
{
    // Attributes in name/value pairs; the variadic API wants them spelled out, so set them
    // one by one on a device made with none.
    const QByteArray parentPath = parent ? QByteArray(parent) : QByteArray();
    // The first nullptr after the parent ends the empty list of attributes and the last one ends
    // the properties.
    gchar *path = umockdev_testbed_add_device(m_bed, "power_supply", name,
        parent ? parentPath.constData() : nullptr, nullptr, "POWER_SUPPLY_NAME", name, nullptr);
    const QString syspath = QString::fromUtf8(path);
    g_free(path);
    // The second condition drops a name without a value at the end of the list instead of reading
    // past it.
    for (auto it = kv.begin(); it != kv.end() && it + 1 != kv.end(); it += 2) {
        umockdev_testbed_set_attribute(m_bed, syspath.toUtf8().constData(), *it, *(it + 1));
    }
    // Prepending puts the newest first, so a supply added below another one is removed before it.
    m_added.prepend(syspath);
    return syspath;
}

// Writes the file and sends no event. The code under test learns of the new value from
// supplyChanged(), a uevent, a poll or a catch-up, and the tests depend on choosing which.
void TestUDevPower::setAttribute(const QString &syspath, const char *name, const char *value)
{
    umockdev_testbed_set_attribute(m_bed, syspath.toUtf8().constData(), name, value);
}

void TestUDevPower::eventReadsOnlyThatBattery()
{
    const QString bat0 = addSupply("BAT0", nullptr,
        { "type", "Battery", "status", "Discharging", "energy_now", "41280000", "energy_full",
            "52700000", "energy_full_design", "57000000", "power_now", "8400000", "voltage_now",
            "16210000" });
    const QString bat1 = addSupply("BAT1", nullptr,
        { "type", "Battery", "status", "Discharging", "capacity", "40", "power_now", "1000000" });
    // The braces matter: with round ones this line would declare a function that returns a
    // monitor.
    PowerSupplyMonitor monitor { Sysfs() };
    monitor.addSupply(bat0);
    monitor.addSupply(bat1);
    QVERIFY(monitor.isBattery(bat0));
    QCOMPARE(monitor.reading(bat0).chargePercent, 78);
    QCOMPARE(monitor.reading(bat1).chargePercent, 40);

    QSignalSpy spy(&monitor, &PowerSupplyMonitor::batteryChanged);
    setAttribute(bat0, "energy_now", "26350000");
    setAttribute(bat1, "capacity", "30"); // no event for this one: not read yet
    // Reports BAT0 by hand, as the event code would. 26.35 of 52.7 Wh is 50 %, and with the rate
    // still at 8.4 W the time left shrinks along with the energy.
    monitor.supplyChanged(bat0);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), bat0);
    // Exactly what moved: charge, energy and the time left; not the rate, voltage or health.
    QCOMPARE(spy.at(0).at(1).toUInt(),
        unsigned(ChargePercentChange | EnergyChange | TimeToEmptyChange | RemainingTimeChange));
    QCOMPARE(monitor.reading(bat0).chargePercent, 50);
    // The file says 30 by now; the monitor answers from its last reading.
    QCOMPARE(monitor.reading(bat1).chargePercent, 40);

    // An event that changes nothing says nothing.
    monitor.supplyChanged(bat0);
    // The attributes are read again, but a reading equal to the last one is not announced.
    QCOMPARE(spy.count(), 1);

    monitor.removeSupply(bat0);
    QVERIFY(!monitor.isBattery(bat0));
}

void TestUDevPower::pollingFindsChangesWithoutEvent()
{
    const QString bat = addSupply("BAT0", nullptr,
        { "type", "Battery", "status", "Discharging", "capacity", "70", "power_now", "5000000" });
    PowerSupplyMonitor monitor { Sysfs() };
    // In order: the fast interval, how long the fast phase lasts, the steady interval and the
    // interval for a battery at rest, in milliseconds. With 20 ms for all three intervals the test
    // need not know which phase the monitor is in.
    monitor.setIntervals({ 20, 60000, 20, 20 });
    monitor.addSupply(bat);
    QSignalSpy spy(&monitor, &PowerSupplyMonitor::batteryChanged);
    monitor.watch();
    setAttribute(bat, "capacity", "69");
    QTRY_COMPARE(spy.count(), 1);
    // Looks at the percent bit alone, so the test does not depend on which other changes come with
    // it.
    QCOMPARE(spy.at(0).at(1).toUInt() & ChargePercentChange, unsigned(ChargePercentChange));
    QCOMPARE(monitor.reading(bat).chargePercent, 69);

    // Nobody watching: no timer, so the next change waits for an event or a watcher.
    monitor.unwatch();
    QCOMPARE(monitor.pollInterval(), 0);
    setAttribute(bat, "capacity", "68");
    // Five times the polling interval: a timer left running would have found the change by now.
    QTest::qWait(100);
    QCOMPARE(spy.count(), 1);
    monitor.watch(); // catches up silently
    // The new watcher gets the current value by asking, so the change made while nobody watched is
    // stored but not signalled.
    QCOMPARE(monitor.reading(bat).chargePercent, 68);
    QCOMPARE(spy.count(), 1);
}

void TestUDevPower::pollingRates()
{
    PowerSupplyMonitor monitor { Sysfs() };
    // Intervals that differ, so that pollInterval() shows which phase the monitor is in. None of
    // them has to run out during the test.
    monitor.setIntervals({ 1000, 5000, 30000, 120000 });
    monitor.watch();
    // A machine without a battery never wakes up, with an adapter or without.
    const QString ac = addSupply("AC", nullptr, { "type", "Mains", "online", "1" });
    monitor.addSupply(ac);
    QCOMPARE(monitor.pollInterval(), 0);
    // An event on the adapter must not start the timer either.
    monitor.supplyChanged(ac);
    QCOMPARE(monitor.pollInterval(), 0);

    const QString bat = addSupply(
        "BAT0", nullptr, { "type", "Battery", "status", "Discharging", "capacity", "70" });
    monitor.addSupply(bat);
    QCOMPARE(monitor.pollInterval(), 1000); // fast after the battery appeared

    // A second monitor on the same battery, with no fast phase, so the test can reach the steady
    // interval without waiting the 5 s of the first one.
    PowerSupplyMonitor steady { Sysfs() };
    steady.setIntervals({ 1000, 0, 30000, 120000 });
    steady.addSupply(bat);
    steady.watch();
    QTRY_COMPARE(steady.pollInterval(), 30000); // the fast period of 0 ms is over at once
    setAttribute(bat, "status", "Full");
    steady.supplyChanged(bat);
    // A full battery is polled less often: its level has little reason to move.
    QTRY_COMPARE(steady.pollInterval(), 120000); // resting

    // With the last battery gone the timer stops, although the adapter is still there and the
    // monitor is still being watched.
    monitor.removeSupply(bat);
    QCOMPARE(monitor.pollInterval(), 0);
}

void TestUDevPower::adapterChangeRereadsBatteries()
{
    const QString ac = addSupply("AC", nullptr, { "type", "Mains", "online", "1" });
    // A rate of 8 W, but no energies: a change of state can't bring a time to empty with it, and
    // that keeps the expected change below down to one bit.
    const QString bat = addSupply("BAT0", nullptr,
        { "type", "Battery", "status", "Unknown", "capacity", "60", "power_now", "8000000" });
    // A second battery that sits idle: "Unknown" and no rate.
    const QString idle
        = addSupply("BAT1", nullptr, { "type", "Battery", "status", "Unknown", "capacity", "60" });
    const QString mouse = addSupply("hid-mouse-battery", nullptr,
        { "type", "Battery", "scope", "Device", "status", "Unknown", "capacity", "60" });
    PowerSupplyMonitor monitor { Sysfs() };
    monitor.addSupply(bat);
    monitor.addSupply(idle);
    monitor.addSupply(mouse);
    // The adapter comes last, after the batteries have been read without one. The state of the
    // mains has to be right whatever the order of the supplies.
    monitor.addSupply(ac);
    QCOMPARE(monitor.mains(), Mains::Online);
    QCOMPARE(monitor.reading(bat).chargeState, B::NoCharge);

    // Unplugged: the kernel sends the event on the adapter only, and the battery's status
    // still says "Unknown".
    QSignalSpy spy(&monitor, &PowerSupplyMonitor::batteryChanged);
    setAttribute(ac, "online", "0");
    // One call for the adapter makes the monitor look at the batteries again. Of the three, only
    // BAT0 changes: it has a rate, the idle one has none, and the mouse has a supply of its own.
    monitor.supplyChanged(ac);
    QCOMPARE(monitor.mains(), Mains::Offline);
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), bat);
    QCOMPARE(spy.at(0).at(1).toUInt(), unsigned(ChargeStateChange));
    QCOMPARE(monitor.reading(bat).chargeState, B::Discharging);
    QCOMPARE(monitor.reading(idle).chargeState, B::NoCharge);
    // A mouse does not run on the machine's mains.
    QCOMPARE(monitor.reading(mouse).chargeState, B::NoCharge);

    // The adapter gone altogether: nothing is known about the mains any more.
    monitor.removeSupply(ac);
    QCOMPARE(monitor.mains(), Mains::Unknown);
    // The 8 W are still being reported. Without knowledge of the mains they are not enough to call
    // "Unknown" a discharge.
    QCOMPARE(monitor.reading(bat).chargeState, B::NoCharge);
}

// The input device and the battery are both children of the HID device. The battery's name gives
// no hint of its kind, so the monitor has to find ID_INPUT_MOUSE on its sibling.
void TestUDevPower::peripheralBattery()
{
    gchar *hid = umockdev_testbed_add_device(m_bed, "hid", "0005:046D:B01A.0001", nullptr, nullptr,
        "HID_ID", "0005:0000046D:0000B01A", nullptr);
    const QByteArray hidPath(hid);
    g_free(hid);
    gchar *input = umockdev_testbed_add_device(m_bed, "input", "input7", hidPath.constData(),
        nullptr, "ID_INPUT", "1", "ID_INPUT_MOUSE", "1", nullptr);
    const QString inputPath = QString::fromUtf8(input);
    g_free(input);
    const QString bat = addSupply("hid-aa:bb:cc:dd:ee:ff-battery", hidPath.constData(),
        { "type", "Battery", "scope", "Device", "status", "Discharging", "capacity", "55",
            "model_name", "MX Anywhere 3", "manufacturer", "Logitech" });
    // addSupply() has put the battery at the front of the list. Appending the input device and
    // then the HID device keeps the children ahead of their parent for cleanup().
    m_added.append(inputPath);
    m_added.append(QString::fromUtf8(hidPath));

    PowerSupplyMonitor monitor { Sysfs() };
    monitor.addSupply(bat);
    const Reading r = monitor.reading(bat);
    QCOMPARE(r.type, B::MouseBattery);
    // This follows from scope=Device, as in the peripheral row of read_data().
    QVERIFY(!r.powerSupply);
    QCOMPARE(r.chargePercent, 55);
    QCOMPARE(r.model, QStringLiteral("MX Anywhere 3"));
    QCOMPARE(r.vendor, QStringLiteral("Logitech"));
}

void TestUDevPower::specialFilesNeverBlock()
{
    const QString bat = addSupply(
        "BAT0", nullptr, { "type", "Battery", "status", "Discharging", "capacity", "70" });
    gchar *sys = umockdev_testbed_get_sys_dir(m_bed);
    // The testbed keeps its tree in a temporary directory. Cutting "/sys" off the path and putting
    // the real directory in front gives the place on disk, which the plain file calls below need.
    const QString dir = QString::fromUtf8(sys) + bat.mid(4); // bat starts with "/sys"
    g_free(sys);
    // A FIFO would block a plain read for ever; a huge file must not be slurped.
    QVERIFY(::mkfifo(QFile::encodeName(dir + QLatin1String("/energy_now")).constData(), 0644) == 0);
    QFile huge(dir + QLatin1String("/serial_number"));
    QVERIFY(huge.open(QIODevice::WriteOnly));
    huge.write(QByteArray(1024 * 1024, 'x'));
    huge.close();

    PowerSupplyMonitor monitor { Sysfs() };
    // The reading happens in this call; a reader that opened the FIFO and waited for a writer
    // would hang here.
    monitor.addSupply(bat);
    const Reading r = monitor.reading(bat);
    QCOMPARE(r.chargePercent, 70);
    // The FIFO counts as an attribute that is not there, and the percentage comes from capacity
    // instead. The huge serial number is dropped as a whole, not cut to its first bytes.
    QCOMPARE(r.energy, 0.0);
    QVERIFY(r.serial.isEmpty());
}

// --- The backend on a testbed: the readings its records hold -----------------------------

QHash<QString, QString> TestUDevPower::addLaptop()
{
    // Both batteries say "Unknown" and report a rate, so they rest on mains and discharge as soon
    // as the adapter goes offline. They have a percentage but no energies, so no time is ever
    // worked out and each test change touches a single field.
    return {
        { QStringLiteral("AC"), addSupply("AC", nullptr, { "type", "Mains", "online", "1" }) },
        { QStringLiteral("BAT0"),
            addSupply("BAT0", nullptr,
                { "type", "Battery", "status", "Unknown", "capacity", "60", "power_now",
                    "8000000" }) },
        { QStringLiteral("BAT1"),
            addSupply("BAT1", nullptr,
                { "type", "Battery", "status", "Unknown", "capacity", "70", "power_now",
                    "5000000" }) },
    };
}

// The last two columns list the signals each battery object must send, in the form
// BatterySignals::sent() gives them: a plain name for exactly one, and an empty list for silence.
void TestUDevPower::eventTellsEachBatteryOnce_data()
{
    QTest::addColumn<QString>("supply");
    QTest::addColumn<QByteArray>("attribute");
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<QStringList>("bat0");
    QTest::addColumn<QStringList>("bat1");

    const QStringList none;
    const QStringList state { QStringLiteral("chargeStateChanged") };
    // From 60 to 50 % on mains: the state stays at rest, so the percentage is all that changes,
    // and BAT1 has nothing to say.
    QTest::addRow("battery's own event")
        << QStringLiteral("BAT0") << QByteArray("capacity") << QByteArray("50")
        << QStringList { QStringLiteral("chargePercentChanged") } << none;
    // Unplugged: the event names the adapter alone, and both batteries draw now.
    QTest::addRow("adapter's event")
        << QStringLiteral("AC") << QByteArray("online") << QByteArray("0") << state << state;
}

void TestUDevPower::eventTellsEachBatteryOnce()
{
    QFETCH(QString, supply);
    QFETCH(QByteArray, attribute);
    QFETCH(QByteArray, value);
    QFETCH(QStringList, bat0);
    QFETCH(QStringList, bat1);
    const QHash<QString, QString> paths = addLaptop();
    // Created after the supplies, so that it finds them in its first listing.
    UDevManager manager { Options() };
    QObject devices; // goes before the manager
    const QString prefix = manager.udiPrefix() + QLatin1String("/power_supply/");
    const QStringList names { QStringLiteral("BAT0"), QStringLiteral("BAT1") };

    // Runs in step with "names": entry 0 belongs to BAT0 and entry 1 to BAT1. The handler further
    // down looks a battery up by this index.
    std::vector<std::unique_ptr<BatterySignals>> sent;
    QStringList wrong;
    for (const QString &name : names) {
        QObject *device = manager.createDevice(prefix + name);
        QVERIFY(device);
        device->setParent(&devices);
        auto *battery
            = qobject_cast<UDevBattery *>(static_cast<UDevDevice *>(device)->createDeviceInterface(
                Vorlix::DeviceInterface::Battery));
        QVERIFY(battery);
        // The spies are in place before the checks connected next, so a signal has been counted by
        // the time those run.
        sent.push_back(std::make_unique<BatterySignals>(battery));
        // What the object answers while it tells is what it told.
        connect(battery, &UDevBattery::chargePercentChanged, this, [&wrong, battery](int percent) {
            // A listener that asks the object from inside the signal must get the new value.
            // Faults are collected in a list and compared at the end, since a check that fails
            // inside a lambda would leave only the lambda.
            if (battery->chargePercent() != percent) {
                wrong << QStringLiteral("percent not current");
            }
        });
        connect(battery, &UDevBattery::chargeStateChanged, this, [&wrong, battery](int state) {
            if (battery->chargeState() != state) {
                wrong << QStringLiteral("state not current");
            }
        });
    }
    // The manager tells of a battery once, after the battery's own signals.
    QStringList told;
    connect(&manager, &UDevManager::devicePropertiesChanged, this, [&](const QString &udi) {
        // The adapter's UDI has the same prefix but is not among the names, so its index is -1 and
        // it is passed over.
        const qsizetype i = names.indexOf(udi.mid(prefix.size()));
        if (udi.startsWith(prefix) && i >= 0) {
            told << udi.mid(prefix.size());
            // No signal counted yet means the manager spoke first, and a listener on the manager
            // would have run ahead of the battery's own signals.
            if (sent[size_t(i)]->total() == 0) {
                wrong << QStringLiteral("told before its battery: ") + udi;
            }
        }
    });

    const QByteArray syspath = paths.value(supply).toUtf8();
    umockdev_testbed_set_attribute(
        m_bed, syspath.constData(), attribute.constData(), value.constData());
    umockdev_testbed_uevent(m_bed, syspath.constData(), "change");
    // Waits for the first signal from either battery; the pause after it gives further ones,
    // wanted or not, time to arrive.
    QTRY_VERIFY(sent[0]->total() + sent[1]->total() > 0);
    QTest::qWait(200); // long enough for a second store to show
    QCOMPARE(sent[0]->sent(), bat0);
    QCOMPARE(sent[1]->sent(), bat1);
    QCOMPARE(wrong, QStringList());
    QStringList expected;
    for (int i = 0; i < names.size(); ++i) {
        // The manager must name exactly the batteries that sent something: BAT0 in the first row,
        // both in the second.
        if (sent[size_t(i)]->total() > 0) {
            expected << names.at(i);
        }
    }
    // The order in which the two batteries are told does not matter, but the number does: sorting
    // keeps a name told twice, and the comparison then fails.
    told.sort();
    QCOMPARE(told, expected);
}

void TestUDevPower::catchUpReachesTheRecordSilently()
{
    const QString bat0 = addLaptop().value(QStringLiteral("BAT0"));
    UDevManager manager { Options() };
    QObject devices;
    const QString udi = manager.udiPrefix() + QLatin1String("/power_supply/BAT0");
    auto *device = static_cast<UDevDevice *>(manager.createDevice(udi));
    QVERIFY(device);
    device->setParent(&devices);
    // The generic interface does not count as watching the battery, so the new percentage below
    // stays unread until the battery object is made.
    auto *generic = qobject_cast<UDevGenericInterface *>(
        device->createDeviceInterface(Vorlix::DeviceInterface::GenericInterface));
    QVERIFY(generic);
    // Three places where an announcement could slip out: the device's generic interface, the
    // record behind it and the manager. The spies are set before the value changes, so none can be
    // missed.
    QSignalSpy properties(generic, &UDevGenericInterface::propertyChanged);
    QSignalSpy record(device->record(), &DeviceRecord::batteryChanged);
    QSignalSpy told(&manager, &UDevManager::devicePropertiesChanged);

    // Nobody watched, so nobody polled: the first battery object brings the record up to
    // date before it answers, and nothing is announced for it.
    setAttribute(bat0, "capacity", "45");
    auto *battery = qobject_cast<UDevBattery *>(
        device->createDeviceInterface(Vorlix::DeviceInterface::Battery));
    QVERIFY(battery);
    QCOMPARE(battery->chargePercent(), 45);
    // The record itself has to hold the new value, not just the battery object's answer, or other
    // users of the record would still see 60 %.
    QCOMPARE(device->data().battery.chargePercent, 45);
    // Runs the event loop for a moment, so that a notification queued for later would be counted
    // too.
    QTest::qWait(50);
    QCOMPARE(properties.count(), 0);
    QCOMPARE(record.count(), 0);
    QCOMPARE(told.count(), 0);
}

QTEST_GUILESS_MAIN(TestUDevPower)
#include "tst_udevpower.moc"
