/*
 * Checks that the generic interface hands a fake device's raw properties and signals on to its
 * frontend without altering them. Reads are compared with the fake device itself, while changes
 * are followed from the device through the backend object to the frontend. Some tests share the
 * computer device prepared by initTestCase, so a property added there stays for later ones; others
 * open a device of their own. The relay tests also vary the thread and the way a receiver
 * connects, because neither may cause a change to be lost or delivered twice.
 */
#include "testhelpers.h"

#include <Vorlix/Device>
#include <Vorlix/GenericInterface>
#include <Vorlix/private/backendaccess_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakegenericinterface.h>
#include <Vorlix/private/fakehw/fakemanager.h>

#include <QtTest>

#include <memory>
#include <mutex>
#include <optional>
#include <thread>

using namespace Vorlix;
using Backends::Fake::FakeDevice;
using Backends::Fake::FakeGenericInterface;
using ChangeMap = QMap<QString, int>;

namespace
{
// The computer is shared by several tests. The device named gone is used by a single test, which
// destroys its backend, so that no other test is left with a dead interface.
const QString computer = QStringLiteral(VORLIX_FAKE_UDI_PREFIX "/computer");
const QString battery = QStringLiteral(VORLIX_FAKE_UDI_PREFIX "/acpi_BAT0");
const QString gone = QStringLiteral(VORLIX_FAKE_UDI_PREFIX "/gone");

// Keeps every map it receives in order of arrival, so a double delivery shows up as an extra entry
// and not just as an unchanged last value. The list has no lock, so the slot has to run in the
// thread that later reads it.
class ChangeCounter : public QObject
{
    Q_OBJECT
public Q_SLOTS:
    // The parameter type is written out instead of using the ChangeMap alias, because connections
    // by signature text compare the spelling recorded for the slot.
    void changed(const QMap<QString, int> &changes) { received.append(changes); }

public:
    QList<ChangeMap> received;
};
}

class TstGenericInterface : public QObject
{
    Q_OBJECT

    std::optional<Device> m_device;
    // Both pointers are borrowed from m_device and are never deleted here. One is the frontend
    // being watched, the other is where the tests cause changes.
    GenericInterface *m_generic = nullptr;
    FakeDevice *m_fakeDevice = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        QTest::ignoreMessage(
            QtDebugMsg, QRegularExpression(QStringLiteral("Parsing fake computer XML")));
        setMachine(testData("interfaces-generic.xml"));
        m_device.emplace(computer);
        m_generic = m_device->as<GenericInterface>();
        QVERIFY(m_generic);
        m_fakeDevice = fakeDeviceOf(*m_device);
        QVERIFY(m_fakeDevice);
    }

    void propertyChangeEnum()
    {
        const QMetaEnum e = QMetaEnum::fromType<GenericInterface::PropertyChange>();
        QCOMPARE(QByteArray(e.name()), QByteArray("PropertyChange"));
        // Change maps carry these values as plain ints, so renumbering the enum would silently
        // change what a map says. An unknown key gives -1, which means a renamed enumerator fails
        // here as well.
        QCOMPARE(e.keyToValue("PropertyModified"), 0);
        QCOMPARE(e.keyToValue("PropertyAdded"), 1);
        QCOMPARE(e.keyToValue("PropertyRemoved"), 2);
        QCOMPARE(QByteArray(QMetaType::fromType<GenericInterface::PropertyChange>().name()),
            QByteArray("Vorlix::GenericInterface::PropertyChange"));
        // So connections by signature text and queued delivery find the change map.
        QCOMPARE(QMetaType::fromName("QMap<QString,int>"), QMetaType::fromType<ChangeMap>());
    }

    void mirrorsTheFakeDevice()
    {
        Device device(battery);
        GenericInterface *generic = device.as<GenericInterface>();
        QVERIFY(generic);
        FakeDevice *fake = fakeDeviceOf(device);
        QCOMPARE(generic->allProperties(), fake->allProperties());
        QCOMPARE(generic->allProperties().value(QStringLiteral("currentLevel")),
            QVariant(QStringLiteral("42")));
        QCOMPARE(
            generic->property(QStringLiteral("interfaces")), QVariant(QStringLiteral("Battery")));
        // An existing property with empty text has to stay distinct from a missing one: the first
        // exists and returns an empty string, the second does not exist and returns an invalid
        // QVariant.
        QVERIFY(generic->propertyExists(QStringLiteral("empty")));
        QCOMPARE(generic->property(QStringLiteral("empty")), QVariant(QString()));
        QVERIFY(!generic->propertyExists(QStringLiteral("missing")));
        QVERIFY(!generic->property(QStringLiteral("missing")).isValid());
        QVERIFY(!generic->propertyExists(QStringLiteral("Vendor"))); // keys are case-sensitive

        // Read afresh on every call.
        QVERIFY(fake->setProperty(QStringLiteral("currentLevel"), 7));
        // The property held the text "42" before. The new value comes back as the int that was
        // stored, so values keep their type on the way through.
        QCOMPARE(generic->property(QStringLiteral("currentLevel")), QVariant(7));
    }

    // Every change map the fake device emits reaches both the backend object and the
    // frontend unchanged, one emission each.
    void relaysPropertyChanges()
    {
        auto *backend = m_fakeDevice->findChild<FakeGenericInterface *>();
        QVERIFY(backend);
        // One spy for each stage of the path, so a failure shows where a change was lost or
        // doubled. All three have to exist before the first setProperty, or that change would be
        // missed.
        QSignalSpy fromDevice(m_fakeDevice, &FakeDevice::propertyChanged);
        QSignalSpy fromBackend(backend, &FakeGenericInterface::propertyChanged);
        QSignalSpy fromFrontend(m_generic, &GenericInterface::propertyChanged);

        const QString key = QStringLiteral("note");
        QVERIFY(m_fakeDevice->setProperty(key, QStringLiteral("a")));
        QCOMPARE(m_generic->property(key), QVariant(QStringLiteral("a")));
        // Writing the same value again succeeds and still reports a modification; old and new
        // values are not compared.
        QVERIFY(m_fakeDevice->setProperty(key, QStringLiteral("a")));
        QVERIFY(m_fakeDevice->removeProperty(key));
        // Removing a key that is already gone returns false and emits nothing. The four writes and
        // removals therefore produce three emissions: added, modified, removed.
        QVERIFY(!m_fakeDevice->removeProperty(key));

        const QList<ChangeMap> expected { { { key, GenericInterface::PropertyAdded } },
            { { key, GenericInterface::PropertyModified } },
            { { key, GenericInterface::PropertyRemoved } } };
        for (QSignalSpy *spy : { &fromDevice, &fromBackend, &fromFrontend }) {
            QCOMPARE(spy->count(), expected.size());
            for (int i = 0; i < expected.size(); ++i) {
                QCOMPARE(spy->at(i).at(0).value<ChangeMap>(), expected.at(i));
            }
        }
    }

    void relaysMultiKeyMapAsOne()
    {
        auto *backend = m_fakeDevice->findChild<FakeGenericInterface *>();
        QSignalSpy spy(m_generic, &GenericInterface::propertyChanged);
        const ChangeMap changes { { QStringLiteral("b"), GenericInterface::PropertyModified },
            { QStringLiteral("a"), GenericInterface::PropertyAdded } };
        // Emitted directly on the backend because the property calls in the test above report one
        // key at a time. A map with two keys has to pass through whole, as one emission and not as
        // one per key.
        Q_EMIT backend->propertyChanged(changes);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<ChangeMap>(), changes);
    }

    void relaysConditions()
    {
        QSignalSpy spy(m_generic, &GenericInterface::conditionRaised);
        m_fakeDevice->setBroken(true); // conditions are raised whatever the device's state
        // Called by name, so the method has to be known to the meta-object with two QString
        // parameters; invokeMethod returns false if no such method is found.
        QVERIFY(QMetaObject::invokeMethod(m_fakeDevice, "raiseCondition",
            Q_ARG(QString, QStringLiteral("overheating")),
            Q_ARG(QString, QStringLiteral("fan stopped"))));
        // Restored before the comparisons, because a failing one returns from the function at once
        // and would leave the shared device broken for later tests.
        m_fakeDevice->setBroken(false);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0),
            (QList<QVariant> { QStringLiteral("overheating"), QStringLiteral("fan stopped") }));
    }

    void receiverInAnotherThread()
    {
        ReceiverThread worker;

        // Guards the variables below, which the lambdas write in the worker's thread while the
        // test reads them in its own.
        std::mutex mutex;
        QList<QThread *> threads;
        ChangeMap changes;
        QStringList condition;
        // The receiver is passed as context object. With an automatic connection, a signal emitted
        // here is then queued to the thread that object lives in; without a context the lambda
        // would run directly in the emitting thread.
        connect(m_generic, &GenericInterface::propertyChanged, worker.receiver(),
            [&](const ChangeMap &map) {
                std::lock_guard<std::mutex> lock(mutex);
                threads << QThread::currentThread();
                changes = map;
            });
        connect(m_generic, &GenericInterface::conditionRaised, worker.receiver(),
            [&](const QString &name, const QString &reason) {
                std::lock_guard<std::mutex> lock(mutex);
                threads << QThread::currentThread();
                condition = QStringList { name, reason };
            });

        QVERIFY(m_fakeDevice->setProperty(QStringLiteral("threaded"), true));
        m_fakeDevice->raiseCondition(QStringLiteral("x"), QStringLiteral("y"));
        // The expression is evaluated again until it gives 2, one delivery for the property and
        // one for the condition. Locking inside the lambda holds the mutex only while the size is
        // read, so the worker can get in between attempts.
        QTRY_COMPARE(
            [&] {
                std::lock_guard<std::mutex> lock(mutex);
                return threads.size();
            }(),
            2);
        std::lock_guard<std::mutex> lock(mutex);
        QCOMPARE(threads, (QList<QThread *> { worker.thread(), worker.thread() }));
        // The key was not on the device before, so its first write is reported as added.
        QCOMPARE(changes,
            (ChangeMap { { QStringLiteral("threaded"), GenericInterface::PropertyAdded } }));
        QCOMPARE(condition, (QStringList { QStringLiteral("x"), QStringLiteral("y") }));
    }

    void relayedOnceToEveryReceiver_data()
    {
        QTest::addColumn<QString>("how");
        for (const char *how : { "spy", "signature text", "member pointer", "two receivers",
                 "connected again", "from another thread" }) {
            // The text serves both as row name and as the value that selects a branch in the test,
            // so it has to match the strings compared there. It goes through "%s" because addRow
            // expects a format string.
            QTest::addRow("%s", how) << QString::fromLatin1(how);
        }
    }

    // The relays along the way are made when a first receiver connects, however and from
    // wherever it connects: from then on each receiver gets every change exactly once.
    void relayedOnceToEveryReceiver()
    {
        QFETCH(QString, how);
        // Each row works with a device opened in a new thread, away from receivers connected by
        // other rows. A failing check inside returns from this lambda only, not from the test
        // function.
        runInFreshThread([&] {
            Device device(battery);
            auto *generic = device.as<GenericInterface>();
            QVERIFY(generic);
            FakeDevice *fake = fakeDeviceOf(device);
            const QString key = QStringLiteral("note");
            // Creates the key, which is why the next write is expected as modified and not as
            // added. This early change must not turn up at any receiver.
            QVERIFY(fake->setProperty(key, 1)); // nobody listens yet

            using GI = GenericInterface;
            ChangeCounter first;
            ChangeCounter second;
            std::optional<QSignalSpy> spy;
            if (how == QLatin1String("spy")) {
                spy.emplace(generic, &GI::propertyChanged);
            } else if (how == QLatin1String("signature text")) {
                // clang-format off
                QVERIFY(connect(generic, SIGNAL(propertyChanged(QMap<QString,int>)), &first,
                                SLOT(changed(QMap<QString,int>))));
                // clang-format on
            } else if (how == QLatin1String("member pointer")) {
                connect(generic, &GI::propertyChanged, &first, &ChangeCounter::changed);
            } else if (how == QLatin1String("two receivers")) {
                connect(generic, &GI::propertyChanged, &first, &ChangeCounter::changed);
                connect(generic, &GI::propertyChanged, &second, &ChangeCounter::changed);
            } else if (how == QLatin1String("connected again")) {
                // The first receiver leaves again before anything is emitted. The second
                // connection must neither find the relay gone nor get each change twice.
                QVERIFY(disconnect(
                    connect(generic, &GI::propertyChanged, &first, &ChangeCounter::changed)));
                connect(generic, &GI::propertyChanged, &first, &ChangeCounter::changed);
            } else if (how == QLatin1String("from another thread")) {
                // The receiver lives here; only the connecting happens elsewhere.
                std::thread([&] {
                    // The thread is joined before the next write, so the connection is in place by
                    // then. Being direct, it runs the slot in the thread that emits, which is also
                    // the one that reads the list.
                    connect(generic, &GI::propertyChanged, &first, &ChangeCounter::changed,
                        Qt::DirectConnection);
                }).join();
            }

            QVERIFY(fake->setProperty(key, 2));
            const QList<ChangeMap> once { { { key, GI::PropertyModified } } };
            // Only the spy row fills the optional; in all other rows the first counter is the
            // receiver to look at.
            if (spy) {
                QCOMPARE(spy->count(), 1);
                QCOMPARE(spy->at(0).at(0).value<ChangeMap>(), once.at(0));
            } else {
                QCOMPARE(first.received, once);
            }
            if (how == QLatin1String("two receivers")) {
                QCOMPARE(second.received, once);
            }

            // A second frontend path to the same state (another copy, its own generic
            // interface) is relayed from its own first receiver on, and the first path
            // still gets each change once.
            std::unique_ptr<QObject> copy(
                Backends::Fake::FakeManager::threadManager()->createDevice(battery));
            // The copy is a second device object for the same UDI, and it needs its own backend
            // object to have a relay of its own.
            auto *other = qobject_cast<FakeGenericInterface *>(
                qobject_cast<FakeDevice *>(copy.get())
                    ->createDeviceInterface(DeviceInterface::GenericInterface));
            QVERIFY(other);
            QSignalSpy fromOther(other, &FakeGenericInterface::propertyChanged);
            // Removed through the first device object, yet the copy has to report it as well,
            // because both stand for the same state.
            QVERIFY(fake->removeProperty(key));
            QCOMPARE(fromOther.count(), 1);
            // Two changes since the receiver connected: the write of 2 and this removal. The write
            // of 1 came earlier and does not count.
            QCOMPARE(spy ? spy->count() : first.received.size(), 2);
        });
    }

    void defaultsWithoutBackend()
    {
        Device device(gone);
        GenericInterface *generic = device.as<GenericInterface>();
        QVERIFY(generic);
        QVERIFY(generic->propertyExists(QStringLiteral("name")));
        FakeDevice *fake = fakeDeviceOf(device);
        // The backend is deleted as a child of the fake device, while the device and the frontend
        // stay alive. The check before this shows that the property was visible until now.
        delete fake->findChild<FakeGenericInterface *>();

        QVERIFY(!generic->isValid());
        QVERIFY(!generic->property(QStringLiteral("name")).isValid());
        QVERIFY(generic->allProperties().isEmpty());
        QVERIFY(!generic->propertyExists(QStringLiteral("name")));
        QSignalSpy spy(generic, &GenericInterface::propertyChanged);
        // The device still accepts the write, but with the backend gone nothing links it to the
        // frontend, so the spy stays at zero.
        QVERIFY(fake->setProperty(QStringLiteral("name"), QStringLiteral("again")));
        QCOMPARE(spy.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TstGenericInterface)
#include "tst_genericinterface.moc"
