// Storage daemon actions without a daemon: error names, what an action plans from the
// daemon's objects, and the refusal of a second request.
#include <Vorlix/private/udev/udisks2client_p.h>
#include <Vorlix/private/udev/udisks2errors_p.h>

#include <QSignalSpy>
#include <QTest>

using namespace Vorlix::Backends::UDev;

namespace
{
// Interface names and object paths as they go over the bus. The block device prefix ends in a
// slash because device names are appended to it; the drive paths are complete.
const QString fs = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString drive = QStringLiteral("org.freedesktop.UDisks2.Drive");
const QString encrypted = QStringLiteral("org.freedesktop.UDisks2.Encrypted");
const QString blocks = QStringLiteral("/org/freedesktop/UDisks2/block_devices/");
const QString stick = QStringLiteral("/org/freedesktop/UDisks2/drives/Stick");
const QString burner = QStringLiteral("/org/freedesktop/UDisks2/drives/Burner");

// The base of the other builders. The object path and the device node share the name: sdb1 gives
// .../block_devices/sdb1 and /dev/sdb1. An empty drive means the block belongs to none, as for
// loop0, where an eject has to be refused. Fields not set here keep their defaults, so a plain
// block has neither a file system nor encryption.
UDisks2Block block(const QString &name, const QString &driveName = QString())
{
    UDisks2Block b;
    b.path = blocks + name;
    b.deviceNodes = { QLatin1String("/dev/") + name };
    b.drive = driveName;
    return b;
}

UDisks2Block filesystem(const QString &name, const QString &mountPoint = QString(),
    const QString &driveName = QString())
{
    UDisks2Block b = block(name, driveName);
    b.hasFilesystem = true;
    // An unmounted file system must have an empty list. Adding the empty string would leave one
    // entry, and the block would look mounted.
    if (!mountPoint.isEmpty())
        b.mountPoints = { mountPoint };
    return b;
}

// Nothing here says locked or unlocked. A container counts as unlocked when another block names it
// as its backing device, which is the difference between sdb3 and sdc1 in machine().
UDisks2Block container(const QString &name, const QString &driveName = QString())
{
    UDisks2Block b = block(name, driveName);
    b.isEncrypted = true;
    return b;
}

// The opened side of a container. It has no drive of its own, so an eject can reach it only
// through cryptoBackingDevice: dm-0 leads to sdb3, and sdb3 to the stick.
UDisks2Block clearText(const QString &name, const QString &containerName, bool mounted)
{
    UDisks2Block b = filesystem(name, mounted ? QStringLiteral("/media/u/inner") : QString());
    b.cryptoBackingDevice = blocks + containerName;
    return b;
}

UDisks2Call mountCall(const QString &name)
{
    // The timeout is part of the call, so the plan rows also check that each method gets the one
    // meant for it.
    return { blocks + name, fs, QStringLiteral("Mount"), UDisks2Timeout::Mount };
}

UDisks2Call unmountCall(const QString &name)
{
    return { blocks + name, fs, QStringLiteral("Unmount"), UDisks2Timeout::Unmount };
}

// The machine most rows act on: an optical drive with a mounted disc, a stick with a
// partition table, a mounted and an unmounted
// file system and an unlocked container whose clear text is mounted; a loop device with a
// file system; a locked container on its own.
QList<UDisks2Block> machine()
{
    UDisks2Block table = block(QStringLiteral("sdb"), stick);
    // A second node for the same object. The symlink has to find the same block as /dev/sdb does.
    table.deviceNodes << QStringLiteral("/dev/disk/by-id/usb-Stick");
    UDisks2Block loop = filesystem(QStringLiteral("loop0"));
    loop.deviceNodes << QStringLiteral("/dev/disk/by-label/probe");
    const UDisks2Block disc
        = filesystem(QStringLiteral("sr0"), QStringLiteral("/media/u/DISC"), burner);
    // In this list sdb1 stands before dm-0, yet the eject rows expect dm-0 to be unmounted first.
    // The order of a plan is therefore its own and does not simply follow the order of the
    // daemon's objects.
    return { disc, table, filesystem(QStringLiteral("sdb1"), QStringLiteral("/media/u/A"), stick),
        filesystem(QStringLiteral("sdb2"), QString(), stick),
        container(QStringLiteral("sdb3"), stick),
        clearText(QStringLiteral("dm-0"), QStringLiteral("sdb3"), true), loop,
        container(QStringLiteral("sdc1")) };
}
}

// Lets the enum travel through the test table, whose cells are stored by meta type. It has to
// stand at file scope, ahead of the first addColumn() or QFETCH that uses the type.
Q_DECLARE_METATYPE(UDisks2ActionKind)

class TestUDisks2Actions : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void errorNames_data();
    void errorNames();
    void errorData();
    void plans_data();
    void plans();
    void refusals_data();
    void refusals();
    void callOptions();
    void secondRequestIsRefused();
    void deletedActionFreesItsNode();
    void actionWithoutNode();
};

// Runs once before the other tests. The variable has to be set before anything opens the system
// bus, because that connection is shared by the whole process and a later change would not move
// it.
void TestUDisks2Actions::initTestCase()
{
    // No daemon and no bus: every call fails at once, locally.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/vorlix-test/system_bus_socket");
}

void TestUDisks2Actions::errorNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Vorlix::ErrorType>("error");
    // The name is passed as an argument to "%s" and not as the format itself, so nothing in it can
    // be taken for a conversion.
    const auto row = [](const char *name, Vorlix::ErrorType error) {
        QTest::addRow("%s", name) << QString::fromLatin1(name) << error;
    };
    row("org.freedesktop.UDisks2.Error.NotAuthorized", Vorlix::NotAuthorized);
    row("org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain", Vorlix::NotAuthorized);
    row("org.freedesktop.UDisks2.Error.MountedByOtherUser", Vorlix::NotAuthorized);
    row("org.freedesktop.DBus.Error.AccessDenied", Vorlix::NotAuthorized);
    // This name begins with the full text of NotAuthorized but means that the user closed the
    // dialog. Matching by prefix would report a missing permission instead of a cancellation.
    row("org.freedesktop.UDisks2.Error.NotAuthorizedDismissed", Vorlix::UserCanceled);
    row("org.freedesktop.UDisks2.Error.Cancelled", Vorlix::UserCanceled);
    row("org.freedesktop.UDisks2.Error.DeviceBusy", Vorlix::DeviceBusy);
    // An unmount already under way counts as busy, whereas AlreadyMounted and NotMounted below are
    // plain failures.
    row("org.freedesktop.UDisks2.Error.AlreadyUnmounting", Vorlix::DeviceBusy);
    row("org.freedesktop.UDisks2.Error.Failed", Vorlix::OperationFailed);
    row("org.freedesktop.UDisks2.Error.AlreadyMounted", Vorlix::OperationFailed);
    row("org.freedesktop.UDisks2.Error.NotMounted", Vorlix::OperationFailed);
    row("org.freedesktop.UDisks2.Error.NotSupported", Vorlix::NotSupported);
    row("org.freedesktop.DBus.Error.UnknownMethod", Vorlix::NotSupported);
    row("org.freedesktop.DBus.Error.UnknownObject", Vorlix::NotSupported);
    row("org.freedesktop.UDisks2.Error.Timedout", Vorlix::TimedOut);
    row("org.freedesktop.DBus.Error.NoReply", Vorlix::TimedOut);
    row("org.freedesktop.DBus.Error.Timeout", Vorlix::TimedOut);
    row("org.freedesktop.DBus.Error.ServiceUnknown", Vorlix::DaemonUnavailable);
    row("org.freedesktop.DBus.Error.NameHasNoOwner", Vorlix::DaemonUnavailable);
    row("org.freedesktop.DBus.Error.Disconnected", Vorlix::DaemonUnavailable);
    row("org.freedesktop.DBus.Error.Spawn.ChildExited", Vorlix::DaemonUnavailable);
    // Never success for what nobody knows, nor for near misses of known names.
    row("org.example.Unheard.Of", Vorlix::OperationFailed);
    row("", Vorlix::OperationFailed);
    // Names are compared exactly: lower case here and the trailing space in the next row both turn
    // a busy device into a general failure.
    row("org.freedesktop.udisks2.error.devicebusy", Vorlix::OperationFailed);
    row("org.freedesktop.UDisks2.Error.DeviceBusy ", Vorlix::OperationFailed);
}

void TestUDisks2Actions::errorNames()
{
    QFETCH(QString, name);
    QFETCH(Vorlix::ErrorType, error);
    QCOMPARE(UDisks2Errors::errorType(name), error);
}

void TestUDisks2Actions::errorData()
{
    const QString name = QStringLiteral("org.freedesktop.UDisks2.Error.DeviceBusy");
    const QString message = QStringLiteral("Error unmounting /dev/loop0: target is busy");
    QCOMPARE(
        UDisks2Errors::errorData(name, message).toString(), name + QStringLiteral(": ") + message);
    // With one half missing the other stands alone, without a dangling colon and space.
    QCOMPARE(UDisks2Errors::errorData(name, QString()).toString(), name);
    QCOMPARE(UDisks2Errors::errorData(QString(), message).toString(), message);
}

void TestUDisks2Actions::plans_data()
{
    QTest::addColumn<UDisks2ActionKind>("kind");
    QTest::addColumn<QString>("node");
    QTest::addColumn<QList<UDisks2Call>>("calls");

    const auto mount = UDisks2ActionKind::Mount;
    const auto unmount = UDisks2ActionKind::Unmount;
    const QString dm0 = QStringLiteral("dm-0");
    QTest::addRow("mount") << mount << QStringLiteral("/dev/loop0")
                           << QList<UDisks2Call> { mountCall(QStringLiteral("loop0")) };
    // The symlink serves only to find the block; the call has to carry the object path of loop0.
    QTest::addRow("mount-by-symlink") << mount << QStringLiteral("/dev/disk/by-label/probe")
                                      << QList<UDisks2Call> { mountCall(QStringLiteral("loop0")) };
    QTest::addRow("unmount") << unmount << QStringLiteral("/dev/sdb1")
                             << QList<UDisks2Call> { unmountCall(QStringLiteral("sdb1")) };
    // Checked and repaired as it is mounted: the clear text of an unlocked container.
    QTest::addRow("check") << UDisks2ActionKind::Check << QStringLiteral("/dev/loop0")
                           << QList<UDisks2Call> { { blocks + QStringLiteral("loop0"), fs,
                                  QStringLiteral("Check"), UDisks2Timeout::Check } };
    // The node is the container, but the file system sits on dm-0. The plan has to follow the
    // backing link from dm-0 back to sdb3 and address the clear text.
    QTest::addRow("repair-unlocked-container")
        << UDisks2ActionKind::Repair << QStringLiteral("/dev/sdb3")
        << QList<UDisks2Call> { { blocks + dm0, fs, QStringLiteral("Repair"),
               UDisks2Timeout::Repair } };
    QTest::addRow("mount-unlocked-container")
        << mount << QStringLiteral("/dev/sdb3") << QList<UDisks2Call> { mountCall(dm0) };
    // The container stays unlocked: it could not be unlocked again without a passphrase.
    QTest::addRow("unmount-unlocked-container")
        << unmount << QStringLiteral("/dev/sdb3") << QList<UDisks2Call> { unmountCall(dm0) };
    // Only what is mounted is unmounted, clear text before its container is locked, and
    // the drive is ejected last.
    QTest::addRow("eject-by-partition")
        << UDisks2ActionKind::Eject << QStringLiteral("/dev/sdb2")
        << QList<UDisks2Call> { unmountCall(dm0), unmountCall(QStringLiteral("sdb1")),
               { blocks + QStringLiteral("sdb3"), encrypted, QStringLiteral("Lock"),
                   UDisks2Timeout::Lock },
               { stick, drive, QStringLiteral("Eject"), UDisks2Timeout::Eject } };
    // The disc is the drive's own node.
    QTest::addRow("eject-optical-drive")
        << UDisks2ActionKind::Eject << QStringLiteral("/dev/sr0")
        << QList<UDisks2Call> { unmountCall(QStringLiteral("sr0")),
               { burner, drive, QStringLiteral("Eject"), UDisks2Timeout::Eject } };
    // Same four calls as from the partition sdb2: whichever node of the stick is named, the whole
    // drive is prepared. sdb2 has no mount point and gets no unmount, and the disc, loop0 and sdc1
    // do not appear because they are not on this drive.
    QTest::addRow("eject-by-drive-symlink")
        << UDisks2ActionKind::Eject << QStringLiteral("/dev/disk/by-id/usb-Stick")
        << QList<UDisks2Call> { unmountCall(dm0), unmountCall(QStringLiteral("sdb1")),
               { blocks + QStringLiteral("sdb3"), encrypted, QStringLiteral("Lock"),
                   UDisks2Timeout::Lock },
               { stick, drive, QStringLiteral("Eject"), UDisks2Timeout::Eject } };
}

void TestUDisks2Actions::plans()
{
    QFETCH(UDisks2ActionKind, kind);
    QFETCH(QString, node);
    QFETCH(QList<UDisks2Call>, calls);
    const UDisks2Plan plan = planAction(kind, node, machine());
    // Compared first, so that an unexpected refusal is reported by its error and not as a
    // difference between two lists.
    QCOMPARE(plan.error, Vorlix::NoError);
    // Compares the lists in order, so a Lock ahead of its Unmount fails just as a missing call
    // does.
    QCOMPARE(plan.calls, calls);
}

void TestUDisks2Actions::refusals_data()
{
    QTest::addColumn<UDisks2ActionKind>("kind");
    QTest::addColumn<QString>("node");
    QTest::addColumn<QString>("reason");
    const auto mount = UDisks2ActionKind::Mount;
    QTest::addRow("unknown-node") << mount << QStringLiteral("/dev/loop7")
                                  << QStringLiteral("does not manage /dev/loop7");
    // /dev/loop is the beginning of /dev/loop0, so this row fails if nodes are matched by prefix.
    QTest::addRow("prefix-of-a-node")
        << mount << QStringLiteral("/dev/loop") << QStringLiteral("does not manage");
    QTest::addRow("partition-table")
        << mount << QStringLiteral("/dev/sdb") << QStringLiteral("no file system");
    QTest::addRow("locked-container")
        << mount << QStringLiteral("/dev/sdc1") << QStringLiteral("passphrase");
    // The same locked container as above, but another reason: unmounting needs no passphrase,
    // there is simply nothing mounted inside.
    QTest::addRow("unmount-locked-container")
        << UDisks2ActionKind::Unmount << QStringLiteral("/dev/sdc1")
        << QStringLiteral("nothing is mounted");
    QTest::addRow("check-partition-table") << UDisks2ActionKind::Check << QStringLiteral("/dev/sdb")
                                           << QStringLiteral("no file system that can be checked");
    QTest::addRow("repair-locked-container")
        << UDisks2ActionKind::Repair << QStringLiteral("/dev/sdc1") << QStringLiteral("passphrase");
    QTest::addRow("eject-without-drive")
        << UDisks2ActionKind::Eject << QStringLiteral("/dev/loop0") << QStringLiteral("no drive");
}

// The calls below are qualified because inside the class the bare name callOptions means this test
// method and hides the function under test.
void TestUDisks2Actions::callOptions()
{
    // Without interaction the daemon is told so in every call's options.
    QCOMPARE(Vorlix::Backends::UDev::callOptions(true), QVariantMap());
    QCOMPARE(Vorlix::Backends::UDev::callOptions(false),
        QVariantMap({ { QStringLiteral("auth.no_user_interaction"), true } }));
    // Interaction is allowed unless someone turns it off, and the setting is global to the
    // process. It is therefore switched back on at the end, as the tests that follow start actions
    // in the same process.
    QVERIFY(Vorlix::isInteractiveAuthorizationAllowed());
    Vorlix::setInteractiveAuthorizationAllowed(false);
    QVERIFY(!Vorlix::isInteractiveAuthorizationAllowed());
    Vorlix::setInteractiveAuthorizationAllowed(true);
}

void TestUDisks2Actions::refusals()
{
    QFETCH(UDisks2ActionKind, kind);
    QFETCH(QString, node);
    QFETCH(QString, reason);
    const UDisks2Plan plan = planAction(kind, node, machine());
    QCOMPARE(plan.error, Vorlix::NotSupported);
    // A refusal has to come without calls, so that nothing is sent for a request that was turned
    // down.
    QVERIFY(plan.calls.isEmpty());
    // Only a fragment of the message is required, which leaves the wording free; the full text is
    // printed when the fragment is missing.
    QVERIFY2(plan.message.contains(reason), qPrintable(plan.message));
}

// Covers the rule of one action per node: start() returns null while the node is taken, and the
// node is free again by the time finished is emitted.
void TestUDisks2Actions::secondRequestIsRefused()
{
    const QString node = QStringLiteral("/dev/vorlix-test-a");
    // Parent of the actions started here. Any that are still pending when the test ends, such as
    // the one on the second node, are deleted with it.
    QObject owner;
    UDisks2Action *first = UDisks2Action::start(UDisks2ActionKind::Mount, node, &owner);
    QVERIFY(first);
    // Connecting the spy after start() works only because an action does not complete within
    // start(), even when the bus cannot be reached.
    QSignalSpy finished(first, &UDisks2Action::finished);
    // Refused whatever the kind, and not queued: only one completion comes.
    QVERIFY(!UDisks2Action::start(UDisks2ActionKind::Mount, node, &owner));
    QVERIFY(!UDisks2Action::start(UDisks2ActionKind::Unmount, node, &owner));
    QVERIFY(!UDisks2Action::start(UDisks2ActionKind::Eject, node, &owner));
    QVERIFY(UDisks2Action::isRunning(node));
    QCOMPARE(finished.count(), 0); // never inside start()

    // Another node is free; its action ends on its own.
    UDisks2Action *other = UDisks2Action::start(
        UDisks2ActionKind::Unmount, QStringLiteral("/dev/vorlix-test-b"), &owner);
    QVERIFY(other);

    // A receiver of the completion may start the next action at once.
    UDisks2Action *next = nullptr;
    // Connected after the spy, so the completion is recorded before the next action starts. That
    // start succeeds only if the node was released before the signal went out; otherwise next
    // stays null and the check below fails.
    connect(first, &UDisks2Action::finished, this,
        [&] { next = UDisks2Action::start(UDisks2ActionKind::Unmount, node, &owner); });
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.at(0).at(0).value<Vorlix::ErrorType>(), Vorlix::DaemonUnavailable);
    // The second argument is the text built from error name and message, so it has to begin with
    // the name of the bus error.
    QVERIFY2(
        finished.at(0).at(1).toString().startsWith(QLatin1String("org.freedesktop.DBus.Error.")),
        qPrintable(finished.at(0).at(1).toString()));
    QVERIFY(next);
    // The second action began inside the first one's signal, but its own completion has to come
    // from a later turn of the event loop, so this spy is still in time.
    QSignalSpy nextFinished(next, &UDisks2Action::finished);
    QVERIFY(nextFinished.wait(5000));
    QVERIFY(!UDisks2Action::isRunning(node));
    // The first action must not signal again while the second one runs and ends.
    QCOMPARE(finished.count(), 1);
}

void TestUDisks2Actions::deletedActionFreesItsNode()
{
    const QString node = QStringLiteral("/dev/vorlix-test-c");
    // Allocated on the heap so that it can be deleted while its action is still pending.
    auto *owner = new QObject;
    QVERIFY(UDisks2Action::start(UDisks2ActionKind::Mount, node, owner));
    delete owner; // the storage access went away mid-request
    // Deleting the owner deletes the action as its child, and that alone has to release the node:
    // no event loop runs here, so no completion could have done it.
    QVERIFY(!UDisks2Action::isRunning(node));
    QObject again;
    QVERIFY(UDisks2Action::start(UDisks2ActionKind::Mount, node, &again));
}

void TestUDisks2Actions::actionWithoutNode()
{
    QObject owner;
    // An empty node still gives an action. Null from start() stands for a node in use, so this
    // refusal has to arrive through finished, with NotSupported and a message, and not before
    // start() has returned.
    UDisks2Action *action = UDisks2Action::start(UDisks2ActionKind::Mount, QString(), &owner);
    QVERIFY(action);
    QSignalSpy finished(action, &UDisks2Action::finished);
    QCOMPARE(finished.count(), 0);
    QVERIFY(finished.wait(5000));
    QCOMPARE(finished.at(0).at(0).value<Vorlix::ErrorType>(), Vorlix::NotSupported);
    QVERIFY(!finished.at(0).at(1).toString().isEmpty());
}

// Runs the tests with an event loop but without a display; the waits for completions above depend
// on that loop.
QTEST_GUILESS_MAIN(TestUDisks2Actions)
#include "tst_udisks2actions.moc"
