// umockdev first: glib's headers use "signals", which Qt defines as a macro.
#include <umockdev.h>

#include "interfaces/udevbattery.h"
#include "interfaces/udevcamera.h"
#include "interfaces/udevportablemediaplayer.h"
#include "interfaces/udevprocessor.h"
#include "udevdevice.h"
#include "udevmanager.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

using namespace Vorlix::Backends::UDev;
using Type = Vorlix::DeviceInterface::Type;

// The live backend on a testbed: a laptop with an adapter and a battery, two CPUs, a camera
// and a phone on USB.
class TestUDevPlatform : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs these slots in this order on one testbed and one manager, and what a test
    // changes stays for the next. batteryEventAndPolling() leaves the battery at 40 %, and
    // adapterEventRereadsBattery() leaves it with a power_now of 8.4 W. A new test that expects
    // the fixture's first figures, such as 78 %, has to stand before the ones that alter them.
    void initTestCase();
    void listsTheMachine();
    void batteryEventAndPolling();
    void adapterEventRereadsBattery();
    void usbHotplug();
    void cpuOffline();

private:
    UDevDevice *device(const QString &name);
    // Null when the device is not listed, when it lacks the interface, or when the object is not a
    // T. A wrong T therefore looks the same as a missing interface.
    template<typename T>
    T *iface(const QString &name, Type type)
    {
        UDevDevice *d = device(name);
        return d ? qobject_cast<T *>(d->createDeviceInterface(type)) : nullptr;
    }
    void addFile(const char *name);
    void uevent(const char *sysPath, const char *action);
    UMockdevTestbed *m_bed = nullptr;
    UDevManager *m_manager = nullptr;
    QObject m_devices; // parent of every device object handed out
};

// The name is the part of the UDI after the prefix and starts with a slash, as in "/cpu0". The
// result is null for a device the manager does not list, which listsTheMachine() uses to show that
// one is absent.
UDevDevice *TestUDevPlatform::device(const QString &name)
{
    QObject *object = m_manager->createDevice(m_manager->udiPrefix() + name);
    if (object) {
        // m_devices is a member, so it is destroyed before QObject's destructor deletes the
        // children of this test, the manager among them. The device objects are gone before their
        // manager.
        object->setParent(&m_devices);
    }
    return qobject_cast<UDevDevice *>(object);
}

// A failed check returns from this helper only. The test is marked as failed, but the calling slot
// runs on.
void TestUDevPlatform::addFile(const char *name)
{
    GError *error = nullptr;
    const QByteArray path
        = QFile::encodeName(QStringLiteral(VORLIX_TEST_DATA_DIR "/udev/") + QLatin1String(name));
    QVERIFY2(umockdev_testbed_add_from_file(m_bed, path.constData(), &error),
        error ? error->message : "add_from_file");
}

// Attributes have to be written before this call, since the backend reads them while the wait
// below runs the event loop.
void TestUDevPlatform::uevent(const char *sysPath, const char *action)
{
    umockdev_testbed_uevent(m_bed, sysPath, action);
    // Delivered through the backend's socket notifier.
    QTest::qWait(30);
}

void TestUDevPlatform::initTestCase()
{
    m_bed = umockdev_testbed_new();
    QVERIFY(umockdev_in_mock_environment());
    // The testbed sets this variable when it is created, so it can't be read any earlier.
    const QString root = QString::fromLocal8Bit(qgetenv("UMOCKDEV_DIR"));
    QVERIFY(QDir().mkpath(root + QLatin1String("/proc")));
    QFile cpuinfo(root + QLatin1String("/proc/cpuinfo"));
    QVERIFY(cpuinfo.open(QIODevice::WriteOnly));
    // The blank line after the flags ends one processor's block. "pni" is the kernel's name for
    // SSE3, and listsTheMachine() expects IntelSse3 from it.
    for (int n = 0; n < 2; ++n) {
        cpuinfo.write("processor\t: " + QByteArray::number(n)
            + "\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM) i5-8250U CPU @ "
              "1.60GHz\nflags\t\t: fpu mmx sse sse2 pni\n\n");
    }
    cpuinfo.close();

    // Two CPUs, an adapter, a battery, a camera, and an ordinary USB device: no camera, no
    // player, no device of its own here.
    addFile("laptop.umockdev");
    // Made last: the CPU text and the devices have to be in place when the backend first looks at
    // the machine.
    m_manager = new UDevManager(Options(), this);
}

void TestUDevPlatform::listsTheMachine()
{
    UDevDevice *cpu0 = device(QStringLiteral("/cpu0"));
    QVERIFY(cpu0);
    QCOMPARE(cpu0->vendor(), QStringLiteral("Intel"));
    QCOMPARE(cpu0->parentUdi(), m_manager->udiPrefix() + QLatin1String("/computer"));
    auto *processor = iface<UDevProcessor>(QStringLiteral("/cpu0"), Type::Processor);
    QVERIFY(processor);
    QCOMPARE(processor->number(), 0);
    // The two CPUs share the same text in cpuinfo, so 3400 MHz can't come from there. For cpu1 the
    // expected 1600 MHz agrees with the 1.60GHz in its model name.
    QCOMPARE(processor->maxSpeed(), 3400);
    QVERIFY(processor->canChangeFrequency());
    QCOMPARE(int(processor->instructionSets()),
        int(Vorlix::Processor::IntelMmx | Vorlix::Processor::IntelSse | Vorlix::Processor::IntelSse2
            | Vorlix::Processor::IntelSse3));
    QCOMPARE(iface<UDevProcessor>(QStringLiteral("/cpu1"), Type::Processor)->maxSpeed(), 1600);

    const QStringList batteries = m_manager->devicesFromQuery(QString(), Type::Battery);
    QCOMPARE(
        batteries, QStringList { m_manager->udiPrefix() + QLatin1String("/power_supply/BAT0") });
    UDevDevice *bat = device(QStringLiteral("/power_supply/BAT0"));
    QCOMPARE(bat->vendor(), QStringLiteral("Sunwoda"));
    QCOMPARE(bat->product(), QStringLiteral("5B10W51867"));
    auto *battery = iface<UDevBattery>(QStringLiteral("/power_supply/BAT0"), Type::Battery);
    QVERIFY(battery);
    // The figures fit together: 41.28 Wh of a full charge of 52.7 Wh is 78.3 %, given as 78.
    QCOMPARE(battery->chargePercent(), 78);
    QCOMPARE(battery->capacity(), 92);
    QCOMPARE(battery->energy(), 41.28);
    QCOMPARE(battery->voltage(), 16.21);
    QCOMPARE(battery->technology(), Vorlix::Battery::LithiumIon);
    QCOMPARE(battery->type(), Vorlix::Battery::PrimaryBattery);
    QVERIFY(battery->isPowerSupply());
    // "Unknown" on mains is resting, not discharging.
    QCOMPARE(battery->chargeState(), Vorlix::Battery::NoCharge);
    UDevDevice *ac = device(QStringLiteral("/power_supply/AC"));
    QVERIFY(ac); // listed, but no battery
    QVERIFY(!ac->queryDeviceInterface(Type::Battery));

    const QStringList cameras = m_manager->devicesFromQuery(QString(), Type::Camera);
    QCOMPARE(cameras, QStringList { m_manager->udiPrefix() + QLatin1String("/usb/1-2") });
    QCOMPARE(device(QStringLiteral("/usb/1-2"))->product(), QStringLiteral("Canon EOS 250D"));
    auto *camera = iface<UDevCamera>(QStringLiteral("/usb/1-2"), Type::Camera);
    QVERIFY(camera);
    QCOMPARE(camera->supportedProtocols(),
        (QStringList { QStringLiteral("usb"), QStringLiteral("ptp") }));
    QCOMPARE(camera->supportedDrivers(), QStringList { QStringLiteral("gphoto") });
    QCOMPARE(
        camera->driverHandle(QStringLiteral("gphoto")), QVariant(QStringLiteral("usb:001,005")));
    // This is the ordinary USB device of the fixture: the kernel has it, the manager does not list
    // it.
    QVERIFY(!device(QStringLiteral("/usb/1-4")));

    QCOMPARE(device(QStringLiteral("/computer"))->product(), QStringLiteral("Computer"));
}

void TestUDevPlatform::batteryEventAndPolling()
{
    auto *battery = iface<UDevBattery>(QStringLiteral("/power_supply/BAT0"), Type::Battery);
    QVERIFY(battery);
    const QString udi = m_manager->udiPrefix() + QLatin1String("/power_supply/BAT0");
    // The spies are attached before the first change, so their counts start at zero and cover both
    // halves of the test.
    QSignalSpy percent(battery, &UDevBattery::chargePercentChanged);
    QSignalSpy energy(battery, &UDevBattery::energyChanged);
    QSignalSpy voltage(battery, &UDevBattery::voltageChanged);
    const char *path = "/sys/devices/LNXSYSTM:00/PNP0C0A:00/power_supply/BAT0";

    // With an event.
    umockdev_testbed_set_attribute(m_bed, path, "energy_now", "26350000");
    uevent(path, "change");
    QTRY_COMPARE(percent.count(), 1);
    // The first argument is the new value and the second the UDI. 26.35 Wh of 52.7 Wh is 50 %.
    QCOMPARE(percent.at(0).at(0).toInt(), 50);
    QCOMPARE(percent.at(0).at(1).toString(), udi);
    QCOMPARE(energy.count(), 1);
    QCOMPARE(voltage.count(), 0); // only what changed

    // Without: the kernel keeps quiet about most level changes; the poll finds it.
    umockdev_testbed_set_attribute(m_bed, path, "energy_now", "21080000");
    // No event is sent here, so the battery object made above has to keep the poll running. The
    // limit is 10 s, longer than the default of QTRY_COMPARE, to leave the poll time to come
    // round. 21.08 Wh of 52.7 Wh is 40 %.
    QTRY_COMPARE_WITH_TIMEOUT(percent.count(), 2, 10000);
    QCOMPARE(percent.at(1).at(0).toInt(), 40);
    QCOMPARE(battery->chargePercent(), 40);
}

void TestUDevPlatform::adapterEventRereadsBattery()
{
    auto *battery = iface<UDevBattery>(QStringLiteral("/power_supply/BAT0"), Type::Battery);
    QVERIFY(battery);
    QSignalSpy state(battery, &UDevBattery::chargeStateChanged);
    const char *ac = "/sys/devices/LNXSYSTM:00/ACPI0003:00/power_supply/AC";
    // The battery draws now, but its status still says "Unknown".
    umockdev_testbed_set_attribute(
        m_bed, "/sys/devices/LNXSYSTM:00/PNP0C0A:00/power_supply/BAT0", "power_now", "8400000");
    // The rate was written first because one event has to deliver both facts. Off mains, "Unknown"
    // counts as discharging only when there is a rate.
    umockdev_testbed_set_attribute(m_bed, ac, "online", "0");
    uevent(ac, "change"); // on the adapter only
    QTRY_COMPARE(state.count(), 1);
    QCOMPARE(state.at(0).at(0).toInt(), int(Vorlix::Battery::Discharging));
    QCOMPARE(battery->chargeState(), Vorlix::Battery::Discharging);

    umockdev_testbed_set_attribute(m_bed, ac, "online", "1");
    uevent(ac, "change");
    QTRY_COMPARE(state.count(), 2);
    // The rate of 8.4 W is still in place, yet mains power alone turns "Unknown" back into a
    // battery at rest.
    QCOMPARE(battery->chargeState(), Vorlix::Battery::NoCharge);
}

void TestUDevPlatform::usbHotplug()
{
    // Attached after the manager's first listing, so the laptop's own devices are not counted.
    QSignalSpy added(m_manager, &UDevManager::deviceAdded);
    QSignalSpy removed(m_manager, &UDevManager::deviceRemoved);
    // The testbed sends "add" itself.
    addFile("mtp-phone.umockdev");
    const QString udi = m_manager->udiPrefix() + QLatin1String("/usb/1-3");
    QTRY_COMPARE(added.count(), 1);
    QCOMPARE(added.at(0).at(0).toString(), udi);
    UDevDevice *phone = device(QStringLiteral("/usb/1-3"));
    QVERIFY(phone);
    QCOMPARE(phone->product(), QStringLiteral("Pixel 7"));
    QCOMPARE(phone->vendor(), QStringLiteral("Google"));
    QVERIFY(!phone->queryDeviceInterface(Type::Camera));
    auto *player
        = iface<UDevPortableMediaPlayer>(QStringLiteral("/usb/1-3"), Type::PortableMediaPlayer);
    QVERIFY(player);
    QCOMPARE(player->supportedProtocols(), QStringList { QStringLiteral("mtp") });
    QCOMPARE(
        player->supportedDrivers(), (QStringList { QStringLiteral("usb"), QStringLiteral("mtp") }));

    // A peripheral's battery is a child of the nearest device listed above it; the phone's
    // removal takes it along, first.
    addFile("hid-battery.umockdev");
    const QString batteryUdi = m_manager->udiPrefix() + QLatin1String("/power_supply/hid-battery");
    QTRY_COMPARE(added.count(), 2);
    QCOMPARE(added.at(1).at(0).toString(), batteryUdi);
    // The parent is the phone, although the battery has a UDI of its own under /power_supply. The
    // laptop's own battery hangs from the computer instead.
    QCOMPARE(device(QStringLiteral("/power_supply/hid-battery"))->parentUdi(), udi);
    QCOMPARE(device(QStringLiteral("/power_supply/BAT0"))->parentUdi(),
        m_manager->udiPrefix() + QLatin1String("/computer"));

    const char *path = "/sys/devices/pci0000:00/0000:00:14.0/usb1/1-3";
    // The event goes out while the phone's directory still exists. It names the phone alone, so
    // the second removal, that of the battery, has to come from the manager's own knowledge of the
    // tree.
    uevent(path, "remove");
    umockdev_testbed_remove_device(m_bed, path);
    QTRY_COMPARE(removed.count(), 2);
    // The child is reported before its parent, so a listener never holds a battery whose phone has
    // already been taken away.
    QCOMPARE(removed.at(0).at(0).toString(), batteryUdi);
    QCOMPARE(removed.at(1).at(0).toString(), udi);
}

void TestUDevPlatform::cpuOffline()
{
    QSignalSpy removed(m_manager, &UDevManager::deviceRemoved);
    QSignalSpy added(m_manager, &UDevManager::deviceAdded);
    const auto processors = [this] {
        return m_manager->devicesFromQuery(QString(), Vorlix::DeviceInterface::Processor);
    };
    const QStringList online = processors();
    // isSharedWith() compares the storage and not the contents: a second query with nothing
    // changed in between has to hand out the same list, not build an equal one.
    QVERIFY(online.isSharedWith(processors()));
    const QString cpu1 = m_manager->udiPrefix() + QLatin1String("/cpu1");
    QVERIFY(online.contains(cpu1));
    const char *path = "/sys/devices/system/cpu/cpu1";
    umockdev_testbed_set_attribute(m_bed, path, "online", "0");
    // The CPU's directory stays in sysfs. Going offline is an event of its own, and the manager
    // has to treat it as a removal.
    uevent(path, "offline");
    QTRY_COMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(0).toString(), cpu1);
    QVERIFY(!processors().contains(cpu1));
    umockdev_testbed_set_attribute(m_bed, path, "online", "1");
    uevent(path, "online");
    QTRY_COMPARE(added.count(), 1);
    QVERIFY(device(QStringLiteral("/cpu1")));
    // The comparison covers the order too, so cpu1 has to return to its old place in the list.
    QCOMPARE(processors(), online);
}

QTEST_GUILESS_MAIN(TestUDevPlatform)
#include "tst_udevplatform.moc"
