/*
 * Checks the Vorlix predicate language from text to tokens, from text to predicate and back to
 * text, and in the errors reported on the way. QtTest calls each `_data` slot to fill a table,
 * then runs the like-named slot once per row. Warnings are checked in two ways: they are announced
 * to QtTest before the parse, or gathered by a scoped message handler where their number and order
 * count. The remaining slots push the parser to its limits: deep nesting, huge lists, floods of
 * unknown characters, failing allocations and parallel use.
 */
#include <Vorlix/Predicate>
#include <Vorlix/private/predicateparser_p.h>

#include <QtTest>

#include <atomic>
#include <thread>
#include <vector>

using Vorlix::Predicate;
using DI = Vorlix::DeviceInterface;
namespace Parser = Vorlix::PredicateParser;

namespace
{
// These two messages have no final line feed, while the ones built by the helpers below do.
// QTest::ignoreMessage compares the whole text, so the difference matters.
const char syntaxError[] = "ERROR from vorlix predicate parser: syntax error";
const char memoryExhausted[] = "ERROR from vorlix predicate parser: memory exhausted";

// The message for one unrecognized character of @p text; both are UTF-8.
QByteArray unrecognized(const QByteArray &token, const QByteArray &text)
{
    return "ERROR from vorlix predicate parser: unrecognized token '" + token + "' in predicate '"
        + text + "'\n";
}

// Unlike `text` above, `quotedText` brings its own quotes, because a shortened text continues
// after the closing quote: '...' (shortened from 1209 bytes).
QByteArray skipped(qint64 count, const QByteArray &quotedText)
{
    return "ERROR from vorlix predicate parser: " + QByteArray::number(count)
        + " more unrecognized tokens skipped in predicate " + quotedText + "\n";
}

// Collects the messages of one scope instead of printing them.
class MessageLog
{
public:
    // While an instance lives it replaces QtTest's own handler, so QTest::ignoreMessage has no
    // effect in that scope. Only one instance may live at a time: `current` is a single static
    // pointer and the destructor clears it.
    MessageLog()
    {
        // Set before the handler is installed, so that collect() never runs with a null `current`.
        current = this;
        previous = qInstallMessageHandler(collect);
    }
    ~MessageLog()
    {
        // The reverse of the constructor's order: first the old handler returns, then the pointer
        // that collect() dereferences goes away.
        qInstallMessageHandler(previous);
        current = nullptr;
    }
    QByteArrayList messages;

private:
    // Static because qInstallMessageHandler() takes a plain function pointer, which can't carry an
    // instance; `current` leads back to the log. The message type is ignored, so a message of any
    // severity is collected.
    static void collect(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        current->messages.append(message.toUtf8());
    }
    static inline MessageLog *current = nullptr;
    QtMessageHandler previous = nullptr;
};

// Leaves a comma and a blank after the last item: two items give `Camera.supportedDrivers ==
// {'d0', 'd1', }`. longLists() relies on exactly these three closing characters.
QString stringList(int items)
{
    QString text = QStringLiteral("Camera.supportedDrivers == {");
    for (int i = 0; i < items; ++i) {
        text += QLatin1String("'d") + QString::number(i) + QLatin1String("', ");
    }
    return text + QLatin1Char('}');
}

// Must run before the parse. QtTest then swallows the announced warnings and fails the test if one
// of them doesn't arrive.
void expectWarnings(const QByteArrayList &warnings)
{
    for (const QByteArray &warning : warnings) {
        QTest::ignoreMessage(QtWarningMsg, warning.constData());
    }
}

// Depth 2 gives `[ [ IS Block AND IS Camera ] AND IS Camera ]`: the opening brackets all stand at
// the front, so the parser has to hold them until the innermost predicate is read. Depth 0 is the
// bare `IS Block`.
QString leftNested(int depth)
{
    QString text = QStringLiteral("IS Block");
    for (int i = 0; i < depth; ++i) {
        text = QLatin1String("[ ") + text + QLatin1String(" AND IS Camera ]");
    }
    return text;
}

// Depth 2 gives `[ IS Camera OR [ IS Camera OR IS Block ] ]`. On each level the bracket, the first
// operand and the operator wait for the second operand, which makes it costlier for the parser
// stack than leftNested().
QString rightNested(int depth)
{
    QString text = QStringLiteral("IS Block");
    for (int i = 0; i < depth; ++i) {
        text = QLatin1String("[ IS Camera OR ") + text + QLatin1String(" ]");
    }
    return text;
}
}

// QtTest finds the tests through the meta-object, so a new test has to be a private slot, and its
// table a slot of the same name with `_data` appended.
class TstPredicateParser : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void scanner_data();
    void scanner();
    void parse_data();
    void parse();
    void fields();
    void nesting_data();
    void nesting();
    void longLists_data();
    void longLists();
    void unrecognizedFlood_data();
    void unrecognizedFlood();
    void scannerOutOfMemory();
    void parsesInParallel();
    void errorsWithPositions_data();
    void errorsWithPositions();
};

// Expected tokens are written as the kind, followed by a colon and the value where there is one.
// The third column holds the characters that yield no token but a warning, in the order of the
// text.
void TstPredicateParser::scanner_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QStringList>("tokens");
    QTest::addColumn<QByteArrayList>("unrecognizedTokens");

    auto row = [](const char *name, const QByteArray &text, const QStringList &tokens,
                   const QByteArrayList &bad = {}) {
        // addRow() takes a printf format, so the name is passed as an argument rather than as the
        // format itself.
        QTest::addRow("%s", name) << text << tokens << bad;
    };
    // Splits at blanks, so a row with a blank or a line feed inside a string token has to spell
    // out its QStringList instead.
    auto list = [](const char *tokens) {
        return QString::fromLatin1(tokens).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    };

    row("keywords-any-case", "and AND And oR Is iS TRUE false FaLsE",
        list("AND AND AND OR IS IS BOOL:true BOOL:false BOOL:false"));
    row("punctuation", "==&.,[]{}", list("EQUALS MASK . , [ ] { }"));
    // The longest match wins: a word that merely begins with a keyword stays one identifier.
    row("longer-than-keyword", "isRemovable ANDY orb truex",
        list("IDENTIFIER:isRemovable IDENTIFIER:ANDY IDENTIFIER:orb IDENTIFIER:truex"));
    row("identifier-with-minus", "a-1 StorageVolume",
        list("IDENTIFIER:a-1 IDENTIFIER:StorageVolume"));
    row("exponent-is-identifier", "1e5", list("INTEGER:1 IDENTIFIER:e5"));
    row("leading-point", ".5", list("DOUBLE:0.5"));
    row("trailing-point", "5.", list("INTEGER:5 ."));
    // Only integers take a sign. The scanner reads -1 and then .5, which is why the parser refuses
    // `Block.major == -2.5` in parse_data().
    row("negative-double", "-1.5", list("INTEGER:-1 DOUBLE:0.5"));
    row("double", "12.25 0.125", list("DOUBLE:12.25 DOUBLE:0.125"));
    row("leading-zeros", "007 -0", list("INTEGER:7 INTEGER:0"));
    row("beyond-32-bit", "2147483647 2147483648 -2147483648 -2147483649",
        list("INTEGER:2147483647 INTEGER:2147483648 INTEGER:-2147483648 INTEGER:-2147483649"));
    row("64-bit-limits", "9223372036854775807 -9223372036854775808",
        list("INTEGER:9223372036854775807 INTEGER:-9223372036854775808"));
    // A number that doesn't fit into 64 bits becomes a token that no grammar rule takes. The
    // scanner gives no warning; the parser reports a syntax error.
    row("beyond-64-bit", "9223372036854775808 -9223372036854775809", list("UNDEF UNDEF"));
    row("blanks", " \t\n  \n", {});
    row("string", "'a b' '' 'AND' '1'",
        { QStringLiteral("STRING:a b"), QStringLiteral("STRING:"), QStringLiteral("STRING:AND"),
            QStringLiteral("STRING:1") });
    row("string-spans-lines", "'a\nb'", { QStringLiteral("STRING:a\nb") });
    // A raw literal, so the scanner sees the backslashes. It knows \n, \t, \r and \\; in \q both
    // the backslash and the q are dropped.
    row("escapes", R"('a\nb' 'a\qb' 'x\\y' 't\t' 'r\r')",
        { QStringLiteral("STRING:a\nb"), QStringLiteral("STRING:ab"), QStringLiteral("STRING:x\\y"),
            QStringLiteral("STRING:t\t"), QStringLiteral("STRING:r\r") });
    // The backslash doesn't protect the quote; it is the last character and dropped.
    row("final-backslash", R"('ab\' x)",
        { QStringLiteral("STRING:ab"), QStringLiteral("IDENTIFIER:x") });
    // A quote without a partner is skipped alone and scanning goes on right behind it, so the rest
    // is read as ordinary tokens.
    row("unterminated-quote", "'abc", list("IDENTIFIER:abc"), { "'" });
    // A minus without a digit and a carriage return are unrecognized as well; blanks are just
    // space, tab and line feed.
    row("unrecognized", "_!=-\r", {}, { "_", "!", "=", "-", "\r" });
    row("lone-equals", "a = b", list("IDENTIFIER:a IDENTIFIER:b"), { "=" });
    // The text is UTF-8: one character outside a string is one token, however many bytes.
    row("latin1-outside-string", "a\xc3\xa9", list("IDENTIFIER:a"), { "\xc3\xa9" });
    // The literal is split because `b` is a hexadecimal digit and would otherwise be read as part
    // of the escape \x99.
    row("cjk-outside-string",
        "a\xe5\x86\x99"
        "b",
        list("IDENTIFIER:a IDENTIFIER:b"), { "\xe5\x86\x99" });
    row("emoji-outside-string", "\xf0\x9f\x93\xb7", {}, { "\xf0\x9f\x93\xb7" });
    // A byte that starts no UTF-8 sequence is a character of its own, shown as U+FFFD.
    row("stray-byte-outside-string", "a\xe9", list("IDENTIFIER:a"), { "\xef\xbf\xbd" });
    row("latin1-in-string", "'\xc3\xa9'", { QStringLiteral("STRING:\u00e9") });
    row("beyond-latin1-in-string", "'\xe5\x86\x99\xe7\x9c\x9f \xf0\x9f\x93\xb7 e\xcc\x81'",
        { QStringLiteral("STRING:\u5199\u771f \U0001f4f7 e\u0301") });
    row("stray-byte-in-string", "'a\xe9'", { QStringLiteral("STRING:a\ufffd") });
    // An unknown escape drops the whole character after the backslash, not just its first byte.
    row("escaped-multibyte-dropped",
        "'a\\\xe5\x86\x99"
        "b' 'c\\\xc3\xa9"
        "d'",
        { QStringLiteral("STRING:ab"), QStringLiteral("STRING:cd") });
    // The explicit size keeps the bytes after the NUL in the array; without it the array would end
    // there and the row would prove nothing.
    row("nul-ends-text", QByteArray("IS\0Block", 8), list("IS"));
}

void TstPredicateParser::scanner()
{
    // QFETCH looks a column up by the variable's name and checks its type, so both must match the
    // addColumn() calls.
    QFETCH(QByteArray, text);
    QFETCH(QStringList, tokens);
    QFETCH(QByteArrayList, unrecognizedTokens);
    for (const QByteArray &token : unrecognizedTokens) {
        // Messages are valid UTF-8: a stray byte of the text shows as U+FFFD there too.
        QTest::ignoreMessage(
            QtWarningMsg, unrecognized(token, QString::fromUtf8(text).toUtf8()).constData());
    }
    QCOMPARE(Parser::tokenize(text), tokens);
}

// `printed` is what toString() makes of the parsed text, and an invalid predicate prints as
// `False`. `value` counts for valid property checks only and stays an empty QVariant in other
// rows.
void TstPredicateParser::parse_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QByteArrayList>("warnings");

    // The text is taken as Latin-1, so \xc4 stands for one character. Text beyond Latin-1 needs
    // utf8() or a row of its own.
    auto valid = [](const char *name, const char *text, const char *printed,
                     const QVariant &value = QVariant(), const QByteArrayList &warnings = {}) {
        QTest::addRow("%s", name) << QString::fromLatin1(text) << QString::fromLatin1(printed)
                                  << value << warnings;
    };
    // A text that reads back as written, given in UTF-8.
    auto utf8 = [](const char *name, const char *text, const QVariant &value) {
        QTest::addRow("%s", name) << QString::fromUtf8(text) << QString::fromUtf8(text) << value
                                  << QByteArrayList();
    };
    // The syntax error is always expected; `extra` adds the warnings for characters skipped before
    // it.
    auto invalid = [](const char *name, const char *text, const QByteArrayList &extra = {}) {
        QTest::addRow("%s", name) << QString::fromLatin1(text) << QStringLiteral("False")
                                  << QVariant() << (QByteArrayList { syntaxError } + extra);
    };

    valid("interface", "IS StorageVolume", "IS StorageVolume");
    valid("interface-lower-case-keyword", "is StorageVolume", "IS StorageVolume");
    valid("interface-mixed-case-keyword", "Is StorageVolume", "IS StorageVolume");
    // An unknown interface is no syntax error: the result is an invalid predicate, but nothing is
    // logged.
    valid("unknown-interface-no-warning", "IS NoSuchType", "False");
    valid("interface-name-is-case-sensitive", "IS storagevolume", "False");
    valid("string-value", "StorageVolume.usage == 'FileSystem'",
        "StorageVolume.usage == 'FileSystem'", QStringLiteral("FileSystem"));
    // toString() puts two blanks before the `&`, so the printed form differs from the input here.
    valid("mask", "Block.major & 8", "Block.major  & 8", 8);
    valid("negative-int", "Block.major == -3", "Block.major == -3", -3);
    valid("leading-zeros", "Block.major == 007", "Block.major == 7", 7);
    // Doubles are printed in quotes, so reading the printed form again would give a string value,
    // not a double.
    valid("leading-point", "Block.major == .25", "Block.major == '0.25'", 0.25);
    valid("double", "Block.major == 2.5", "Block.major == '2.5'", 2.5);
    valid("bool-upper-case", "Block.major == TRUE", "Block.major == true", true);
    valid(
        "bool-false", "StorageDrive.removable == false", "StorageDrive.removable == false", false);
    // The smallest value that still becomes an int. From 2147483648 on, as in the next row, the
    // value is a qlonglong.
    valid("int-min", "Block.major == -2147483648", "Block.major == -2147483648",
        std::numeric_limits<int>::min());
    valid("beyond-int-is-longlong", "Block.size == 2147483648", "Block.size == 2147483648",
        Q_INT64_C(2147483648));
    valid("longlong-min", "Block.size == -9223372036854775808",
        "Block.size == -9223372036854775808", std::numeric_limits<qlonglong>::min());
    valid("list", "Camera.supportedDrivers == {'a', 'b', 'c'}",
        "Camera.supportedDrivers == {'a', 'b', 'c'}",
        QStringList { QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c") });
    // One comma may follow the last item, but a comma without an item before it is refused, see
    // `list-only-comma`.
    valid("list-trailing-comma", "Camera.supportedDrivers == {'a',}",
        "Camera.supportedDrivers == {'a'}", QStringList { QStringLiteral("a") });
    valid("list-empty", "Camera.supportedDrivers == {}", "Camera.supportedDrivers == {}",
        QStringList());
    // The input holds a backslash and an `n`, the printed text a real line feed: toString()
    // doesn't escape it again.
    valid("escaped-line-feed", R"(Block.label == 'a\nb')", "Block.label == 'a\nb'",
        QStringLiteral("a\nb"));
    valid("unknown-escape-dropped", R"(Block.label == 'a\qb')", "Block.label == 'ab'",
        QStringLiteral("ab"));
    valid("latin1-string", "Block.label == '\xc4'", "Block.label == '\xc4'",
        QStringLiteral("\u00c4"));
    utf8("cjk-string", "StorageVolume.label == '\u5199\u771f'", QStringLiteral("\u5199\u771f"));
    utf8("emoji-string", "StorageVolume.label == '\U0001f4f7'", QStringLiteral("\U0001f4f7"));
    utf8("combining-string", "StorageVolume.label == 'e\u0301'", QStringLiteral("e\u0301"));
    utf8("list-beyond-latin1", "Camera.supportedDrivers == {'\u5199', '\U0001f4f7'}",
        QStringList { QStringLiteral("\u5199"), QStringLiteral("\U0001f4f7") });
    // The text goes in as one character but the message is UTF-8, hence \xc3\xa9 for \xe9.
    valid("latin1-outside-string", "IS Block \xe9", "IS Block", QVariant(),
        { unrecognized("\xc3\xa9", "IS Block \xc3\xa9") });
    QTest::addRow("cjk-outside-string")
        << QStringLiteral("IS Block \u5199") << QStringLiteral("IS Block") << QVariant()
        << QByteArrayList { unrecognized("\xe5\x86\x99", "IS Block \xe5\x86\x99") };
    valid("blanks-around-stop", "StorageVolume . usage == 'x'", "StorageVolume.usage == 'x'",
        QStringLiteral("x"));
    valid("flags-text", "OpticalDrive.supportedMedia & 'Dvd|Cdr'",
        "OpticalDrive.supportedMedia  & 'Dvd|Cdr'", QStringLiteral("Dvd|Cdr"));
    valid("conjunction", "[ IS StorageDrive AND StorageDrive.removable == true ]",
        "[IS StorageDrive AND StorageDrive.removable == true]");
    valid("nested", "[ [ IS Camera OR IS PortableMediaPlayer ] AND Block.major == 8 ]",
        "[[IS Camera OR IS PortableMediaPlayer] AND Block.major == 8]");
    valid("keywords-any-case", "[is Block and [IS Camera Or iS Battery]]",
        "[IS Block AND [IS Camera OR IS Battery]]");
    valid("blanks-anywhere", "[\tIS Block\nOR\n\nIS Camera]", "[IS Block OR IS Camera]");
    // An unknown interface spoils only its own operand; the compound predicate stays valid and
    // prints that operand as `False`.
    valid(
        "unknown-interface-operand", "[ IS Block AND NoSuchType.x == 1 ]", "[IS Block AND False]");
    valid("trailing-unrecognized", "IS Block;", "IS Block", QVariant(),
        { unrecognized(";", "IS Block;") });
    valid("unrecognized-skipped", "IS _Block", "IS Block", QVariant(),
        { unrecognized("_", "IS _Block") });

    invalid("empty", "");
    invalid("blanks-only", "  \t\n ");
    invalid("three-operands", "[ IS Block AND IS Camera AND IS Battery ]");
    invalid("mixed-operators", "[ IS Block AND IS Camera OR IS Battery ]");
    // AND and OR are allowed only inside brackets, and with exactly two operands, so there is no
    // precedence to decide.
    invalid("no-brackets", "IS Block AND IS Camera");
    invalid("single-in-brackets", "[ IS Block ]");
    invalid("unclosed-bracket", "[ IS Block AND IS Camera");
    invalid("two-predicates", "IS Block IS Camera");
    invalid("identifier-value", "StorageVolume.usage == FileSystem");
    invalid("negative-double", "Block.major == -2.5");
    invalid("beyond-64-bit", "Block.size == 9223372036854775808");
    invalid("list-only-comma", "Camera.supportedDrivers == {,}");
    invalid("list-of-ints", "Camera.supportedDrivers == {1}");
    invalid("quoted-interface", "'Block'.major == 1");
    // `true` is scanned as a boolean in any position, so it can't name a property.
    invalid("keyword-as-property", "Block.true == 1");
    invalid("missing-value", "Block.major ==");
    invalid("missing-interface", "IS");
    // `False` is output only: the scanner reads it as a boolean, which can't stand as an operand.
    // The printed form of `unknown-interface-operand` therefore doesn't parse.
    invalid("printed-false", "[IS Block AND False]");
    invalid("lone-equals", "Block.major = 8", { unrecognized("=", "Block.major = 8") });
    // The lone quote is skipped with a warning, and `abc` is then an identifier where a value is
    // needed.
    invalid(
        "unterminated-quote", "Block.label == 'abc", { unrecognized("'", "Block.label == 'abc") });
}

void TstPredicateParser::parse()
{
    QFETCH(QString, text);
    QFETCH(QString, printed);
    QFETCH(QVariant, value);
    QFETCH(QByteArrayList, warnings);

    expectWarnings(warnings);
    const Predicate predicate = Predicate::fromString(text);
    QCOMPARE(predicate.toString(), printed);
    if (predicate.isValid() && predicate.type() == Predicate::PropertyCheck) {
        // Types are compared separately because QVariant converts between numeric types when
        // comparing: an int 8 and a qlonglong 8 count as equal.
        QCOMPARE(predicate.matchingValue().typeId(), value.typeId());
        QCOMPARE(predicate.matchingValue(), value);
    }
}

void TstPredicateParser::fields()
{
    const Predicate check
        = Predicate::fromString(QStringLiteral("StorageVolume.usage == 'FileSystem'"));
    QVERIFY(check.isValid());
    QCOMPARE(check.type(), Predicate::PropertyCheck);
    QCOMPARE(check.interfaceType(), DI::StorageVolume);
    QCOMPARE(check.propertyName(), QStringLiteral("usage"));
    QCOMPARE(check.matchingValue(), QVariant(QStringLiteral("FileSystem")));
    QCOMPARE(check.comparisonOperator(), Predicate::Equals);

    const Predicate mask = Predicate::fromString(QStringLiteral("Block.major & 8"));
    QCOMPARE(mask.comparisonOperator(), Predicate::Mask);

    const Predicate iface = Predicate::fromString(QStringLiteral("is Camera"));
    QCOMPARE(iface.type(), Predicate::InterfaceCheck);
    QCOMPARE(iface.interfaceType(), DI::Camera);

    const Predicate compound
        = Predicate::fromString(QStringLiteral("[ IS Block AND NoSuchType.x == 1 ]"));
    QVERIFY(compound.isValid());
    QCOMPARE(compound.type(), Predicate::Conjunction);
    QVERIFY(compound.firstOperand().isValid());
    QCOMPARE(compound.firstOperand().interfaceType(), DI::Block);
    // The invalid operand stays in place, so a valid compound predicate doesn't imply valid
    // operands.
    QVERIFY(!compound.secondOperand().isValid());

    const Predicate either = Predicate::fromString(QStringLiteral("[IS Block OR IS Camera]"));
    QCOMPARE(either.type(), Predicate::Disjunction);
    QCOMPARE(either.firstOperand().interfaceType(), DI::Block);
    QCOMPARE(either.secondOperand().interfaceType(), DI::Camera);
}

void TstPredicateParser::nesting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("depth");
    QTest::addColumn<bool>("exhausted");

    // The parser stack starts with 200 entries and may grow to 10000. A left-nested
    // level keeps one entry (its bracket), a right-nested one three.
    QTest::addRow("left-50") << leftNested(50) << 50 << false;
    // 50 levels of three entries take about 150 and still fit into the initial 200.
    QTest::addRow("right-50") << rightNested(50) << 50 << false;
    QTest::addRow("left-1000-grows-stack") << leftNested(1000) << 1000 << false;
    // About 9000 entries, below the limit of 10000; the 3400 levels further down would need about
    // 10200.
    QTest::addRow("right-3000-grows-stack") << rightNested(3000) << 3000 << false;
    QTest::addRow("left-10000-exhausts") << leftNested(10000) << 10000 << true;
    QTest::addRow("right-3400-exhausts") << rightNested(3400) << 3400 << true;
}

void TstPredicateParser::nesting()
{
    QFETCH(QString, text);
    QFETCH(int, depth);
    QFETCH(bool, exhausted);

    if (exhausted) {
        QTest::ignoreMessage(QtWarningMsg, memoryExhausted);
    }
    const Predicate predicate = Predicate::fromString(text);
    // Running out of stack has to end in an invalid predicate and one warning, not in a partial
    // result.
    QCOMPARE(predicate.isValid(), !exhausted);
    if (exhausted) {
        return;
    }
    // Holds from depth 1 on, as the innermost predicate names Block and each level adds Camera.
    QCOMPARE(predicate.usedTypes(), (QSet<DI::Type> { DI::Block, DI::Camera }));
    QString printed = predicate.toString();
    QCOMPARE(printed.count(QLatin1Char('[')), depth);
    // toString() writes no blanks inside the brackets. Putting them back must give the input
    // exactly, which proves that order and operators survived on every level.
    printed.replace(QLatin1Char('['), QLatin1String("[ "))
        .replace(QLatin1Char(']'), QLatin1String(" ]"));
    QCOMPARE(printed, text);
}

void TstPredicateParser::longLists_data()
{
    QTest::addColumn<int>("items");
    // A right-recursive list rule would keep two parser stack entries per item until the
    // closing brace, and exhaust the stack near 5000 items.
    QTest::addRow("one") << 1;
    QTest::addRow("5000-items") << 5000;
    QTest::addRow("200000-items") << 200000;
}

void TstPredicateParser::longLists()
{
    QFETCH(int, items);
    QString text = stringList(items);
    const Predicate predicate = Predicate::fromString(text);
    QVERIFY(predicate.isValid());
    const QStringList list = predicate.matchingValue().toStringList();
    QCOMPARE(list.size(), items);
    QCOMPARE(list.first(), QStringLiteral("d0"));
    QCOMPARE(list.last(), QLatin1Char('d') + QString::number(items - 1));
    // Turns the final `, }` into `}`, the form in which toString() prints a list.
    text.replace(text.size() - 3, 3, QStringLiteral("}")); // without the trailing comma
    QVERIFY(predicate.toString() == text);
}

// The first five unrecognized characters of a parse get a message each; the others are only
// counted and summed up in one last message.
void TstPredicateParser::unrecognizedFlood_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QString>("printed");
    QTest::addColumn<QByteArrayList>("warnings");

    const QByteArray five = "IS Block;;;;;";
    QTest::addRow("five-all-reported")
        << five << QStringLiteral("IS Block") << QByteArrayList(5, unrecognized(";", five));
    const QByteArray six = "IS Block;;;;;;";
    QTest::addRow("sixth-counted")
        << six << QStringLiteral("IS Block")
        << (QByteArrayList(5, unrecognized(";", six)) << skipped(1, "'" + six + "'"));
    // The parse stops at the syntax error, so only the characters before it count.
    const QByteArray error = "IS ;;;;;;;; Block ;; IS ;;";
    // Eight characters before `Block` and two after it make ten: five reported, five skipped. The
    // second `IS` is the error, so the last two are never scanned. The summary comes after the
    // syntax error.
    QTest::addRow("count-before-syntax-error")
        << error << QStringLiteral("False")
        << (QByteArrayList(5, unrecognized(";", error))
               << "ERROR from vorlix predicate parser: syntax error"
               << skipped(5, "'" + error + "'"));

    // Long texts are quoted up to 1000 bytes, cut at a character boundary.
    const QByteArray flood = "IS Block" + QByteArray(100000, ';');
    // 8 bytes of `IS Block` and 100000 semicolons make 100008 bytes; of the semicolons, 100000 - 5
    // = 99995 are skipped.
    const QByteArray floodQuoted = "'" + flood.left(1000) + "...' (shortened from 100008 bytes)";
    QTest::addRow("flood")
        << flood << QStringLiteral("IS Block")
        << (QByteArrayList(5,
                "ERROR from vorlix predicate parser: unrecognized token ';' in predicate "
                    + floodQuoted + "\n")
               << skipped(99995, floodQuoted));
    QByteArray cjk = "IS Block ";
    for (int i = 0; i < 400; ++i) {
        cjk += "\xe5\x86\x99"; // 3 bytes: the cut at 1000 falls inside the 331st
    }
    // After the 9 bytes of `IS Block `, 330 whole characters fit: 9 + 330 * 3 = 999 bytes. One
    // more would end at 1002. The full text has 9 + 400 * 3 = 1209.
    const QByteArray cjkQuoted = "'" + cjk.left(9 + 330 * 3) + "...' (shortened from 1209 bytes)";
    QTest::addRow("flood-cut-at-character")
        << cjk << QStringLiteral("IS Block")
        << (QByteArrayList(5,
                "ERROR from vorlix predicate parser: unrecognized token '\xe5\x86\x99' in "
                "predicate "
                    + cjkQuoted + "\n")
               << skipped(395, cjkQuoted));
}

void TstPredicateParser::unrecognizedFlood()
{
    QFETCH(QByteArray, text);
    QFETCH(QString, printed);
    QFETCH(QByteArrayList, warnings);

    // Must exist before the parse. Comparing the collected list checks the number and the order of
    // the messages too.
    MessageLog log;
    const Predicate predicate = Predicate::fromString(QString::fromUtf8(text));
    const QByteArrayList messages = log.messages;
    QCOMPARE(predicate.toString(), printed);
    QCOMPARE(messages, warnings);
    qsizetype bytes = 0;
    for (const QByteArray &message : messages) {
        bytes += message.size();
    }
    // Bounds the whole output, whatever the length of the text. The `flood` row makes six messages
    // of a little over 1100 bytes each.
    QVERIFY2(bytes < 10000, QByteArray::number(bytes).constData());
}

void TstPredicateParser::scannerOutOfMemory()
{
    // The scanner allocates its state and buffers; tokens are read in place and take none.
    const QByteArray text = "[ Block.major == 'x' OR IS Camera ]";
    int allocations = 0;
    // With -1 no allocation fails, and the call reports how many there were. That count drives the
    // loop below.
    QCOMPARE(Parser::parse(text, -1, &allocations).toString(),
        QStringLiteral("[Block.major == 'x' OR IS Camera]"));
    // With a count of zero the loop would test nothing and still pass.
    QVERIFY(allocations > 0);

    // `failing` is the zero-based index of the allocation that fails. Each one in turn must lead
    // to the warning and an invalid predicate.
    for (int failing = 0; failing < allocations; ++failing) {
        QTest::ignoreMessage(QtWarningMsg, memoryExhausted);
        const Predicate predicate = Parser::parse(text, failing);
        QVERIFY2(!predicate.isValid(), QByteArray::number(failing).constData());
    }
    // The index just past the last allocation is never reached, so the parse succeeds. This shows
    // that the count was complete.
    QVERIFY(Parser::parse(text, allocations).isValid());

    // The process is still here and the next parse works as usual.
    QVERIFY(Predicate::fromString(QString::fromLatin1(text)).isValid());
}

// Eight threads each parse the five texts 200 times, 8000 parses in all. None of the texts causes
// a warning, so nothing is logged from the threads.
void TstPredicateParser::parsesInParallel()
{
    const QList<QPair<QString, QString>> cases = {
        { QStringLiteral("IS Block"), QStringLiteral("IS Block") },
        { QStringLiteral("IS NoSuchType"), QStringLiteral("False") },
        { QStringLiteral("Camera.supportedDrivers == {'a', 'b'}"),
            QStringLiteral("Camera.supportedDrivers == {'a', 'b'}") },
        { QStringLiteral("[ IS Block AND Block.major & 8 ]"),
            QStringLiteral("[IS Block AND Block.major  & 8]") },
        { leftNested(300), Predicate::fromString(leftNested(300)).toString() },
    };
    // std::thread rather than QThread: ThreadSanitizer sees its start and join.
    std::atomic<int> mismatches { 0 };
    // The lambdas refer to `cases` and `mismatches` on this stack, so all threads must be joined
    // before the function returns. They count mismatches instead of using QCOMPARE, whose return
    // would leave only the lambda.
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&cases, &mismatches] {
            for (int round = 0; round < 200; ++round) {
                for (const auto &entry : cases) {
                    if (Predicate::fromString(entry.first).toString() != entry.second) {
                        ++mismatches;
                    }
                }
            }
        });
    }
    for (std::thread &thread : threads) {
        thread.join();
    }
    QCOMPARE(mismatches.load(), 0);
}

// Positions are zero-based and point to the start of the offending token. In `IS Block AND IS
// Camera` that is the `AND` at 9.
void TstPredicateParser::errorsWithPositions_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QStringList>("errors"); // "position: message"

    QTest::addRow("clean") << QStringLiteral("[IS Block AND Block.major == 8]") << true
                           << QStringList();
    QTest::addRow("no-brackets") << QStringLiteral("IS Block AND IS Camera") << false
                                 << QStringList { QStringLiteral("9: syntax error") };
    // The blanks at 9 to 11 are passed over; the error belongs to the bracket at 12.
    QTest::addRow("blanks-before-the-token") << QStringLiteral("[IS Block   ]") << false
                                             << QStringList { QStringLiteral("12: syntax error") };
    // With no token left, the position is the length of the text, here 23.
    QTest::addRow("at-the-end") << QStringLiteral("[IS Block AND IS Camera") << false
                                << QStringList { QStringLiteral("23: syntax error") };
    QTest::addRow("empty") << QString() << false
                           << QStringList { QStringLiteral("0: syntax error") };
    // Positions count characters, not the bytes of the UTF-8 form.
    QTest::addRow("after-non-ascii") << QStringLiteral("StorageVolume.label == 'Ünïcödé' AND")
                                     << false << QStringList { QStringLiteral("33: syntax error") };
    // Skipped, so the predicate is made; the caller still learns of it.
    QTest::addRow("unrecognized") << QStringLiteral("IS Block;") << true
                                  << QStringList { QStringLiteral("8: unrecognized token ';'") };
    QTest::addRow("unrecognized-non-ascii")
        << QStringLiteral("IS Bl\u00e9ock") << false
        << QStringList { QStringLiteral("5: unrecognized token '\u00e9'"),
               QStringLiteral("6: syntax error") };
    // Seven semicolons begin at 9; five are listed, and the summary has -1 because it belongs to
    // no single place.
    QTest::addRow("unrecognized-flood")
        << QStringLiteral("IS Block ;;;;;;;") << true
        << QStringList { QStringLiteral("9: unrecognized token ';'"),
               QStringLiteral("10: unrecognized token ';'"),
               QStringLiteral("11: unrecognized token ';'"),
               QStringLiteral("12: unrecognized token ';'"),
               QStringLiteral("13: unrecognized token ';'"),
               QStringLiteral("-1: 2 more unrecognized tokens skipped") };
    // The stack runs out at the bracket that would open its 10 000th entry.
    QTest::addRow("too-deep") << leftNested(20000) << false
                              << QStringList { QStringLiteral("19996: memory exhausted") };
}

// The errors come back to the caller, with where they were found, and nothing is logged.
void TstPredicateParser::errorsWithPositions()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(QStringList, errors);

    QList<Vorlix::PredicateParseError> found;
    Predicate predicate;
    {
        // The log lives just for this call, so that QtTest's handler is back for the comparisons
        // that follow.
        MessageLog log;
        predicate = Parser::parseWithErrors(text, &found);
        QCOMPARE(log.messages, QByteArrayList());
    }
    QCOMPARE(predicate.isValid(), valid);
    // Flattened to text, so one comparison covers number, order, position and message.
    QStringList texts;
    for (const Vorlix::PredicateParseError &error : std::as_const(found)) {
        texts.append(QString::number(error.position) + QStringLiteral(": ") + error.message);
    }
    QCOMPARE(texts, errors);
    if (valid) {
        // fromString() logs unrecognized characters, so the text is cut before the first
        // semicolon. Without one, indexOf() gives -1 and left(-1) returns the whole text.
        QCOMPARE(predicate.toString(),
            Predicate::fromString(text.left(text.indexOf(QLatin1Char(';')))).toString());
    }
}

// Runs the tests with a QCoreApplication, so no display is needed. The include below it is
// required because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TstPredicateParser)
#include "tst_predicateparser.moc"
