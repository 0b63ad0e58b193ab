/*
 * Pins the numbers, names and descriptions of DeviceInterface::Type and checks that the library's
 * enums work through Qt's meta-type system. QtTest calls each _data() function first and then runs
 * the test of the same name once per row, so the column names and types must match what QFETCH
 * asks for. Values are written as plain integers, so renumbering an enumerator makes a row fail.
 */
#include <Vorlix/DeviceInterface>
#include <Vorlix/vorlixglobal.h>

#include <QDataStream>
#include <QtTest>

using Vorlix::DeviceInterface;

class TestDeviceTypes : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void names_data();
    void names();
    void unknownNames_data();
    void unknownNames();
    void descriptions_data();
    void descriptions();
    void metaTypes();
};

void TestDeviceTypes::names_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("name");
    // 11 and 13 are left out because no type has these values; descriptions_data() covers both
    // gaps.
    const QList<QPair<int, const char *>> rows = {
        { 0, "Unknown" },
        { 1, "GenericInterface" },
        { 2, "Processor" },
        { 3, "Block" },
        { 4, "StorageAccess" },
        { 5, "StorageDrive" },
        { 6, "OpticalDrive" },
        { 7, "StorageVolume" },
        { 8, "OpticalDisc" },
        { 9, "Camera" },
        { 10, "PortableMediaPlayer" },
        { 12, "Battery" },
        { 14, "NetworkShare" },
        { 65535, "Last" },
    };
    for (const auto &row : rows) {
        QTest::addRow("%s", row.second) << row.first << QString::fromLatin1(row.second);
    }
}

void TestDeviceTypes::names()
{
    QFETCH(int, value);
    QFETCH(QString, name);
    const auto type = static_cast<DeviceInterface::Type>(value);
    QCOMPARE(DeviceInterface::typeToString(type), name);
    // Closes the round trip: 12 gives "Battery", and "Battery" must give 12 again.
    QCOMPARE(int(DeviceInterface::stringToType(name)), value);
}

void TestDeviceTypes::unknownNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addRow("empty") << QString();
    // This row and those below are near misses of real names: matching is case-sensitive, does not
    // trim, and accepts neither the number 12 for Battery nor a description with its blank.
    QTest::addRow("lower case") << QStringLiteral("networkshare");
    QTest::addRow("leading blank") << QStringLiteral(" Battery");
    QTest::addRow("number") << QStringLiteral("12");
    QTest::addRow("description") << QStringLiteral("Storage Access");
}

void TestDeviceTypes::unknownNames()
{
    QFETCH(QString, name);
    // -1 keeps a failed lookup apart from Unknown, which is a real type with value 0.
    QCOMPARE(int(DeviceInterface::stringToType(name)), -1);
}

void TestDeviceTypes::descriptions_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("description");
    QTest::addRow("Unknown") << 0 << QStringLiteral("Unknown");
    QTest::addRow("GenericInterface") << 1 << QStringLiteral("Generic Interface");
    QTest::addRow("StorageAccess") << 4 << QStringLiteral("Storage Access");
    QTest::addRow("OpticalDisc") << 8 << QStringLiteral("Optical Disc");
    QTest::addRow("PortableMediaPlayer") << 10 << QStringLiteral("Portable Media Player");
    QTest::addRow("NetworkShare") << 14 << QStringLiteral("Network Share");
    // Last has a name but no description, so it reads like the values without an enumerator below.
    QTest::addRow("Last") << 65535 << QString();
    QTest::addRow("gap 11") << 11 << QString();
    QTest::addRow("gap 13") << 13 << QString();
    QTest::addRow("negative") << -1 << QString();
}

void TestDeviceTypes::descriptions()
{
    QFETCH(int, value);
    QFETCH(QString, description);
    const auto type = static_cast<DeviceInterface::Type>(value);
    QCOMPARE(DeviceInterface::typeDescription(type), description);
}

void TestDeviceTypes::metaTypes()
{
    // Registered at load time, before any call into the library.
    const QMetaType errorType = QMetaType::fromName("Vorlix::ErrorType");
    QVERIFY(errorType.isValid());
    QCOMPARE(errorType, QMetaType::fromType<Vorlix::ErrorType>());
    // The qualified name matters because a QVariant streams a custom type by name and looks that
    // name up when read.
    QVERIFY(QMetaType::fromType<DeviceInterface::Type>().name()
        == QByteArray("Vorlix::DeviceInterface::Type"));

    // Both stream as 32-bit integers.
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << QVariant::fromValue(DeviceInterface::Battery);
    }
    QDataStream in(bytes);
    QVariant read;
    in >> read;
    // A failed read would give 0, Unknown; Battery is 12, so it cannot pass by accident.
    QCOMPARE(read.value<DeviceInterface::Type>(), DeviceInterface::Battery);

    QCOMPARE(QVariant::fromValue(Vorlix::NoError).toInt(), 0);
}

QTEST_GUILESS_MAIN(TestDeviceTypes)
#include "tst_devicetypes.moc"
