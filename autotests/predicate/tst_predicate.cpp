/*
 * Checks how predicates are built, combined, copied, printed and evaluated against the devices of
 * a fake machine described in XML. Many tests come in pairs: a function ending in _data fills a
 * table, and Qt Test runs its partner once per row. The chosen machine is shared state:
 * initTestCase selects one for the whole run, and a test that needs another setting saves
 * VORLIX_FAKEHW, queries in a fresh thread and puts the old value back before it compares.
 * Property comparison is also tested without devices, on a plain QObject, and trees of 100 000
 * terms exercise depth.
 */
#include "testhelpers.h"

#include <Vorlix/Device>
#include <Vorlix/Predicate>
#include <Vorlix/private/predicate_p.h>

#include <QtTest>

#include <algorithm>
#include <memory>

using Vorlix::Device;
using Vorlix::Predicate;
using DI = Vorlix::DeviceInterface;

// Registers Predicate as a metatype, so that the data tables can hold it as a column and QFETCH
// can read it back. The macro has to stand outside all namespaces.
Q_DECLARE_METATYPE(Vorlix::Predicate)

namespace
{
// Builds the full identifier of a fake device from its short name. An empty name gives the bare
// prefix, whose length namesOf() relies on.
QString udi(const QString &name)
{
    return QStringLiteral("/org/vorlix/fakehw/") + name;
}

// Reduces devices to their short names and keeps their order, so comparing the result with an
// expected list checks the order and duplicates as well as the content.
QStringList namesOf(const QList<Device> &devices)
{
    QStringList names;
    for (const Device &device : devices) {
        // The cut goes by length alone: the prefix has 19 characters, so
        // "/org/vorlix/fakehw/camera" becomes "camera". An identifier with a different prefix
        // would be cut at the same place without notice.
        names.append(device.udi().mid(udi(QString()).size()));
    }
    return names;
}

// Joins count copies of piece; a count of 0 gives an empty text. It serves for the long expected
// texts, where the piece is more than one character and the QString fill constructor can't be
// used.
QString repeated(const QString &piece, int count)
{
    QString text;
    // Room for the whole result is taken once, so the loop needn't grow the text. For 99 999
    // pieces of 14 characters that is about 1.4 million characters.
    text.reserve(piece.size() * count);
    for (int i = 0; i < count; ++i) {
        text += piece;
    }
    return text;
}
}

// Stands in for a frontend interface: the property check only needs a QObject whose
// meta-object declares the properties.
class Probe : public QObject
{
    Q_OBJECT
public:
    enum Usage { Other = 0, Unused = 1, FileSystem = 2 };
    // Q_ENUM puts the key names into the meta-object. Without it a text such as 'FileSystem' could
    // not be turned into the number 2.
    Q_ENUM(Usage)
    enum DiscType { UnknownDiscType = -1, CdRom = 0, DvdRom = 1 };
    // UnknownDiscType is -1, which is also what QMetaEnum::keyToValue() returns for a key it
    // doesn't know. The enum-negative-key row therefore tells a real -1 from a failed lookup.
    Q_ENUM(DiscType)
    enum Medium { Cdr = 1, Cdrw = 2, Dvd = 4 };
    // The enumerators are single bits, so a set of them is their sum: Cdr and Dvd together are 1 +
    // 4 = 5. The flags rows count on these numbers.
    Q_DECLARE_FLAGS(Media, Medium)
    Q_FLAG(Media)

private:
    // The property types are chosen to differ, as the comparison rules do: enumeration, flags,
    // integer, list of strings and plain string. The names are what propertyMatches() is given.
    Q_PROPERTY(Usage usage READ usage)
    Q_PROPERTY(DiscType discType READ discType)
    Q_PROPERTY(Media media READ media)
    Q_PROPERTY(int major READ major)
    Q_PROPERTY(QStringList drivers READ drivers)
    Q_PROPERTY(QString label READ label)

public:
    Usage usage() const { return FileSystem; }
    DiscType discType() const { return UnknownDiscType; }
    // The first enumerator is wrapped because two plain enumerators would combine to an int, which
    // doesn't convert to Media by itself. The value is 1 | 4 = 5.
    Media media() const { return Media(Cdr) | Dvd; }
    int major() const { return majorNumber; }
    QStringList drivers() const { return driverList; }
    QString label() const { return QStringLiteral("abc"); }

    // Public and writable so that maskOnInteger() can try other numbers on the same property. The
    // default 24 is 16 + 8, and the int-equal row depends on it.
    int majorNumber = 24;
    QStringList driverList = { QStringLiteral("a"), QStringLiteral("b") };
};

// Qt Test finds the private slots through the meta-object and runs them in the order declared
// here. A slot ending in _data isn't a test of its own: it only fills the table for the slot named
// without the ending.
class TstPredicate : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();

    void defaultIsInvalid();
    void constructors_data();
    void constructors();
    void combinationIsAlwaysValid();
    void compoundAssignmentWrapsOldContent();
    void copiesAreDeep();
    void assignmentReplacesOperands();
    void usedTypes_data();
    void usedTypes();

    void interfaceMatches_data();
    void interfaceMatches();
    void propertyCheckWithoutInterface();
    void propertyMatches_data();
    void propertyMatches();
    void maskOnInteger_data();
    void maskOnInteger();

    void rvalueOperandsAreMoved();
    void deepConjunctionChain();
    void deepDisjunctionChain();
    void deepSecondOperandChain();
    void deepRightNestedByOperators();

    void listFromQuery_data();
    void listFromQuery();
    void listFromQueryText_data();
    void listFromQueryText();
    void listFromQueryWithoutBackend();
    void labelsBeyondLatin1_data();
    void labelsBeyondLatin1();
    void preparedMatchesUnprepared_data();
    void preparedMatchesUnprepared();
};

// Runs once, before the other functions, and sets the machine they query by default.
void TstPredicate::initTestCase()
{
    setMachine(testData("predicate-machine.xml"));
    // The rows further down name these five devices: battery, camera, computer, storage_sda and
    // volume_sda1. A wrong or unread machine file stops the run here instead of showing up as many
    // unrelated failures.
    QCOMPARE(Device::allDevices().size(), 5);
}

// A default predicate reports the type PropertyCheck like a real one, so type() can't reveal that
// it is empty; isValid() has to be asked. It prints as "False" and matches no device.
void TstPredicate::defaultIsInvalid()
{
    const Predicate predicate;
    QVERIFY(!predicate.isValid());
    QCOMPARE(predicate.type(), Predicate::PropertyCheck);
    QCOMPARE(predicate.interfaceType(), DI::Unknown);
    QCOMPARE(predicate.propertyName(), QString());
    QVERIFY(predicate.matchingValue().isNull());
    QCOMPARE(predicate.comparisonOperator(), Predicate::Equals);
    // A predicate without operands hands out invalid ones, so a caller may ask for them whatever
    // the type is.
    QVERIFY(!predicate.firstOperand().isValid());
    QVERIFY(!predicate.secondOperand().isValid());
    QVERIFY(predicate.usedTypes().isEmpty());
    QCOMPARE(predicate.toString(), QStringLiteral("False"));
    const QList<Device> devices = Device::allDevices();
    for (const Device &device : devices) {
        QVERIFY(!predicate.matches(device));
    }
}

// Each row holds a predicate and what its accessors must return. Enumerations travel as int, hence
// the casts here and in constructors().
void TstPredicate::constructors_data()
{
    QTest::addColumn<Predicate>("predicate");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("ifaceType");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("compOperator");

    const QString usage = QStringLiteral("usage");
    const QVariant fs = QStringLiteral("FileSystem");
    QTest::addRow("property-by-type")
        << Predicate(DI::StorageVolume, usage, fs) << true << int(Predicate::PropertyCheck)
        << int(DI::StorageVolume) << usage << fs << int(Predicate::Equals);
    // DI::Unknown given as a type is accepted and the other arguments are kept. Only a name that
    // can't be resolved makes the predicate invalid, as the next rows but one show.
    QTest::addRow("property-by-type-unknown-kept")
        << Predicate(DI::Unknown, usage, QVariant(8), Predicate::Mask) << true
        << int(Predicate::PropertyCheck) << int(DI::Unknown) << usage << QVariant(8)
        << int(Predicate::Mask);
    QTest::addRow("property-by-name")
        << Predicate(QStringLiteral("StorageVolume"), usage, fs) << true
        << int(Predicate::PropertyCheck) << int(DI::StorageVolume) << usage << fs
        << int(Predicate::Equals);
    // Type names are case-sensitive, so "storagevolume" is unknown. The result equals a default
    // predicate: property, value and even the Mask operator are dropped.
    QTest::addRow("property-by-unknown-name-ignores-rest")
        << Predicate(QStringLiteral("storagevolume"), usage, fs, Predicate::Mask) << false
        << int(Predicate::PropertyCheck) << int(DI::Unknown) << QString() << QVariant()
        << int(Predicate::Equals);
    QTest::addRow("interface-by-type")
        << Predicate(DI::Camera) << true << int(Predicate::InterfaceCheck) << int(DI::Camera)
        << QString() << QVariant() << int(Predicate::Equals);
    QTest::addRow("interface-by-name")
        << Predicate(QStringLiteral("Battery")) << true << int(Predicate::InterfaceCheck)
        << int(DI::Battery) << QString() << QVariant() << int(Predicate::Equals);
    QTest::addRow("interface-by-unknown-name")
        << Predicate(QStringLiteral("NoSuchType")) << false << int(Predicate::PropertyCheck)
        << int(DI::Unknown) << QString() << QVariant() << int(Predicate::Equals);
    // An empty name counts as an unknown one, not as a wildcard.
    QTest::addRow("interface-by-empty-name")
        << Predicate(QString()) << false << int(Predicate::PropertyCheck) << int(DI::Unknown)
        << QString() << QVariant() << int(Predicate::Equals);
}

// No row is a compound, so both operands must be invalid in each of them, whether the predicate
// itself is valid or not.
void TstPredicate::constructors()
{
    QFETCH(Predicate, predicate);
    QFETCH(bool, valid);
    QFETCH(int, type);
    QFETCH(int, ifaceType);
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QFETCH(int, compOperator);

    QCOMPARE(predicate.isValid(), valid);
    QCOMPARE(int(predicate.type()), type);
    QCOMPARE(int(predicate.interfaceType()), ifaceType);
    QCOMPARE(predicate.propertyName(), property);
    QCOMPARE(predicate.matchingValue(), value);
    QCOMPARE(int(predicate.comparisonOperator()), compOperator);
    QVERIFY(!predicate.firstOperand().isValid());
    QVERIFY(!predicate.secondOperand().isValid());
}

// Combining gives a valid compound even when an operand is invalid. The invalid operand stays in
// its place in the tree, adds no type, and is printed as "False".
void TstPredicate::combinationIsAlwaysValid()
{
    Predicate block(DI::Block);
    const Predicate and1 = Predicate() & block;
    QVERIFY(and1.isValid());
    QCOMPARE(and1.type(), Predicate::Conjunction);
    QVERIFY(!and1.firstOperand().isValid());
    QCOMPARE(and1.secondOperand().toString(), QStringLiteral("IS Block"));
    QCOMPARE(and1.usedTypes(), block.usedTypes());
    // Compound fields other than the operands keep their defaults.
    QCOMPARE(and1.interfaceType(), DI::Unknown);
    QCOMPARE(and1.propertyName(), QString());
    QVERIFY(and1.matchingValue().isNull());

    const Predicate or1 = Predicate() | block;
    QVERIFY(or1.isValid());
    QCOMPARE(or1.type(), Predicate::Disjunction);
    QCOMPARE(or1.toString(), QStringLiteral("[False OR IS Block]"));

    // The operands are copies: changing the originals afterwards changes nothing.
    Predicate camera(DI::Camera);
    // Taken before either operand is changed below; the text checked at the end must still name
    // Block and Camera.
    const Predicate both = block & camera;
    block = Predicate(DI::Battery);
    camera &= block;
    QCOMPARE(both.toString(), QStringLiteral("[IS Block AND IS Camera]"));
}

// The operators &= and |= put the whole previous predicate into the first operand and the argument
// into the second, so repeated use nests to the left.
void TstPredicate::compoundAssignmentWrapsOldContent()
{
    const Predicate old = Predicate(DI::Block) | Predicate(DI::Camera);
    Predicate a = old;
    a &= Predicate(DI::Battery);
    QCOMPARE(a.type(), Predicate::Conjunction);
    QCOMPARE(a.firstOperand().toString(), old.toString());
    QCOMPARE(a.secondOperand().toString(), QStringLiteral("IS Battery"));

    // The left side is already [[IS Block OR IS Camera] AND IS Battery]. It moves down one level
    // as a unit, without any regrouping by operator precedence.
    a |= Predicate(DI::Processor);
    QCOMPARE(a.type(), Predicate::Disjunction);
    QCOMPARE(
        a.toString(), QStringLiteral("[[[IS Block OR IS Camera] AND IS Battery] OR IS Processor]"));

    // An invalid predicate becomes a valid compound with an invalid first operand.
    Predicate invalid;
    invalid &= Predicate(DI::Block);
    QVERIFY(invalid.isValid());
    QVERIFY(!invalid.firstOperand().isValid());

    // Combining a predicate with itself copies the argument before the old content moves.
    Predicate self(DI::Camera);
    const Predicate &same = self;
    self &= same;
    QCOMPARE(self.toString(), QStringLiteral("[IS Camera AND IS Camera]"));
    // By now the alias stands for the conjunction made above, so both sides of the new disjunction
    // must hold that whole conjunction, not the single Camera check.
    self |= same;
    QCOMPARE(self.toString(),
        QStringLiteral("[[IS Camera AND IS Camera] OR [IS Camera AND IS Camera]]"));
}

// A copy must own its whole tree. Destroying the source before the copies are read would expose
// any node still shared with it.
void TstPredicate::copiesAreDeep()
{
    const Device volume(udi(QStringLiteral("volume_sda1")));
    // Kept on the heap so that it can be destroyed in the middle of the test while the copies live
    // on.
    auto original = std::make_unique<Predicate>(
        (Predicate(DI::Block) & Predicate(DI::StorageVolume)) | Predicate(DI::Camera));
    const QString text = original->toString();
    Predicate copied(*original);
    Predicate assigned(DI::Battery);
    // The target already has content of its own, so this covers replacing a leaf with a tree,
    // where the copy constructor above starts from nothing.
    assigned = *original;
    original.reset();
    QCOMPARE(copied.toString(), text);
    QCOMPARE(assigned.toString(), text);
    // The volume offers both Block and StorageVolume, so the first half of the disjunction holds
    // and the answer needs nodes two levels down.
    QVERIFY(copied.matches(volume));
    QVERIFY(assigned.matches(volume));

    // Self-assignment keeps the tree.
    Predicate &alias = assigned;
    assigned = alias;
    QCOMPARE(assigned.toString(), text);
}

// Assigning a leaf over a compound has to drop the old operands too; if they stayed,
// firstOperand() would still return the Block check.
void TstPredicate::assignmentReplacesOperands()
{
    Predicate predicate = Predicate(DI::Block) & Predicate(DI::Camera);
    predicate = Predicate(DI::Battery);
    QCOMPARE(predicate.type(), Predicate::InterfaceCheck);
    QVERIFY(!predicate.firstOperand().isValid());
    QVERIFY(!predicate.secondOperand().isValid());

    // Assigning a default predicate is the way back to the invalid state, and it clears the
    // interface type as well.
    predicate = Predicate();
    QVERIFY(!predicate.isValid());
    QCOMPARE(predicate.interfaceType(), DI::Unknown);
}

// The set gathers the types of all checks in a tree, of both interface and property checks.
// Device::listFromQuery() is tested further down with types visited one by one, each type once.
void TstPredicate::usedTypes_data()
{
    using Types = QSet<DI::Type>;
    QTest::addColumn<Predicate>("predicate");
    QTest::addColumn<Types>("types");

    const QString major = QStringLiteral("major");
    QTest::addRow("interface") << Predicate(DI::Camera) << Types { DI::Camera };
    QTest::addRow("property") << Predicate(DI::Block, major, 8) << Types { DI::Block };
    // A type set to Unknown on purpose is reported like any other, whereas the invalid predicate
    // in the next row reports nothing.
    QTest::addRow("unknown-type") << Predicate(DI::Unknown, major, 8) << Types { DI::Unknown };
    QTest::addRow("invalid") << Predicate(QStringLiteral("Nope")) << Types {};
    // Block occurs at two depths of this tree but only once in the set.
    QTest::addRow("block-and-camera-or-block") << (Predicate(DI::Block, major, 8)
        & (Predicate(DI::Camera) | Predicate(DI::Block, QStringLiteral("minor"), 0)))
                                               << Types { DI::Block, DI::Camera };
    QTest::addRow("invalid-operand-adds-nothing")
        << (Predicate() | Predicate(DI::Battery)) << Types { DI::Battery };
}

void TstPredicate::usedTypes()
{
    QFETCH(Predicate, predicate);
    // Must name the same type as the column. Types in the data function is an alias of this QSet,
    // so the two agree.
    QFETCH(QSet<DI::Type>, types);
    QCOMPARE(predicate.usedTypes(), types);
}

// Devices are given by short name; interfaceMatches() adds the prefix. The rows cover single
// checks, an invalid operand on either side, and a compound inside a compound.
void TstPredicate::interfaceMatches_data()
{
    QTest::addColumn<Predicate>("predicate");
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("matches");

    const QString disk = QStringLiteral("storage_sda");
    const QString volume = QStringLiteral("volume_sda1");
    const QString camera = QStringLiteral("camera");
    const QString battery = QStringLiteral("battery");
    const Predicate block(DI::Block);

    QTest::addRow("block-on-disk") << block << disk << true;
    QTest::addRow("block-on-camera") << block << camera << false;
    QTest::addRow("generic-on-computer")
        << Predicate(DI::GenericInterface) << QStringLiteral("computer") << true;
    QTest::addRow("unknown-type") << Predicate(DI::Unknown) << disk << false;
    // No device has this name. The object can still be built and asked, and the answer is false.
    QTest::addRow("block-on-missing-device") << block << QStringLiteral("nothing") << false;
    QTest::addRow("invalid") << Predicate() << disk << false;
    // An invalid operand counts as false. It makes a conjunction false on either side, while a
    // disjunction is decided by its other operand, as the following rows check.
    QTest::addRow("invalid-and-block") << (Predicate() & block) << disk << false;
    QTest::addRow("block-and-invalid") << (Predicate(DI::Block) & Predicate()) << disk << false;
    QTest::addRow("invalid-or-block") << (Predicate() | block) << disk << true;
    QTest::addRow("invalid-or-block-on-camera") << (Predicate() | block) << camera << false;
    QTest::addRow("block-or-invalid") << (Predicate(DI::Block) | Predicate()) << disk << true;
    QTest::addRow("block-and-volume-on-volume")
        << (Predicate(DI::Block) & Predicate(DI::StorageVolume)) << volume << true;
    QTest::addRow("block-and-volume-on-disk")
        << (Predicate(DI::Block) & Predicate(DI::StorageVolume)) << disk << false;
    const Predicate cameraOrBattery = Predicate(DI::Camera) | Predicate(DI::Battery);
    QTest::addRow("camera-or-battery") << cameraOrBattery << battery << true;
    QTest::addRow("camera-or-battery-on-disk") << cameraOrBattery << disk << false;
    // Gives [[IS Camera OR IS Battery] AND IS PortableMediaPlayer]. The camera passes both parts.
    // The battery passes the first but is no player, so the outer conjunction must be evaluated
    // too.
    Predicate player = cameraOrBattery;
    player &= Predicate(DI::PortableMediaPlayer);
    QTest::addRow("nested-on-camera") << player << camera << true;
    QTest::addRow("nested-on-battery") << player << battery << false;
}

void TstPredicate::interfaceMatches()
{
    QFETCH(Predicate, predicate);
    QFETCH(QString, device);
    QFETCH(bool, matches);
    QCOMPARE(predicate.matches(Device(udi(device))), matches);
}

void TstPredicate::propertyCheckWithoutInterface()
{
    // The camera has no Block interface, so no property of it can be read.
    const Device camera(udi(QStringLiteral("camera")));
    QVERIFY(!Predicate(DI::Block, QStringLiteral("major"), 8).matches(camera));
    QVERIFY(!Predicate(DI::Block, QStringLiteral("major"), 8, Predicate::Mask).matches(camera));
    // A property that can't be read could be taken for a null value, so a null matching value must
    // not match here either.
    QVERIFY(!Predicate(DI::Block, QStringLiteral("major"), QVariant()).matches(camera));
}

// The expected results follow from the fixed values of Probe: usage 2, discType -1, media 5,
// drivers a and b, label abc, major 24. Where mask is false the operator is Equals.
void TstPredicate::propertyMatches_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<bool>("mask");
    QTest::addColumn<bool>("matches");

    const QString usage = QStringLiteral("usage");
    const QString discType = QStringLiteral("discType");
    const QString media = QStringLiteral("media");
    const QString drivers = QStringLiteral("drivers");
    const QString label = QStringLiteral("label");
    const QString major = QStringLiteral("major");

    QTest::addRow("enum-key") << usage << QVariant(QStringLiteral("FileSystem")) << false << true;
    QTest::addRow("enum-other-key")
        << usage << QVariant(QStringLiteral("Unused")) << false << false;
    QTest::addRow("enum-no-key") << usage << QVariant(QStringLiteral("Nope")) << false << false;
    // Keys are compared with case, so "filesystem" is as unknown as "Nope".
    QTest::addRow("enum-key-case")
        << usage << QVariant(QStringLiteral("filesystem")) << false << false;
    QTest::addRow("enum-int") << usage << QVariant(2) << false << true;
    QTest::addRow("enum-other-int") << usage << QVariant(1) << false << false;
    QTest::addRow("enum-negative-key")
        << discType << QVariant(QStringLiteral("UnknownDiscType")) << false << true;
    QTest::addRow("enum-negative-int") << discType << QVariant(-1) << false << true;
    // Mask asks for at least one common bit: 2 & 2 = 2 matches, while the key Unused in the next
    // row gives 1 & 2 = 0.
    QTest::addRow("enum-mask-int") << usage << QVariant(2) << true << true;
    QTest::addRow("enum-mask-key") << usage << QVariant(QStringLiteral("Unused")) << true << false;
    // The text is split into keys and their bits are joined: 1 | 4 = 5. That is why the order of
    // the keys in the next row makes no difference.
    QTest::addRow("flags-keys") << media << QVariant(QStringLiteral("Cdr|Dvd")) << false << true;
    QTest::addRow("flags-keys-reordered")
        << media << QVariant(QStringLiteral("Dvd|Cdr")) << false << true;
    // Equality needs exactly the same bits, and 1 is not 5. With Mask the same key matches, since
    // 1 & 5 = 1, while Cdrw fails with 2 & 5 = 0.
    QTest::addRow("flags-one-key") << media << QVariant(QStringLiteral("Cdr")) << false << false;
    QTest::addRow("flags-int") << media << QVariant(5) << false << true;
    QTest::addRow("flags-mask-key") << media << QVariant(QStringLiteral("Cdr")) << true << true;
    QTest::addRow("flags-mask-other-key")
        << media << QVariant(QStringLiteral("Cdrw")) << true << false;
    QTest::addRow("flags-unknown-key")
        << media << QVariant(QStringLiteral("Cdr|Bogus")) << false << false;
    // One unknown key spoils the whole text. If Bogus were just skipped, Cdr would remain and 1 &
    // 5 = 1 would wrongly match.
    QTest::addRow("flags-unknown-key-mask")
        << media << QVariant(QStringLiteral("Cdr|Bogus")) << true << false;
    // A single string equals a list when the list contains it. A list as value is compared as a
    // whole, including the order, as list-other-order shows.
    QTest::addRow("list-contains") << drivers << QVariant(QStringLiteral("b")) << false << true;
    QTest::addRow("list-lacks") << drivers << QVariant(QStringLiteral("c")) << false << false;
    QTest::addRow("list-equal") << drivers
                                << QVariant(
                                       QStringList { QStringLiteral("a"), QStringLiteral("b") })
                                << false << true;
    QTest::addRow("list-other-order")
        << drivers << QVariant(QStringList { QStringLiteral("b"), QStringLiteral("a") }) << false
        << false;
    QTest::addRow("string-equal") << label << QVariant(QStringLiteral("abc")) << false << true;
    // Containing applies to lists only. A string property has to be equal in full, so "b" doesn't
    // match "abc".
    QTest::addRow("string-part") << label << QVariant(QStringLiteral("b")) << false << false;
    QTest::addRow("int-equal") << major << QVariant(24) << false << true;
    // Mask needs numbers on both sides. Text that isn't a number, or no value at all, gives no
    // match rather than being taken for something comparable.
    QTest::addRow("mask-text-not-int") << major << QVariant(QStringLiteral("abc")) << true << false;
    QTest::addRow("mask-null") << major << QVariant() << true << false;
    // The value 24 is what major holds, so the row also shows that no other property is looked at
    // when the name is unknown.
    QTest::addRow("unknown-property") << QStringLiteral("nope") << QVariant(24) << false << false;
    QTest::addRow("unknown-property-mask")
        << QStringLiteral("nope") << QVariant(24) << true << false;
}

void TstPredicate::propertyMatches()
{
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QFETCH(bool, mask);
    QFETCH(bool, matches);

    const Probe probe;
    // The check takes any QObject, so it is called directly here with no device or backend
    // involved.
    QCOMPARE(Vorlix::PredicateInternals::propertyMatches(
                 &probe, property, value, mask ? Predicate::Mask : Predicate::Equals),
        matches);
}

// The mask is 8, a single bit. It is set in 8, in 9 = 8 + 1 and in 24 = 16 + 8, but not in 16 or
// 0.
void TstPredicate::maskOnInteger_data()
{
    QTest::addColumn<int>("major");
    QTest::addColumn<bool>("matches");
    QTest::addRow("8") << 8 << true;
    QTest::addRow("9") << 9 << true;
    QTest::addRow("24") << 24 << true;
    QTest::addRow("16") << 16 << false;
    QTest::addRow("0") << 0 << false;
}

void TstPredicate::maskOnInteger()
{
    QFETCH(int, major);
    QFETCH(bool, matches);
    Probe probe;
    probe.majorNumber = major;
    const QString name = QStringLiteral("major");
    QCOMPARE(
        Vorlix::PredicateInternals::propertyMatches(&probe, name, 8, Predicate::Mask), matches);
    // Nothing shares a bit with 0.
    QVERIFY(!Vorlix::PredicateInternals::propertyMatches(&probe, name, 0, Predicate::Mask));

    // An empty list contains nothing.
    probe.driverList.clear();
    QVERIFY(!Vorlix::PredicateInternals::propertyMatches(
        &probe, QStringLiteral("drivers"), QStringLiteral("a"), Predicate::Equals));
}

// An rvalue operand gives its content to the result, which copying would not: the moved
// predicate is left invalid. Lvalue operands are copied and stay as they were.
void TstPredicate::rvalueOperandsAreMoved()
{
    const Predicate block(DI::Block);
    const Predicate camera(DI::Camera);
    const QString both = QStringLiteral("[IS Block AND IS Camera]");

    // The sources stay const and whole, so left and right can be refilled from them after each
    // move.
    Predicate left = block;
    Predicate right = camera;
    QCOMPARE((left & std::move(right)).toString(), both);
    QVERIFY(left.isValid());
    QVERIFY(!right.isValid());

    // right was emptied by the previous statement and needs new content; a predicate that was
    // moved from can be assigned to again.
    right = camera;
    QCOMPARE((std::move(left) & right).toString(), both);
    QVERIFY(!left.isValid());
    QVERIFY(right.isValid());

    left = block;
    QCOMPARE(
        (std::move(left) | std::move(right)).toString(), QStringLiteral("[IS Block OR IS Camera]"));
    QVERIFY(!left.isValid());
    QVERIFY(!right.isValid());

    left = block;
    right = camera;
    // Here left ends up valid although its old content moved, because the compound is put back
    // into it. Only right stays empty.
    left &= std::move(right);
    QCOMPARE(left.toString(), both);
    QVERIFY(!right.isValid());
    right = camera;
    left |= std::move(right);
    QCOMPARE(left.toString(), QStringLiteral("[[IS Block AND IS Camera] OR IS Camera]"));
    QVERIFY(!right.isValid());

    // Combining with itself still sees the old content on both sides.
    Predicate self = block;
    // Both sides are lvalues, so both are copied before the result replaces self.
    self = self & self;
    QCOMPARE(self.toString(), QStringLiteral("[IS Block AND IS Block]"));
    const Predicate &itself = self; // through a reference, as clang flags a literal self-assign
    self |= itself;
    QCOMPARE(
        self.toString(), QStringLiteral("[[IS Block AND IS Block] OR [IS Block AND IS Block]]"));

    // Moving construction and assignment hand the content over, as a copy would have it.
    Predicate moved(std::move(self));
    // After the move the source is invalid, just like a default predicate, and the next assignment
    // fills it again.
    QVERIFY(!self.isValid());
    QCOMPARE(moved.firstOperand().toString(), QStringLiteral("[IS Block AND IS Block]"));
    self = std::move(moved);
    QCOMPARE(self.type(), Predicate::Disjunction);
    QVERIFY(self.matches(Device(udi(QStringLiteral("storage_sda")))));
}

// 100 000 terms joined with &=: each step moves the old tree into the first operand, so
// the tree leans left, as deep as it is long.
void TstPredicate::deepConjunctionChain()
{
    // A walk that recursed once per level could exhaust the stack at this depth. Printing,
    // collecting types, matching, copying, assigning and destroying are each done on such a tree
    // here.
    const int terms = 100000;
    const DI::Type types[] = { DI::GenericInterface, DI::Block, DI::StorageDrive };
    Predicate chain(types[0]);
    // Because the tree leans left, all the opening brackets come first and each later term closes
    // one. Three terms would read "[[IS GenericInterface AND IS Block] AND IS StorageDrive]".
    QString expected = QString(terms - 1, QLatin1Char('[')) + QStringLiteral("IS GenericInterface");
    for (int i = 1; i < terms; ++i) {
        chain &= Predicate(types[i % 3]);
        expected += QLatin1String(" AND IS ") + DI::typeToString(types[i % 3]) + QLatin1Char(']');
    }
    // On failure QVERIFY reports just the expression, not two texts of about two million
    // characters.
    QVERIFY(chain.toString() == expected);
    QCOMPARE(
        chain.usedTypes(), (QSet<DI::Type> { DI::GenericInterface, DI::Block, DI::StorageDrive }));

    const Device disk(udi(QStringLiteral("storage_sda")));
    const Device volume(udi(QStringLiteral("volume_sda1")));
    // The disk offers all three types in the cycle, so no term ends the evaluation early with
    // false.
    QVERIFY(chain.matches(disk));
    QVERIFY(!chain.matches(volume)); // the volume is no storage drive

    Predicate copy(chain);
    Predicate assigned(DI::Camera);
    // Replaces a single leaf with the deep tree, while the copy above is constructed from it.
    assigned = chain;
    chain = Predicate(DI::Battery); // destroys the deep tree
    QVERIFY(copy.toString() == expected);
    QVERIFY(assigned.matches(disk));

    // One false term at the end decides the whole chain.
    copy &= Predicate(DI::Battery);
    QVERIFY(!copy.matches(disk));
    // Taking the first operand removes the outermost level, so of the 99 999 opening brackets 99
    // 998 are left, which is terms - 2. Only copy got the additional Battery term.
    QVERIFY(assigned.firstOperand().toString().startsWith(QString(terms - 2, QLatin1Char('['))));
}

// The counterpart with |=: the volume matches nothing but the last term, the battery matches the
// others, and the camera has to fail them all.
void TstPredicate::deepDisjunctionChain()
{
    const int terms = 100000;
    Predicate chain(DI::Battery);
    for (int i = 1; i < terms; ++i) {
        chain |= Predicate(DI::Battery);
    }
    // One term beyond the loop. That makes 100 001 checks joined by 100 000 operators, hence
    // exactly terms opening brackets in the check at the end.
    chain |= Predicate(DI::StorageVolume);
    QCOMPARE(chain.usedTypes(), (QSet<DI::Type> { DI::Battery, DI::StorageVolume }));
    QVERIFY(chain.matches(Device(udi(QStringLiteral("volume_sda1")))));
    QVERIFY(chain.matches(Device(udi(QStringLiteral("battery")))));
    QVERIFY(!chain.matches(Device(udi(QStringLiteral("camera")))));
    const QString text = chain.toString();
    QVERIFY(text.endsWith(QStringLiteral(" OR IS Battery] OR IS StorageVolume]")));
    QCOMPARE(text.count(QLatin1Char('[')), terms);
}

// A tree leaning right, from the parser's ownership-taking builder.
void TstPredicate::deepSecondOperandChain()
{
    const int terms = 100000;
    // The raw pointer is handed to makeCompound(), which takes over both operands. The loop keeps
    // only the newest root, and through it the whole tree.
    Predicate *tail = new Predicate(DI::StorageVolume);
    for (int i = 1; i < terms; ++i) {
        tail = Vorlix::PredicateInternals::makeCompound(
            Predicate::Conjunction, new Predicate(DI::Block), tail);
    }
    // From here the root has an owner; deleting it has to take down the 99 999 levels below.
    std::unique_ptr<Predicate> chain(tail);
    // Leaning right, the brackets open along the way and all close at the end. Three terms would
    // read "[IS Block AND [IS Block AND IS StorageVolume]]".
    const QString expected = repeated(QStringLiteral("[IS Block AND "), terms - 1)
        + QStringLiteral("IS StorageVolume") + QString(terms - 1, QLatin1Char(']'));
    QVERIFY(chain->toString() == expected);
    QCOMPARE(chain->usedTypes(), (QSet<DI::Type> { DI::Block, DI::StorageVolume }));
    QVERIFY(chain->matches(Device(udi(QStringLiteral("volume_sda1")))));
    // The disk is a Block device and passes each first operand, so the false result comes from the
    // deepest check alone.
    QVERIFY(!chain->matches(Device(udi(QStringLiteral("storage_sda")))));

    // The copy is made while the original exists and read after it is gone, so it must hold nodes
    // of its own down the second operands too.
    const Predicate copy(*chain);
    chain.reset();
    QVERIFY(copy.toString() == expected);
}

// The same shape built with the operators, each new term in front of the chain so far:
// a & (b & (c & ...)). Moving the chain in keeps each step constant.
void TstPredicate::deepRightNestedByOperators()
{
    const int terms = 100000;
    Predicate chain(DI::StorageVolume);
    for (int i = 1; i < terms; ++i) {
        // The operator empties chain and the assignment refills it in the same statement, so
        // nothing reads it in between. Odd steps add Block, even ones StorageAccess.
        chain = Predicate(i % 2 ? DI::Block : DI::StorageAccess) & std::move(chain);
    }
    // Puts a disjunction on top, so the deep part becomes the first operand. The battery can match
    // only through the new second one.
    chain = std::move(chain) | Predicate(DI::Battery);
    QString expected;
    // The term added last is the outermost, so the text is built from the highest index down. With
    // three terms the whole would be "[[IS StorageAccess AND [IS Block AND IS StorageVolume]] OR
    // IS Battery]".
    for (int i = terms - 1; i >= 1; --i) {
        expected
            += i % 2 ? QLatin1String("[IS Block AND ") : QLatin1String("[IS StorageAccess AND ");
    }
    expected = QLatin1Char('[') + expected + QStringLiteral("IS StorageVolume")
        + QString(terms - 1, QLatin1Char(']')) + QStringLiteral(" OR IS Battery]");
    QVERIFY(chain.toString() == expected);
    QCOMPARE(chain.usedTypes(),
        (QSet<DI::Type> { DI::Block, DI::StorageAccess, DI::StorageVolume, DI::Battery }));
    QVERIFY(chain.matches(Device(udi(QStringLiteral("volume_sda1")))));
    QVERIFY(chain.matches(Device(udi(QStringLiteral("battery")))));
    QVERIFY(!chain.matches(Device(udi(QStringLiteral("storage_sda")))));
    // Runs the deep tree through a device query as well. The volume is found under several of the
    // used types but listed once.
    QCOMPARE(namesOf(Device::listFromQuery(chain)),
        (QStringList { QStringLiteral("volume_sda1"), QStringLiteral("battery") }));
}

// An empty parent means no restriction. Otherwise the column holds a full identifier, which is why
// those rows call udi().
void TstPredicate::listFromQuery_data()
{
    QTest::addColumn<Predicate>("predicate");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QStringList>("devices");

    const QString disk = QStringLiteral("storage_sda");
    const QString volume = QStringLiteral("volume_sda1");
    const QString camera = QStringLiteral("camera");
    // The whole machine, in alphabetical order, as expected from the queries that leave nothing
    // out.
    const QStringList all
        = { QStringLiteral("battery"), camera, QStringLiteral("computer"), disk, volume };

    QTest::addRow("block") << Predicate(DI::Block) << QString() << QStringList { disk, volume };
    // Types are visited in ascending order (Block 3, Camera 9), not in predicate order.
    QTest::addRow("camera-or-block") << (Predicate(DI::Camera) | Predicate(DI::Block)) << QString()
                                     << QStringList { disk, volume, camera };
    // The volume offers both types and is listed once, where it first came.
    QTest::addRow("volume-or-block") << (Predicate(DI::StorageVolume) | Predicate(DI::Block))
                                     << QString() << QStringList { disk, volume };
    // Both devices offer Block, but the disk is dropped because the whole predicate is still
    // matched against each candidate.
    QTest::addRow("block-and-volume") << (Predicate(DI::Block) & Predicate(DI::StorageVolume))
                                      << QString() << QStringList { volume };
    QTest::addRow("generic-is-everything") << Predicate(DI::GenericInterface) << QString() << all;
    // Only the volume lies below the disk; the parent itself isn't part of its result, although it
    // is a Block device too.
    QTest::addRow("block-under-disk")
        << Predicate(DI::Block) << udi(disk) << QStringList { volume };
    // A parent that doesn't exist gives an empty list, not a search of the whole machine.
    QTest::addRow("block-under-nothing")
        << Predicate(DI::Block) << udi(QStringLiteral("nothing")) << QStringList();
    // Listing differs from matching here: matches() is false for an invalid predicate on each
    // device, yet the query returns them all, with or without a parent.
    QTest::addRow("invalid-lists-everything") << Predicate() << QString() << all;
    QTest::addRow("invalid-ignores-parent") << Predicate() << udi(disk) << all;
    // The fake backend doesn't list Unknown among its types, so it isn't asked at all.
    QTest::addRow("unknown-type-not-offered")
        << Predicate(DI::Unknown) << QString() << QStringList();
    // The compound is valid, so the rule for invalid predicates doesn't apply. It is evaluated as
    // usual and its invalid operand counts as false.
    QTest::addRow("invalid-operand-never-matches")
        << (Predicate() & Predicate(DI::Block)) << QString() << QStringList();
    QTest::addRow("invalid-operand-in-disjunction")
        << (Predicate() | Predicate(DI::Block)) << QString() << QStringList { disk, volume };
}

void TstPredicate::listFromQuery()
{
    QFETCH(Predicate, predicate);
    QFETCH(QString, parent);
    QFETCH(QStringList, devices);
    QCOMPARE(namesOf(Device::listFromQuery(predicate, parent)), devices);
}

// The same query given as text. The last column says whether the parser is expected to print its
// warning.
void TstPredicate::listFromQueryText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("parent");
    QTest::addColumn<QStringList>("devices");
    QTest::addColumn<bool>("syntaxError");

    const QString disk = QStringLiteral("storage_sda");
    const QString volume = QStringLiteral("volume_sda1");
    QTest::addRow("interface-check")
        << QStringLiteral("IS Block") << QString() << QStringList { disk, volume } << false;
    QTest::addRow("with-parent") << QStringLiteral("IS Block") << udi(disk)
                                 << QStringList { volume } << false;
    // The spaces inside the brackets are allowed. The disk passes the inner conjunction, the
    // volume fails it for want of StorageDrive, and the disk precedes the camera although Camera
    // is written first.
    QTest::addRow("compound") << QStringLiteral("[ IS Camera OR [ IS Block AND IS StorageDrive ] ]")
                              << QString() << QStringList { disk, QStringLiteral("camera") }
                              << false;
    // Unlike an invalid predicate object, invalid text lists nothing.
    QTest::addRow("unknown-type") << QStringLiteral("IS NoSuchType") << QString() << QStringList()
                                  << false;
    QTest::addRow("syntax-error") << QStringLiteral("IS") << QString() << QStringList() << true;
}

void TstPredicate::listFromQueryText()
{
    QFETCH(QString, text);
    QFETCH(QString, parent);
    QFETCH(QStringList, devices);
    QFETCH(bool, syntaxError);
    if (syntaxError) {
        // Has to be announced before the query. The text must agree exactly, and Qt Test fails the
        // row if the message doesn't come, so this also checks that the warning is given.
        QTest::ignoreMessage(QtWarningMsg, "ERROR from vorlix predicate parser: syntax error");
    }
    QCOMPARE(namesOf(Device::listFromQuery(text, parent)), devices);
}

void TstPredicate::listFromQueryWithoutBackend()
{
    // Kept so that the tests that follow find the default machine again.
    const QByteArray machine = qgetenv("VORLIX_FAKEHW");
    qputenv("VORLIX_FAKEHW", QByteArray());
    // No list has a size of -1, so a query that didn't run can't pass for one that found nothing.
    int everything = -1;
    int blocks = -1;
    int text = -1;
    // The lambda writes to locals of this function by reference, so the thread must be done before
    // the call returns.
    runInFreshThread([&] {
        everything = Device::listFromQuery(Predicate()).size();
        blocks = Device::listFromQuery(Predicate(DI::Block)).size();
        text = Device::listFromQuery(QStringLiteral("IS Block")).size();
    });
    // Restored ahead of the comparisons, because a failing QCOMPARE returns from the function at
    // once and would leave the changed setting behind.
    qputenv("VORLIX_FAKEHW", machine);
    QCOMPARE(everything, 0);
    QCOMPARE(blocks, 0);
    QCOMPARE(text, 0);
}

void TstPredicate::labelsBeyondLatin1_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<QStringList>("devices");

    // Neither character exists in Latin-1. A conversion to it would typically turn both into
    // question marks and find the device of the next row instead.
    QTest::addRow("cjk") << QStringLiteral("\u5199\u771f") << QStringList { QStringLiteral("cjk") };
    QTest::addRow("question-marks")
        << QStringLiteral("??") << QStringList { QStringLiteral("question-marks") };
    QTest::addRow("latin1") << QStringLiteral("caf\u00e9")
                            << QStringList { QStringLiteral("composed") };
    // No normalisation: the combining form matches only the combining label.
    QTest::addRow("combining") << QStringLiteral("cafe\u0301")
                               << QStringList { QStringLiteral("decomposed") };
    // The first character lies beyond the 16-bit range and takes two QChar units. It must survive
    // as a pair.
    QTest::addRow("emoji") << QStringLiteral("\U0001f4f7 Fotos")
                           << QStringList { QStringLiteral("emoji") };
    // Only part of the label above, so nothing is found: labels are compared in full.
    QTest::addRow("emoji-alone") << QStringLiteral("\U0001f4f7") << QStringList();
}

// A label read from text matches what the same label built in code matches, and prints
// back as written.
void TstPredicate::labelsBeyondLatin1()
{
    QFETCH(QString, label);
    QFETCH(QStringList, devices);

    // This is also exactly what toString() is expected to print. The label goes between the quotes
    // unescaped, which works because no row contains a quote.
    const QString text = QStringLiteral("StorageVolume.label == '") + label + QLatin1Char('\'');
    const Predicate built(DI::StorageVolume, QStringLiteral("label"), label);
    QStringList fromText;
    QStringList fromObject;
    QStringList fromPrinted;
    // Declared outside the lambda, since it is filled in the thread and compared afterwards in the
    // test function.
    Predicate read;
    const QByteArray machine = qgetenv("VORLIX_FAKEHW");
    setMachine(testData("predicate-labels.xml"));
    runInFreshThread([&] {
        read = Predicate::fromString(text);
        fromText = namesOf(Device::listFromQuery(text));
        fromObject = namesOf(Device::listFromQuery(built));
        // The round trip: the predicate built in code is printed, and the printed text is parsed
        // and queried again.
        fromPrinted = namesOf(Device::listFromQuery(built.toString()));
    });
    // As the comparisons below may leave the function early, the old machine is put back first.
    qputenv("VORLIX_FAKEHW", machine);

    QCOMPARE(read.matchingValue(), QVariant(label));
    QCOMPARE(read.toString(), text);
    QCOMPARE(built.toString(), text);
    QCOMPARE(fromText, devices);
    QCOMPARE(fromObject, devices);
    QCOMPARE(fromPrinted, devices);
}

void TstPredicate::preparedMatchesUnprepared_data()
{
    QTest::addColumn<QString>("machine");
    // Each XML file in this directory becomes a row, so a machine description added there is
    // tested without a change here.
    const QDir examples(QStringLiteral(VORLIX_TEST_DATA_DIR "/../../examples/machines"));
    const QStringList names = examples.entryList({ QStringLiteral("*.xml") }, QDir::Files);
    // With a wrong path the listing would be empty and these rows would just be absent; this makes
    // it a failure.
    QVERIFY(!names.isEmpty());
    for (const QString &name : names) {
        // addRow() takes a printf format. Passing the file name as an argument keeps a percent
        // sign in it from being read as one.
        QTest::addRow("%s", qPrintable(name)) << examples.filePath(name);
    }
    for (const char *name : { "predicate-machine.xml", "predicate-labels.xml",
             "interfaces-predicates.xml", "storage-predicates.xml" }) {
        QTest::addRow("%s", name) << testData(name);
    }
}

// A predicate prepared once and matched against every device of a machine gives what
// resolving each property check afresh for every device gives: for the texts the tests
// read and for values only code can build (numbers for enumerations, no value, unknown
// types and properties, invalid operands).
void TstPredicate::preparedMatchesUnprepared()
{
    QFETCH(QString, machine);

    // Many entries differ from a neighbour in a single point: the case of a key, == against &, or
    // a number against text. Unknown types, properties and keys are included, and 3000000000 is
    // too large for a 32-bit int. What matters is agreement between the ways of matching, so no
    // expected result is written down.
    const char *const texts[] = {
        "IS StorageVolume",
        "IS Block",
        "IS NoSuchType",
        "StorageVolume.usage == 'FileSystem'",
        "StorageVolume.usage == 'Filesystem'",
        "StorageVolume.usage == 'PartitionTable'",
        "StorageVolume.usage == 2",
        "StorageVolume.usage == 7",
        "StorageVolume.usage & 2",
        "StorageVolume.usage & 'FileSystem'",
        "StorageVolume.fsType == 'exfat'",
        "StorageVolume.fsType == 'ext4'",
        "StorageVolume.label == ''",
        "StorageVolume.size == 0",
        "StorageVolume.ignored == false",
        "[IS StorageVolume AND StorageVolume.usage == 'FileSystem']",
        "[IS StorageDrive AND StorageDrive.removable == true]",
        "[ IS StorageDrive AND StorageDrive.removable == false ]",
        "[ [ IS Camera OR IS PortableMediaPlayer ] AND Block.major == 8 ]",
        "[IS OpticalDrive AND StorageDrive.bus == 'Usb']",
        "[StorageDrive.bus == 'Usb' OR StorageDrive.bus == 'Ide']",
        "StorageDrive.bus == 'Usb'",
        "StorageDrive.driveType == 'HardDisk'",
        "StorageAccess.accessible == true",
        "StorageAccess.filePath == '/'",
        "Block.major & 8",
        "Block.major == 8",
        "Block.major == -3",
        "Block.major == 3000000000",
        "Block.major == '8'",
        "Block.major == 2.5",
        "Block.device == '/dev/sda'",
        "Block.nope == 1",
        "OpticalDrive.supportedMedia & 'Dvd|Cdr'",
        "OpticalDrive.supportedMedia == 'Dvdr|Dvd'",
        "OpticalDrive.supportedMedia & 'Bogus'",
        "OpticalDisc.discType == 'UnknownDiscType'",
        "OpticalDisc.discType == 'DvdRom'",
        "OpticalDisc.availableContent & 'Audio'",
        "Camera.supportedProtocols == 'usb'",
        "Camera.supportedProtocols == 'USB'",
        "Camera.supportedDrivers == 'gphoto'",
        "Camera.supportedDrivers == {'gphoto'}",
        "Camera.supportedDrivers == {}",
        "Camera.supportedDrivers & 1",
        "PortableMediaPlayer.supportedProtocols == 'ums'",
        "NetworkShare.type == 'Smb3'",
        "NetworkShare.type == 'smb3'",
        "NetworkShare.type == 1",
        "Battery.chargeState == 'Charging'",
        "Battery.chargeState == 'Bogus'",
        "Battery.chargePercent == 100",
        "Battery.rechargeable == true",
        "[IS Battery AND Battery.chargeState == 'Discharging']",
        "Processor.instructionSets & 'IntelSse|IntelSse2'",
        "Processor.instructionSets & 'IntelMmx'",
        "Processor.instructionSets & 'IntelSse41'",
        "Processor.instructionSets & 'AltiVec'",
        "Processor.instructionSets == 'IntelMmx|IntelSse3|IntelSse4'",
        "Processor.number == 0",
        "GenericInterface.nope == 1",
        "Unknown.major == 1",
    };
    QList<Predicate> predicates;
    for (const char *text : texts) {
        predicates.append(Predicate::fromString(QString::fromUtf8(text)));
    }
    const QString usage = QStringLiteral("usage");
    const QString media = QStringLiteral("supportedMedia");
    // Values that the texts above don't supply: null variants, a 64-bit integer and a bool for an
    // enumeration, and numeric masks. 5 is two bits (4 + 1), 0x6 is two others (4 + 2), and -1 has
    // all bits set.
    predicates << Predicate(DI::StorageVolume, usage, QVariant())
               << Predicate(DI::StorageVolume, usage, QVariant(), Predicate::Mask)
               << Predicate(DI::StorageVolume, QStringLiteral("label"), QVariant())
               << Predicate(DI::StorageVolume, usage, qlonglong(2))
               << Predicate(DI::StorageVolume, usage, true) << Predicate(DI::OpticalDrive, media, 5)
               << Predicate(DI::OpticalDrive, media, 5, Predicate::Mask)
               << Predicate(DI::OpticalDrive, media, -1, Predicate::Mask)
               << Predicate(DI::Processor, QStringLiteral("instructionSets"), 0x6, Predicate::Mask)
               << Predicate(DI::Unknown, usage, 2) << Predicate(DI::Unknown)
               << (Predicate() | Predicate(DI::StorageVolume, usage, 2))
               << (Predicate(DI::StorageVolume, usage, 2) & Predicate())
               << (Predicate(DI::Block)
                      & (Predicate(DI::StorageVolume, usage, 1)
                          | Predicate(
                              DI::StorageDrive, QStringLiteral("bus"), QStringLiteral("Usb"))))
               << Predicate();

    // Differences are collected rather than checked inside the loops, so one run names all the
    // failing pairs and the settings below are restored in any case.
    QStringList mismatches;
    int matched = 0;
    // Silences the warnings of Qt's connect category during the run. The empty rules set
    // afterwards take this back.
    QLoggingCategory::setFilterRules(QStringLiteral("qt.core.qobject.connect.warning=false"));
    const QByteArray previous = qgetenv("VORLIX_FAKEHW");
    setMachine(machine);
    runInFreshThread([&] {
        QList<Device> devices = Device::allDevices();
        // Both directions, so that checks are resolved on different first devices.
        const QList<Device> forward = devices;
        // For devices a, b, c the list becomes c, b, a, a, b, c. The copy in forward keeps the
        // original order while this one is reversed.
        std::reverse(devices.begin(), devices.end());
        devices += forward;
        for (const Predicate &predicate : std::as_const(predicates)) {
            // One object serves all devices, as whatever it resolves on the first must still hold
            // for the later ones. Created inside the inner loop, it would start afresh each time
            // and the test would lose its point.
            Vorlix::PreparedPredicate prepared(predicate);
            for (const Device &device : std::as_const(devices)) {
                // The reference result, worked out without anything carried over from an earlier
                // device.
                const bool expected
                    = Vorlix::PredicateInternals::matchesUnprepared(predicate, device);
                matched += expected ? 1 : 0;
                // Both the long-lived prepared object and the plain matches() call have to agree
                // with the reference.
                if (prepared.matches(device) != expected || predicate.matches(device) != expected) {
                    mismatches << predicate.toString() + QStringLiteral(" on ") + device.udi();
                }
            }
        }
    });
    qputenv("VORLIX_FAKEHW", previous);
    QLoggingCategory::setFilterRules(QString());

    QVERIFY2(mismatches.isEmpty(), qPrintable(mismatches.join(QLatin1Char('\n'))));
    // If nothing matched on a machine, agreement would only mean that all answers were false, so
    // at least one true result is required for each machine.
    QVERIFY(matched > 0);
}

// Runs the tests with a QCoreApplication, without a GUI. The moc file included next carries the
// meta-objects of Probe and TstPredicate, which is needed because both classes are declared in a
// source file and not in a header.
QTEST_GUILESS_MAIN(TstPredicate)
#include "tst_predicate.moc"
