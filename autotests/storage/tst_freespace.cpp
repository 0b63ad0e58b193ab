/*
 * Checks the total, free and available bytes that a storage access reports, where -1 stands for an
 * unknown figure. The fake machine supplies the figures for most of it: tests mount a device or
 * change its properties, then compare the getters, the result of refreshSpace() and the number of
 * spaceChanged signals. One test goes past the frontend and compares the reading of a mount point
 * with what QStorageInfo says about the host. Mounting, unmounting and refreshSpace() renew the
 * figures; between them the getters keep the last reading.
 */
#include "testhelpers.h"

#include <Vorlix/Device>
#include <Vorlix/StorageAccess>
#include <Vorlix/private/ifaces/storageaccess.h>

#include <QSignalSpy>
#include <QStorageInfo>
#include <QtTest>

using Vorlix::Device;
using Vorlix::StorageAccess;

// A string literal, so that P "/stick" is joined at compile time inside QStringLiteral.
#define P "/org/vorlix/fakehw"

class TestFreeSpace : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Two tests mount /stick and rely on finding it unmounted, so the machine is set and the
    // registry released before each test.
    void init()
    {
        setMachine(testData("model-space.xml"));
        Vorlix::BackendAccess::releaseThreadRegistry();
        QLoggingCategory::setFilterRules(QStringLiteral("qt.core.qobject.connect.warning=false"));
    }
    void cleanup() { Vorlix::BackendAccess::releaseThreadRegistry(); }

    void figures_data();
    void figures();
    void hostFileSystems();
    void followsAccessibility();
    void refresh();
};

void TestFreeSpace::figures_data()
{
    QTest::addColumn<QString>("udi");
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("free");
    QTest::addColumn<qint64>("available");
    QTest::addRow("not mounted") << QStringLiteral(P "/stick") << qint64(-1) << qint64(-1)
                                 << qint64(-1);
    // Each figure stands alone: a given total of 1000 is reported while the other two stay at -1.
    QTest::addRow("one key given")
        << QStringLiteral(P "/partial") << qint64(1000) << qint64(-1) << qint64(-1);
    QTest::addRow("no keys, the host's root")
        << QStringLiteral(P "/root") << qint64(-1) << qint64(-1) << qint64(-1);
}

void TestFreeSpace::figures()
{
    QFETCH(QString, udi);
    QFETCH(qint64, total);
    QFETCH(qint64, free);
    QFETCH(qint64, available);
    Device device(udi);
    auto *access = device.as<StorageAccess>();
    QVERIFY(access);
    QCOMPARE(access->bytesTotal(), total);
    QCOMPARE(access->bytesFree(), free);
    QCOMPARE(access->bytesAvailable(), available);
    // The result depends on the total alone: /partial gives true with 1000, although its other
    // figures are unknown, and a total of -1 gives false.
    QCOMPARE(access->refreshSpace(), total >= 0);
}

// The live backend's reading: the file system mounted exactly there, as QStorageInfo sees it.
void TestFreeSpace::hostFileSystems()
{
    const QStorageInfo root = QStorageInfo::root();
    QVERIFY(root.isValid());
    const Vorlix::Ifaces::FileSystemSpace space
        = Vorlix::Ifaces::StorageAccess::spaceOfMountPoint(QStringLiteral("/"));
    // Just the total is compared exactly, since free space can change between the two readings.
    // For the others the order is checked: what is available never exceeds what is free.
    QCOMPARE(space.total, root.bytesTotal());
    QVERIFY(space.available >= 0 && space.free >= space.available);
    // A directory that is no mount point would give the figures of the file system above it.
    QVERIFY(QStorageInfo(QStringLiteral(VORLIX_TEST_DATA_DIR)).rootPath()
        != QStringLiteral(VORLIX_TEST_DATA_DIR));
    QCOMPARE(Vorlix::Ifaces::StorageAccess::spaceOfMountPoint(QStringLiteral(VORLIX_TEST_DATA_DIR))
                 .total,
        qint64(-1));
    QCOMPARE(Vorlix::Ifaces::StorageAccess::spaceOfMountPoint(QStringLiteral("/no/such/dir")).total,
        qint64(-1));
    QCOMPARE(Vorlix::Ifaces::StorageAccess::spaceOfMountPoint(QString()).total, qint64(-1));
}

// Mounting and unmounting read the figures again and announce them; a receiver of the change
// of accessibility that reads them at once already gets the new ones.
void TestFreeSpace::followsAccessibility()
{
    Device device(QStringLiteral(P "/stick"));
    auto *access = device.as<StorageAccess>();
    QVERIFY(access);
    QList<qint64> seenByEarlyReceiver;
    // Connected before the mount, so the handler runs during setup() and teardown(). It notes
    // 2500000000 and then -1, which shows that the figures are renewed before this signal arrives.
    connect(access, &StorageAccess::accessibilityChanged, this,
        [&] { seenByEarlyReceiver.append(access->bytesAvailable()); });
    QCOMPARE(access->bytesTotal(), qint64(-1));
    QSignalSpy changed(access, &StorageAccess::spaceChanged);

    QVERIFY(access->setup());
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral(P "/stick"));
    QCOMPARE(access->bytesTotal(), qint64(8000000000));
    QCOMPARE(access->bytesFree(), qint64(3000000000));
    QCOMPARE(access->bytesAvailable(), qint64(2500000000));

    QVERIFY(access->teardown());
    QCOMPARE(changed.count(), 2);
    QCOMPARE(access->bytesAvailable(), qint64(-1));
    QCOMPARE(seenByEarlyReceiver, (QList<qint64> { 2500000000, -1 }));
}

// A file system fills without telling: refreshSpace() reads again, and announces only a change.
void TestFreeSpace::refresh()
{
    Device device(QStringLiteral(P "/stick"));
    auto *access = device.as<StorageAccess>();
    QVERIFY(access);
    QVERIFY(access->setup());
    QCOMPARE(access->bytesAvailable(), qint64(2500000000));
    // Made after setup(), so the signal sent for mounting is not counted.
    QSignalSpy changed(access, &StorageAccess::spaceChanged);
    // Changes the value behind the frontend's back, as a program writing files would.
    QVERIFY(fakeDeviceOf(device)->setProperty(QStringLiteral("bytesAvailable"), 1000));
    QCOMPARE(access->bytesAvailable(), qint64(2500000000)); // as last read
    QVERIFY(access->refreshSpace());
    QCOMPARE(access->bytesAvailable(), qint64(1000));
    QCOMPARE(changed.count(), 1);
    // The second reading finds 1000 again: it succeeds, but the count of signals stays at 1.
    QVERIFY(access->refreshSpace());
    QCOMPARE(changed.count(), 1);
}

QTEST_GUILESS_MAIN(TestFreeSpace)
#include "tst_freespace.moc"
