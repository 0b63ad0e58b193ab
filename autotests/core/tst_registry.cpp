#include <Vorlix/Device>
#include <Vorlix/DeviceNotifier>
#include <Vorlix/private/backendaccess_p.h>
#include <Vorlix/private/fakehw/fakemanager.h>
#include <Vorlix/private/ifaces/devicemanager.h>
#include <Vorlix/GenericInterface>

#include "testhelpers.h"

#include <optional>
#include <QtTest>

using Vorlix::Device;
using Vorlix::DeviceInterface;
using Vorlix::DeviceNotifier;
using Vorlix::BackendAccess::backendDevice;
using Vorlix::Backends::Fake::FakeManager;

#define P VORLIX_FAKE_UDI_PREFIX

// Runs every case in a fresh thread, so each gets a fresh registry and machine.
class TestRegistry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void noBackend_data();
    void noBackend();
    void liveBackendWithoutVariable();
    void fakeBackendLoadsForAPath();
    void defaultHandle();
    void deviceProperties();
    void oneRecordPerUdi();
    void unknownUdiAttachesLater();
    void removeAndAdd();
    void lastHandleReleasesRecord();
    void moveAndSwap();
    void equality_data();
    void equality();
    void addedSlotSeesAttachedRecord();
    void foreignPrefix();
    void registriesPerThread();
    void handleOutlivesItsThread();
    void lateRemovalKeepsNewerRecord();
    void interfaceCache();
    void interfacesEndWithTheBackend();
    void typesWithoutFrontend();
    void pendingDeletionIsNotHandedOut();
    void registryEndReleasesCachedRecords();
    void releasedRegistryReadsAgain();
    void handleAfterTheLastOne_data();
    void handleAfterTheLastOne();
    void removedBeforeFirstUse_data();
    void removedBeforeFirstUse();
    void firstUseInAnotherThread();
    void repeatedQueryAfterRecordEnded();
    void repeatedQueryAfterLastHandleElsewhere();
};

void TestRegistry::init()
{
    setMachine(testData("core-small.xml"));
}

void TestRegistry::noBackend_data()
{
    QTest::addColumn<bool>("set");
#if !VORLIX_BACKEND_UDEV
    QTest::addRow("unset") << false;
#endif
    QTest::addRow("empty") << true;
}

// Without the variable the live backend of a build that has one loads, and nothing else.
void TestRegistry::liveBackendWithoutVariable()
{
    qunsetenv("VORLIX_FAKEHW");
    runInFreshThread([] {
        const QList<QObject *> backends = Vorlix::BackendAccess::threadBackends();
        QVERIFY(!FakeManager::threadManager());
#if VORLIX_BACKEND_UDEV
        QCOMPARE(backends.size(), 1);
        auto *manager = qobject_cast<Vorlix::Ifaces::DeviceManager *>(backends.first());
        QVERIFY(manager);
        QCOMPARE(manager->udiPrefix(), QStringLiteral("/org/vorlix/udev"));
#else
        QVERIFY(backends.isEmpty());
#endif
    });
}

void TestRegistry::noBackend()
{
    QFETCH(bool, set);
    if (set) {
        setMachine(QString());
    } else {
        qunsetenv("VORLIX_FAKEHW");
    }
    runInFreshThread([] {
        DeviceNotifier *notifier = DeviceNotifier::instance();
        QVERIFY(notifier);
        QCOMPARE(DeviceNotifier::instance(), notifier);
        QVERIFY(Vorlix::BackendAccess::threadBackends().isEmpty());
        QVERIFY(Device::allDevices().isEmpty());
        QVERIFY(Device::listFromType(DeviceInterface::Block).isEmpty());
        QVERIFY(!Device(QStringLiteral(P "/computer")).isValid());
        QVERIFY(!FakeManager::threadManager());
    });
}

void TestRegistry::fakeBackendLoadsForAPath()
{
    // Even a file that cannot be read: the manager warns and has no devices.
    setMachine(testData("no-such-machine.xml"));
    runInFreshThread([] {
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("Error while opening")));
        const QList<QObject *> backends = Vorlix::BackendAccess::threadBackends();
        QCOMPARE(backends.size(), 1);
        QCOMPARE(backends.first(), FakeManager::threadManager());
        QVERIFY(Device::allDevices().isEmpty());
    });
}

void TestRegistry::defaultHandle()
{
    runInFreshThread([] {
        const Device device;
        QVERIFY(!device.isValid());
        QVERIFY(device.udi().isEmpty());
        QVERIFY(!device.parent().isValid());
        QVERIFY(device.parentUdi().isEmpty());
        QVERIFY(device.vendor().isEmpty());
        QVERIFY(device.product().isEmpty());
        QVERIFY(device.icon().isEmpty());
        QVERIFY(device.emblems().isEmpty());
        QVERIFY(device.displayName().isEmpty());
        QVERIFY(device.description().isEmpty());
        QVERIFY(!device.isDeviceInterface(DeviceInterface::GenericInterface));
        QVERIFY(!device.asDeviceInterface(DeviceInterface::GenericInterface));
    });
}

void TestRegistry::deviceProperties()
{
    runInFreshThread([] {
        const QList<Device> all = Device::allDevices();
        QCOMPARE(all.size(), 3);
        const Device drive(QStringLiteral(P "/storage_drive"));
        QVERIFY(drive.isValid());
        QCOMPARE(drive.product(), QStringLiteral("USB Disk"));
        QCOMPARE(drive.description(), QStringLiteral("USB Disk"));
        QCOMPARE(drive.displayName(), QStringLiteral("USB Disk"));
        QCOMPARE(drive.icon(), QStringLiteral("hdd-unmount"));
        QVERIFY(drive.isDeviceInterface(DeviceInterface::StorageDrive));
        QVERIFY(!drive.isDeviceInterface(DeviceInterface::StorageAccess));
        const Device computer = drive.parent();
        QVERIFY(computer.isValid());
        QCOMPARE(computer.udi(), QStringLiteral(P "/computer"));
        QCOMPARE(computer.vendor(), QStringLiteral("Vorlix"));
        QCOMPARE(computer.icon(), QStringLiteral("system"));
        QVERIFY(!computer.parent().isValid());
        const Device volume(QStringLiteral(P "/volume"));
        QCOMPARE(volume.emblems(), QStringList { QStringLiteral("emblem-unmounted") });
        QCOMPARE(Device::listFromType(DeviceInterface::Block, drive.udi()).size(), 1);
        QCOMPARE(Device::listFromType(DeviceInterface::Block, computer.udi()).first().udi(),
            drive.udi());
    });
}

void TestRegistry::oneRecordPerUdi()
{
    const QString udi = QStringLiteral(P "/volume");
    QObject *first = nullptr;
    QObject *second = nullptr;
    auto body = [&udi](QObject **seen) {
        const Device a(udi);
        const Device b(udi);
        Device c;
        c = a;
        QVERIFY(backendDevice(a));
        QCOMPARE(backendDevice(a), backendDevice(b));
        QCOMPARE(backendDevice(c), backendDevice(b));
        *seen = FakeManager::threadManager();
        // Handles on the empty UDI share the null record; it never has a backend.
        QVERIFY(!backendDevice(Device(QString())));
    };
    runInFreshThread([&] { body(&first); });
    runInFreshThread([&] { body(&second); });
    QVERIFY(first && second);
}

void TestRegistry::unknownUdiAttachesLater()
{
    runInFreshThread([] {
        const QString udi = QStringLiteral(P "/volume");
        FakeManager::threadManager()->unplug(udi); // no record yet
        const Device handle(udi);
        QVERIFY(!handle.isValid());
        QVERIFY(handle.product().isEmpty());
        FakeManager::threadManager()->plug(udi);
        QVERIFY(handle.isValid());
        QCOMPARE(handle.icon(), QStringLiteral("blockdevice"));
    });
}

void TestRegistry::removeAndAdd()
{
    runInFreshThread([] {
        const QString udi = QStringLiteral(P "/storage_drive");
        QSignalSpy added(DeviceNotifier::instance(), &DeviceNotifier::deviceAdded);
        QSignalSpy removed(DeviceNotifier::instance(), &DeviceNotifier::deviceRemoved);
        Device handle(udi);
        QPointer<QObject> backend = backendDevice(handle);
        QVERIFY(backend);

        QVERIFY(
            QMetaObject::invokeMethod(FakeManager::threadManager(), "unplug", Q_ARG(QString, udi)));
        QCOMPARE(removed.count(), 1);
        QCOMPARE(removed.at(0).at(0).toString(), udi);
        QVERIFY(!handle.isValid());
        QVERIFY(!backend); // the record deleted its backend object
        QCOMPARE(handle.udi(), udi);
        QVERIFY(handle.product().isEmpty());

        QVERIFY(
            QMetaObject::invokeMethod(FakeManager::threadManager(), "plug", Q_ARG(QString, udi)));
        QCOMPARE(added.count(), 1);
        QVERIFY(handle.isValid());
        QCOMPARE(handle.product(), QStringLiteral("USB Disk"));

        // Signals for UDIs nobody holds are relayed all the same.
        FakeManager::threadManager()->unplug(QStringLiteral(P "/computer"));
        QCOMPARE(removed.count(), 2);
    });
}

void TestRegistry::lastHandleReleasesRecord()
{
    runInFreshThread([] {
        const QString udi = QStringLiteral(P "/computer");
        QPointer<QObject> backend;
        {
            Device handle(udi);
            backend = backendDevice(handle);
            Device copy(handle);
            QVERIFY(backend);
        }
        QVERIFY(!backend); // record and backend object went with the last handle
        const Device again(udi);
        QVERIFY(again.isValid());
        QVERIFY(backendDevice(again));
    });
}

static_assert(std::is_nothrow_move_constructible_v<Device>);
static_assert(std::is_nothrow_move_assignable_v<Device>);
static_assert(QTypeInfo<Device>::isRelocatable);

void TestRegistry::moveAndSwap()
{
    runInFreshThread([] {
        QPointer<QObject> computer;
        QPointer<QObject> volume;
        {
            Device a(QStringLiteral(P "/computer"));
            computer = backendDevice(a);
            Device moved(std::move(a));
            QCOMPARE(backendDevice(moved), computer.data());
            a = Device(QStringLiteral(P "/volume")); // a moved-from handle takes a new record
            volume = backendDevice(a);
            QVERIFY(volume);

            swap(a, moved);
            QCOMPARE(backendDevice(a), computer.data());
            QCOMPARE(moved.udi(), QStringLiteral(P "/volume"));

            moved = std::move(a); // drops the volume's only handle
            QVERIFY(!volume);
            QCOMPARE(backendDevice(moved), computer.data());
            Device &same = moved;
            moved = std::move(same); // self-move keeps the record
            QCOMPARE(backendDevice(moved), computer.data());

            QList<Device> list { moved, moved };
            list.insert(0, Device(QStringLiteral(P "/storage_drive")));
            list.removeLast();
            QCOMPARE(list.last().udi(), QStringLiteral(P "/computer"));
        }
        QVERIFY(!computer); // every move left the count right: the record went with the last
    });
}

void TestRegistry::equality_data()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("equal");
    QTest::addRow("same UDI") << QStringLiteral(P "/volume") << QStringLiteral(P "/volume") << true;
    QTest::addRow("other device") << QStringLiteral(P "/volume") << QStringLiteral(P "/computer")
                                  << false;
    QTest::addRow("valid and invalid")
        << QStringLiteral(P "/volume") << QStringLiteral(P "/nothing") << false;
    QTest::addRow("two unknown UDIs")
        << QStringLiteral(P "/nothing") << QStringLiteral(P "/other") << true;
    QTest::addRow("unknown and empty") << QStringLiteral(P "/nothing") << QString() << true;
}

void TestRegistry::equality()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, equal);
    runInFreshThread([&] {
        const Device a(first);
        const Device b(second);
        QCOMPARE(a == b, equal);
        QCOMPARE(b == a, equal);
        QCOMPARE(a != b, !equal);
        QVERIFY(a == a);
    });
}

void TestRegistry::addedSlotSeesAttachedRecord()
{
    runInFreshThread([] {
        const QString udi = QStringLiteral(P "/volume");
        const Device held(udi);
        FakeManager::threadManager()->unplug(udi);
        bool validInSlot = false;
        QObject context;
        QObject::connect(DeviceNotifier::instance(), &DeviceNotifier::deviceAdded, &context,
            [&validInSlot](const QString &added) { validInSlot = Device(added).isValid(); });
        FakeManager::threadManager()->plug(udi);
        QVERIFY(validInSlot);
    });
}

void TestRegistry::foreignPrefix()
{
    setMachine(testData("core-quirks.xml"));
    runInFreshThread([] {
        QStringList udis;
        for (const Device &device : Device::allDevices()) {
            udis.append(device.udi());
            QCOMPARE(device.isValid(), device.udi().startsWith(QLatin1String(P)));
        }
        QVERIFY(udis.contains(QStringLiteral("/elsewhere/foreign")));
        QVERIFY(udis.contains(QString())); // listed, but names no device
    });
}

void TestRegistry::registriesPerThread()
{
    // Two threads at once: separate registries, managers and records; each notifier hears
    // only its own backend.
    const QString udi = QStringLiteral(P "/volume");
    Semaphore ready;
    Semaphore unplugged;
    Semaphore checked;
    QPointer<DeviceNotifier> notifierOfA;
    QObject *managerA = nullptr;
    QObject *managerB = nullptr;
    int removedInB = -1;
    bool validInB = false;

    TestThread a([&] {
        notifierOfA = DeviceNotifier::instance();
        managerA = FakeManager::threadManager();
        const Device handle(udi);
        ready.release();
        FakeManager::threadManager()->unplug(udi);
        QVERIFY(!handle.isValid());
        unplugged.release();
        checked.acquire();
    });
    TestThread b([&] {
        managerB = FakeManager::threadManager();
        QSignalSpy removed(DeviceNotifier::instance(), &DeviceNotifier::deviceRemoved);
        const Device handle(udi);
        ready.release();
        unplugged.acquire();
        removedInB = removed.count();
        validInB = handle.isValid();
        checked.release();
    });
    QVERIFY(a.wait(10000));
    QVERIFY(b.wait(10000));
    QVERIFY(managerA && managerB && managerA != managerB);
    QCOMPARE(removedInB, 0);
    QVERIFY(validInB);
    QVERIFY(!notifierOfA); // the registry ended with its thread
}

void TestRegistry::handleOutlivesItsThread()
{
    Device survivor;
    runInFreshThread([&survivor] {
        survivor = Device(QStringLiteral(P "/storage_drive"));
        QVERIFY(survivor.isValid());
    });
    QCOMPARE(survivor.udi(), QStringLiteral(P "/storage_drive"));
    QVERIFY(!survivor.isValid());
    QVERIFY(survivor.product().isEmpty());
    QVERIFY(!survivor.asDeviceInterface(DeviceInterface::GenericInterface));
    Device copy = survivor;
    survivor = Device(); // the main thread's own null record
    QCOMPARE(copy.udi(), QStringLiteral(P "/storage_drive"));
}

void TestRegistry::lateRemovalKeepsNewerRecord()
{
    // A record whose last handle dies in another thread is removed from its registry only
    // when the registry's thread gets to the queued notice; a newer record of the same UDI
    // created in between must keep its entries.
    const QString udi = QStringLiteral(P "/volume");
    Semaphore handedOver;
    Semaphore released;
    std::optional<Device> foreign;
    bool sameRecordAfterwards = false;
    bool validAfterwards = false;

    TestThread owner([&] {
        foreign.emplace(Device(udi));
        handedOver.release();
        released.acquire();
        const Device newer(udi);
        QObject *backend = backendDevice(newer);
        // Delivers the late removal (an adopted thread has no event loop to run it; a deletion
        // posted from another thread is delivered only when asked for by its type).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const Device again(udi);
        sameRecordAfterwards = backend && backendDevice(again) == backend;
        validAfterwards = again.isValid();
    });
    handedOver.acquire();
    foreign.reset(); // the record dies here, in the test's thread
    released.release();
    QVERIFY(owner.wait(10000));
    QVERIFY(sameRecordAfterwards);
    QVERIFY(validAfterwards);
}

void TestRegistry::interfaceCache()
{
    runInFreshThread([] {
        const QString udi = QStringLiteral(P "/volume");
        QPointer<DeviceInterface> iface;
        QPointer<QObject> backend;
        {
            Device a(udi);
            const Device b(udi);
            iface = a.asDeviceInterface(DeviceInterface::GenericInterface);
            QVERIFY(iface);
            QCOMPARE(b.asDeviceInterface(DeviceInterface::GenericInterface), iface.data());
            QCOMPARE(a.as<Vorlix::GenericInterface>(), iface.data());
            backend = backendDevice(a);
        }
        // No handle is left, but the cached interface keeps the record and its backend.
        QVERIFY(iface);
        QVERIFY(backend);
        QVERIFY(iface->isValid());
        QCOMPARE(Device(udi).asDeviceInterface(DeviceInterface::GenericInterface), iface.data());
        QCOMPARE(qobject_cast<Vorlix::GenericInterface *>(iface.data())
                     ->property(QStringLiteral("fsType"))
                     .toString(),
            QStringLiteral("ext4"));
    });
}

void TestRegistry::interfacesEndWithTheBackend()
{
    runInFreshThread([] {
        const QString udi = QStringLiteral(P "/volume");
        Device handle(udi);
        QPointer<DeviceInterface> before
            = handle.asDeviceInterface(DeviceInterface::GenericInterface);
        QVERIFY(before);

        FakeManager::threadManager()->unplug(udi);
        QVERIFY(!before);
        QVERIFY(!handle.asDeviceInterface(DeviceInterface::GenericInterface));

        FakeManager::threadManager()->plug(udi);
        QPointer<DeviceInterface> after
            = handle.asDeviceInterface(DeviceInterface::GenericInterface);
        QVERIFY(after);
        QVERIFY(after->isValid());

        // Losing the backend object to its owner ends the interfaces the same way.
        delete backendDevice(handle);
        QVERIFY(!after);
        QVERIFY(!handle.isValid());
    });
}

void TestRegistry::typesWithoutFrontend()
{
    setMachine(testData("core-odd.xml"));
    runInFreshThread([] {
        const Device odd(QStringLiteral(P "/odd"));
        QVERIFY(odd.isDeviceInterface(DeviceInterface::Unknown));
        QVERIFY(odd.isDeviceInterface(DeviceInterface::Last));
        QVERIFY(!odd.asDeviceInterface(DeviceInterface::Unknown));
        QVERIFY(!odd.asDeviceInterface(DeviceInterface::Last));
        QVERIFY(!odd.asDeviceInterface(DeviceInterface::Type(11)));
        QVERIFY(odd.asDeviceInterface(DeviceInterface::GenericInterface));
    });
}

void TestRegistry::pendingDeletionIsNotHandedOut()
{
    runInFreshThread([] {
        const QString udi = QStringLiteral(P "/storage_drive");
        {
            Device handle(udi);
            QVERIFY(handle.asDeviceInterface(DeviceInterface::GenericInterface));
        }
        // The record is held only by its cache; the removal empties the cache and schedules
        // the record's deletion. A handle taken before the event loop runs gets a new record
        // and must survive the old one's deletion.
        FakeManager::threadManager()->unplug(udi);
        Device rescued(udi);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!rescued.isValid());
        FakeManager::threadManager()->plug(udi);
        QVERIFY(rescued.isValid());
        QCOMPARE(rescued.product(), QStringLiteral("USB Disk"));
        QVERIFY(rescued.asDeviceInterface(DeviceInterface::GenericInterface));
    });
}

void TestRegistry::registryEndReleasesCachedRecords()
{
    // Records held only by their caches are released with the registry (the leak checker
    // of the sanitizer build sees the rest); one a handle still holds stays usable.
    Device survivor;
    runInFreshThread([&survivor] {
        Device::allDevices(); // records nobody holds any more
        Device(QStringLiteral(P "/computer")).asDeviceInterface(DeviceInterface::GenericInterface);
        survivor = Device(QStringLiteral(P "/volume"));
        QVERIFY(survivor.asDeviceInterface(DeviceInterface::GenericInterface));
    });
    QVERIFY(!survivor.isValid());
    QVERIFY(!survivor.asDeviceInterface(DeviceInterface::GenericInterface));
    QCOMPARE(survivor.udi(), QStringLiteral(P "/volume"));
}

// Ending a registry while its thread goes on is what the thread's end does, and the next call
// starts over with the machine the environment names then.
void TestRegistry::releasedRegistryReadsAgain()
{
    runInFreshThread([] {
        Device kept(QStringLiteral(P "/volume"));
        QPointer<DeviceInterface> iface = kept.asDeviceInterface(DeviceInterface::GenericInterface);
        QVERIFY(iface);
        QPointer<DeviceNotifier> notifier = DeviceNotifier::instance();
        setMachine(QString());
        Vorlix::BackendAccess::releaseThreadRegistry();
        QVERIFY(!notifier);
        QVERIFY(!iface);
        QVERIFY(!kept.isValid());
        QCOMPARE(kept.udi(), QStringLiteral(P "/volume"));
        QVERIFY(Device::allDevices().isEmpty());
        QVERIFY(!Device(QStringLiteral(P "/volume")).isValid());
        Vorlix::BackendAccess::releaseThreadRegistry();
        Vorlix::BackendAccess::releaseThreadRegistry(); // none to release: nothing happens
        setMachine(testData("core-small.xml"));
        QCOMPARE(Device::allDevices().size(), 3);
    });
}

namespace
{
QStringList udisOf(const QList<Device> &devices)
{
    QStringList udis;
    for (const Device &device : devices) {
        udis.append(device.udi());
    }
    return udis;
}
}

// A UDI whose last handle went may get its record back; whatever happened in between, the next
// handle sees the device as it is now, with a backend object of its own.
void TestRegistry::handleAfterTheLastOne_data()
{
    QTest::addColumn<bool>("fromQuery");
    QTest::addColumn<bool>("used");
    QTest::addColumn<int>("unplugs"); // while nobody holds it
    QTest::addColumn<int>("plugs");
    QTest::addRow("queried, untouched") << true << false << 0 << 0;
    QTest::addRow("queried, used") << true << true << 0 << 0;
    QTest::addRow("constructed, untouched") << false << false << 0 << 0;
    QTest::addRow("constructed, used") << false << true << 0 << 0;
    QTest::addRow("queried, removed") << true << false << 1 << 0;
    QTest::addRow("used, removed") << false << true << 1 << 0;
    QTest::addRow("queried, removed and added") << true << false << 1 << 1;
    QTest::addRow("used, removed and added") << true << true << 1 << 1;
}

void TestRegistry::handleAfterTheLastOne()
{
    QFETCH(bool, fromQuery);
    QFETCH(bool, used);
    QFETCH(int, unplugs);
    QFETCH(int, plugs);
    runInFreshThread([&] {
        const QString udi = QStringLiteral(P "/storage_drive");
        QPointer<QObject> before;
        {
            const QList<Device> held = fromQuery
                ? Device::listFromType(DeviceInterface::StorageDrive)
                : QList<Device> { Device(udi) };
            QCOMPARE(udisOf(held), QStringList { udi });
            if (used) {
                before = backendDevice(held.first());
                QVERIFY(before);
            }
        }
        QVERIFY(!before);
        for (int i = 0; i < unplugs; ++i) {
            FakeManager::threadManager()->unplug(udi);
        }
        for (int i = 0; i < plugs; ++i) {
            FakeManager::threadManager()->plug(udi);
        }
        const bool present = unplugs == plugs;
        const Device again(udi);
        QCOMPARE(again.isValid(), present);
        QCOMPARE(again.product(), present ? QStringLiteral("USB Disk") : QString());
        const QList<Device> listed = Device::listFromType(DeviceInterface::StorageDrive);
        QCOMPARE(udisOf(listed), present ? QStringList { udi } : QStringList());
        if (present) {
            QPointer<QObject> after = backendDevice(again);
            QVERIFY(after);
            QCOMPARE(backendDevice(listed.first()), after.data());
            QVERIFY(again.asDeviceInterface(DeviceInterface::StorageDrive));
        }
    });
}

// Handles that nobody has looked at yet follow removals like any other.
void TestRegistry::removedBeforeFirstUse_data()
{
    QTest::addColumn<bool>("addedAgain");
    QTest::addRow("removed") << false;
    QTest::addRow("removed and added") << true;
}

void TestRegistry::removedBeforeFirstUse()
{
    QFETCH(bool, addedAgain);
    runInFreshThread([&] {
        const QString udi = QStringLiteral(P "/volume");
        const QList<Device> volumes = Device::listFromType(DeviceInterface::StorageVolume);
        const Device constructed(udi);
        QCOMPARE(udisOf(volumes), QStringList { udi });
        FakeManager::threadManager()->unplug(udi);
        if (addedAgain) {
            FakeManager::threadManager()->plug(udi);
        }
        for (const Device &device : { volumes.first(), constructed }) {
            QCOMPARE(device.isValid(), addedAgain);
            QCOMPARE(device.isDeviceInterface(DeviceInterface::StorageVolume), addedAgain);
            QCOMPARE(bool(device.asDeviceInterface(DeviceInterface::StorageVolume)), addedAgain);
        }
        QCOMPARE(backendDevice(volumes.first()), backendDevice(constructed));
        if (!addedAgain) {
            FakeManager::threadManager()->plug(udi);
            QVERIFY(volumes.first().isValid());
            QCOMPARE(volumes.first().emblems(), QStringList { QStringLiteral("emblem-unmounted") });
        }
    });
}

// The backend answers a repeated query with the same list; the records of the answer before
// may be gone by then.
void TestRegistry::repeatedQueryAfterRecordEnded()
{
    runInFreshThread([] {
        const QString udi = QStringLiteral(P "/volume");
        {
            const QList<Device> first = Device::listFromType(DeviceInterface::Block);
            QCOMPARE(first.size(), 2);
            // Its owner takes the backend object: the record is left with nothing and ends
            // with its last handle, while the device stays in the machine.
            delete backendDevice(first.last());
            QVERIFY(!first.last().isValid());
        }
        const QList<Device> second = Device::listFromType(DeviceInterface::Block);
        QCOMPARE(udisOf(second), QStringList({ QStringLiteral(P "/storage_drive"), udi }));
        for (const Device &device : second) {
            QVERIFY(device.isValid());
            QCOMPARE(backendDevice(device), backendDevice(Device(device.udi())));
        }
    });
}

// A query in a record's thread while that record's last handle has just gone elsewhere gets a
// new record, which the old one's late end leaves alone.
void TestRegistry::repeatedQueryAfterLastHandleElsewhere()
{
    const QString udi = QStringLiteral(P "/volume");
    Semaphore handedOver;
    Semaphore released;
    std::optional<QList<Device>> foreign;
    bool validWhilePending = false;
    bool sameRecordAfterwards = false;
    bool endedWithLastHandle = false;

    TestThread owner([&] {
        QObject *before = nullptr;
        {
            const QList<Device> volumes = Device::listFromType(DeviceInterface::StorageVolume);
            before = backendDevice(volumes.first());
            foreign.emplace(volumes);
        }
        handedOver.release();
        released.acquire();
        QPointer<QObject> backend;
        {
            const QList<Device> again = Device::listFromType(DeviceInterface::StorageVolume);
            backend = backendDevice(again.first());
            validWhilePending = again.first().isValid() && backend && before;
            // Ends the old record (an adopted thread has no event loop to do it).
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            const QList<Device> third = Device::listFromType(DeviceInterface::StorageVolume);
            sameRecordAfterwards
                = backend && backendDevice(third.first()) == backend && third.first().isValid();
        }
        endedWithLastHandle = !backend && Device(udi).isValid();
    });
    handedOver.acquire();
    foreign.reset(); // the record's last handles go here, in the test's thread
    released.release();
    QVERIFY(owner.wait(10000));
    QVERIFY(validWhilePending);
    QVERIFY(sameRecordAfterwards);
    QVERIFY(endedWithLastHandle);
}

// Only the record's own thread may make its backend objects: a handle first used elsewhere
// reads invalid there, says so once for that thread, and is valid where it was made.
void TestRegistry::firstUseInAnotherThread()
{
    runInFreshThread([] {
        const Device device(QStringLiteral(P "/computer"));
        runInFreshThread([&device] {
            QTest::ignoreMessage(QtWarningMsg,
                QRegularExpression(QStringLiteral("/computer is used in a thread other than")));
            QVERIFY(!device.isValid());
            QVERIFY(device.vendor().isEmpty());
            QTest::failOnWarning(QRegularExpression(QStringLiteral("used in a thread other")));
            QVERIFY(!device.asDeviceInterface(DeviceInterface::GenericInterface));
        });
        QVERIFY(device.isValid());
        QVERIFY(device.asDeviceInterface(DeviceInterface::GenericInterface));
    });
}

QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
