/*
 * Loads one fake machine and runs predicates against it, comparing the devices found with those
 * expected. query_data() supplies query texts and device names, query() parses and runs them
 * through Device::listFromQuery(), and builtInCode() builds a mask predicate in C++ and matches it
 * against single devices. The machine is loaded once in initTestCase() and the tests only read it,
 * so the rows do not depend on each other.
 */
#include "testhelpers.h"

#include <Vorlix/Device>
#include <Vorlix/Processor>
#include <Vorlix/predicate.h>
#include <Vorlix/private/fakehw/fakemanager.h>

#include <QtTest>

using namespace Vorlix;

// Queries on the properties of the battery, processor, camera, media player and network
// share: enumerations by key, flags by mask, lists by membership.
class TstInterfacePredicates : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // Has to be registered before setMachine() triggers the message; QtTest fails a function
        // whose announced message never arrives.
        QTest::ignoreMessage(
            QtDebugMsg, QRegularExpression(QStringLiteral("Parsing fake computer XML")));
        setMachine(testData("interfaces-predicates.xml"));
        QVERIFY(Device(QStringLiteral(VORLIX_FAKE_UDI_PREFIX "/player")).isValid());
    }

    void query_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("names"); // UDIs without the prefix, in backend order

        const auto row
            = [](const char *tag, const char *query, std::initializer_list<const char *> names) {
                  QStringList list;
                  for (const char *name : names) {
                      list << QLatin1String(name);
                  }
                  // The tag goes through "%s" because addRow() takes a printf-style format. The
                  // two values must follow the order of the columns above.
                  QTest::addRow("%s", tag) << QString::fromLatin1(query) << list;
              };
        row("camera-protocol-member", "Camera.supportedProtocols == 'usb'", { "cam_usb" });
        row("camera-driver-member", "Camera.supportedDrivers == 'gphoto'", { "cam_usb" });
        row("camera-protocol-case", "Camera.supportedProtocols == 'USB'", {});
        row("player-second-protocol", "PortableMediaPlayer.supportedProtocols == 'ums'",
            { "player" });
        row("share-by-key", "NetworkShare.type == 'Smb3'", { "share_smb3" });
        row("share-fake-text-is-no-key", "NetworkShare.type == 'smb3'", {});
        row("share-by-number", "NetworkShare.type == 1", { "share_nfs" });
        row("battery-by-key", "Battery.chargeState == 'Charging'", { "bat_charging" });
        row("battery-unknown-key", "Battery.chargeState == 'Bogus'", {});
        row("battery-and", "[IS Battery AND Battery.chargeState == 'Discharging']",
            { "bat_discharging" });
        // The mask is 2 | 4 = 6. cpu_sse3 carries 1 | 8 | 16 = 25, as the last row shows, and 25 &
        // 6 is 0, so it is not found.
        row("processor-mask-two-keys", "Processor.instructionSets & 'IntelSse|IntelSse2'",
            { "cpu_sse2" });
        row("processor-mask-mmx", "Processor.instructionSets & 'IntelMmx'",
            { "cpu_mmx", "cpu_sse3" });
        // IntelSse41 and IntelSse4 are two names for the value 16, so the processor that the last
        // row describes with IntelSse4 is found.
        row("processor-sse41-alias", "Processor.instructionSets & 'IntelSse41'", { "cpu_sse3" });
        row("processor-mask-no-bit", "Processor.instructionSets & 'AltiVec'", {});
        row("processor-equals-all-bits",
            "Processor.instructionSets == 'IntelMmx|IntelSse3|IntelSse4'", { "cpu_sse3" });
    }

    void query()
    {
        QFETCH(QString, query);
        QFETCH(QStringList, names);

        // Without this check, a row that expects no devices could pass on a query that never
        // parsed.
        QVERIFY(Predicate::fromString(query).isValid());
        QStringList found;
        const QList<Device> devices = Device::listFromQuery(query);
        for (const Device &device : devices) {
            found << device.udi().mid(qstrlen(VORLIX_FAKE_UDI_PREFIX "/"));
        }
        // Compares order as well as content, so the names in a row must stand in backend order.
        QCOMPARE(found, names);
    }

    void builtInCode()
    {
        const Device sse2(QStringLiteral(VORLIX_FAKE_UDI_PREFIX "/cpu_sse2"));
        const Predicate mask(DeviceInterface::Processor, QStringLiteral("instructionSets"),
            QVariant(int(Processor::IntelSse | Processor::IntelSse2)), Predicate::Mask);
        QVERIFY(mask.matches(sse2));
        QVERIFY(!mask.matches(Device(QStringLiteral(VORLIX_FAKE_UDI_PREFIX "/cpu_mmx"))));
        // A property check on an interface the device lacks is false.
        QVERIFY(!mask.matches(Device(QStringLiteral(VORLIX_FAKE_UDI_PREFIX "/cam_usb"))));
    }
};

QTEST_GUILESS_MAIN(TstInterfacePredicates)
#include "tst_interfacepredicates.moc"
