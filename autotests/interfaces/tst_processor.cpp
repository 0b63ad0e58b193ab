/*
 * Checks how Processor turns the text properties of a fake device into numbers, a flag and a set
 * of instruction set bits. Two processors from the machine file are only read, one with its values
 * filled in and one without. The data-driven tests share a third: they write a property through
 * m_fakeDevice and read the result back through m_processor. Written values stay in place from row
 * to row, so a test must store what it reads, and the test that deletes the backend object has to
 * run last.
 */
#include "testhelpers.h"

#include <Vorlix/Device>
#include <Vorlix/Processor>
#include <Vorlix/private/backendaccess_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakemanager.h>
#include <Vorlix/private/fakehw/fakeprocessor.h>

#include <QtTest>

#include <limits>
#include <optional>

using namespace Vorlix;
using Backends::Fake::FakeDevice;
using Backends::Fake::FakeProcessor;

namespace
{
const QString cpu0 = QStringLiteral(VORLIX_FAKE_UDI_PREFIX "/cpu0");
const QString bareCpu = QStringLiteral(VORLIX_FAKE_UDI_PREFIX "/cpu1");
const QString scratchCpu = QStringLiteral(VORLIX_FAKE_UDI_PREFIX "/cpu2");
}

// QtTest runs the private slots in the order of their declaration, which the last test relies on.
class TstProcessor : public QObject
{
    Q_OBJECT

    std::optional<Device> m_scratch;
    // Fetched from m_scratch, which stays in place for the whole run. The tests read their results
    // here.
    Processor *m_processor = nullptr;
    // The backend side of the same processor. A property stored here must show up in m_processor
    // without the device being fetched again.
    FakeDevice *m_fakeDevice = nullptr;

private Q_SLOTS:
    void initTestCase()
    {
        QTest::ignoreMessage(
            QtDebugMsg, QRegularExpression(QStringLiteral("Parsing fake computer XML")));
        setMachine(testData("interfaces-processor.xml"));
        // The device is created only now because the machine must be loaded first; that is why the
        // member is a std::optional.
        m_scratch.emplace(scratchCpu);
        m_processor = m_scratch->as<Processor>();
        QVERIFY(m_processor);
        m_fakeDevice = fakeDeviceOf(*m_scratch);
    }

    void readsMachineFile()
    {
        Device device(cpu0);
        Processor *processor = device.as<Processor>();
        QVERIFY(processor);
        QCOMPARE(processor->number(), 1);
        QCOMPARE(processor->maxSpeed(), 3200);
        QCOMPARE(processor->canChangeFrequency(), true);
        // The bits are 1 | 2 | 4 = 7, the number expected again below when the property is read.
        QCOMPARE(processor->instructionSets(),
            Processor::IntelMmx | Processor::IntelSse | Processor::IntelSse2);

        // The same through the meta-object system, which is how predicates read them.
        QCOMPARE(processor->QObject::property("number"), QVariant(1));
        // The getter returns an int but the property is a qulonglong, so the expected variant
        // needs that exact type.
        QCOMPARE(processor->QObject::property("maxSpeed"), QVariant(qulonglong(3200)));
        QCOMPARE(processor->QObject::property("canChangeFrequency"), QVariant(true));
        const QVariant sets = processor->QObject::property("instructionSets");
        QCOMPARE(sets.metaType(), QMetaType::fromType<Processor::InstructionSets>());
        QCOMPARE(sets.value<Processor::InstructionSets>().toInt(), 7);
        const QMetaObject *mo = processor->metaObject();
        // Starting at propertyOffset() leaves out the properties inherited from the base classes.
        // Those that Processor declares itself must be read-only and have no notify signal.
        for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
            QVERIFY(!mo->property(i).isWritable());
            QVERIFY(!mo->property(i).hasNotifySignal());
        }
    }

    void fakeAnswersForMissingKeys()
    {
        // This processor reports zero, false and no extensions although its backend object exists;
        // defaultsWithoutBackend() covers the same answers once that object is gone.
        Device device(bareCpu);
        Processor *processor = device.as<Processor>();
        QVERIFY(processor);
        QCOMPARE(processor->number(), 0);
        QCOMPARE(processor->maxSpeed(), 0);
        QCOMPARE(processor->canChangeFrequency(), false);
        QCOMPARE(processor->instructionSets(), Processor::InstructionSets(Processor::NoExtensions));
    }

    void flagNames()
    {
        const QMetaEnum sets = QMetaEnum::fromType<Processor::InstructionSets>();
        QVERIFY(sets.isFlag());
        QCOMPARE(QByteArray(sets.name()), QByteArray("InstructionSets"));
        bool ok = false;
        // The ok flag tells a real value from the -1 that keyToValue() returns for an unknown key.
        QCOMPARE(sets.keyToValue("IntelSse41", &ok), 16);
        QVERIFY(ok);
        QCOMPARE(sets.keyToValue("IntelSse4"), 16);
        QCOMPARE(sets.keyToValue("IntelSsse3"), 128);
        QCOMPARE(sets.keyToValue("IntelSse42"), 256);
        QCOMPARE(sets.keysToValue("IntelSse|IntelSse2"), 6);
        // Both names share the value 16, so a set holding one of them also tests true for the
        // other.
        QCOMPARE(int(Processor::IntelSse4), int(Processor::IntelSse41));
    }

    void instructionSetTable_data()
    {
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<int>("bits");

        // The column holds a QVariant rather than a string so that an invalid variant can stand
        // for a missing property, as in the last row.
        const auto text = [](const char *t) { return QVariant(QLatin1String(t)); };
        QTest::addRow("mmx") << text("mmx") << 1;
        QTest::addRow("sse") << text("sse") << 2;
        QTest::addRow("sse2") << text("sse2") << 4;
        QTest::addRow("sse3") << text("sse3") << 8;
        QTest::addRow("sse4") << text("sse4") << 16;
        QTest::addRow("3dnow") << text("3dnow") << 32;
        QTest::addRow("altivec") << text("altivec") << 64;
        QTest::addRow("three") << text("mmx,sse,sse2") << 7;
        QTest::addRow("repeated") << text("sse,sse") << 2;
        // The empty part between the commas adds nothing and does not stop the reading: 1 | 64 =
        // 65.
        QTest::addRow("empty-part") << text("mmx,,altivec") << 65;
        // Parts are compared with their blanks, so " sse" is unknown and only the bit of mmx
        // remains.
        QTest::addRow("blank-after-comma") << text("mmx, sse") << 1;
        QTest::addRow("surrounding-blanks") << text(" mmx ") << 0;
        QTest::addRow("upper-case") << text("MMX") << 0;
        // The enumeration has a value for SSSE3, 128, but no text in the property leads to it. The
        // same holds for SSE4.2 and its value 256.
        QTest::addRow("no-text-for-ssse3") << text("ssse3") << 0;
        QTest::addRow("no-text-for-sse42") << text("sse42") << 0;
        QTest::addRow("sse41-is-no-text") << text("sse4.1") << 0;
        // Only a comma separates parts; this text counts as one unknown name.
        QTest::addRow("other-separator") << text("mmx;sse") << 0;
        QTest::addRow("empty") << text("") << 0;
        QTest::addRow("absent") << QVariant() << 0;
    }

    void instructionSetTable()
    {
        QFETCH(QVariant, text);
        QFETCH(int, bits);
        storeOrRemove(m_fakeDevice, QStringLiteral("instructionSets"), text);
        QCOMPARE(m_processor->instructionSets().toInt(), bits);
    }

    void numbers_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<int>("expected");

        QTest::addRow("speed") << "maxSpeed" << QVariant(QStringLiteral("2400")) << 2400;
        QTest::addRow("speed-not-a-number") << "maxSpeed" << QVariant(QStringLiteral("fast")) << 0;
        // 5000000000 is above 2147483647, the largest int, and the failed conversion gives 0
        // rather than a cut-off number.
        QTest::addRow("speed-too-big") << "maxSpeed" << QVariant(QStringLiteral("5000000000")) << 0;
        QTest::addRow("number-negative") << "number" << QVariant(QStringLiteral("-3")) << -3;
        QTest::addRow("number-absent") << "number" << QVariant() << 0;
    }

    void numbers()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, text);
        QFETCH(int, expected);
        storeOrRemove(m_fakeDevice, key, text);
        // One test serves both getters; a key other than "number" is read through maxSpeed().
        QCOMPARE(key == QLatin1String("number") ? m_processor->number() : m_processor->maxSpeed(),
            expected);
    }

    void maxSpeedPropertyWidensWithSign()
    {
        // The int -1 is sign-extended to 64 bits on its way into the unsigned property and arrives
        // as 18446744073709551615.
        storeOrRemove(m_fakeDevice, QStringLiteral("maxSpeed"), QStringLiteral("-1"));
        QCOMPARE(m_processor->maxSpeed(), -1);
        QCOMPARE(m_processor->QObject::property("maxSpeed"),
            QVariant(std::numeric_limits<qulonglong>::max()));
    }

    void frequencyFlag_data()
    {
        QTest::addColumn<QVariant>("text");
        QTest::addColumn<bool>("expected");
        QTest::addRow("true") << QVariant(QStringLiteral("true")) << true;
        QTest::addRow("false-capitalised") << QVariant(QStringLiteral("False")) << false;
        QTest::addRow("zero") << QVariant(QStringLiteral("0")) << false;
        // The rows match QVariant's conversion of strings: empty text, "0" and "false" in any case
        // are false, and other text, even "no", is true.
        QTest::addRow("other-text") << QVariant(QStringLiteral("no")) << true;
        QTest::addRow("absent") << QVariant() << false;
    }

    void frequencyFlag()
    {
        QFETCH(QVariant, text);
        QFETCH(bool, expected);
        storeOrRemove(m_fakeDevice, QStringLiteral("canChangeFrequency"), text);
        QCOMPARE(m_processor->canChangeFrequency(), expected);
    }

    // Last: the scratch processor stays invalid afterwards.
    void defaultsWithoutBackend()
    {
        // All four values differ from the defaults, so the zeros expected below cannot come from
        // stored properties.
        storeOrRemove(m_fakeDevice, QStringLiteral("number"), QStringLiteral("2"));
        storeOrRemove(m_fakeDevice, QStringLiteral("maxSpeed"), QStringLiteral("1000"));
        storeOrRemove(m_fakeDevice, QStringLiteral("canChangeFrequency"), QStringLiteral("true"));
        storeOrRemove(m_fakeDevice, QStringLiteral("instructionSets"), QStringLiteral("sse"));
        QCOMPARE(m_processor->number(), 2);
        // Only the backend object goes. The fake device keeps its properties and m_processor
        // remains usable, but it now has nothing to ask and must answer with defaults.
        delete m_fakeDevice->findChild<FakeProcessor *>();

        QVERIFY(!m_processor->isValid());
        QCOMPARE(m_processor->number(), 0);
        QCOMPARE(m_processor->maxSpeed(), 0);
        QCOMPARE(m_processor->canChangeFrequency(), false);
        QCOMPARE(
            m_processor->instructionSets(), Processor::InstructionSets(Processor::NoExtensions));
    }
};

QTEST_GUILESS_MAIN(TstProcessor)
#include "tst_processor.moc"
