// glib's "signals" clashes with Qt's macro: umockdev comes first.
#include <umockdev.h>

#include <Vorlix/Device>
#include <Vorlix/private/backendaccess_p.h>

#include <QAbstractEventDispatcher>
#include <QFile>
#include <QThread>
#include <QtTest>

#include <atomic>

// A machine without a battery gives the live backend nothing to poll: its thread sleeps
// until the kernel has news. Counted, not timed: the wakeups of the registry's event loop
// and the timers its backends hold.

class TestUDevIdle : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void noWakeupWithoutBattery_data();
    void noWakeupWithoutBattery();

private:
    UMockdevTestbed *m_testbed = nullptr;
    QByteArray m_fakeHw;
};

void TestUDevIdle::init()
{
    m_testbed = umockdev_testbed_new();
    // Only after the testbed exists, or its add calls stop sending "add" events.
    QVERIFY(umockdev_in_mock_environment());
    gchar *rootDir = umockdev_testbed_get_root_dir(m_testbed);
    const QString root = QFile::decodeName(rootDir);
    g_free(rootDir);
    QVERIFY(QDir().mkpath(root + QLatin1String("/proc/self")));
    QFile mounts(root + QLatin1String("/proc/self/mountinfo"));
    QVERIFY(mounts.open(QIODevice::WriteOnly));
    // The live backend loads only when no machine file is asked for.
    m_fakeHw = qgetenv("VORLIX_FAKEHW");
    qunsetenv("VORLIX_FAKEHW");
}

void TestUDevIdle::cleanup()
{
    qputenv("VORLIX_FAKEHW", m_fakeHw);
    g_object_unref(m_testbed);
    m_testbed = nullptr;
}

void TestUDevIdle::noWakeupWithoutBattery_data()
{
    QTest::addColumn<QString>("machine");
    QTest::addColumn<QByteArray>("changing");
    QTest::addRow("disk with partitions")
        << QStringLiteral("sata-disk.umockdev")
        << QByteArray("/sys/devices/pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/"
                      "block/sda/sda2");
    // A drive's medium is announced by the kernel: no polling for it either.
    QTest::addRow("empty optical drive")
        << QStringLiteral("optical.umockdev")
        << QByteArray("/sys/devices/pci0000:00/0000:00:1f.2/ata2/host1/target1:0:0/1:0:0:0/"
                      "block/sr0");
}

void TestUDevIdle::noWakeupWithoutBattery()
{
    QFETCH(QString, machine);
    QFETCH(QByteArray, changing);
    GError *error = nullptr;
    const QByteArray file
        = QFile::encodeName(QStringLiteral(VORLIX_TEST_DATA_DIR "/udev/") + machine);
    if (!umockdev_testbed_add_from_file(m_testbed, file.constData(), &error)) {
        QFAIL(error->message);
    }

    QThread thread;
    QObject context;
    context.moveToThread(&thread);
    thread.start();
    const auto inThread = [&](auto body) {
        QMetaObject::invokeMethod(&context, body, Qt::BlockingQueuedConnection);
    };
    std::atomic<int> wakeups { 0 };
    qsizetype devices = 0;
    int timers = 0;
    inThread([&] {
        devices = Vorlix::Device::allDevices().size();
        auto *dispatcher = QAbstractEventDispatcher::instance();
        for (QObject *backend : Vorlix::BackendAccess::threadBackends()) {
            timers += int(dispatcher->registeredTimers(backend).size());
            for (QObject *child : backend->findChildren<QObject *>()) {
                timers += int(dispatcher->registeredTimers(child).size());
            }
        }
        connect(dispatcher, &QAbstractEventDispatcher::awake, &context, [&] { ++wakeups; });
    });
    const auto idleWakeups = [&] {
        // What start-up or the last event left queued is not idling.
        QTest::qWait(100);
        wakeups = 0;
        QTest::qWait(1500);
        return wakeups.load();
    };

    const int atStart = idleWakeups();
    // The counter counts: an event wakes the thread, and it sleeps again afterwards.
    umockdev_testbed_uevent(m_testbed, changing.constData(), "change");
    const bool eventWoke = QTest::qWaitFor([&] { return wakeups > 0; }, 2000);
    const int afterEvent = idleWakeups();
    inThread([&] { context.disconnect(); });
    thread.quit();
    thread.wait();

    QVERIFY(devices > 1); // the computer and the fixture's devices
    QCOMPARE(timers, 0);
    QCOMPARE(atStart, 0);
    QVERIFY(eventWoke);
    QCOMPARE(afterEvent, 0);
}

QTEST_GUILESS_MAIN(TestUDevIdle)
#include "tst_udevidle.moc"
