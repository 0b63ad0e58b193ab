/*
 * Drives DeviceModel through made-up machines and checks its rows, their order and the signals it
 * sends. Most tests load a fake machine from XML, change it through fake() or
 * FakeManager::threadManager(), and check the model at once, without returning to an event loop.
 * The main yardstick is compareWithFresh(): a model that has followed changes must show exactly
 * what a new model with the same settings shows. Many tests also attach a
 * QAbstractItemModelTester, which aborts the run when a signal and the rows disagree. With
 * VORLIX_MODEL_TESTBED set, one more test uses the live backend on a umockdev bed, where events
 * arrive through the event loop and have to be waited for.
 */
#if VORLIX_MODEL_TESTBED
// glib's "signals" clashes with Qt's macro: umockdev comes first.
#include <umockdev.h>
#endif

#include "testhelpers.h"

#include <Vorlix/Battery>
#include <Vorlix/Device>
#include <Vorlix/DeviceModel>
#include <Vorlix/Predicate>
#include <Vorlix/StorageAccess>
#include <Vorlix/StorageVolume>
#include <Vorlix/private/devicemanager_p.h>
#include <Vorlix/private/ifaces/devicemanager.h>
#include <Vorlix/private/fakehw/fakebattery.h>
#include <Vorlix/private/fakehw/fakemanager.h>

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

using Vorlix::Device;
using Vorlix::DeviceInterface;
using Vorlix::DeviceModel;
using Vorlix::Backends::Fake::FakeManager;

// Macros and not constants, because the compiler joins neighbouring string literals: "  " CTRL
// "/disk_a" becomes one literal inside QStringLiteral, "
// /org/vorlix/fakehw/computer/ctrl/disk_a".
#define P "/org/vorlix/fakehw"
#define CTRL P "/computer/ctrl"

namespace
{
// The tree as text, one device per line, indented by depth: what a fresh model must show.
void describe(const DeviceModel &model, const QModelIndex &parent, int depth, QStringList &out)
{
    // Depth first, a parent ahead of its children. In the full tree the computer is at depth 0,
    // ctrl at 1 and disk_a at 2, so disk_a's line starts with four spaces. Order and nesting are
    // therefore both part of the text compared.
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        out.append(QString(depth * 2, QLatin1Char(' ')) + model.udi(row, parent));
        describe(model, index, depth + 1, out);
    }
}

QStringList describe(const DeviceModel &model)
{
    // Starts at the invalid index, the invisible root; a flat model gives a plain list of UDIs
    // with no indent.
    QStringList out;
    describe(model, QModelIndex(), 0, out);
    return out;
}

// Every row's data against a model made afresh with the same settings.
void compareWithFresh(const DeviceModel &model, const QModelIndex &parent, const DeviceModel &fresh,
    const QModelIndex &freshParent)
{
    // QCOMPARE leaves only the function it stands in. A mismatch here skips the rows of this
    // level, so the loop can't run past the shorter model, while the callers carry on with the
    // failure already recorded.
    QCOMPARE(model.rowCount(parent), fresh.rowCount(freshParent));
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QVariantMap data = model.get(row, parent);
        const QVariantMap expected = fresh.get(row, freshParent);
        // The maps are compared whole first and key by key only when they differ, so that QCOMPARE
        // can print the two values of a differing key.
        if (data != expected) {
            for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
                QCOMPARE(data.value(it.key()), it.value());
            }
        }
        // Descends with a pair of indexes, one from each model, since an index is valid only in
        // the model that made it.
        compareWithFresh(
            model, model.index(row, 0, parent), fresh, fresh.index(row, 0, freshParent));
    }
}

void compareWithFresh(const DeviceModel &model)
{
    // The new model gets its predicate as text, so predicateText() has to describe the predicate
    // in force even when it was given as an object.
    DeviceModel fresh;
    fresh.setTree(model.isTree());
    fresh.setInterfaceType(model.interfaceType());
    fresh.setPredicateText(model.predicateText());
    // The outline goes first: a lost, extra or misplaced row shows up there as a UDI, which is
    // easier to read than differing data further down. count() is compared separately because it
    // covers the rows at every depth, not just the top level.
    QCOMPARE(describe(model), describe(fresh));
    QCOMPARE(model.count(), fresh.count());
    compareWithFresh(model, QModelIndex(), fresh, QModelIndex());
}

QStringList udis(const QList<Device> &devices)
{
    QStringList list;
    for (const Device &device : devices) {
        list.append(device.udi());
    }
    return list;
}

Vorlix::Backends::Fake::FakeDevice *fake(const QString &udi)
{
    // The object returned belongs to the calling thread's machine. Setting a property on it is how
    // the tests make a device change under a model of the same thread.
    return fakeDeviceOf(Device(udi));
}
}

// QtTest runs each private slot as a test, with init() before and cleanup() after every one of
// them and every data row. No test may rely on what another did to the machine.
class TestDeviceModel : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void flatInQueryOrder_data();
    void flatInQueryOrder();
    void treeByParent();
    void rolesReadTheDevice();
    void rolesAreDocumented();
    void matchAndUnmatchMove();
    void unreadRowsFollowChanges();
    void dataChangedFollowsInterfaces();
    void predicateChange();
    void removedParentLeavesItsChildren();
    void parentChangeMovesRow();
    void randomChanges();
    void threadWithoutEventLoop();
    void receiversChangeWhatTheyAreToldOf();
#if VORLIX_MODEL_TESTBED
    void hotplugBurstOnTestbed();
#endif
};

void TestDeviceModel::init()
{
    // The machine file is named first and the thread's registry dropped second, so that the next
    // use of a device starts from this file and not from devices an earlier test unplugged or
    // altered.
    setMachine(testData("model-machine.xml"));
    Vorlix::BackendAccess::releaseThreadRegistry();
    // The reader's debug line and the two relays a fake storage access lacks by design.
    QLoggingCategory::setFilterRules(
        QStringLiteral("default.debug=false\nqt.core.qobject.connect.warning=false"));
}

void TestDeviceModel::cleanup()
{
    // Runs after a failed test too, when the function returned early and left its machine half
    // changed.
    Vorlix::BackendAccess::releaseThreadRegistry();
}

void TestDeviceModel::flatInQueryOrder_data()
{
    // An empty predicate and the type Unknown both mean "no restriction"; flatInQueryOrder()
    // builds its expected query by the same reading.
    QTest::addColumn<QString>("predicate");
    QTest::addColumn<DeviceInterface::Type>("type");
    QTest::addRow("everything") << QString() << DeviceInterface::Unknown;
    QTest::addRow("type") << QString() << DeviceInterface::StorageVolume;
    QTest::addRow("predicate") << QStringLiteral("StorageVolume.usage == 'FileSystem'")
                               << DeviceInterface::Unknown;
    // Several types: the devices of the lower type first, as the query lists them.
    QTest::addRow("two types") << QStringLiteral("[IS Battery OR IS StorageDrive]")
                               << DeviceInterface::Unknown;
    // With both given, a device has to satisfy both: here only volumes whose access is not
    // accessible are listed.
    QTest::addRow("predicate and type")
        << QStringLiteral("StorageAccess.accessible == false") << DeviceInterface::StorageVolume;
}

void TestDeviceModel::flatInQueryOrder()
{
    QFETCH(QString, predicate);
    QFETCH(DeviceInterface::Type, type);
    DeviceModel model;
    // Attached before the settings are made, so the resets they cause are checked as well.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.setInterfaceType(type);
    model.setPredicateText(predicate);
    // The expected rows come from a direct query and not from a second model. No text and no type
    // leaves the predicate invalid, which lists everything; a type alone becomes its own
    // predicate; a type with a text is joined by &.
    Vorlix::Predicate query
        = predicate.isEmpty() ? Vorlix::Predicate() : Vorlix::Predicate::fromString(predicate);
    if (type != DeviceInterface::Unknown) {
        query = query.isValid() ? Vorlix::Predicate(type) & query : Vorlix::Predicate(type);
    }
    const QStringList expected = udis(Device::listFromQuery(query));
    // Guards the comparison below: two empty lists would agree and prove nothing.
    QVERIFY(!expected.isEmpty());
    QCOMPARE(describe(model), expected);
    QCOMPARE(model.count(), expected.size());
}

void TestDeviceModel::treeByParent()
{
    DeviceModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy treeChanged(&model, &DeviceModel::treeChanged);
    model.setTree(true);
    QCOMPARE(treeChanged.count(), 1);
    const QStringList expected = {
        QStringLiteral(P "/computer"),
        QStringLiteral("  " P "/computer/battery"),
        QStringLiteral("  " P "/computer/cpu"),
        QStringLiteral("  " CTRL),
        QStringLiteral("    " CTRL "/disk_a"),
        QStringLiteral("      " CTRL "/disk_a/part1"),
        QStringLiteral("      " CTRL "/disk_a/part2"),
        QStringLiteral("      " CTRL "/disk_a/part3"),
        QStringLiteral("    " CTRL "/disk_b"),
        QStringLiteral("      " CTRL "/disk_b/part1"),
    };
    QCOMPARE(describe(model), expected);
    // All ten devices count, although the tree has a single top-level row.
    QCOMPARE(model.count(), 10);
    // Rows are numbered among siblings: part2 is row 1 under disk_a, whatever stands above disk_a.
    // To name the parent through udi(row, parent), its row has to be paired with the grandparent's
    // index.
    const QModelIndex part2 = model.indexOf(QStringLiteral(CTRL "/disk_a/part2"));
    QCOMPARE(part2.row(), 1);
    QCOMPARE(
        model.udi(part2.parent().row(), part2.parent().parent()), QStringLiteral(CTRL "/disk_a"));

    // Restricted, a device hangs under its parent only when that one is in the model.
    model.setInterfaceType(DeviceInterface::Block);
    // The computer and ctrl are not Block devices and drop out, so both disks rise to depth 0
    // while their partitions stay one level below them.
    QCOMPARE(describe(model),
        (QStringList { QStringLiteral(CTRL "/disk_a"), QStringLiteral("  " CTRL "/disk_a/part1"),
            QStringLiteral("  " CTRL "/disk_a/part2"), QStringLiteral("  " CTRL "/disk_a/part3"),
            QStringLiteral(CTRL "/disk_b"), QStringLiteral("  " CTRL "/disk_b/part1") }));
}

void TestDeviceModel::rolesReadTheDevice()
{
    DeviceModel model;
    const QModelIndex part1 = model.indexOf(QStringLiteral(CTRL "/disk_a/part1"));
    QVERIFY(part1.isValid());
    // data() without a role asks for Qt's display role; for this volume that is its label.
    QCOMPARE(model.data(part1), QVariant(QStringLiteral("A1")));
    QCOMPARE(
        model.data(part1, DeviceModel::ParentUdiRole).toString(), QStringLiteral(CTRL "/disk_a"));
    QCOMPARE(model.data(part1, DeviceModel::InterfacesRole).toStringList(),
        (QStringList { QStringLiteral("GenericInterface"), QStringLiteral("Block"),
            QStringLiteral("StorageAccess"), QStringLiteral("StorageVolume") }));
    // get() returns the row keyed by role name. The names join the interface and its property:
    // StorageVolume's label is found under storageVolumeLabel.
    const QVariantMap row = model.get(part1.row());
    QCOMPARE(row.value(QStringLiteral("udi")).toString(), QStringLiteral(CTRL "/disk_a/part1"));
    QCOMPARE(row.value(QStringLiteral("storageVolumeLabel")).toString(), QStringLiteral("A1"));
    // Enum values come out as plain integers, hence the casts here and for the battery's charge
    // state below.
    QCOMPARE(row.value(QStringLiteral("storageVolumeUsage")),
        QVariant(int(Vorlix::StorageVolume::FileSystem)));
    QCOMPARE(
        row.value(QStringLiteral("storageAccessFilePath")).toString(), QStringLiteral("/media/a1"));
    QCOMPARE(row.value(QStringLiteral("storageAccessAccessible")), QVariant(false));
    // -1 stands for "unknown" while the volume is not mounted, which keeps it apart from a full
    // volume with 0 bytes free.
    QCOMPARE(row.value(QStringLiteral("storageAccessBytesAvailable")), QVariant(qint64(-1)));
    QCOMPARE(row.value(QStringLiteral("genericInterfaceProperties"))
                 .toMap()
                 .value(QStringLiteral("fsType")),
        QVariant(QStringLiteral("ext4")));
    // An interface the device lacks reads as undefined.
    QVERIFY(!row.value(QStringLiteral("batteryChargePercent")).isValid());
    // The key is still in the map, with an invalid value, so a caller can tell a property this
    // device lacks from a role that doesn't exist.
    QVERIFY(row.contains(QStringLiteral("batteryChargePercent")));

    // Free space follows mounting.
    QSignalSpy changed(&model, &DeviceModel::dataChanged);
    // The signal must have come by the time setup() returns, as nothing here runs an event loop.
    // The check asks for at least one because mounting may touch more than one property.
    QVERIFY(Device(QStringLiteral(CTRL "/disk_a/part1")).as<Vorlix::StorageAccess>()->setup());
    QVERIFY(changed.count() >= 1);
    QCOMPARE(model.data(part1, model.role(QStringLiteral("storageAccessBytesAvailable"))),
        QVariant(qint64(500000)));
    QCOMPARE(model.data(part1, model.role(QStringLiteral("storageAccessBytesTotal"))),
        QVariant(qint64(1000000)));

    const QModelIndex battery = model.indexOf(QStringLiteral(P "/computer/battery"));
    QCOMPARE(model.data(battery, model.role(QStringLiteral("batteryChargePercent"))), QVariant(40));
    QCOMPARE(model.data(battery, model.role(QStringLiteral("batteryChargeState"))),
        QVariant(int(Vorlix::Battery::Discharging)));
    // Bad input is answered quietly: -1 for an unknown role name, an empty UDI and an empty map
    // for a row past the end, an invalid device for an invalid index.
    QCOMPARE(model.role(QStringLiteral("noSuchRole")), -1);
    QCOMPARE(model.udi(99), QString());
    QVERIFY(model.get(99).isEmpty());
    QVERIFY(!model.device(QModelIndex()).isValid());
    QCOMPARE(model.device(battery).udi(), QStringLiteral(P "/computer/battery"));
}

// docs/model.md has one table row per role, named as roleNames() names it.
void TestDeviceModel::rolesAreDocumented()
{
    QFile file(QStringLiteral(VORLIX_DOCS_DIR "/model.md"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList documented;
    // Matches only lines that begin with a name in backticks as the first cell, such as "|
    // `storageVolumeLabel` | ...", and captures the name. Header and separator lines have no
    // backticks there and are passed over.
    static const QRegularExpression row(QStringLiteral("^\\| `([A-Za-z]+)` \\|"));
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        const QRegularExpressionMatch match = row.match(line);
        if (match.hasMatch()) {
            documented.append(match.captured(1));
        }
    }
    DeviceModel model;
    // The roles Qt itself defines are left out by number, taken from a plain Qt model, so the
    // document need list only the roles this model adds.
    const QHash<int, QByteArray> qtRoles = QStringListModel().roleNames();
    const QHash<int, QByteArray> names = model.roleNames();
    QStringList actual;
    QList<int> numbers = names.keys();
    // A QHash has no order, so the numbers are sorted. As whole lists are compared, the table must
    // name the roles in the order of their numbers, each once: a new role needs its row at the
    // matching place.
    std::sort(numbers.begin(), numbers.end());
    for (int number : std::as_const(numbers)) {
        if (!qtRoles.contains(number)) {
            actual.append(QString::fromLatin1(names.value(number)));
        }
    }
    QCOMPARE(documented, actual);
}

void TestDeviceModel::matchAndUnmatchMove()
{
    DeviceModel model;
    // Set before the spies exist, because this reset must not count towards the "no reset" check
    // at the end.
    model.setPredicateText(QStringLiteral("StorageVolume.usage == 'FileSystem'"));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy reset(&model, &DeviceModel::modelReset);
    QSignalSpy removed(&model, &DeviceModel::rowsRemoved);
    QSignalSpy inserted(&model, &DeviceModel::rowsInserted);
    QSignalSpy count(&model, &DeviceModel::countChanged);
    const QStringList before = describe(model);
    // part1 and part2 of disk_a and part1 of disk_b. disk_a's part3 is a volume as well but
    // doesn't match yet.
    QCOMPARE(before.size(), 3);

    QVERIFY(fake(QStringLiteral(CTRL "/disk_a/part2"))
                ->setProperty(QStringLiteral("usage"), QStringLiteral("unused")));
    QCOMPARE(removed.count(), 1);
    // Argument 1 of rowsRemoved and rowsInserted is the first row concerned. Of part1, part2 and
    // disk_b's part1, the middle one goes, which is row 1.
    QCOMPARE(removed.at(0).at(1).toInt(), 1);
    QCOMPARE(model.count(), 2);
    QVERIFY(fake(QStringLiteral(CTRL "/disk_a/part3"))
                ->setProperty(QStringLiteral("usage"), QStringLiteral("filesystem")));
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(inserted.at(0).at(1).toInt(), 1); // after part1, before disk_b's volume
    QVERIFY(fake(QStringLiteral(CTRL "/disk_a/part2"))
                ->setProperty(QStringLiteral("usage"), QStringLiteral("filesystem")));
    QCOMPARE(inserted.count(), 2);
    QCOMPARE(inserted.at(1).at(1).toInt(), 1); // back where it was
    QCOMPARE(describe(model).size(), 4);
    QCOMPARE(reset.count(), 0);
    // One signal for each real change of the number: 3 to 2, 2 to 3 and 3 to 4.
    QCOMPARE(count.count(), 3);
    compareWithFresh(model);
}

// Rows and candidates nobody has read follow their changes too.
void TestDeviceModel::unreadRowsFollowChanges()
{
    DeviceModel flat;
    flat.setPredicateText(QStringLiteral("StorageVolume.usage == 'FileSystem'"));
    DeviceModel tree;
    tree.setTree(true);
    QSignalSpy removed(&flat, &DeviceModel::rowsRemoved);
    QSignalSpy inserted(&flat, &DeviceModel::rowsInserted);
    QSignalSpy moved(&tree, &DeviceModel::rowsMoved);
    // Asking for the counts makes both models list their devices without reading the data of any
    // row.
    QCOMPARE(flat.count(), 3);
    QVERIFY(tree.count() > 0);

    // Removing the property altogether has to unmatch the volume just as another value does. part1
    // was the first match, hence row 0.
    QVERIFY(fake(QStringLiteral(CTRL "/disk_a/part1"))->removeProperty(QStringLiteral("usage")));
    QCOMPARE(removed.count(), 1);
    QCOMPARE(removed.at(0).at(1).toInt(), 0);
    QVERIFY(fake(QStringLiteral(CTRL "/disk_a/part3"))
                ->setProperty(QStringLiteral("usage"), QStringLiteral("filesystem")));
    QCOMPARE(inserted.count(), 1);
    QCOMPARE(flat.count(), 3);
    // The tree is unrestricted, so none of the earlier changes to "usage" moved anything in it;
    // this is its first and only move.
    QVERIFY(fake(QStringLiteral(CTRL "/disk_a/part3"))
                ->setProperty(QStringLiteral("parent"), QStringLiteral(CTRL "/disk_b")));
    QCOMPARE(moved.count(), 1);
    QCOMPARE(tree.indexOf(QStringLiteral(CTRL "/disk_a/part3")).parent(),
        tree.indexOf(QStringLiteral(CTRL "/disk_b")));
    compareWithFresh(flat);
    compareWithFresh(tree);
}

void TestDeviceModel::dataChangedFollowsInterfaces()
{
    DeviceModel model;
    QSignalSpy changed(&model, &DeviceModel::dataChanged);
    const QModelIndex battery = model.indexOf(QStringLiteral(P "/computer/battery"));
    const QModelIndex part1 = model.indexOf(QStringLiteral(CTRL "/disk_a/part1"));
    // A row nobody read has nothing to change from; once read, its changes are told.
    QVERIFY(fake(QStringLiteral(CTRL "/disk_a/part1"))
                ->setProperty(QStringLiteral("label"), QStringLiteral("before")));
    // No signal, yet the read that follows must give "before": staying silent about an unread row
    // is allowed only because its next read is up to date.
    QCOMPARE(changed.count(), 0);
    QCOMPARE(model.data(part1, model.role(QStringLiteral("storageVolumeLabel"))).toString(),
        QStringLiteral("before"));
    // This read is needed: it makes the battery's row one that has been read, without which the
    // signal emitted further down would have nothing to change from.
    QCOMPARE(model.data(battery).toString(), QStringLiteral("Battery"));

    QVERIFY(fake(QStringLiteral(CTRL "/disk_a/part1"))
                ->setProperty(QStringLiteral("label"), QStringLiteral("after")));
    QCOMPARE(changed.count(), 1);
    // Arguments 0 and 1 are the first and last index of the changed range; both are part1, so no
    // neighbouring row is declared changed.
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>(), part1);
    QCOMPARE(changed.at(0).at(1).value<QModelIndex>(), part1);

    // A typed signal of an interface counts alone, without a property change behind it.
    changed.clear();
    auto *fakeBattery = fake(QStringLiteral(P "/computer/battery"))
                            ->findChild<Vorlix::Backends::Fake::FakeBattery *>();
    QVERIFY(fakeBattery);
    // Emitted by hand, so the battery's stored level is still 40 and no property has changed. The
    // model has to react to the signal itself.
    Q_EMIT fakeBattery->chargePercentChanged(55, QStringLiteral(P "/computer/battery"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).value<QModelIndex>(), battery);
    // The signal above carried 55 without the battery having that level. It is set for real before
    // the value is read.
    fakeBattery->setChargeLevel(55);
    QCOMPARE(model.data(battery, model.role(QStringLiteral("batteryChargePercent"))), QVariant(55));
}

void TestDeviceModel::predicateChange()
{
    DeviceModel model;
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy predicateChanged(&model, &DeviceModel::predicateChanged);
    QSignalSpy count(&model, &DeviceModel::countChanged);
    QSignalSpy reset(&model, &DeviceModel::modelReset);
    // The count is read before the predicate is set, so the model has its ten rows and the change
    // to four is a change of the count.
    QCOMPARE(model.count(), 10);

    model.setPredicateText(QStringLiteral("IS StorageVolume"));
    QCOMPARE(model.predicateText(), QStringLiteral("IS StorageVolume"));
    QCOMPARE(model.predicate().toString(), QStringLiteral("IS StorageVolume"));
    // Four and not three, because this predicate also takes the volume whose usage is not a file
    // system.
    QCOMPARE(model.count(), 4);
    QCOMPARE(predicateChanged.count(), 1);
    QCOMPARE(count.count(), 1);
    QCOMPARE(reset.count(), 1);

    // Unreadable text lists nothing, as the query of that text does, and says why.
    // The parser's words (it says its error twice), then the model's.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ERROR from vorlix")));
    // ignoreMessage() covers one message per call and fails the test if that message never comes,
    // so a text reported twice needs two calls.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("ERROR from vorlix")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("is not valid")));
    model.setPredicateText(QStringLiteral("IS ("));
    QCOMPARE(model.count(), 0);
    QCOMPARE(predicateChanged.count(), 2);
    // Nor does the model follow devices meanwhile.
    FakeManager::threadManager()->unplug(QStringLiteral(CTRL "/disk_b/part1"));
    // Plugged in again not only to tempt the model: the counts of 1, 10 and 3 below rely on a
    // complete machine.
    FakeManager::threadManager()->plug(QStringLiteral(CTRL "/disk_b/part1"));
    QCOMPARE(model.count(), 0);

    model.setPredicate(Vorlix::Predicate(DeviceInterface::Battery));
    // Giving a predicate as an object replaces the unreadable text, and the text is then derived
    // from the object.
    QCOMPARE(model.predicateText(), QStringLiteral("IS Battery"));
    QCOMPARE(model.count(), 1);

    // Empty text restricts nothing.
    model.setPredicateText(QString());
    QCOMPARE(model.count(), 10);
    // The four changes are the volume predicate, the unreadable text, the battery predicate and
    // the empty text.
    QCOMPARE(predicateChanged.count(), 4);

    QSignalSpy typeChanged(&model, &DeviceModel::interfaceTypeChanged);
    model.setInterfaceType(DeviceInterface::StorageAccess);
    QCOMPARE(typeChanged.count(), 1);
    QCOMPARE(model.count(), 3);
    // Setting the type already in force is no change and must send no signal.
    model.setInterfaceType(DeviceInterface::StorageAccess);
    QCOMPARE(typeChanged.count(), 1);
}

// A removed device's children stay, at the top level, where a fresh model shows them; when
// it comes back they are its children again.
void TestDeviceModel::removedParentLeavesItsChildren()
{
    DeviceModel model;
    model.setTree(true);
    model.setInterfaceType(DeviceInterface::Block);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy moved(&model, &DeviceModel::rowsMoved);
    QSignalSpy reset(&model, &DeviceModel::modelReset);
    FakeManager::threadManager()->unplug(QStringLiteral(CTRL "/disk_a"));
    // Unplugging takes only the disk itself out of the machine. Its three partitions remain and
    // each is moved up with a rowsMoved of its own, not removed and inserted again, so persistent
    // indexes on them stay valid.
    QCOMPARE(moved.count(), 3);
    QCOMPARE(describe(model),
        (QStringList { QStringLiteral(CTRL "/disk_a/part1"), QStringLiteral(CTRL "/disk_a/part2"),
            QStringLiteral(CTRL "/disk_a/part3"), QStringLiteral(CTRL "/disk_b"),
            QStringLiteral("  " CTRL "/disk_b/part1") }));
    compareWithFresh(model);

    FakeManager::threadManager()->plug(QStringLiteral(CTRL "/disk_a"));
    // The spy counts on: three moves out and three back in. The partitions return beneath the disk
    // in their old order, and the disk stands ahead of disk_b again.
    QCOMPARE(moved.count(), 6);
    QCOMPARE(describe(model),
        (QStringList { QStringLiteral(CTRL "/disk_a"), QStringLiteral("  " CTRL "/disk_a/part1"),
            QStringLiteral("  " CTRL "/disk_a/part2"), QStringLiteral("  " CTRL "/disk_a/part3"),
            QStringLiteral(CTRL "/disk_b"), QStringLiteral("  " CTRL "/disk_b/part1") }));
    QCOMPARE(reset.count(), 0);
    compareWithFresh(model);
}

void TestDeviceModel::parentChangeMovesRow()
{
    DeviceModel model;
    model.setTree(true);
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy moved(&model, &DeviceModel::rowsMoved);
    QVERIFY(fake(QStringLiteral(CTRL "/disk_a/part3"))
                ->setProperty(QStringLiteral("parent"), QStringLiteral(CTRL "/disk_b")));
    QCOMPARE(moved.count(), 1);
    QCOMPARE(model.indexOf(QStringLiteral(CTRL "/disk_a/part3")).parent(),
        model.indexOf(QStringLiteral(CTRL "/disk_b")));
    compareWithFresh(model);
    // A parent that is one's own descendant would make a cycle: shown at the top level.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("lead back to it")));
    // part3 hangs under disk_b since the step above, so this would give the chain disk_b, part3,
    // disk_b. Following parents without a check would never end.
    QVERIFY(fake(QStringLiteral(CTRL "/disk_b"))
                ->setProperty(QStringLiteral("parent"), QStringLiteral(CTRL "/disk_a/part3")));
    QVERIFY(!model.indexOf(QStringLiteral(CTRL "/disk_b")).parent().isValid());
}

// A generated machine in random turmoil; several models with their testers follow it.
void TestDeviceModel::randomChanges()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QStringList drives;
    QStringList volumes;
    QString xml = QStringLiteral("<machine>\n<device udi=\"" P "/computer\">"
                                 "<property key=\"name\">Computer</property></device>\n");
    // Appends one device to the text. Values go in unescaped, so they may hold no XML special
    // characters.
    const auto device = [&xml](const QString &udi, const QString &parent,
                            const QList<QPair<const char *, QString>> &properties) {
        xml += QStringLiteral("<device udi=\"%1\"><property key=\"parent\">%2</property>")
                   .arg(udi, parent);
        for (const auto &[key, value] : properties) {
            xml += QStringLiteral("<property key=\"%1\">%2</property>")
                       .arg(QLatin1String(key), value);
        }
        xml += QStringLiteral("</device>\n");
    };
    // Gives 4 controllers, 20 drives, 80 volumes and 4 batteries, with the computer 109 devices in
    // all. At the start one volume in four is unused and every second one is mounted, so each of
    // the restricted models has both members and candidates.
    for (int c = 0; c < 4; ++c) {
        const QString controller = QStringLiteral(P "/computer/c%1").arg(c);
        device(controller, QStringLiteral(P "/computer"), { { "name", QStringLiteral("ctrl") } });
        for (int d = 0; d < 5; ++d) {
            const QString drive = controller + QStringLiteral("/d%1").arg(d);
            drives.append(drive);
            device(drive, controller,
                { { "interfaces", QStringLiteral("Block,StorageDrive") },
                    { "name", QStringLiteral("drive") } });
            for (int v = 0; v < 4; ++v) {
                const QString volume = drive + QStringLiteral("/v%1").arg(v);
                volumes.append(volume);
                device(volume, drive,
                    { { "interfaces", QStringLiteral("Block,StorageVolume,StorageAccess") },
                        { "usage",
                            v == 3 ? QStringLiteral("unused") : QStringLiteral("filesystem") },
                        { "isMounted", v % 2 ? QStringLiteral("true") : QStringLiteral("false") },
                        { "mountPoint", QStringLiteral("/media/x") },
                        { "bytesAvailable", QString::number(v * 1000) } });
            }
        }
        device(QStringLiteral(P "/computer/battery%1").arg(c), QStringLiteral(P "/computer"),
            { { "interfaces", QStringLiteral("Battery") },
                { "currentLevel", QString::number(c * 10) } });
    }
    xml += QStringLiteral("</machine>\n");
    const QString path = dir.filePath(QStringLiteral("random.xml"));
    {
        // The braces close the file, and so flush it, before the machine is read from its path.
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(xml.toUtf8());
    }
    // Replaces the machine init() had set, in the same order: the file first, then the registry.
    setMachine(path);
    Vorlix::BackendAccess::releaseThreadRegistry();
    FakeManager *manager = FakeManager::threadManager();
    QVERIFY(manager);
    QStringList loaded = manager->allDevices();
    // The computer is kept out of the lists the steps draw from, so it is never unplugged or
    // renamed.
    loaded.removeOne(QStringLiteral(P "/computer"));
    // The devices unplugged so far. Every device but the computer is in exactly one of loaded and
    // hidden, and a step moves it from one to the other.
    QStringList hidden;

    struct Setting
    {
        bool tree;
        DeviceInterface::Type type;
        const char *predicate;
    };
    // Flat and tree, with and without a type and a predicate, so that the same change may be a new
    // row for one model, a move for another and nothing for a third.
    const Setting settings[] = {
        { false, DeviceInterface::Unknown, "" },
        { true, DeviceInterface::Unknown, "" },
        { false, DeviceInterface::Unknown, "StorageVolume.usage == 'FileSystem'" },
        { true, DeviceInterface::Block,
            "[StorageVolume.usage == 'FileSystem' OR IS StorageDrive]" },
        { false, DeviceInterface::StorageAccess, "StorageAccess.accessible == true" },
        { true, DeviceInterface::StorageVolume, "" },
    };
    std::vector<std::unique_ptr<DeviceModel>> models;
    // Declared after the models, so it is destroyed first and no tester outlives the model it
    // watches.
    std::vector<std::unique_ptr<QAbstractItemModelTester>> testers;
    for (const Setting &setting : settings) {
        auto model = std::make_unique<DeviceModel>();
        model->setTree(setting.tree);
        model->setInterfaceType(setting.type);
        model->setPredicateText(QLatin1String(setting.predicate));
        testers.push_back(std::make_unique<QAbstractItemModelTester>(
            model.get(), QAbstractItemModelTester::FailureReportingMode::Fatal));
        models.push_back(std::move(model));
    }

    // VORLIX_MODEL_SEED repeats a run.
    const quint32 seed = qEnvironmentVariableIsSet("VORLIX_MODEL_SEED")
        ? qgetenv("VORLIX_MODEL_SEED").toUInt()
        : QRandomGenerator::global()->generate();
    // Printed on every run, because a failure can be repeated only by someone who knows the seed.
    // The same generator picks the changes and the rows looked at, and an empty model draws
    // nothing, so a model that behaves differently may also change the later steps.
    qInfo("seed %u", seed);
    QRandomGenerator random(seed);
    const auto pick
        = [&random](const QStringList &list) { return list.at(random.bounded(int(list.size()))); };
    for (int step = 0; step < 10000; ++step) {
        // About a fifth of the steps unplug, a fifth plug and the rest change a property. A step
        // whose list is empty falls through to the next branch: a draw of 30 with nothing hidden,
        // as on the first step, becomes a property change.
        const int what = random.bounded(100);
        if (what < 20 && !loaded.isEmpty()) {
            const QString udi = pick(loaded);
            manager->unplug(udi);
            loaded.removeOne(udi);
            hidden.append(udi);
        } else if (what < 40 && !hidden.isEmpty()) {
            const QString udi = pick(hidden);
            manager->plug(udi);
            hidden.removeOne(udi);
            loaded.append(udi);
        } else if (!loaded.isEmpty()) {
            const QString udi = pick(loaded);
            auto *device = fake(udi);
            QVERIFY(device);
            const bool volume = volumes.contains(udi);
            // Anything but a volume is only renamed, which is case 4 and so the default branch; a
            // volume gets one of the five changes with equal chance.
            const int change = volume ? random.bounded(5) : 4;
            switch (change) {
            case 0:
                device->setProperty(QStringLiteral("usage"),
                    random.bounded(2) ? QStringLiteral("filesystem") : QStringLiteral("unused"));
                break;
            case 1:
                device->setProperty(QStringLiteral("isMounted"), bool(random.bounded(2)));
                break;
            // The list holds unplugged drives too. A volume given one of those has no parent in
            // the models until that drive is plugged in again.
            case 2:
                // Volumes only move between drives: no parent can become its own descendant.
                device->setProperty(QStringLiteral("parent"), pick(drives));
                break;
            case 3:
                device->setProperty(
                    QStringLiteral("bytesAvailable"), qlonglong(random.bounded(100000)));
                break;
            default:
                device->setProperty(QStringLiteral("name"), QString::number(step));
                break;
            }
        }
        // Someone looks at a row now and then, so lazily watched rows are watched too.
        for (const auto &model : models) {
            // Looks at top-level rows only, one for each model and step. bounded() needs a range
            // above zero, hence the check for an empty model.
            if (model->rowCount() > 0) {
                const QModelIndex index = model->index(random.bounded(model->rowCount()), 0);
                (void)model->data(index, DeviceModel::UdiRole);
            }
        }
    }
    // Contents are compared once, after the last step; during the run the testers check each
    // signal against the rows. A failure here therefore says that something went astray, not at
    // which step.
    for (const auto &model : models) {
        compareWithFresh(*model);
        // A check that needs no second model, which might share the first one's mistake. It holds
        // only for flat models without a type, as predicate() doesn't include the type.
        if (!model->isTree() && model->interfaceType() == DeviceInterface::Unknown) {
            QCOMPARE(describe(*model), udis(Device::listFromQuery(model->predicate())));
        }
    }
    // The unrestricted model must still have rows, or the comparisons above would have passed on
    // nothing.
    QVERIFY(models.at(0)->count() > 0);
}

// A model made in a thread of its own, without an event loop, follows that thread's machine.
void TestDeviceModel::threadWithoutEventLoop()
{
    // The other thread only fills these variables and the checks come after it, in the test's own
    // thread, since a failing QCOMPARE inside the lambda would leave just the lambda.
    QStringList seen;
    int countAfterUnplug = -1;
    int changes = 0;
    runInFreshThread([&] {
        DeviceModel model;
        model.setTree(true);
        QAbstractItemModelTester tester(
            &model, QAbstractItemModelTester::FailureReportingMode::Fatal);
        // Without a receiver object the lambda is called directly by the emitting thread, so the
        // count needs no event loop.
        QObject::connect(&model, &DeviceModel::dataChanged, [&] { ++changes; });
        seen = describe(model);
        FakeManager::threadManager()->unplug(QStringLiteral(CTRL "/disk_b"));
        // Nine at once after the call: disk_b is gone, but its partition stays as a row at the top
        // level.
        countAfterUnplug = model.count();
        fake(QStringLiteral(CTRL "/disk_a/part1"))
            ->setProperty(QStringLiteral("label"), QStringLiteral("elsewhere"));
    });
    QCOMPARE(seen.size(), 10);
    QCOMPARE(countAfterUnplug, 9);
    QCOMPARE(changes, 1);
    // This thread's machine was not touched.
    QCOMPARE(DeviceModel().count(), 10);
}

// Receivers of the model's signals that unplug devices or set the model anew have that done
// after the change at hand, in order.
void TestDeviceModel::receiversChangeWhatTheyAreToldOf()
{
    DeviceModel model;
    // Set before the receivers are connected, so the log doesn't begin with a "reset" of its own.
    model.setPredicateText(QStringLiteral("StorageVolume.usage == 'FileSystem'"));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QString part1 = QStringLiteral(CTRL "/disk_a/part1");
    (void)model.data(model.indexOf(part1));
    QStringList log;
    connect(&model, &DeviceModel::dataChanged, this, [&](const QModelIndex &index) {
        // The UDI is fetched before the device is unplugged, as the index describes the row only
        // while it is there.
        const QString udi = model.udi(index.row());
        log.append(QStringLiteral("changed ") + udi);
        FakeManager::threadManager()->unplug(udi);
        log.append(QStringLiteral("unplugged"));
    });
    connect(&model, &DeviceModel::rowsRemoved, this, [&] {
        log.append(QStringLiteral("removed"));
        // Called from within rowsRemoved, so the model is asked to rebuild itself while still
        // reporting a removal.
        model.setPredicateText(QStringLiteral("IS Battery"));
    });
    connect(&model, &DeviceModel::modelReset, this, [&] { log.append(QStringLiteral("reset")); });
    QVERIFY(fake(part1)->setProperty(QStringLiteral("label"), QStringLiteral("x")));
    // The order is the point. "unplugged" stands before "removed": unplug() returned to the
    // receiver before the model reported the row gone. "reset" follows "removed" in the same way.
    // Had the model reported the removal from within dataChanged, the two middle entries would be
    // the other way round.
    QCOMPARE(log,
        (QStringList { QStringLiteral("changed ") + part1, QStringLiteral("unplugged"),
            QStringLiteral("removed"), QStringLiteral("reset") }));
    QCOMPARE(describe(model), QStringList { QStringLiteral(P "/computer/battery") });
    compareWithFresh(model);
}

#if VORLIX_MODEL_TESTBED
// The live backend on a umockdev bed: sticks plugged and pulled in bursts.
void TestDeviceModel::hotplugBurstOnTestbed()
{
    // The variable must be gone before the registry is dropped, so that the next backends made are
    // the live ones; the bed is created before the first model for the same reason.
    qunsetenv("VORLIX_FAKEHW");
    Vorlix::BackendAccess::releaseThreadRegistry();
    UMockdevTestbed *testbed = umockdev_testbed_new();
    // True only when the test was started under umockdev's wrapper. Without it the models would
    // look at the real machine.
    QVERIFY(umockdev_in_mock_environment());
    {
        gchar *root = umockdev_testbed_get_root_dir(testbed);
        const QString proc = QFile::decodeName(root) + QLatin1String("/proc/self");
        // The root path is a copy the caller owns, freed as soon as it has been turned into a
        // QString.
        g_free(root);
        QDir().mkpath(proc);
        // Creates an empty mount table in the bed, so none of its volumes counts as mounted
        // whatever the host has mounted.
        QFile mountInfo(proc + QLatin1String("/mountinfo"));
        QVERIFY(mountInfo.open(QIODevice::WriteOnly | QIODevice::Truncate));
    }

    DeviceModel flat;
    flat.setPredicateText(QStringLiteral("StorageVolume.usage == 'FileSystem'"));
    DeviceModel tree;
    tree.setTree(true);
    tree.setPredicateText(QStringLiteral("[IS StorageDrive OR IS StorageVolume]"));
    QAbstractItemModelTester flatTester(
        &flat, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QAbstractItemModelTester treeTester(
        &tree, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // Later counts are given relative to these, so devices already there don't matter.
    const int volumesBefore = flat.count();
    const int devicesBefore = tree.count();

    // Sticks of a disk and two partitions: three events each, two sticks in flight at most
    // (umockdev gives up past about ten unread events).
    const auto stick = [](int n) {
        // Stick 0 is sde with minor 64 and partitions 65 and 66; stick 1 is sdf with 80, 81 and
        // 82. Sixteen minors per disk keep the numbers apart up to stick 7, sdl with 176.
        const QByteArray disk = "sd" + QByteArray(1, char('e' + n));
        const QByteArray path = "/devices/pci0000:00/0000:00:14.0/usb2/2-" + QByteArray::number(n)
            + "/2-" + QByteArray::number(n) + ":1.0/host" + QByteArray::number(10 + n) + "/target"
            + QByteArray::number(10 + n) + ":0:0/" + QByteArray::number(10 + n) + ":0:0:0/block/"
            + disk;
        const QByteArray minor = QByteArray::number(64 + 16 * n);
        QByteArray text = "P: " + path + "\nN: " + disk
            + "\nE: SUBSYSTEM=block\nE: DEVTYPE=disk\nE: MAJOR=8\nE: MINOR=" + minor
            + "\nE: ID_BUS=usb\nE: ID_VENDOR=Stick\nA: dev=8:" + minor
            + "\nA: size=4096\nA: removable=1\n";
        for (int p = 1; p <= 2; ++p) {
            const QByteArray part = disk + QByteArray::number(p);
            const QByteArray partMinor = QByteArray::number(64 + 16 * n + p);
            text += "\nP: " + path + "/" + part + "\nN: " + part
                + "\nE: SUBSYSTEM=block\nE: DEVTYPE=partition\nE: MAJOR=8\nE: MINOR=" + partMinor
                + "\nE: ID_FS_TYPE=ext4\nE: ID_FS_USAGE=filesystem\nA: dev=8:" + partMinor
                + "\nA: size=2048\nA: partition=" + QByteArray::number(p) + "\n";
        }
        // The text names the device without /sys, while the calls that send events and remove
        // devices take the path with it.
        return std::make_pair(QByteArray("/sys" + path), text);
    };
    const int sticks = 8;
    QList<QByteArray> paths;
    // Two sticks a round make six events. The wait at the end runs the event loop until their four
    // volumes are in the model, so no unread events pile up: after the first round the count is
    // volumesBefore + 4.
    for (int n = 0; n < sticks; n += 2) {
        for (int k = n; k < n + 2; ++k) {
            const auto [path, text] = stick(k);
            paths.append(path);
            GError *error = nullptr;
            if (!umockdev_testbed_add_from_string(testbed, text.constData(), &error)) {
                QFAIL(error->message);
            }
        }
        QTRY_COMPARE(flat.count(), volumesBefore + 2 * (n + 2));
    }
    QTRY_COMPARE(tree.count(), devicesBefore + 3 * sticks);
    compareWithFresh(flat);
    compareWithFresh(tree);
    // Each stick's disk holds its two partitions.
    for (int k = 0; k < sticks; ++k) {
        const QString disk = QStringLiteral("sd") + QLatin1Char(char('e' + k));
        for (int row = 0; row < flat.rowCount(); ++row) {
            const QString udi = flat.udi(row);
            // The slash and the partition number make the match exact, so only this stick's own
            // two volumes are looked up in the tree.
            if (udi.endsWith(QLatin1Char('/') + disk + QLatin1Char('1'))
                || udi.endsWith(QLatin1Char('/') + disk + QLatin1Char('2'))) {
                const QModelIndex parent = tree.indexOf(udi).parent();
                QVERIFY(tree.data(parent, DeviceModel::UdiRole)
                            .toString()
                            .endsWith(QLatin1Char('/') + disk));
            }
        }
    }

    // A change event makes a volume stop matching, and another makes it match again.
    const QByteArray part = paths.at(0) + "/sde1";
    // Setting the property only edits the bed. The backend hears of it through the event sent
    // next, so the two calls must stay in this order.
    umockdev_testbed_set_property(testbed, part.constData(), "ID_FS_USAGE", "other");
    umockdev_testbed_uevent(testbed, part.constData(), "change");
    QTRY_COMPARE(flat.count(), volumesBefore + 2 * sticks - 1);
    umockdev_testbed_set_property(testbed, part.constData(), "ID_FS_USAGE", "filesystem");
    umockdev_testbed_uevent(testbed, part.constData(), "change");
    QTRY_COMPARE(flat.count(), volumesBefore + 2 * sticks);
    compareWithFresh(flat);

    // A volume nobody has read moves in when a change makes it match: the backend tells
    // the model, which watches no device of its own for it.
    DeviceModel labelled;
    labelled.setPredicateText(QStringLiteral("StorageVolume.label == 'backup'"));
    QAbstractItemModelTester labelledTester(
        &labelled, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QCOMPARE(labelled.count(), 0);
    // Found by its UDI prefix: the backend whose devices flat lists. It is kept as a QObject
    // because the interface class serves here only to ask for the prefix.
    QObject *live = nullptr;
    const QList<QObject *> backends = Vorlix::DeviceManagerPrivate::instance()->managerBackends();
    for (QObject *backend : backends) {
        auto *manager = qobject_cast<Vorlix::Ifaces::DeviceManager *>(backend);
        if (manager && flat.udi(0).startsWith(manager->udiPrefix())) {
            live = backend;
        }
    }
    QVERIFY(live);
    // Connected by the signal's text, as only a QObject pointer is at hand. A wrong name would not
    // fail to compile, hence the isValid() check.
    QSignalSpy told(live, SIGNAL(devicePropertiesChanged(QString)));
    QVERIFY(told.isValid());
    const QByteArray second = paths.at(1) + "/sdf2";
    umockdev_testbed_set_property(testbed, second.constData(), "ID_FS_LABEL", "backup");
    // udev keeps a label twice, plain and encoded. "backup" has no characters that need encoding,
    // so both are the same.
    umockdev_testbed_set_property(testbed, second.constData(), "ID_FS_LABEL_ENC", "backup");
    umockdev_testbed_uevent(testbed, second.constData(), "change");
    QTRY_COMPARE(labelled.count(), 1);
    QVERIFY(labelled.udi(0).endsWith(QLatin1String("/sdf2")));
    // One change event must give one notification, and for the very device that moved in.
    QCOMPARE(told.count(), 1);
    QCOMPARE(told.at(0).at(0).toString(), labelled.udi(0));
    compareWithFresh(labelled);

    for (int n = 0; n < sticks; n += 2) {
        for (int k = n; k < n + 2; ++k) {
            // Only the disk gets a remove event, yet its two partitions have to leave the models
            // too. After the first round 12 volumes of the 16 remain, after the last none.
            umockdev_testbed_uevent(testbed, paths.at(k).constData(), "remove");
        }
        QTRY_COMPARE(flat.count(), volumesBefore + 2 * (sticks - n - 2));
    }
    QTRY_COMPARE(tree.count(), devicesBefore);
    // The devices are taken out of the bed before the comparison, since the new models list what
    // the bed still holds.
    for (const QByteArray &path : std::as_const(paths)) {
        umockdev_testbed_remove_device(testbed, path.constData());
    }
    compareWithFresh(flat);
    compareWithFresh(tree);
    // The live backend is let go of while the bed it reads from still exists; the bed is released
    // last.
    Vorlix::BackendAccess::releaseThreadRegistry();
    g_object_unref(testbed);
}
#endif

// Runs with a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(TestDeviceModel)
#include "tst_devicemodel.moc"
