// Events as applications get them: a socket that overflowed while the thread was blocked,
// and lists asked for in threads that run no event loop.
// glib's "signals" clashes with Qt's macro: umockdev comes first.
#include <umockdev.h>

#include "events/ueventmonitor_p.h"
#include "udevmanager.h"

#include <Vorlix/Device>

#include <QFile>
#include <QRegularExpression>
#include <QSemaphore>
#include <QSignalSpy>
#include <QThreadPool>
#include <QtTest>

#include <libudev.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <thread>

using namespace Vorlix::Backends::UDev;

#define P VORLIX_UDEV_UDI_PREFIX

static QString udi(const QByteArray &name)
{
    return QStringLiteral(P "/") + QString::fromLatin1(name);
}

static const char sataDisk[] = "/sys/devices/pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/"
                               "0:0:0:0/block/sda";

// The receive wrapper: passes through and remembers the socket, until armed; armed, it
// takes what is queued as the kernel would drop it, and fails once with ENOBUFS.
static std::atomic<udev_monitor *> seenMonitor { nullptr };
static std::atomic<bool> armed { false };
static std::atomic<int> failures { 0 };

static udev_device *receiveWrapper(udev_monitor *monitor)
{
    seenMonitor.store(monitor);
    if (armed.exchange(false)) {
        while (udev_device *dropped = udev_monitor_receive_device(monitor)) {
            udev_device_unref(dropped);
        }
        ++failures;
        errno = ENOBUFS;
        return nullptr;
    }
    return udev_monitor_receive_device(monitor);
}

// A disk with @p partitions partitions, as one string (parents first).
static QByteArray disk(const QByteArray &name, int number, int partitions)
{
    const QByteArray path = "/devices/virtual/block/" + name;
    const int first = number * (partitions + 1);
    QByteArray text = "P: " + path + "\nN: " + name + "\nE: SUBSYSTEM=block\nE: DEVTYPE=disk\n"
        + "E: MAJOR=8\nE: MINOR=" + QByteArray::number(first)
        + "\nA: dev=8:" + QByteArray::number(first) + "\nA: size=4096\n\n";
    for (int p = 1; p <= partitions; ++p) {
        const QByteArray part = name + 'p' + QByteArray::number(p);
        const QByteArray minor = QByteArray::number(first + p);
        text += "P: " + path + '/' + part + "\nN: " + part
            + "\nE: SUBSYSTEM=block\nE: DEVTYPE=partition\nE: MAJOR=8\nE: MINOR=" + minor
            + "\nE: ID_FS_TYPE=ext4\nE: ID_FS_USAGE=filesystem\nA: dev=8:" + minor
            + "\nA: size=1024\nA: partition=" + QByteArray::number(p) + "\n\n";
    }
    return text;
}

class TestUDevEvents : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void overflowReadsTheMachineAgain_data();
    void overflowReadsTheMachineAgain();
    void listsWithoutEventLoop_data();
    void listsWithoutEventLoop();

private:
    void add(const QByteArray &text);
    void unplug(const QByteArray &name);

    UMockdevTestbed *m_testbed = nullptr;
};

void TestUDevEvents::init()
{
    m_testbed = umockdev_testbed_new();
    // Only after the testbed exists, or its add calls stop sending "add" events.
    QVERIFY(umockdev_in_mock_environment());
    gchar *root = umockdev_testbed_get_root_dir(m_testbed);
    const QString dir = QFile::decodeName(root) + QLatin1String("/proc/self");
    g_free(root);
    QDir().mkpath(dir);
    QFile mounts(dir + QLatin1String("/mountinfo"));
    QVERIFY(mounts.open(QIODevice::WriteOnly));
    add("P: /devices/pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/block/sda\n"
        "N: sda\nE: SUBSYSTEM=block\nE: DEVTYPE=disk\nE: MAJOR=8\nE: MINOR=0\n"
        "E: ID_BUS=ata\nA: dev=8:0\nA: size=8192\n\n"
        "P: /devices/pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/block/sda/sda1\n"
        "N: sda1\nE: SUBSYSTEM=block\nE: DEVTYPE=partition\nE: MAJOR=8\nE: MINOR=1\n"
        "E: ID_FS_TYPE=ext4\nE: ID_FS_USAGE=filesystem\nE: ID_FS_LABEL=root\n"
        "A: dev=8:1\nA: size=4096\nA: partition=1\n");
}

void TestUDevEvents::cleanup()
{
    UEventMonitor::setReceiveFunction(nullptr);
    g_object_unref(m_testbed);
    m_testbed = nullptr;
}

void TestUDevEvents::add(const QByteArray &text)
{
    GError *error = nullptr;
    if (!umockdev_testbed_add_from_string(m_testbed, text.constData(), &error)) {
        QFAIL(error->message);
    }
}

void TestUDevEvents::unplug(const QByteArray &name)
{
    const QByteArray path = "/sys/devices/virtual/block/" + name;
    umockdev_testbed_uevent(m_testbed, path.constData(), "remove");
    umockdev_testbed_remove_device(m_testbed, path.constData());
}

void TestUDevEvents::overflowReadsTheMachineAgain_data()
{
    QTest::addColumn<bool>("eventLoop");
    QTest::addRow("told by the event loop") << true;
    QTest::addRow("asked for a list") << false;
}

void TestUDevEvents::overflowReadsTheMachineAgain()
{
    QFETCH(bool, eventLoop);
    add(disk("vda", 1, 2));
    add(disk("vdb", 2, 0));
    seenMonitor.store(nullptr);
    failures.store(0);
    UEventMonitor::setReceiveFunction(receiveWrapper);
    UDevManager manager;
    QTest::qWait(20);
    QVERIFY(seenMonitor.load());
    const RecordPointer sda1 = manager.record(udi("sda1"));
    QVERIFY(sda1);
    QSignalSpy changed(sda1.get(), &DeviceRecord::propertyChanged);
    QSignalSpy backendChanged(&manager, &UDevManager::devicePropertiesChanged);
    QStringList added;
    QStringList removed;
    connect(&manager, &UDevManager::deviceAdded, this, [&](const QString &u) { added << u; });
    connect(&manager, &UDevManager::deviceRemoved, this, [&](const QString &u) { removed << u; });

    // The thread is blocked (this one, not running its loop) while the machine changes,
    // and the kernel drops what the socket cannot hold: a thread of the test empties it.
    std::atomic<bool> stop { false };
    const int fd = udev_monitor_get_fd(seenMonitor.load());
    std::thread dropper([&] {
        char buffer[16384];
        while (!stop.load()) {
            pollfd entry { fd, POLLIN, 0 };
            if (::poll(&entry, 1, 10) > 0) {
                while (::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT) > 0) { }
            }
        }
    });
    // umockdev aborts once a socket holds about ten events: on a loaded machine the emptying
    // thread may not run for a while, so each step waits until it has.
    const auto drained = [fd] {
        int queued = 0;
        while (::ioctl(fd, FIONREAD, &queued) == 0 && queued > 0) {
            std::this_thread::yield();
        }
    };
    unplug("vda/vdap2");
    drained();
    unplug("vda/vdap1");
    drained();
    unplug("vda");
    drained();
    umockdev_testbed_set_property(m_testbed, sataDisk, "ID_FS_LABEL", "unused");
    const QByteArray sda1Path = QByteArray(sataDisk) + "/sda1";
    umockdev_testbed_set_property(m_testbed, sda1Path.constData(), "ID_FS_LABEL", "system");
    umockdev_testbed_uevent(m_testbed, sda1Path.constData(), "change");
    drained();
    QStringList plugged;
    for (int i = 0; i < 250; ++i) {
        const QByteArray name = "vdc" + QByteArray::number(i);
        add(disk(name, 3 + i, 3));
        drained();
        plugged << udi(name);
        for (int p = 1; p <= 3; ++p) {
            plugged << udi(name + 'p' + QByteArray::number(p));
        }
    }
    stop.store(true);
    dropper.join();
    QVERIFY(added.isEmpty());

    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("overflowed")));
    armed.store(true);
    if (eventLoop) {
        // The next event wakes the thread up, and its read fails.
        umockdev_testbed_uevent(m_testbed, sataDisk, "change");
        QTRY_COMPARE_WITH_TIMEOUT(added.size(), plugged.size(), 20000);
    } else {
        manager.allDevices();
    }
    QCOMPARE(failures.load(), 1);
    QCOMPARE(added, plugged); // each once, disks before their partitions
    QCOMPARE(removed, QStringList({ udi("vdap2"), udi("vdap1"), udi("vda") }));
    QCOMPARE(changed.count(), 1);
    const auto changes = changed.at(0).at(0).value<QMap<QString, int>>();
    QVERIFY(changes.contains(QStringLiteral("ID_FS_LABEL")));
    // The re-read tells the backend's listeners of the two it found changed, not of those
    // that came or stayed the same.
    QCOMPARE(backendChanged.count(), 2);
    QCOMPARE(backendChanged.at(0).at(0).toString(), udi("sda"));
    QCOMPARE(backendChanged.at(1).at(0).toString(), udi("sda1"));
    QCOMPARE(manager.allDevices(),
        QStringList({ udi("computer"), udi("sda"), udi("sda1"), udi("vdb") }) + plugged);

    // Afterwards events are heard as before, and nothing more is told of the old ones.
    unplug("vdb");
    QTRY_COMPARE(removed.size(), 4);
    QTest::qWait(20);
    QCOMPARE(added.size(), plugged.size());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(backendChanged.count(), 2);
    QCOMPARE(removed.last(), udi("vdb"));
}

void TestUDevEvents::listsWithoutEventLoop_data()
{
    QTest::addColumn<bool>("pool");
    QTest::addRow("QThreadPool task") << true;
    QTest::addRow("std::thread") << false;
}

void TestUDevEvents::listsWithoutEventLoop()
{
    QFETCH(bool, pool);
    const QByteArray fakeHw = qgetenv("VORLIX_FAKEHW");
    qunsetenv("VORLIX_FAKEHW");
    QSemaphore ready;
    QSemaphore go;
    QList<QStringList> lists;
    // Failures are noted in the worker and checked here (QtTest fails in one thread only).
    const auto work = [&] {
        for (int step = 0; step < 3; ++step) {
            if (step > 0) {
                go.acquire();
            }
            QStringList udis;
            for (const Vorlix::Device &device : Vorlix::Device::allDevices()) {
                udis << device.udi();
            }
            // The query path takes the events too.
            const bool valid = Vorlix::Device(udi("vdz")).isValid();
            udis << (valid ? QStringLiteral("valid") : QStringLiteral("invalid"));
            lists << udis;
            ready.release();
        }
    };
    QThreadPool threads;
    std::thread thread;
    if (pool) {
        threads.start(work);
    } else {
        thread = std::thread(work);
    }
    ready.acquire();
    add(disk("vdz", 1, 1));
    go.release();
    ready.acquire();
    unplug("vdz/vdzp1");
    unplug("vdz");
    go.release();
    ready.acquire();
    if (pool) {
        threads.waitForDone();
    } else {
        thread.join();
    }
    qputenv("VORLIX_FAKEHW", fakeHw);
    const QStringList before = { udi("computer"), udi("sda"), udi("sda1") };
    QCOMPARE(lists.value(0), before + QStringList(QStringLiteral("invalid")));
    const QStringList plugged = { udi("vdz"), udi("vdzp1"), QStringLiteral("valid") };
    QCOMPARE(lists.value(1), before + plugged);
    QCOMPARE(lists.value(2), before + QStringList(QStringLiteral("invalid")));
}

QTEST_GUILESS_MAIN(TestUDevEvents)
#include "tst_udevevents.moc"
