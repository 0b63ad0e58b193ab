/*
 * Pins down the text form of Predicate in both directions. The first test builds predicates in
 * code and compares toString() with fixed strings; the second starts from text, which must come
 * back unchanged through fromString() and toString(). The third covers values whose text is stable
 * but whose type may differ after reading. Each test takes its rows from the _data function of the
 * same name, and the columns are fetched by the names given there.
 */
#include <Vorlix/Predicate>

#include <QtTest>

using Vorlix::Predicate;
using DI = Vorlix::DeviceInterface;

// Test columns hold their values by meta type, so Predicate is declared to Qt's meta-type system
// before addColumn<Predicate>() and QFETCH use it. The macro has to stand outside any namespace.
Q_DECLARE_METATYPE(Vorlix::Predicate)

class TstPredicateText : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test pairs a test with its rows by name: it calls the slot ending in _data first, then
    // the test once per row. Renaming one of a pair means renaming the other.
    void toString_data();
    void toString();
    void roundTrip_data();
    void roundTrip();
    void roundTripChanges_data();
    void roundTripChanges();
};

void TstPredicateText::toString_data()
{
    QTest::addColumn<Predicate>("predicate");
    QTest::addColumn<QString>("text");

    const QString usage = QStringLiteral("usage");
    const QString major = QStringLiteral("major");
    const QString label = QStringLiteral("label");
    const Predicate removable(DI::StorageDrive, QStringLiteral("removable"), true);
    const Predicate majorMask(DI::Block, major, 8, Predicate::Mask);

    // A default-constructed predicate has a text of its own, which shows up again as an operand in
    // the invalid-operand rows below.
    QTest::addRow("default") << Predicate() << QStringLiteral("False");
    QTest::addRow("interface") << Predicate(DI::StorageDrive) << QStringLiteral("IS StorageDrive");
    QTest::addRow("string") << Predicate(DI::StorageVolume, usage, QStringLiteral("FileSystem"))
                            << QStringLiteral("StorageVolume.usage == 'FileSystem'");
    QTest::addRow("bool") << removable << QStringLiteral("StorageDrive.removable == true");
    QTest::addRow("bool-false") << Predicate(DI::StorageDrive, QStringLiteral("removable"), false)
                                << QStringLiteral("StorageDrive.removable == false");
    // The mask operator is printed with two spaces before the ampersand. The comparison is exact,
    // so both spaces count.
    QTest::addRow("mask") << majorMask << QStringLiteral("Block.major  & 8");
    QTest::addRow("mask-string") << Predicate(DI::OpticalDrive, QStringLiteral("supportedMedia"),
        QStringLiteral("Dvd|Cdr"), Predicate::Mask)
                                 << QStringLiteral("OpticalDrive.supportedMedia  & 'Dvd|Cdr'");
    QTest::addRow("list") << Predicate(DI::Camera, QStringLiteral("supportedDrivers"),
        QStringList { QStringLiteral("a"), QStringLiteral("b") })
                          << QStringLiteral("Camera.supportedDrivers == {'a', 'b'}");
    QTest::addRow("list-one") << Predicate(
        DI::Camera, QStringLiteral("supportedDrivers"), QStringList { QStringLiteral("a") })
                              << QStringLiteral("Camera.supportedDrivers == {'a'}");
    QTest::addRow("list-empty") << Predicate(DI::Camera, QStringLiteral("supportedDrivers"),
        QStringList()) << QStringLiteral("Camera.supportedDrivers == {}");
    // Unlike integers, a double is printed in quotes, which is why roundTripChanges() gets it back
    // as a string.
    QTest::addRow("double") << Predicate(DI::Block, major, 2.5)
                            << QStringLiteral("Block.major == '2.5'");
    QTest::addRow("negative-int") << Predicate(DI::Block, major, -3)
                                  << QStringLiteral("Block.major == -3");
    // Above the int maximum of 2147483647; formatted as a signed 32-bit number it would come out
    // as -1294967296.
    QTest::addRow("uint") << Predicate(DI::Block, major, 3000000000u)
                          << QStringLiteral("Block.major == 3000000000");
    QTest::addRow("longlong") << Predicate(DI::Block, major, Q_INT64_C(-5000000000))
                              << QStringLiteral("Block.major == -5000000000");
    // The largest unsigned 64-bit value, which would print as -1 if it passed through a signed
    // type.
    QTest::addRow("ulonglong") << Predicate(DI::Block, major, Q_UINT64_C(18446744073709551615))
                               << QStringLiteral("Block.major == 18446744073709551615");
    QTest::addRow("empty-string") << Predicate(DI::Block, label, QString())
                                  << QStringLiteral("Block.label == ''");
    // An invalid QVariant prints just like the empty string above, so the text alone cannot tell
    // the two apart.
    QTest::addRow("null-value") << Predicate(DI::Block, label, QVariant())
                                << QStringLiteral("Block.label == ''");
    QTest::addRow("bytes") << Predicate(DI::Block, label, QByteArray("raw"))
                           << QStringLiteral("Block.label == 'raw'");
    QTest::addRow("nothing-escaped") << Predicate(DI::Block, label, QStringLiteral("it's a\\b\n"))
                                     << QStringLiteral("Block.label == 'it's a\\b\n'");
    QTest::addRow("list-nothing-escaped")
        << Predicate(DI::Camera, label, QStringList { QStringLiteral("'"), QStringLiteral("\\") })
        << QStringLiteral("Camera.label == {''', '\\'}");
    QTest::addRow("property-name-as-is")
        << Predicate(DI::Block, QStringLiteral("a b_c"), 1) << QStringLiteral("Block.a b_c == 1");
    // The cast yields a type number that is expected to have no name; both forms of predicate then
    // print Unknown, here and in the next row.
    QTest::addRow("type-11-interface")
        << Predicate(static_cast<DI::Type>(11)) << QStringLiteral("IS Unknown");
    QTest::addRow("type-13-property")
        << Predicate(static_cast<DI::Type>(13), major, 1) << QStringLiteral("Unknown.major == 1");
    QTest::addRow("type-last") << Predicate(DI::Last) << QStringLiteral("IS Last");
    // The parentheses are required: << binds tighter than & and |, so without them only the left
    // operand would go into the row.
    QTest::addRow("conjunction") << (Predicate(DI::StorageDrive)
        & removable) << QStringLiteral("[IS StorageDrive AND StorageDrive.removable == true]");
    QTest::addRow("nested") << ((Predicate(DI::Camera) | Predicate(DI::PortableMediaPlayer))
        & majorMask)
                            << QStringLiteral(
                                   "[[IS Camera OR IS PortableMediaPlayer] AND Block.major  & 8]");
    // An invalid operand is not dropped from the conjunction; it keeps its place and prints as
    // False.
    QTest::addRow("invalid-second-operand")
        << (Predicate(DI::Block) & Predicate()) << QStringLiteral("[IS Block AND False]");
    QTest::addRow("invalid-first-operand")
        << (Predicate() | Predicate(DI::Block)) << QStringLiteral("[False OR IS Block]");
    // Each compound assignment wraps all that was built so far as the left operand, so three
    // operators give three opening brackets at the start.
    Predicate deep(DI::Block);
    deep &= Predicate(DI::Camera);
    deep &= Predicate(DI::Battery);
    deep |= Predicate(DI::Processor);
    QTest::addRow("deep") << deep
                          << QStringLiteral(
                                 "[[[IS Block AND IS Camera] AND IS Battery] OR IS Processor]");
}

void TstPredicateText::toString()
{
    QFETCH(Predicate, predicate);
    QFETCH(QString, text);
    QCOMPARE(predicate.toString(), text);
}

// Rows must already be spelled as toString() prints them, because roundTrip() expects the input
// back unchanged. A mask written with a single space before the ampersand could not pass.
void TstPredicateText::roundTrip_data()
{
    QTest::addColumn<QString>("text");
    // The text serves as row name and as data. It goes through "%s" because addRow() takes a
    // format string, where a percent sign in the text would be read as a placeholder.
    auto row = [](const char *text) { QTest::addRow("%s", text) << QString::fromUtf8(text); };
    row("IS StorageVolume");
    row("StorageVolume.usage == 'FileSystem'");
    row("Block.major  & 8");
    row("Block.major == -3");
    // The largest signed 64-bit value, so reading it through int or double would change the
    // digits.
    row("Block.size == 9223372036854775807");
    row("StorageDrive.removable == false");
    row("Camera.supportedDrivers == {'a', 'b', 'c'}");
    row("Camera.supportedDrivers == {}");
    row("Block.label == ''");
    row("Block.label == 'a b\tc'");
    row("Block.x-y == 'x'");
    row("[IS StorageDrive AND StorageDrive.removable == true]");
    row("[[IS Camera OR IS PortableMediaPlayer] AND Block.major  & 8]");
    // Nests to the right, so the brackets have to be kept as written and not regrouped from the
    // left.
    row("[IS Block OR [IS Camera AND [IS Battery OR OpticalDrive.supportedMedia == 'Dvd|Cdr']]]");
    row("IS Unknown");
    row("StorageVolume.label == 'caf\u00e9'");
    row("StorageVolume.label == '\u5199\u771f'");
    // The first character lies beyond U+FFFF and takes two QChars. The second is an e with a
    // combining accent, which must not be merged into the single letter é.
    row("StorageVolume.label == '\U0001f4f7 e\u0301'");
    row("Camera.supportedDrivers == {'\u00e9', '\u5199', '\U0001f4f7'}");
}

void TstPredicateText::roundTrip()
{
    QFETCH(QString, text);
    const Predicate first = Predicate::fromString(text);
    QVERIFY(first.isValid());
    QCOMPARE(first.toString(), text);
    const Predicate second = Predicate::fromString(first.toString());
    QCOMPARE(second.toString(), text);
    QCOMPARE(second.matchingValue(), first.matchingValue());
    // QVariant can treat equal numbers of different types as equal, so the type is compared on its
    // own.
    QCOMPARE(second.matchingValue().typeId(), first.matchingValue().typeId());
}

// Predicates whose text prints the same after reading back, but whose value changes type.
void TstPredicateText::roundTripChanges_data()
{
    QTest::addColumn<Predicate>("predicate");
    QTest::addColumn<QVariant>("readBack");

    const QString major = QStringLiteral("major");
    QTest::addRow("double-becomes-string")
        << Predicate(DI::Block, major, 2.5) << QVariant(QStringLiteral("2.5"));
    // The text is a bare 5, which says nothing of the 64-bit origin; a number that fits int is
    // read as int.
    QTest::addRow("small-longlong-becomes-int")
        << Predicate(DI::Block, major, Q_INT64_C(5)) << QVariant(5);
    // 3000000000 does not fit int, so it returns as a signed 64-bit number and not as the unsigned
    // int it was.
    QTest::addRow("uint-beyond-int-becomes-longlong")
        << Predicate(DI::Block, major, 3000000000u) << QVariant(Q_INT64_C(3000000000));
    // Here the type stays QString on both sides; the row guards the letters outside ASCII.
    QTest::addRow("latin1-string-kept") << Predicate(DI::Block, major,
        QStringLiteral("\u00e9t\u00e9")) << QVariant(QStringLiteral("\u00e9t\u00e9"));
}

void TstPredicateText::roundTripChanges()
{
    QFETCH(Predicate, predicate);
    QFETCH(QVariant, readBack);
    const Predicate back = Predicate::fromString(predicate.toString());
    QCOMPARE(back.toString(), predicate.toString());
    QCOMPARE(back.matchingValue().typeId(), readBack.typeId());
    QCOMPARE(back.matchingValue(), readBack);
}

// Runs on QCoreApplication, so the test needs no display.
QTEST_GUILESS_MAIN(TstPredicateText)
#include "tst_predicatetext.moc"
