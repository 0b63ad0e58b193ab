// Storage actions against a real UDisks2 daemon, on the bed that
// autotests/live/run-udisks-tests.sh builds: loop devices, a udev daemon, a private system
// bus. Without that bed every case is skipped.
#include <Vorlix/private/udev/udisks2client_p.h>

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

using namespace Vorlix::Backends::UDev;

namespace
{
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
    const QList<QByteArray> lines = file.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const int separator = line.indexOf(" - ");
        if (separator < 0)
            continue;
        const QList<QByteArray> before = line.left(separator).split(' ');
        const QList<QByteArray> after = line.mid(separator + 3).split(' ');
        if (before.size() > 4 && after.size() > 1 && after.at(1) == node.toLocal8Bit())
            return QString::fromLocal8Bit(before.at(4));
    }
    return QString();
}

struct Outcome
{
    // Neither success nor any code: what is left when no completion came.
    Vorlix::ErrorType error = static_cast<Vorlix::ErrorType>(~0u);
    QString data;
    qint64 elapsed = -1;
};

// Runs an action to its end; a test that waits longer than every bound fails.
Outcome perform(UDisks2ActionKind kind, const QString &node, int limit = 20000)
{
    Outcome outcome;
    QElapsedTimer timer;
    timer.start();
    UDisks2Action *action = UDisks2Action::start(kind, node);
    if (!action)
        return outcome;
    QSignalSpy finished(action, &UDisks2Action::finished);
    if (!finished.wait(limit))
        return outcome;
    outcome.error = finished.at(0).at(0).value<Vorlix::ErrorType>();
    outcome.data = finished.at(0).at(1).toString();
    outcome.elapsed = timer.elapsed();
    return outcome;
}
}

Q_DECLARE_METATYPE(UDisks2ActionKind)

class TestUDisksBed : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void notAuthorized();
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
    if (bed("VORLIX_BED_FS").isEmpty())
        QSKIP("Needs the bed of autotests/live/run-udisks-tests.sh");
}

void TestUDisksBed::notAuthorized()
{
    if (geteuid() == 0)
        QSKIP("Run as an unprivileged user by the bed script");
    const QString node = bed("VORLIX_BED_FS");
    const Outcome outcome = perform(UDisks2ActionKind::Mount, node);
    QCOMPARE(outcome.error, Vorlix::NotAuthorized);
    QVERIFY2(outcome.data.startsWith(QLatin1String("org.freedesktop.UDisks2.Error.NotAuthorized")),
        qPrintable(outcome.data));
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
    QVERIFY2(outcome.data.isEmpty(), qPrintable(outcome.data));
    QVERIFY(!mountPointOf(node).isEmpty());

    outcome = perform(UDisks2ActionKind::Unmount, node);
    QCOMPARE(outcome.error, Vorlix::NoError);
    QVERIFY(mountPointOf(node).isEmpty());

    // Unmounting twice is the daemon's refusal, not a success.
    outcome = perform(UDisks2ActionKind::Unmount, node);
    QCOMPARE(outcome.error, Vorlix::OperationFailed);
    QVERIFY2(outcome.data.startsWith(QLatin1String("org.freedesktop.UDisks2.Error.NotMounted")),
        qPrintable(outcome.data));
}

void TestUDisksBed::unmountWhileBusy()
{
    const QString node = bed("VORLIX_BED_FS");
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
        QCOMPARE(mountPointOf(node), mountPoint);
    }
    QCOMPARE(perform(UDisks2ActionKind::Unmount, node).error, Vorlix::NoError);
    QVERIFY(mountPointOf(node).isEmpty());
}

void TestUDisksBed::devicesTheDaemonCannotMount_data()
{
    QTest::addColumn<UDisks2ActionKind>("kind");
    QTest::addColumn<QString>("node");
    QTest::addRow("unknown") << UDisks2ActionKind::Mount << QStringLiteral("/dev/vorlix-none");
    QTest::addRow("vanished") << UDisks2ActionKind::Mount << bed("VORLIX_BED_GONE");
    QTest::addRow("partition-table") << UDisks2ActionKind::Mount << bed("VORLIX_BED_TABLE");
    QTest::addRow("eject-loop-device") << UDisks2ActionKind::Eject << bed("VORLIX_BED_FS");
}

void TestUDisksBed::devicesTheDaemonCannotMount()
{
    QFETCH(UDisks2ActionKind, kind);
    QFETCH(QString, node);
    const Outcome outcome = perform(kind, node);
    QCOMPARE(outcome.error, Vorlix::NotSupported);
    QVERIFY2(outcome.data.contains(node), qPrintable(outcome.data));
}

void TestUDisksBed::daemonStopsAnswering()
{
    const pid_t daemon = bed("VORLIX_BED_UDISKSD").toInt();
    QVERIFY(daemon > 0);
    QCOMPARE(::kill(daemon, SIGSTOP), 0);
    const Outcome outcome = perform(UDisks2ActionKind::Mount, bed("VORLIX_BED_FS"));
    // The daemon is killed, not continued: its queued call would still run.
    QCOMPARE(::kill(daemon, SIGKILL), 0);
    QCOMPARE(outcome.error, Vorlix::TimedOut);
    // Qt's coarse timers may fire up to 5 % early.
    QVERIFY2(outcome.elapsed >= UDisks2Timeout::Lookup * 9 / 10
            && outcome.elapsed < UDisks2Timeout::Lookup + 3000,
        qPrintable(QString::number(outcome.elapsed) + QStringLiteral(" ms: ") + outcome.data));
    QVERIFY(mountPointOf(bed("VORLIX_BED_FS")).isEmpty());
}

void TestUDisksBed::daemonGone()
{
    const pid_t daemon = bed("VORLIX_BED_UDISKSD").toInt();
    if (::kill(daemon, 0) == 0)
        ::kill(daemon, SIGKILL);
    // The bus drops the name once the daemon's socket is closed.
    QTRY_VERIFY_WITH_TIMEOUT(
        perform(UDisks2ActionKind::Mount, bed("VORLIX_BED_FS")).error == Vorlix::DaemonUnavailable,
        5000);
    const Outcome outcome = perform(UDisks2ActionKind::Unmount, bed("VORLIX_BED_FS"));
    QCOMPARE(outcome.error, Vorlix::DaemonUnavailable);
    QVERIFY(outcome.elapsed < 1000);
    QVERIFY2(outcome.data.startsWith(QLatin1String("org.freedesktop.DBus.Error.")),
        qPrintable(outcome.data));
}

QTEST_GUILESS_MAIN(TestUDisksBed)
#include "tst_udisksbed.moc"
