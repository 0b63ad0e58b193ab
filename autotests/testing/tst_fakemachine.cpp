// The public test API, used as an application's test uses it: this test links the installed
// library's public symbols only.
#include <Vorlix/Battery>
#include <Vorlix/Device>
#include <Vorlix/DeviceNotifier>
#include <Vorlix/FakeMachine>
#include <Vorlix/StorageAccess>
#include <Vorlix/VorlixVersion>

#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <QThread>

using Vorlix::Device;
using Vorlix::DeviceNotifier;
using Vorlix::Testing::FakeMachine;

namespace
{
// VORLIX_TEST_DATA_DIR has to expand to a string literal, because it is joined with the file name
// at compile time.
const QString machineFile = QStringLiteral(VORLIX_TEST_DATA_DIR "/testing-machine.xml");
QString fake(const char *name)
{
    // A name may hold further slashes: fake("sda1/crypt") gives "/org/vorlix/fakehw/sda1/crypt".
    // Whether such a device exists is not checked here, which lets the tests ask for
    // fake("nothing").
    return QStringLiteral("/org/vorlix/fakehw/") + QLatin1String(name);
}
QStringList udis(const QList<QVariant> &args)
{
    // Takes the first signal argument, the UDI, and wraps it in a list so that the caller can
    // append it with +=. A signal without arguments would trip the range check of at().
    return { args.at(0).toString() };
}
}

class TestFakeMachine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // QtTest calls init() before each test function and before each data row, so the tests may
    // unplug or change devices without putting them back. When the load fails, the test function
    // is not run.
    void init() { QVERIFY2(FakeMachine::load(machineFile), qPrintable(FakeMachine::lastError())); }

    void version()
    {
        QCOMPARE(Vorlix::versionString(), QStringLiteral(VORLIX_VERSION_STRING));
        QCOMPARE(VORLIX_VERSION,
            VORLIX_VERSION_CHECK(VORLIX_VERSION_MAJOR, VORLIX_VERSION_MINOR, VORLIX_VERSION_PATCH));
        QVERIFY(VORLIX_VERSION >= VORLIX_VERSION_CHECK(6, 0, 0));
        QVERIFY(VORLIX_VERSION < VORLIX_VERSION_CHECK(7, 0, 0));
        // The patch number must not carry into the minor number: 6.0.255 still has to sort below
        // 6.1.0.
        QVERIFY(VORLIX_VERSION_CHECK(6, 1, 0) > VORLIX_VERSION_CHECK(6, 0, 255));
    }

    void loadReplacesTheMachine()
    {
        // This handle is made before the second load and checked after it, to show that a Device
        // already held turns invalid once its machine is replaced.
        const Device before(fake("sda"));
        QVERIFY(before.isValid());
        QVERIFY(FakeMachine::load(QStringLiteral(VORLIX_TEST_DATA_DIR "/core-small.xml")));
        QVERIFY(FakeMachine::lastError().isEmpty());
        QVERIFY(Device(fake("storage_drive")).isValid());
        QVERIFY(!before.isValid());
        QVERIFY(!Device(fake("sda")).isValid());
    }

    void loadFailure()
    {
        QTemporaryFile broken;
        QVERIFY(broken.open());
        broken.write("<machine>\n<device udi=\"x\">\n</machine>\n");
        // Closing flushes the text to disk before load() opens the file by name. The file itself
        // stays until the QTemporaryFile is destroyed.
        broken.close();
        // The pattern matches any non-empty warning. It has to be registered before the call that
        // warns, and QtTest fails the test if no such warning arrives, so this also checks that
        // load() does warn.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".")));
        QVERIFY(!FakeMachine::load(broken.fileName()));
        QVERIFY2(FakeMachine::lastError().startsWith(broken.fileName() + QStringLiteral(":3:")),
            qPrintable(FakeMachine::lastError()));
        // A failed load leaves an empty machine behind, not the one that init() had loaded.
        QVERIFY(Device::allDevices().isEmpty());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral(".")));
        QVERIFY(!FakeMachine::load(QStringLiteral("/nonexistent/machine.xml")));
        QVERIFY(FakeMachine::lastError().contains(QStringLiteral("/nonexistent/machine.xml")));
    }

    // The calling thread's registry only: another thread keeps its own machine.
    void perThread()
    {
        QVERIFY(FakeMachine::unplug(fake("sdb")));
        bool otherSees = false;
        // The lambda writes otherSees through a reference, so the value may be read only after
        // wait() has returned. The new thread loads the machine for itself and still finds the sdb
        // that this thread has unplugged.
        QThread *thread = QThread::create([&otherSees] {
            FakeMachine::load(machineFile);
            otherSees = Device(fake("sdb")).isValid();
        });
        thread->start();
        QVERIFY(thread->wait(10000));
        delete thread;
        QVERIFY(otherSees);
        QVERIFY(!Device(fake("sdb")).isValid());
    }

    void plugUnplug_data()
    {
        QTest::addColumn<int>("children");
        QTest::addColumn<QStringList>("removed");
        QTest::addColumn<QStringList>("added");
        // The mode travels as an int column, and plugUnplug() casts it back to the enum.
        QTest::addRow("alone") << int(FakeMachine::WithoutChildren) << QStringList { fake("sda") }
                               << QStringList { fake("sda") };
        // Deepest first going, parents first coming back.
        QTest::addRow("with-children")
            << int(FakeMachine::WithChildren)
            << QStringList { fake("sda1/crypt"), fake("sda1"), fake("sda2"), fake("sda") }
            << QStringList { fake("sda"), fake("sda2"), fake("sda1"), fake("sda1/crypt") };
    }

    void plugUnplug()
    {
        QFETCH(int, children);
        QFETCH(QStringList, removed);
        QFETCH(QStringList, added);
        const auto mode = FakeMachine::Children(children);
        // Both spies are connected before the first change. Each records its own signal in order
        // of arrival, which is what the ordered lists of the data rows are compared with.
        QSignalSpy removedSpy(DeviceNotifier::instance(), &DeviceNotifier::deviceRemoved);
        QSignalSpy addedSpy(DeviceNotifier::instance(), &DeviceNotifier::deviceAdded);

        QVERIFY(FakeMachine::unplug(fake("sda"), mode));
        QStringList seen;
        for (const auto &args : std::as_const(removedSpy))
            seen += udis(args);
        QCOMPARE(seen, removed);
        QVERIFY(!Device(fake("sda")).isValid());
        // Unplugging sda alone leaves sda1 in the machine; unplugging it with its children takes
        // sda1 away too.
        QCOMPARE(Device(fake("sda1")).isValid(), mode == FakeMachine::WithoutChildren);
        QVERIFY(!FakeMachine::unplug(fake("sda"), mode)); // gone already

        QVERIFY(FakeMachine::plug(fake("sda"), mode));
        seen.clear();
        for (const auto &args : std::as_const(addedSpy))
            seen += udis(args);
        QCOMPARE(seen, added);
        QVERIFY(Device(fake("sda1/crypt")).isValid());
        // The parent link holds in both modes, whether sda1 stayed in place or came back along
        // with sda.
        QCOMPARE(Device(fake("sda1")).parentUdi(), fake("sda"));
        QVERIFY(!FakeMachine::plug(fake("sda"), mode)); // present already
        QVERIFY(!FakeMachine::plug(fake("nothing")));
        QVERIFY(!FakeMachine::unplug(fake("nothing")));
    }

    void unplugWithoutChildrenThenPlugWithChildren()
    {
        // The two devices go in separate calls, the inner one first, so sda1 has no child left
        // when it is unplugged itself.
        QVERIFY(FakeMachine::unplug(fake("sda1/crypt")));
        QVERIFY(FakeMachine::unplug(fake("sda1")));
        QVERIFY(FakeMachine::plug(fake("sda1"), FakeMachine::WithChildren));
        // Unplugged on its own, it comes back on its own.
        QVERIFY(!Device(fake("sda1/crypt")).isValid());
        QVERIFY(FakeMachine::plug(fake("sda1/crypt")));
    }

    void properties()
    {
        const Device disk(fake("sdb"));
        // The disk handle was made before the property is set, so the checks below show that it
        // reads the current value and not one copied at construction.
        QVERIFY(FakeMachine::setProperty(
            fake("sdb"), QStringLiteral("vendor"), QStringLiteral("Acme")));
        QCOMPARE(disk.vendor(), QStringLiteral("Acme"));
        QVERIFY(FakeMachine::removeProperty(fake("sdb"), QStringLiteral("vendor")));
        QVERIFY(disk.vendor().isEmpty());
        QVERIFY(!FakeMachine::removeProperty(fake("sdb"), QStringLiteral("vendor")));
        QVERIFY(!FakeMachine::setProperty(fake("nothing"), QStringLiteral("vendor"), 1));
    }

    void batteryCharge()
    {
        auto *battery = Device(fake("BAT0")).as<Vorlix::Battery>();
        QVERIFY(battery);
        QCOMPARE(battery->chargePercent(), 50);
        QSignalSpy percent(battery, &Vorlix::Battery::chargePercentChanged);
        QSignalSpy state(battery, &Vorlix::Battery::chargeStateChanged);
        // Both values differ from the loaded state, a charge of 50 and another charge state, so
        // each spy has to count exactly one signal.
        QVERIFY(FakeMachine::setBatteryCharge(fake("BAT0"), 15, Vorlix::Battery::Discharging));
        QCOMPARE(battery->chargePercent(), 15);
        QCOMPARE(battery->chargeState(), Vorlix::Battery::Discharging);
        QCOMPARE(percent.count(), 1);
        QCOMPARE(percent.at(0).at(0).toInt(), 15);
        QCOMPARE(state.count(), 1);
        QCOMPARE(state.at(0).at(0).toInt(), int(Vorlix::Battery::Discharging));
        QVERIFY(!FakeMachine::setBatteryCharge(fake("sda"), 15, Vorlix::Battery::Charging));
    }

    void mountUnmount()
    {
        auto *access = Device(fake("sda1")).as<Vorlix::StorageAccess>();
        QVERIFY(access);
        QSignalSpy changed(access, &Vorlix::StorageAccess::accessibilityChanged);
        QVERIFY(FakeMachine::mount(fake("sda1"), QStringLiteral("/run/media/test/data")));
        QVERIFY(access->isAccessible());
        QCOMPARE(access->filePath(), QStringLiteral("/run/media/test/data"));
        QVERIFY(FakeMachine::unmount(fake("sda1")));
        QVERIFY(!access->isAccessible());
        QVERIFY(FakeMachine::mount(fake("sda1"))); // keeps the mount point it had
        QCOMPARE(access->filePath(), QStringLiteral("/run/media/test/data"));
        // Three changes count: mount, unmount and the second mount. The refused calls below come
        // after this check.
        QCOMPARE(changed.count(), 3);
        QCOMPARE(changed.at(0).at(0).toBool(), true);
        QCOMPARE(changed.at(1).at(0).toBool(), false);
        QVERIFY(!FakeMachine::mount(fake("sda2"))); // no StorageAccess
        QVERIFY(!FakeMachine::unmount(fake("nothing")));
    }

    void broken()
    {
        auto *access = Device(fake("sda1")).as<Vorlix::StorageAccess>();
        QVERIFY(access);
        QVERIFY(FakeMachine::setBroken(fake("sda1"), true));
        // A broken device makes setup() return false and stays unmounted. Clearing the flag is
        // enough for the same interface object to work again.
        QVERIFY(!access->setup());
        QVERIFY(!access->isAccessible());
        QVERIFY(FakeMachine::setBroken(fake("sda1"), false));
        QVERIFY(access->setup());
        QVERIFY(access->isAccessible());
        QVERIFY(!FakeMachine::setBroken(fake("nothing"), true));
    }
};

// The guiless main creates a QCoreApplication, so the test runs without a display. The moc file is
// included below because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestFakeMachine)
#include "tst_fakemachine.moc"
