/*
 * Checks that the device interface types have a matching fake backend, contract and frontend, and
 * that these find each other only by the right names. One test takes its rows from the
 * enumeration, others from a hand-written table of expected names. Backends are created through a
 * fake device and then probed with qt_metacast, which returns null for a name the object does not
 * answer to, or passed to DevicePrivate::createFrontend. The tests share no changing state, since
 * each builds its own device.
 */
#include <Vorlix/Battery>
#include <Vorlix/Camera>
#include <Vorlix/GenericInterface>
#include <Vorlix/NetworkShare>
#include <Vorlix/PortableMediaPlayer>
#include <Vorlix/Processor>
#include <Vorlix/private/device_p.h>
#include <Vorlix/private/fakehw/fakebattery.h>
#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakemanager.h>

#include <QtTest>

#include <memory>

using namespace Vorlix;
using Backends::Fake::FakeBattery;
using Backends::Fake::FakeDevice;

namespace
{
// Implements today's battery contract but announces it under the identifier of an
// older version, as a backend built against that version would.
class OldVersionBattery : public FakeBattery
{
public:
    using FakeBattery::FakeBattery;

    // For a declared interface, qobject_cast asks this function with the interface's identifier,
    // so overriding it decides which contract version the object is seen to support.
    void *qt_metacast(const char *name) override
    {
        // Has to be refused before the call to the base class at the end, which would answer this
        // identifier.
        if (qstrcmp(name, VORLIX_IFACES_IID(Battery, 0.3)) == 0) {
            return nullptr;
        }
        // The cast moves the pointer to the contract's part of the object. Once it is a void
        // pointer no later adjustment is possible, so a plain this could be the wrong address.
        if (qstrcmp(name, VORLIX_IFACES_IID(Battery, 0.1)) == 0) {
            return static_cast<Ifaces::Battery *>(this);
        }
        return FakeBattery::qt_metacast(name);
    }
};

// The names one interface type is expected to answer to. iid is the versioned identifier that
// qobject_cast relies on, while contract is just the class name, which carries no version.
struct Family
{
    DeviceInterface::Type type;
    const char *fakeClass;
    const char *contract;
    const char *iid;
    const char *frontendClass;
};

// A new interface type needs a row here as well. The completeness test does not read this table,
// so a forgotten type would simply go unchecked by castByName and frontendFactory.
const Family families[] = {
    { DeviceInterface::GenericInterface, "Vorlix::Backends::Fake::FakeGenericInterface",
        "Vorlix::Ifaces::GenericInterface", VORLIX_IFACES_IID(GenericInterface, 0.1),
        "Vorlix::GenericInterface" },
    { DeviceInterface::Processor, "Vorlix::Backends::Fake::FakeProcessor",
        "Vorlix::Ifaces::Processor", VORLIX_IFACES_IID(Processor, 0.1), "Vorlix::Processor" },
    { DeviceInterface::Battery, "Vorlix::Backends::Fake::FakeBattery", "Vorlix::Ifaces::Battery",
        VORLIX_IFACES_IID(Battery, 0.3), "Vorlix::Battery" },
    { DeviceInterface::Camera, "Vorlix::Backends::Fake::FakeCamera", "Vorlix::Ifaces::Camera",
        VORLIX_IFACES_IID(Camera, 0.1), "Vorlix::Camera" },
    { DeviceInterface::PortableMediaPlayer, "Vorlix::Backends::Fake::FakePortableMediaPlayer",
        "Vorlix::Ifaces::PortableMediaPlayer", VORLIX_IFACES_IID(PortableMediaPlayer, 0.1),
        "Vorlix::PortableMediaPlayer" },
    { DeviceInterface::NetworkShare, "Vorlix::Backends::Fake::FakeNetworkShare",
        "Vorlix::Ifaces::NetworkShare", VORLIX_IFACES_IID(NetworkShare, 0.1),
        "Vorlix::NetworkShare" },
};

// GenericInterface is not in the list of interfaces, yet the table's rows create it from this
// device too: it has to be available without being named. The caller owns the device and, with it,
// the backends that are its children.
std::unique_ptr<FakeDevice> deviceWithAll()
{
    return std::make_unique<FakeDevice>(QStringLiteral(VORLIX_FAKE_UDI_PREFIX "/everything"),
        QMap<QString, QVariant> { { QStringLiteral("interfaces"),
            QStringLiteral("Processor,Battery,Camera,PortableMediaPlayer,NetworkShare") } });
}
}

class TstInterfaceContracts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Rows from the enumeration itself, so a type added there and forgotten in the list of
    // interface types (or in any table made from it) fails here.
    void everyTypeIsComplete_data()
    {
        QTest::addColumn<DeviceInterface::Type>("type");
        const QMetaEnum types = QMetaEnum::fromType<DeviceInterface::Type>();
        for (int i = 0; i < types.keyCount(); ++i) {
            const auto type = DeviceInterface::Type(types.value(i));
            // These two enumerators have no interface behind them, so they get no row.
            if (type != DeviceInterface::Unknown && type != DeviceInterface::Last) {
                QTest::addRow("%s", types.key(i)) << type;
            }
        }
    }

    void everyTypeIsComplete()
    {
        QFETCH(DeviceInterface::Type, type);
        // The expected names are built from this text: for Battery they are
        // "Vorlix::Ifaces::Battery" for the contract and "Vorlix::Battery" for the frontend.
        const QString name = DeviceInterface::typeToString(type);

        QVERIFY(!DeviceInterface::typeDescription(type).isEmpty());

        // The manager below is created without a machine file, so its complaint about opening one
        // is expected. Only its list of supported interfaces is needed.
        QTest::ignoreMessage(
            QtWarningMsg, QRegularExpression(QStringLiteral("Error while opening")));
        const Backends::Fake::FakeManager manager(nullptr, QString());
        QVERIFY(manager.supportedInterfaces().contains(type));

        FakeDevice device(QStringLiteral(VORLIX_FAKE_UDI_PREFIX "/one"),
            { { QStringLiteral("interfaces"), name } });
        QPointer<QObject> backend = device.createDeviceInterface(type);
        QVERIFY2(backend, "no fake implementation");
        const QByteArray contract = "Vorlix::Ifaces::" + name.toLatin1();
        // Asks by class name, whereas createFrontend below depends on the identifier. A type can
        // pass here and still fail there.
        QVERIFY2(backend->qt_metacast(contract.constData()), "no contract of that name");
        // Declared after the device and so destroyed before it: the frontend deletes the backend
        // it owns while the parent device still exists.
        std::unique_ptr<DeviceInterface> frontend(DevicePrivate::createFrontend(type, backend));
        QVERIFY2(frontend, "no frontend, or the backend lacks the contract's identifier");
        QCOMPARE(QString::fromLatin1(frontend->metaObject()->className()),
            QStringLiteral("Vorlix::") + name);
    }

    // What each fake object answers when cast by name: itself, its contract, the root
    // contract through its base, and nothing else.
    void castByName_data()
    {
        QTest::addColumn<DeviceInterface::Type>("type");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<bool>("answers");

        // Seven rows per type. Six names have to be answered, among them the base class and the
        // root contract; the frontend's class name must not be, since a backend is a different
        // object from its frontend.
        for (const Family &f : families) {
            const QByteArray type = DeviceInterface::typeToString(f.type).toLatin1();
            QTest::addRow("%s-class", type.constData())
                << f.type << QByteArray(f.fakeClass) << true;
            QTest::addRow("%s-contract", type.constData())
                << f.type << QByteArray(f.contract) << true;
            QTest::addRow("%s-iid", type.constData()) << f.type << QByteArray(f.iid) << true;
            QTest::addRow("%s-base", type.constData())
                << f.type << QByteArray("Vorlix::Backends::Fake::FakeDeviceInterface") << true;
            QTest::addRow("%s-root", type.constData())
                << f.type << QByteArray(VORLIX_IFACES_IID(DeviceInterface, 0.1)) << true;
            QTest::addRow("%s-qobject", type.constData())
                << f.type << QByteArray("QObject") << true;
            QTest::addRow("%s-frontend", type.constData())
                << f.type << QByteArray(f.frontendClass) << false;
        }
        // The current fake battery does not answer to the older identifier, although the
        // contract's class name is the same in both versions.
        QTest::addRow("Battery-old-version")
            << DeviceInterface::Battery << QByteArray(VORLIX_IFACES_IID(Battery, 0.1)) << false;
        QTest::addRow("Battery-other-contract")
            << DeviceInterface::Battery << QByteArray(VORLIX_IFACES_IID(Processor, 0.1)) << false;
        QTest::addRow("Camera-player-contract")
            << DeviceInterface::Camera << QByteArray(VORLIX_IFACES_IID(PortableMediaPlayer, 0.1))
            << false;
    }

    void castByName()
    {
        QFETCH(DeviceInterface::Type, type);
        QFETCH(QByteArray, name);
        QFETCH(bool, answers);

        auto device = deviceWithAll();
        QObject *object = device->createDeviceInterface(type);
        QVERIFY(object);
        // As a child of the device, the object is freed along with it and needs no delete here.
        QCOMPARE(object->parent(), device.get());
        QCOMPARE(object->qt_metacast(name.constData()) != nullptr, answers);
    }

    void frontendFactory_data()
    {
        QTest::addColumn<DeviceInterface::Type>("type");
        QTest::addColumn<QByteArray>("frontendClass");
        for (const Family &f : families) {
            QTest::addRow("%s", f.frontendClass) << f.type << QByteArray(f.frontendClass);
        }
    }

    void frontendFactory()
    {
        QFETCH(DeviceInterface::Type, type);
        QFETCH(QByteArray, frontendClass);

        auto device = deviceWithAll();
        // A QPointer turns null when its object is destroyed, which is how the end of the test
        // sees the backend go.
        QPointer<QObject> backend = device->createDeviceInterface(type);
        std::unique_ptr<DeviceInterface> frontend(DevicePrivate::createFrontend(type, backend));
        QVERIFY(frontend);
        QCOMPARE(QByteArray(frontend->metaObject()->className()), frontendClass);
        QVERIFY(frontend->isValid());
        // The device is still alive at this point, so the backend can only have been deleted by
        // the frontend.
        frontend.reset();
        QVERIFY(!backend); // the frontend owned it
    }

    void frontendNeedsItsOwnContract()
    {
        auto device = deviceWithAll();
        QObject *processor = device->createDeviceInterface(DeviceInterface::Processor);
        // A backend with the wrong contract gives no frontend. The same processor object is passed
        // again on the next line, so a refusal has to leave it intact.
        QVERIFY(!DevicePrivate::createFrontend(DeviceInterface::Battery, processor));
        QVERIFY(!DevicePrivate::createFrontend(DeviceInterface::Camera, processor));
    }

    void olderBatteryVersionIsNotABattery()
    {
        auto device = deviceWithAll();
        auto *old = new OldVersionBattery(device.get());
        // Same object, same class names; only the identifier's version differs.
        QVERIFY(old->qt_metacast("Vorlix::Ifaces::Battery"));
        // The match by class name above is not enough: the cast asks for the current identifier,
        // which this object denies.
        QVERIFY(!qobject_cast<Ifaces::Battery *>(old));
        QVERIFY(!DevicePrivate::createFrontend(DeviceInterface::Battery, old));

        // The counterpart: on the same device, a battery with the current identifier does get its
        // frontend, so the refusal above comes from the version and not from the device.
        QObject *current = device->createDeviceInterface(DeviceInterface::Battery);
        std::unique_ptr<DeviceInterface> frontend(
            DevicePrivate::createFrontend(DeviceInterface::Battery, current));
        QVERIFY(qobject_cast<Battery *>(frontend.get()));
    }
};

QTEST_GUILESS_MAIN(TstInterfaceContracts)
#include "tst_interfacecontracts.moc"
