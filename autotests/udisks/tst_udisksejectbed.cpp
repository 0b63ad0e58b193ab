// Ejecting through the UDisks2 daemon, with the daemon running inside a umockdev testbed:
// a USB stick and a USB optical drive that the daemon exports as drives. Their nodes are
// plain files, so the daemon's eject fails, a real error path. Run by
// autotests/live/run-udisks-tests.sh in a mount namespace of its own with a private /run,
// where the test writes the udev database; skipped otherwise.
#include <umockdev.h> // before Qt: glib's "signals" clashes with Qt's macro

#include <Vorlix/Block>
#include <Vorlix/Device>
#include <Vorlix/OpticalDrive>
#include <Vorlix/private/udev/udisks2client_p.h>

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>

using namespace Vorlix::Backends::UDev;

namespace
{
// The udev database entries of the fixture's block devices: without them the daemon takes
// the devices for uninitialised and exports nothing.
bool writeUdevDatabase(const QString &fixture, QString *problem)
{
    QFile file(fixture);
    if (!file.open(QIODevice::ReadOnly)) {
        *problem = QStringLiteral("cannot read ") + fixture;
        return false;
    }
    // A "P: " line opens the record of a device and the "E: " lines after it hold its properties.
    // They are collected until the next "P: " line, which writes out the device before it.
    const QList<QByteArray> records = file.readAll().split('\n');
    QByteArray properties;
    QByteArray major;
    QByteArray minor;
    const auto flush = [&]() -> bool {
        // Records without both numbers are dropped, since the entry's name is made of them:
        // MAJOR=8 and MINOR=16 give /run/udev/data/b8:16.
        if (!major.isEmpty() && !minor.isEmpty()) {
            QFile entry(QStringLiteral("/run/udev/data/b%1:%2")
                            .arg(QString::fromLatin1(major), QString::fromLatin1(minor)));
            // The fixed first line is 10 bytes long with its line break, so a complete write
            // returns the size of the properties plus 10. A short write counts as an error.
            if (!entry.open(QIODevice::WriteOnly)
                || entry.write("I:1000000\n" + properties) != properties.size() + 10) {
                *problem = QStringLiteral("cannot write ") + entry.fileName();
                return false;
            }
        }
        // Reset even when nothing was written, or the properties would leak into the next device's
        // entry.
        properties.clear();
        major.clear();
        minor.clear();
        return true;
    };
    for (const QByteArray &line : records) {
        // The first "P: " line finds nothing collected yet, and flush() then succeeds without
        // writing.
        if (line.startsWith("P: ") && !flush())
            return false;
        if (!line.startsWith("E: "))
            continue;
        // Drops the "E: " prefix. "E: ID_BUS=usb" is thus stored as "E:ID_BUS=usb", without the
        // space.
        const QByteArray property = line.mid(3);
        if (property.startsWith("MAJOR="))
            major = property.mid(6);
        else if (property.startsWith("MINOR="))
            minor = property.mid(6);
        else if (property.startsWith("ID_"))
            properties += "E:" + property + '\n';
    }
    // No "P: " line follows the last record, so it has to be written here.
    return flush();
}

// The drive object paths of the daemon's blocks, by node.
QMap<QString, QString> drivesByNode()
{
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.UDisks2"),
        QStringLiteral("/org/freedesktop/UDisks2"),
        QStringLiteral("org.freedesktop.DBus.ObjectManager"), QStringLiteral("GetManagedObjects"));
    const QDBusMessage reply = QDBusConnection::systemBus().call(call, QDBus::Block, 2000);
    QMap<QString, QString> drives;
    // While the daemon is still starting the call fails, and the empty map lets initTestCase()
    // simply ask again.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return drives;
    const QList<UDisks2Block> blocks
        = parseManagedObjects(reply.arguments().first().value<QDBusArgument>());
    for (const UDisks2Block &block : blocks) {
        // A block is entered under each of its nodes; one without a drive gets an empty value,
        // which the caller treats as not ready.
        for (const QString &node : block.deviceNodes)
            drives.insert(node, block.drive);
    }
    return drives;
}
}

class TestUDisksEjectBed : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void ejectFails_data();
    void ejectFails();
    void opticalDriveEject();

private:
    // Stays null when initTestCase() skips or fails early, and cleanupTestCase() runs even then.
    UMockdevTestbed *m_bed = nullptr;
    QProcess m_daemon;
};

void TestUDisksEjectBed::initTestCase()
{
    const QString daemon = qEnvironmentVariable("VORLIX_BED_EJECT_DAEMON");
    if (daemon.isEmpty())
        QSKIP("Needs the eject bed of autotests/live/run-udisks-tests.sh");
    // The entries are written into this directory, which is not created here.
    QVERIFY2(QDir(QStringLiteral("/run/udev/data")).exists(), "needs a private /run/udev/data");
    QString problem;
    const QString fixture = QStringLiteral(VORLIX_TEST_DATA_DIR "/udisks-ejectbed.umockdev");
    // Comes before the daemon's start, so that the entries are there when it first looks at the
    // devices.
    QVERIFY2(writeUdevDatabase(fixture, &problem), qPrintable(problem));

    m_bed = umockdev_testbed_new();
    GError *error = nullptr;
    QVERIFY2(umockdev_testbed_add_from_file(m_bed, QFile::encodeName(fixture).constData(), &error),
        error ? error->message : "no testbed");

    // The daemon inherits the preload and so sees the testbed. It dies with this process,
    // and the bed script stops it by the PID written here should that fail too.
    m_daemon.setProgram(daemon);
    const QString log = qEnvironmentVariable("VORLIX_BED_EJECT_LOG");
    m_daemon.setStandardOutputFile(log.isEmpty() ? QProcess::nullDevice() : log);
    m_daemon.setStandardErrorFile(log.isEmpty() ? QProcess::nullDevice() : log);
    // Runs in the child between fork and exec, where little more than plain system calls is
    // allowed. The setting survives the exec and so applies to the daemon.
    m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_daemon.start();
    QVERIFY2(m_daemon.waitForStarted(5000), qPrintable(m_daemon.errorString()));
    const QString pidFile = qEnvironmentVariable("VORLIX_BED_EJECT_PIDFILE");
    if (!pidFile.isEmpty()) {
        QFile file(pidFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(QByteArray::number(m_daemon.processId()));
    }
    // A started process has not yet exported its drives. This asks until both nodes have one; a
    // single question may itself block for up to 2 seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!drivesByNode().value(QStringLiteral("/dev/sdx")).isEmpty()
            && !drivesByNode().value(QStringLiteral("/dev/sr7")).isEmpty(),
        15000);
}

void TestUDisksEjectBed::cleanupTestCase()
{
    if (m_daemon.state() != QProcess::NotRunning) {
        m_daemon.terminate();
        // Asks the daemon to end and kills it if that takes longer than 5 seconds. It has to be
        // gone before the testbed it runs in is released.
        if (!m_daemon.waitForFinished(5000)) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }
    if (m_bed)
        g_object_unref(m_bed);
}

void TestUDisksEjectBed::ejectFails_data()
{
    QTest::addColumn<QString>("node");
    QTest::addRow("usb-stick") << QStringLiteral("/dev/sdx");
    QTest::addRow("optical-drive") << QStringLiteral("/dev/sr7");
}

void TestUDisksEjectBed::ejectFails()
{
    QFETCH(QString, node);
    UDisks2Action *action = UDisks2Action::start(UDisks2ActionKind::Eject, node, this);
    QVERIFY(action);
    QSignalSpy finished(action, &UDisks2Action::finished);
    QVERIFY(finished.wait(20000));
    // The request passes lookup and plan and reaches the daemon, whose own Eject fails.
    // NotSupported would mean that it was refused before that.
    QCOMPARE(finished.at(0).at(0).value<Vorlix::ErrorType>(), Vorlix::OperationFailed);
    const QString data = finished.at(0).at(1).toString();
    QVERIFY2(
        data.startsWith(QLatin1String("org.freedesktop.UDisks2.Error.Failed: ")), qPrintable(data));
}

void TestUDisksEjectBed::opticalDriveEject()
{
    Vorlix::OpticalDrive *drive = nullptr;
    QString udi;
    const QList<Vorlix::Device> devices
        = Vorlix::Device::listFromType(Vorlix::DeviceInterface::OpticalDrive);
    for (const Vorlix::Device &device : devices) {
        const Vorlix::Block *block = device.as<Vorlix::Block>();
        if (block && block->device() == QLatin1String("/dev/sr7")) {
            // as() on the const device gives a const pointer, on which eject() cannot be called; a
            // copy gives a usable one. The pointer outlives that copy because frontend objects are
            // cached per device.
            drive = Vorlix::Device(device).as<Vorlix::OpticalDrive>();
            udi = device.udi();
        }
    }
    QVERIFY2(drive, "the live backend shows no optical drive /dev/sr7");
    QStringList log;
    // Declared after the log and therefore destroyed first: its connections are gone before the
    // log their lambdas write to.
    QObject receiver;
    connect(drive, &Vorlix::OpticalDrive::ejectRequested, &receiver,
        [&](const QString &from) { log << QStringLiteral("ejectRequested ") + from; });
    connect(drive, &Vorlix::OpticalDrive::ejectDone, &receiver,
        [&](Vorlix::ErrorType error, const QVariant &data, const QString &from) {
            // A completion adds two entries, the code with the udi and then the data, so a
            // finished eject makes three with the request.
            log << QStringLiteral("ejectDone %1 ").arg(error) + from;
            log << data.toString();
        });

    QVERIFY(drive->eject());
    // Checked before any event is processed, so ejectRequested has to be emitted inside eject().
    QCOMPARE(log, QStringList { QStringLiteral("ejectRequested ") + udi });
    QVERIFY(!drive->eject()); // refused while the first one runs
    QTRY_COMPARE_WITH_TIMEOUT(log.size(), 3, 20000);
    QCOMPARE(log.at(1), QStringLiteral("ejectDone 3 ") + udi);
    QVERIFY2(log.at(2).startsWith(QLatin1String("org.freedesktop.UDisks2.Error.Failed: ")),
        qPrintable(log.at(2)));
    // Leaves time for a second completion, which neither the finished eject nor the refused one
    // may cause.
    QTest::qWait(200);
    QCOMPARE(log.size(), 3);
}

QTEST_GUILESS_MAIN(TestUDisksEjectBed)
#include "tst_udisksejectbed.moc"
