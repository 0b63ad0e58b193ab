// Storage actions against a real UDisks2 daemon, on the bed that
// autotests/live/run-udisks-tests.sh builds: loop devices, a udev daemon, a private system
// bus. The live backend's storage accesses first, then the daemon client on its own.
// Without that bed every case is skipped.
#include <Vorlix/Block>
#include <Vorlix/Device>
#include <Vorlix/StorageAccess>
#include <Vorlix/private/udev/udisks2client_p.h>

#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <csignal>
#include <memory>
#include <sys/types.h>
#include <unistd.h>

using namespace Vorlix::Backends::UDev;

namespace
{
// An unset variable gives an empty string, which initTestCase() takes to mean that there is no
// bed.
QString bed(const char *name)
{
    return qEnvironmentVariable(name);
}

// Where /proc/self/mountinfo has the node mounted; empty when it is not.
QString mountPointOf(const QString &node)
{
    QFile file(QStringLiteral("/proc/self/mountinfo"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    // The newline at the end of the table leaves an empty last piece, which the separator test
    // below passes over.
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // The number of optional fields before " - " varies, so the line is cut there and each
        // half is counted from its own start. In "36 35 7:0 / /mnt/a rw shared:1 - ext4 /dev/loop0
        // rw", before.at(4) is "/mnt/a" and after.at(1) is "/dev/loop0".
        const int separator = line.indexOf(" - ");
        if (separator < 0)
            continue;
        const QList<QByteArray> before = line.left(separator).split(' ');
        const QList<QByteArray> after = line.mid(separator + 3).split(' ');
        // The source must equal the node's path letter for letter, so another name for the same
        // device does not match. The first matching line wins if the node is mounted more than
        // once.
        if (before.size() > 4 && after.size() > 1 && after.at(1) == node.toLocal8Bit())
            return QString::fromLocal8Bit(before.at(4));
    }
    return QString();
}

struct Outcome
{
    // Neither success nor any code: what is left when no completion came.
    Vorlix::ErrorType error = static_cast<Vorlix::ErrorType>(~0u);
    // The second argument of finished as text: empty after a success, otherwise starting with the
    // D-Bus error name or naming the node.
    QString data;
    // Milliseconds from just before the action starts until its completion is seen; stays -1
    // without a completion.
    qint64 elapsed = -1;
};

// Runs an action to its end; a test that waits longer than every bound fails.
Outcome perform(UDisks2ActionKind kind, const QString &node, int limit = 20000)
{
    // Both early returns hand this back untouched, so that a comparison with any expected code
    // fails instead of passing by accident.
    Outcome outcome;
    QElapsedTimer timer;
    timer.start();
    UDisks2Action *action = UDisks2Action::start(kind, node);
    if (!action)
        return outcome;
    // The spy is attached once start() has returned. This relies on finished arriving from the
    // event loop: an emission inside start() would be missed and the wait would run to its limit.
    QSignalSpy finished(action, &UDisks2Action::finished);
    if (!finished.wait(limit))
        return outcome;
    outcome.error = finished.at(0).at(0).value<Vorlix::ErrorType>();
    outcome.data = finished.at(0).at(1).toString();
    outcome.elapsed = timer.elapsed();
    return outcome;
}

// What an application sees of a node: the storage access of the device whose block is the
// node, with every notification it relays, in order.
class LiveAccess
{
public:
    explicit LiveAccess(const QString &node)
    {
        const QList<Vorlix::Device> devices
            = Vorlix::Device::listFromType(Vorlix::DeviceInterface::StorageAccess);
        // The loop goes on after a match, so the last device with this node would win. Without a
        // match m_device stays default-constructed.
        for (const Vorlix::Device &device : devices) {
            const Vorlix::Block *block = device.as<Vorlix::Block>();
            if (block && block->device() == node)
                m_device = device;
        }
        access = m_device.as<Vorlix::StorageAccess>();
        // A null access leaves the object without connections, which is why the tests begin with
        // QVERIFY(live.access).
        if (!access)
            return;
        const QString udi = m_device.udi();
        // An entry from the device itself is logged bare, one relayed for another device gets "
        // for " and its udi. A stray notification therefore breaks the exact comparisons in the
        // tests.
        const auto note = [this, udi](const QString &entry, const QString &from) {
            log.append(from == udi ? entry : QString(entry + QStringLiteral(" for ") + from));
        };
        // Gives the code's number and, if there is data, a space and its text: "0" for a plain
        // success, "2 org.freedesktop.UDisks2.Error.DeviceBusy: ..." for a busy device. Valid but
        // empty data would leave a trailing space, so a match with "setupDone 0" also shows that
        // no data came.
        const auto result = [](Vorlix::ErrorType error, const QVariant &data) -> QString {
            return QString::number(error) + (data.isValid() ? QStringLiteral(" ") : QString())
                + data.toString();
        };
        using A = Vorlix::StorageAccess;
        QObject::connect(access, &A::setupRequested, &m_receiver,
            [note](const QString &from) { note(QStringLiteral("setupRequested"), from); });
        QObject::connect(access, &A::teardownRequested, &m_receiver,
            [note](const QString &from) { note(QStringLiteral("teardownRequested"), from); });
        QObject::connect(access, &A::accessibilityChanged, &m_receiver,
            [note](bool accessible, const QString &from) {
                note(QStringLiteral("accessibilityChanged ")
                        + QLatin1String(accessible ? "true" : "false"),
                    from);
            });
        QObject::connect(access, &A::setupDone, &m_receiver,
            [note, result](Vorlix::ErrorType error, const QVariant &data, const QString &from) {
                note(QStringLiteral("setupDone ") + result(error, data), from);
            });
        QObject::connect(access, &A::teardownDone, &m_receiver,
            [note, result](Vorlix::ErrorType error, const QVariant &data, const QString &from) {
                note(QStringLiteral("teardownDone ") + result(error, data), from);
            });
        QObject::connect(access, &A::repairRequested, &m_receiver,
            [note](const QString &from) { note(QStringLiteral("repairRequested"), from); });
        QObject::connect(access, &A::repairDone, &m_receiver,
            [note, result](Vorlix::ErrorType error, const QVariant &data, const QString &from) {
                note(QStringLiteral("repairDone ") + result(error, data), from);
            });
    }

    // Waits for a completion, then a little longer for anything that should not come.
    bool waitForDone(int limit = 20000)
    {
        // Looks through the whole log for a completion of any kind. An old completion would end
        // the next wait at once, so a test has to clear the log before it starts a second action.
        const auto done = [this] {
            return std::any_of(log.cbegin(), log.cend(), [](const QString &entry) {
                return entry.startsWith(QLatin1String("setupDone"))
                    || entry.startsWith(QLatin1String("teardownDone"))
                    || entry.startsWith(QLatin1String("repairDone"));
            });
        };
        QElapsedTimer timer;
        timer.start();
        // qWait() runs the event loop in short slices; the notifications are delivered during
        // these.
        while (!done() && timer.elapsed() < limit)
            QTest::qWait(10);
        // This pause is spent even after a timeout, and done() is asked again afterwards, so a
        // completion that comes in during it still counts.
        QTest::qWait(200);
        return done();
    }

    // Belongs to the frontend and is not deleted here. It can dangle once the device is removed;
    // see liveDeviceVanishes().
    Vorlix::StorageAccess *access = nullptr;
    // The connected lambdas write here. Members are destroyed in reverse order, so m_receiver,
    // declared last, takes the connections down before the log goes.
    QStringList log;

private:
    Vorlix::Device m_device;
    // Frontend objects are cached per device and outlive this: connect through an object
    // of our own, so that the connections go with it.
    QObject m_receiver;
};
}

// Lets the kind be a column of the test data, for addColumn() and QFETCH. The macro has to stand
// at global scope, outside the namespace above.
Q_DECLARE_METATYPE(UDisks2ActionKind)

class TestUDisksBed : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs the slots in this order, and some cases depend on it: liveDeviceVanishes()
    // detaches the loop device that two later rows expect to be gone, and the last two cases kill
    // the daemon that the others need.
    void initTestCase();
    void notAuthorized();
    void checkAndRepairNotAuthorized();
    void checkAndRepair();
    void checkAndRepairMounted();
    void liveMountAndUnmount_data();
    void liveMountAndUnmount();
    void liveUnmountWhileBusy();
    void liveDeviceVanishes();
    void mountAndUnmount_data();
    void mountAndUnmount();
    void unmountWhileBusy();
    void devicesTheDaemonCannotMount_data();
    void devicesTheDaemonCannotMount();
    void daemonStopsAnswering();
    void daemonGone();
};

void TestUDisksBed::initTestCase()
{
    // Comes first, so that a machine without the bed skips; from here on a wrong setup is a
    // failure, which also keeps the cases from running.
    if (bed("VORLIX_BED_FS").isEmpty())
        QSKIP("Needs the bed of autotests/live/run-udisks-tests.sh");
    QVERIFY2(
        !qEnvironmentVariableIsSet("VORLIX_FAKEHW"), "VORLIX_FAKEHW keeps the live backend out");
    QVERIFY2(!Vorlix::Device::listFromType(Vorlix::DeviceInterface::StorageAccess).isEmpty(),
        "the live backend finds no storage");
}

void TestUDisksBed::notAuthorized()
{
    // Root would be granted the mount, and there would be no refusal to look at.
    if (geteuid() == 0)
        QSKIP("Run as an unprivileged user by the bed script");
    const QString node = bed("VORLIX_BED_FS");
    LiveAccess live(node);
    QVERIFY(live.access);
    // True means that the request went out. The refusal arrives later, as the result in setupDone.
    QVERIFY(live.access->setup());
    QVERIFY(live.waitForDone());
    QCOMPARE(live.log.size(), 2);
    QCOMPARE(live.log.at(0), QStringLiteral("setupRequested"));
    // With polkitd: NotAuthorizedCanObtain, for there is no agent to ask for a password.
    QVERIFY2(live.log.at(1).startsWith(
                 QLatin1String("setupDone 1 org.freedesktop.UDisks2.Error.NotAuthorized")),
        qPrintable(live.log.at(1)));
    // The kernel's table and the backend are asked separately: neither may show a mount after the
    // refusal.
    QVERIFY(mountPointOf(node).isEmpty());
    QVERIFY(!live.access->isAccessible());
}

void TestUDisksBed::checkAndRepairNotAuthorized()
{
    if (geteuid() == 0)
        QSKIP("Run as an unprivileged user by the bed script");
    const QString node = bed("VORLIX_BED_DAMAGED");
    LiveAccess live(node);
    QVERIFY(live.access);
    // Both capabilities are reported even to a user who is not allowed to use them.
    QVERIFY(live.access->canCheck());
    QVERIFY(live.access->canRepair());
    // Refused, not a verdict on the file system: false, with the daemon's error logged.
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(QStringLiteral("^Checking .*NotAuthorized.*\\(error 1\\)$")));
    // check() answers by its return value. The warning expected above must really appear, or Qt
    // Test fails the case.
    QVERIFY(!live.access->check());
    // Without an agent and told not to ask: refused at once.
    Vorlix::setInteractiveAuthorizationAllowed(false);
    QElapsedTimer timer;
    timer.start();
    QVERIFY(live.access->repair());
    QVERIFY(live.waitForDone());
    // Put back before the verdicts below, because a failing QVERIFY leaves the function at once
    // and later cases share this setting.
    Vorlix::setInteractiveAuthorizationAllowed(true);
    // Well below the 20 s that waitForDone() allows, to tell a prompt refusal from a wait for a
    // password.
    QVERIFY(timer.elapsed() < 5000);
    QCOMPARE(live.log.size(), 2);
    QCOMPARE(live.log.at(0), QStringLiteral("repairRequested"));
    QVERIFY2(live.log.at(1).startsWith(
                 QLatin1String("repairDone 1 org.freedesktop.UDisks2.Error.NotAuthorized")),
        qPrintable(live.log.at(1)));
}

void TestUDisksBed::checkAndRepair()
{
    LiveAccess clean(bed("VORLIX_BED_FS"));
    QVERIFY(clean.access);
    QVERIFY(clean.access->canCheck());
    QVERIFY(clean.access->canRepair());
    QVERIFY(clean.access->check());
    // Unlike repair(), check() announces neither a request nor a result.
    QVERIFY(clean.log.isEmpty());

    const QString node = bed("VORLIX_BED_DAMAGED");
    LiveAccess damaged(node);
    QVERIFY(damaged.access);
    // No warning is expected here: this false is the verdict on a damaged file system, not a
    // refusal.
    QVERIFY(!damaged.access->check());
    QVERIFY(damaged.access->repair());
    // The event loop has not been entered since repair(), so the request was announced from within
    // the call.
    QCOMPARE(damaged.log, QStringList { QStringLiteral("repairRequested") });
    // One action at a time for a node, whatever its kind.
    QVERIFY(!damaged.access->setup());
    // A repair gets three times the default limit.
    QVERIFY(damaged.waitForDone(60000));
    // The refused setup() has left no entry.
    QCOMPARE(damaged.log,
        QStringList({ QStringLiteral("repairRequested"), QStringLiteral("repairDone 0") }));
    // The same check now passes. The node is no longer damaged from here on, so a case that needs
    // the damage has to run earlier.
    QVERIFY(damaged.access->check());
    QVERIFY(mountPointOf(node).isEmpty());
}

void TestUDisksBed::checkAndRepairMounted()
{
    const QString node = bed("VORLIX_BED_FS");
    LiveAccess live(node);
    QVERIFY(live.access);
    QVERIFY(live.access->setup());
    QVERIFY(live.waitForDone());
    QCOMPARE(live.log.last(), QStringLiteral("setupDone 0"));
    QTest::ignoreMessage(QtWarningMsg,
        QRegularExpression(QStringLiteral("^Checking .*NotSupported.*\\(error 5\\)$")));
    // The daemon refuses to check a mounted file system, so this false again comes with a warning,
    // this time with code 5.
    QVERIFY(!live.access->check());
    // Without this, the setupDone of the mount would satisfy the next waitForDone().
    live.log.clear();
    QVERIFY(live.access->repair());
    QVERIFY(live.waitForDone());
    QCOMPARE(live.log.size(), 2);
    QVERIFY2(live.log.at(1).startsWith(
                 QLatin1String("repairDone 5 org.freedesktop.UDisks2.Error.NotSupported")),
        qPrintable(live.log.at(1)));
    // The refused repair must not have unmounted the file system.
    QVERIFY(live.access->isAccessible());
    live.log.clear();
    // Leaves the node unmounted, as the later cases expect to find it.
    QVERIFY(live.access->teardown());
    QVERIFY(live.waitForDone());
    QCOMPARE(live.log.last(), QStringLiteral("teardownDone 0"));
}

// Runs the case on a file system that fills its device and on one inside a partition.
void TestUDisksBed::liveMountAndUnmount_data()
{
    QTest::addColumn<QString>("node");
    QTest::addRow("file-system") << bed("VORLIX_BED_FS");
    QTest::addRow("partition") << bed("VORLIX_BED_PART");
}

void TestUDisksBed::liveMountAndUnmount()
{
    QFETCH(QString, node);
    LiveAccess live(node);
    QVERIFY(live.access);
    // An earlier case that left the node mounted shows up here.
    QVERIFY(!live.access->isAccessible());

    QVERIFY(live.access->setup());
    // Requested at once; a second request, of either kind, is refused while one runs.
    QCOMPARE(live.log, QStringList { QStringLiteral("setupRequested") });
    QVERIFY(!live.access->setup());
    QVERIFY(!live.access->teardown());
    QVERIFY(live.waitForDone());
    // The mount table's change comes before the result, once.
    QCOMPARE(live.log,
        QStringList({ QStringLiteral("setupRequested"), QStringLiteral("accessibilityChanged true"),
            QStringLiteral("setupDone 0") }));
    QVERIFY(live.access->isAccessible());
    // Compares the backend's path with the kernel's own table.
    QCOMPARE(live.access->filePath(), mountPointOf(node));
    // Two empty strings would have passed the comparison above.
    QVERIFY(!live.access->filePath().isEmpty());
    // Nothing to do: refused without a signal.
    QVERIFY(!live.access->setup());

    live.log.clear();
    QVERIFY(live.access->teardown());
    QVERIFY(live.waitForDone());
    QCOMPARE(live.log,
        QStringList({ QStringLiteral("teardownRequested"),
            QStringLiteral("accessibilityChanged false"), QStringLiteral("teardownDone 0") }));
    QVERIFY(!live.access->isAccessible());
    QVERIFY(mountPointOf(node).isEmpty());
    // As with the second setup(), there is nothing to do, so the request is refused.
    QVERIFY(!live.access->teardown());
}

void TestUDisksBed::liveUnmountWhileBusy()
{
    const QString node = bed("VORLIX_BED_FS");
    LiveAccess live(node);
    QVERIFY(live.access);
    QVERIFY(live.access->setup());
    QVERIFY(live.waitForDone());
    QCOMPARE(live.log.last(), QStringLiteral("setupDone 0"));
    {
        // The open file keeps the file system busy. The block around it closes the file before the
        // second teardown(), which then has to succeed.
        QFile held(live.access->filePath() + QStringLiteral("/held"));
        QVERIFY(held.open(QIODevice::WriteOnly));
        live.log.clear();
        QVERIFY(live.access->teardown());
        QVERIFY(live.waitForDone());
        // Two entries and no more: a failed unmount must not report a change of accessibility.
        QCOMPARE(live.log.size(), 2);
        QCOMPARE(live.log.at(0), QStringLiteral("teardownRequested"));
        QVERIFY2(live.log.at(1).startsWith(
                     QLatin1String("teardownDone 2 org.freedesktop.UDisks2.Error.DeviceBusy: ")),
            qPrintable(live.log.at(1)));
        QVERIFY(live.access->isAccessible());
    }
    live.log.clear();
    QVERIFY(live.access->teardown());
    QVERIFY(live.waitForDone());
    QCOMPARE(live.log.last(), QStringLiteral("teardownDone 0"));
}

void TestUDisksBed::liveDeviceVanishes()
{
    const QString node = bed("VORLIX_BED_GONE");
    LiveAccess live(node);
    QVERIFY(live.access);
    // The removal deletes the access object, and the QPointer turns null with it. After that
    // live.access must not be used any more, though live.log still can be.
    const QPointer<Vorlix::StorageAccess> access = live.access;
    // Detached behind the backend's back: no event is read until the request is out.
    QCOMPARE(QProcess::execute(QStringLiteral("losetup"), { QStringLiteral("-d"), node }), 0);
    // The request is accepted although the device is gone, because the backend has not yet heard
    // of the removal.
    QVERIFY(access->setup());
    QCOMPARE(live.log, QStringList { QStringLiteral("setupRequested") });
    // The request gets one answer, a failure, while the device's objects still relay it
    // (the removal ends it, or the daemon answers first); nothing comes afterwards.
    QTRY_VERIFY_WITH_TIMEOUT(!access, 10000);
    // Time for a second answer to arrive, which the size check below would catch.
    QTest::qWait(300);
    QCOMPARE(live.log.size(), 2);
    QCOMPARE(live.log.at(0), QStringLiteral("setupRequested"));
    QVERIFY2(live.log.at(1).startsWith(QLatin1String("setupDone "))
            && !live.log.at(1).startsWith(QLatin1String("setupDone 0")),
        qPrintable(live.log.at(1)));
    // The action must not stay registered as running for a node that no longer exists.
    QVERIFY(!UDisks2Action::isRunning(node));
    QVERIFY(mountPointOf(node).isEmpty());
}

void TestUDisksBed::mountAndUnmount_data()
{
    QTest::addColumn<QString>("node");
    QTest::addRow("file-system") << bed("VORLIX_BED_FS");
    QTest::addRow("partition") << bed("VORLIX_BED_PART");
}

void TestUDisksBed::mountAndUnmount()
{
    QFETCH(QString, node);
    QVERIFY(mountPointOf(node).isEmpty());

    Outcome outcome = perform(UDisks2ActionKind::Mount, node);
    QCOMPARE(outcome.error, Vorlix::NoError);
    // A success carries no data; if there is some, it is printed with the failure.
    QVERIFY2(outcome.data.isEmpty(), qPrintable(outcome.data));
    QVERIFY(!mountPointOf(node).isEmpty());

    outcome = perform(UDisks2ActionKind::Unmount, node);
    QCOMPARE(outcome.error, Vorlix::NoError);
    QVERIFY(mountPointOf(node).isEmpty());

    // Unmounting twice is the daemon's refusal, not a success.
    outcome = perform(UDisks2ActionKind::Unmount, node);
    // The second unmount gets the general failure code, and the daemon's error name in the data
    // tells the reason.
    QCOMPARE(outcome.error, Vorlix::OperationFailed);
    QVERIFY2(outcome.data.startsWith(QLatin1String("org.freedesktop.UDisks2.Error.NotMounted")),
        qPrintable(outcome.data));
}

void TestUDisksBed::unmountWhileBusy()
{
    const QString node = bed("VORLIX_BED_FS");
    // The same situation as liveUnmountWhileBusy(), but through the client alone, without a device
    // or its notifications.
    QCOMPARE(perform(UDisks2ActionKind::Mount, node).error, Vorlix::NoError);
    const QString mountPoint = mountPointOf(node);
    QVERIFY(!mountPoint.isEmpty());
    {
        QFile held(mountPoint + QStringLiteral("/held"));
        QVERIFY(held.open(QIODevice::WriteOnly));
        const Outcome outcome = perform(UDisks2ActionKind::Unmount, node);
        QCOMPARE(outcome.error, Vorlix::DeviceBusy);
        QVERIFY2(
            outcome.data.startsWith(QLatin1String("org.freedesktop.UDisks2.Error.DeviceBusy: ")),
            qPrintable(outcome.data));
        // Still mounted, and at the same place as before the attempt.
        QCOMPARE(mountPointOf(node), mountPoint);
    }
    // The file was closed at the end of the block, so nothing holds the mount now.
    QCOMPARE(perform(UDisks2ActionKind::Unmount, node).error, Vorlix::NoError);
    QVERIFY(mountPointOf(node).isEmpty());
}

void TestUDisksBed::devicesTheDaemonCannotMount_data()
{
    QTest::addColumn<UDisks2ActionKind>("kind");
    QTest::addColumn<QString>("node");
    QTest::addRow("unknown") << UDisks2ActionKind::Mount << QStringLiteral("/dev/vorlix-none");
    // This row and the next rely on liveDeviceVanishes() having detached the loop device.
    QTest::addRow("vanished") << UDisks2ActionKind::Mount << bed("VORLIX_BED_GONE");
    QTest::addRow("unmount-vanished") << UDisks2ActionKind::Unmount << bed("VORLIX_BED_GONE");
    QTest::addRow("partition-table") << UDisks2ActionKind::Mount << bed("VORLIX_BED_TABLE");
    // The device exists and can be mounted; it is the eject that has to be refused.
    QTest::addRow("eject-loop-device") << UDisks2ActionKind::Eject << bed("VORLIX_BED_FS");
}

void TestUDisksBed::devicesTheDaemonCannotMount()
{
    QFETCH(UDisks2ActionKind, kind);
    QFETCH(QString, node);
    const Outcome outcome = perform(kind, node);
    // Different reasons, one code: the client reports each of these as NotSupported, and the text
    // must name the node.
    QCOMPARE(outcome.error, Vorlix::NotSupported);
    QVERIFY2(outcome.data.contains(node), qPrintable(outcome.data));
}

void TestUDisksBed::daemonStopsAnswering()
{
    const pid_t daemon = bed("VORLIX_BED_UDISKSD").toInt();
    // A missing or malformed variable converts to 0, and kill() with 0 would signal the test's own
    // process group.
    QVERIFY(daemon > 0);
    // A stopped process keeps its bus connection and its name, so the call is delivered but not
    // answered.
    QCOMPARE(::kill(daemon, SIGSTOP), 0);
    // The outcome is judged only after the daemon is killed, so that a failing check cannot leave
    // a stopped daemon behind.
    const Outcome outcome = perform(UDisks2ActionKind::Mount, bed("VORLIX_BED_FS"));
    // The daemon is killed, not continued: its queued call would still run.
    QCOMPARE(::kill(daemon, SIGKILL), 0);
    QCOMPARE(outcome.error, Vorlix::TimedOut);
    // Qt's coarse timers may fire up to 5 % early.
    QVERIFY2(outcome.elapsed >= UDisks2Timeout::Lookup * 9 / 10
            && outcome.elapsed < UDisks2Timeout::Lookup + 3000,
        qPrintable(QString::number(outcome.elapsed) + QStringLiteral(" ms: ") + outcome.data));
    // The mount call that was still queued must not have taken effect.
    QVERIFY(mountPointOf(bed("VORLIX_BED_FS")).isEmpty());
}

void TestUDisksBed::daemonGone()
{
    const pid_t daemon = bed("VORLIX_BED_UDISKSD").toInt();
    // Signal 0 sends nothing and just asks whether the process exists. daemonStopsAnswering() has
    // normally killed it already; this also covers running the case by itself.
    if (::kill(daemon, 0) == 0)
        ::kill(daemon, SIGKILL);
    // The bus drops the name once the daemon's socket is closed.
    QTRY_VERIFY_WITH_TIMEOUT(
        perform(UDisks2ActionKind::Mount, bed("VORLIX_BED_FS")).error == Vorlix::DaemonUnavailable,
        5000);
    const Outcome outcome = perform(UDisks2ActionKind::Unmount, bed("VORLIX_BED_FS"));
    QCOMPARE(outcome.error, Vorlix::DaemonUnavailable);
    // With no owner for the name the bus refuses at once, so there is no timeout to sit out.
    QVERIFY(outcome.elapsed < 1000);
    // The error name is from the bus's own family, not from UDisks2.
    QVERIFY2(outcome.data.startsWith(QLatin1String("org.freedesktop.DBus.Error.")),
        qPrintable(outcome.data));

    // The device must still be found with the daemon gone; it is the action that fails.
    LiveAccess live(bed("VORLIX_BED_FS"));
    QVERIFY(live.access);
    QVERIFY(live.access->setup());
    // A tenth of the default limit, since this failure too has to come quickly.
    QVERIFY(live.waitForDone(2000));
    QCOMPARE(live.log.size(), 2);
    // 6 is DaemonUnavailable, the same code that the client gave above.
    QVERIFY2(live.log.at(1).startsWith(QLatin1String("setupDone 6 org.freedesktop.DBus.Error.")),
        qPrintable(live.log.at(1)));
}

// Runs the tests under a QCoreApplication: they need an event loop but no display.
QTEST_GUILESS_MAIN(TestUDisksBed)
#include "tst_udisksbed.moc"
