#include "testhelpers.h"

#include <Vorlix/Device>
#include <Vorlix/GenericInterface>
#include <Vorlix/private/backendaccess_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakegenericinterface.h>
#include <Vorlix/private/fakehw/fakemanager.h>

#include <QtTest>

#include <mutex>
#include <optional>

using namespace Vorlix;
using Backends::Fake::FakeDevice;
using Backends::Fake::FakeGenericInterface;
using ChangeMap = QMap<QString, int>;

namespace
{
const QString computer = QStringLiteral(VORLIX_FAKE_UDI_PREFIX "/computer");
const QString battery = QStringLiteral(VORLIX_FAKE_UDI_PREFIX "/acpi_BAT0");
const QString gone = QStringLiteral(VORLIX_FAKE_UDI_PREFIX "/gone");
}

class TstGenericInterface : public QObject
{
    Q_OBJECT

    std::optional<Device> m_device;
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
        QVERIFY(generic->propertyExists(QStringLiteral("empty")));
        QCOMPARE(generic->property(QStringLiteral("empty")), QVariant(QString()));
        QVERIFY(!generic->propertyExists(QStringLiteral("missing")));
        QVERIFY(!generic->property(QStringLiteral("missing")).isValid());
        QVERIFY(!generic->propertyExists(QStringLiteral("Vendor"))); // keys are case-sensitive

        // Read afresh on every call.
        QVERIFY(fake->setProperty(QStringLiteral("currentLevel"), 7));
        QCOMPARE(generic->property(QStringLiteral("currentLevel")), QVariant(7));
    }

    // Every change map the fake device emits reaches both the backend object and the
    // frontend unchanged, one emission each.
    void relaysPropertyChanges()
    {
        auto *backend = m_fakeDevice->findChild<FakeGenericInterface *>();
        QVERIFY(backend);
        QSignalSpy fromDevice(m_fakeDevice, &FakeDevice::propertyChanged);
        QSignalSpy fromBackend(backend, &FakeGenericInterface::propertyChanged);
        QSignalSpy fromFrontend(m_generic, &GenericInterface::propertyChanged);

        const QString key = QStringLiteral("note");
        QVERIFY(m_fakeDevice->setProperty(key, QStringLiteral("a")));
        QCOMPARE(m_generic->property(key), QVariant(QStringLiteral("a")));
        QVERIFY(m_fakeDevice->setProperty(key, QStringLiteral("a")));
        QVERIFY(m_fakeDevice->removeProperty(key));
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
        Q_EMIT backend->propertyChanged(changes);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).value<ChangeMap>(), changes);
    }

    void relaysConditions()
    {
        QSignalSpy spy(m_generic, &GenericInterface::conditionRaised);
        m_fakeDevice->setBroken(true); // conditions are raised whatever the device's state
        QVERIFY(QMetaObject::invokeMethod(m_fakeDevice, "raiseCondition",
            Q_ARG(QString, QStringLiteral("overheating")),
            Q_ARG(QString, QStringLiteral("fan stopped"))));
        m_fakeDevice->setBroken(false);
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0),
            (QList<QVariant> { QStringLiteral("overheating"), QStringLiteral("fan stopped") }));
    }

    void receiverInAnotherThread()
    {
        ReceiverThread worker;

        std::mutex mutex;
        QList<QThread *> threads;
        ChangeMap changes;
        QStringList condition;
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
        QTRY_COMPARE(
            [&] {
                std::lock_guard<std::mutex> lock(mutex);
                return threads.size();
            }(),
            2);
        std::lock_guard<std::mutex> lock(mutex);
        QCOMPARE(threads, (QList<QThread *> { worker.thread(), worker.thread() }));
        QCOMPARE(changes,
            (ChangeMap { { QStringLiteral("threaded"), GenericInterface::PropertyAdded } }));
        QCOMPARE(condition, (QStringList { QStringLiteral("x"), QStringLiteral("y") }));
    }

    void defaultsWithoutBackend()
    {
        Device device(gone);
        GenericInterface *generic = device.as<GenericInterface>();
        QVERIFY(generic);
        QVERIFY(generic->propertyExists(QStringLiteral("name")));
        FakeDevice *fake = fakeDeviceOf(device);
        delete fake->findChild<FakeGenericInterface *>();

        QVERIFY(!generic->isValid());
        QVERIFY(!generic->property(QStringLiteral("name")).isValid());
        QVERIFY(generic->allProperties().isEmpty());
        QVERIFY(!generic->propertyExists(QStringLiteral("name")));
        QSignalSpy spy(generic, &GenericInterface::propertyChanged);
        QVERIFY(fake->setProperty(QStringLiteral("name"), QStringLiteral("again")));
        QCOMPARE(spy.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TstGenericInterface)
#include "tst_genericinterface.moc"
