// glib's "signals" clashes with Qt's macro: umockdev comes first.
#include <umockdev.h>

#include "devicerecorder_p.h"
#include "replay.h"

#include <Vorlix/private/udev/udevbackend.h>

#include "testhelpers.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

namespace
{
// The directory macro is a string literal, so the compiler joins it with "/udev/" and just the
// file name is appended at run time.
QString udevData(const QString &name)
{
    return QStringLiteral(VORLIX_TEST_DATA_DIR "/udev/") + name;
}

// Has to be the drive's path in optical.umockdev exactly, since insertDisc() names the device to
// change by it.
const char sr0Path[]
    = "/sys/devices/pci0000:00/0000:00:1f.2/ata2/host1/target1:0:0/1:0:0:0/block/sr0";

// A DVD+RW with a file system in the drive of optical.umockdev, as udev's probe reports it.
void insertDisc(UMockdevTestbed *testbed)
{
    // Sysfs counts sizes in sectors of 512 bytes, so 1440000 makes a disc of 737280000 bytes.
    umockdev_testbed_set_attribute(testbed, sr0Path, "size", "1440000");
    // The first entry spells out std::pair to fix the element type of the list; the braced entries
    // after it are converted to that type.
    for (const auto &[key, value] : { std::pair { "ID_CDROM_MEDIA", "1" },
             { "ID_CDROM_MEDIA_DVD_PLUS_RW", "1" }, { "ID_CDROM_MEDIA_STATE", "complete" },
             { "ID_CDROM_MEDIA_TRACK_COUNT_DATA", "1" }, { "ID_FS_TYPE", "udf" },
             { "ID_FS_USAGE", "filesystem" }, { "ID_FS_LABEL", "BACKUP" } }) {
        umockdev_testbed_set_property(testbed, sr0Path, key, value);
    }
}

// The kernel's size of a disk read as garbage.
void garbageSize(UMockdevTestbed *testbed)
{
    // The text goes into the attribute as it is. The end of replaysTestbeds() looks for it as an
    // element's content in the recorded file, where it must not turn up.
    umockdev_testbed_set_attribute(testbed,
        "/sys/devices/pci0000:00/0000:00:1f.2/ata1/host0/target0:0:0/0:0:0:0/block/sda", "size",
        "-1");
}
}

using Change = void (*)(UMockdevTestbed *);
// Lets the function pointer travel through a test data column. The macro has to stand at global
// scope, hence also the alias outside the unnamed namespace.
Q_DECLARE_METATYPE(Change)

// The machines the live backend's testbed tests build, recorded and replayed: the replay
// answers every question as the live backend did, but for what a machine file cannot say.
class TestRecordTestbeds : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void replaysTestbeds_data();
    void replaysTestbeds();

private:
    void writeSystemFile(const QString &name, const QByteArray &content);

    // Held for one data row: init() makes it, cleanup() gives it back.
    UMockdevTestbed *m_testbed = nullptr;
    // Lives as long as the test object, so the rows share the directory and each one overwrites
    // testbed.xml in it.
    QTemporaryDir m_dir;
};

void TestRecordTestbeds::init()
{
    QVERIFY(m_dir.isValid());
    m_testbed = umockdev_testbed_new();
    // Only after the testbed exists, or its add calls stop sending "add" events.
    QVERIFY(umockdev_in_mock_environment());
    // Gives the row an empty mount table to begin with; replaysTestbeds() replaces it with the
    // row's own.
    writeSystemFile(QStringLiteral("proc/self/mountinfo"), QByteArray());
    // The lookahead turns the pattern round: a warning fails the test unless it begins with the
    // text about a missing signal.
    QTest::failOnWarning(
        QRegularExpression(QStringLiteral("^(?!QObject::connect: No such signal )")));
}

void TestRecordTestbeds::cleanup()
{
    g_object_unref(m_testbed);
    m_testbed = nullptr;
}

// Writes a file below the testbed's root, replacing earlier content and making missing
// directories. The name is relative, as in "proc/cpuinfo", because the slash is added here.
void TestRecordTestbeds::writeSystemFile(const QString &name, const QByteArray &content)
{
    // The call hands over a string that the caller must free, so it is decoded into a QString
    // before g_free().
    gchar *root = umockdev_testbed_get_root_dir(m_testbed);
    const QString path = QFile::decodeName(root) + QLatin1Char('/') + name;
    g_free(root);
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(file.write(content), content.size());
}

// A row holds the recordings to load, a change to make afterwards (a null pointer for none), the
// text of the mount table and the ends of some UDIs.
void TestRecordTestbeds::replaysTestbeds_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<Change>("change");
    QTest::addColumn<QByteArray>("mountInfo");
    QTest::addColumn<QStringList>("devices"); // some the live backend must list
    const QStringList disk { QStringLiteral("sata-disk.umockdev") };
    const QStringList optical { QStringLiteral("optical.umockdev") };
    QTest::addRow("disk with partitions")
        << disk << Change() << QByteArray()
        << QStringList { QStringLiteral("/sda"), QStringLiteral("/sda1"), QStringLiteral("/sda2") };
    // The whole file system's mount point and a bind mount of a directory in it.
    QTest::addRow("mounted partition")
        << disk << Change()
        << QByteArray("29 1 8:2 / /home rw,relatime shared:1 - ext4 /dev/sda2 rw\n"
                      "30 29 8:2 /user/music /srv/music rw,relatime shared:1 - ext4 /dev/sda2 "
                      "rw\n")
        << QStringList { QStringLiteral("/sda2") };
    // The doubled backslash puts \040 into the table, the kernel's escape for a space, so the
    // mount point reads "/media/my data". The last source has no host and path form, yet its mount
    // must still be listed as a share.
    QTest::addRow("network shares")
        << disk << Change()
        << QByteArray("29 1 8:2 / /media/my\\040data rw - ext4 /dev/sda2 rw\n"
                      "40 1 0:51 / /mnt/media rw - nfs4 nas.example.org:/export/media rw\n"
                      "41 1 0:52 / /mnt/projects rw - cifs //fileserver/projects rw\n"
                      "42 1 0:53 / /mnt/v6 rw - smb3 //[fe80::1]/share rw\n"
                      "43 1 0:54 / /mnt/odd rw - nfs not-a-share-source rw\n")
        << QStringList { QStringLiteral("/share/mnt/media"), QStringLiteral("/share/mnt/v6"),
               QStringLiteral("/share/mnt/odd") };
    QTest::addRow("garbage size") << disk << Change(garbageSize) << QByteArray()
                                  << QStringList { QStringLiteral("/sda") };
    QTest::addRow("empty optical drive")
        << optical << Change() << QByteArray() << QStringList { QStringLiteral("/sr0") };
    QTest::addRow("optical drive with a disc")
        << optical << Change(insertDisc) << QByteArray()
        << QStringList { QStringLiteral("/sr0"), QStringLiteral("/sr0_disc") };
    // The three recordings are loaded one after another into the same testbed and so make up one
    // machine.
    QTest::addRow("laptop with camera and phone")
        << QStringList { QStringLiteral("laptop.umockdev"), QStringLiteral("mtp-phone.umockdev"),
               QStringLiteral("hid-battery.umockdev") }
        << Change() << QByteArray()
        << QStringList { QStringLiteral("/cpu0"), QStringLiteral("/cpu1"),
               QStringLiteral("/power_supply/AC"), QStringLiteral("/power_supply/BAT0"),
               QStringLiteral("/power_supply/hid-battery"), QStringLiteral("/usb/1-2"),
               QStringLiteral("/usb/1-3") };
}

// Reads the testbed through the live backend and records it, then sets the recording as the
// machine, asks the same questions again and records once more. compareReplay() gets both sets of
// answers and both recordings.
void TestRecordTestbeds::replaysTestbeds()
{
    QFETCH(QStringList, files);
    QFETCH(Change, change);
    QFETCH(QByteArray, mountInfo);
    QFETCH(QStringList, devices);
    for (const QString &name : std::as_const(files)) {
        GError *error = nullptr;
        const QByteArray path = QFile::encodeName(udevData(name));
        if (!umockdev_testbed_add_from_file(m_testbed, path.constData(), &error)) {
            QFAIL(error->message);
        }
    }
    // Comes after loading, because the change functions set values on devices that must already
    // exist.
    if (change) {
        change(m_testbed);
    }
    writeSystemFile(QStringLiteral("proc/self/mountinfo"), mountInfo);
    // Two processor blocks, numbered 0 and 1, each closed by the blank line that separates blocks
    // in /proc/cpuinfo.
    QByteArray cpuinfo;
    for (int n = 0; n < 2; ++n) {
        cpuinfo += "processor\t: " + QByteArray::number(n)
            + "\nvendor_id\t: GenuineIntel\nmodel name\t: Intel(R) Core(TM) i5-8250U CPU @ "
              "1.60GHz\nflags\t\t: fpu mmx sse sse2 pni\n\n";
    }
    writeSystemFile(QStringLiteral("proc/cpuinfo"), cpuinfo);

    // The testbed's "add" events went out before any monitor listened, and nothing changes
    // while the backend reads: no event waits unread.
    Replay result;
    // The first pass has to read the testbed and not a machine file, so the variable must be gone
    // before the backend is first asked.
    qunsetenv("VORLIX_FAKEHW");
    inThread([&] {
        Vorlix::Backends::UDev::setThreadOptions(Vorlix::Backends::UDev::Options());
        result.before = askEverything();
        result.file = Vorlix::Record::recordDevices().toXml();
    });
    // Two empty sets of answers would agree with each other; this check shows that the live
    // backend really saw the row's devices.
    for (const QString &udi : std::as_const(devices)) {
        QVERIFY2(result.before.interfaces.contains(udi), qPrintable(udi));
    }
    const QString path = m_dir.filePath(QStringLiteral("testbed.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(result.file.toUtf8());
    // Closing writes out what is still buffered; the second pass would otherwise read an
    // incomplete file.
    file.close();
    setMachine(path);
    inThread([&] {
        result.after = askEverything();
        result.again = Vorlix::Record::recordDevices().toXml();
    });
    compareReplay(result);
    // Garbage reads 0 everywhere, in the record too.
    QVERIFY2(!result.file.contains(QLatin1String(">-1<")), qPrintable(result.file));
}

QTEST_GUILESS_MAIN(TestRecordTestbeds)

#include "tst_recordtestbeds.moc"
