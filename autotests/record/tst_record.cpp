#include "answers.h"
#include "sysfstrees.h"

#if VORLIX_BACKEND_UDEV
#include <Vorlix/private/udev/udevbackend.h>
#endif
#include "devicerecorder_p.h"
#include "record.h"
#include "recordmappings_p.h"

#include <Vorlix/Device>
#include <Vorlix/GenericInterface>
#include <Vorlix/Battery>
#include <Vorlix/NetworkShare>
#include <Vorlix/OpticalDisc>
#include <Vorlix/Processor>
#include <Vorlix/StorageDrive>
#include <Vorlix/StorageAccess>
#include <Vorlix/StorageVolume>
#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakemanager.h>

#include "testhelpers.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <unistd.h>

using Vorlix::Backends::Fake::FakeDevice;
using Vorlix::Backends::Fake::FakeManager;

#define P VORLIX_FAKE_UDI_PREFIX

using Properties = QMap<QString, QVariant>;
using Machine = QMap<QString, Properties>;

namespace
{
struct Outcome
{
    int exitCode = -1;
    QString out;
    QString err;
};

Outcome record(const QStringList &arguments)
{
    Outcome outcome;
    QTextStream out(&outcome.out);
    QTextStream err(&outcome.err);
    outcome.exitCode = Vorlix::Record::run(arguments, out, err);
    return outcome;
}

// Reads a machine file the way the library does; the test fails on any warning (init()).
Machine load(const QString &path)
{
    Machine machine;
    FakeManager manager(nullptr, path);
    const QStringList udis = manager.allDevices();
    for (const QString &udi : udis) {
        QScopedPointer<QObject> object(manager.createDevice(udi));
        machine.insert(udi, qobject_cast<FakeDevice *>(object.data())->allProperties());
    }
    return machine;
}

QString text(const Properties &properties, const char *key)
{
    return properties.value(QLatin1String(key)).toString();
}

// The keys each typed interface reads from a fake device.
const QMap<QString, QStringList> &vocabulary()
{
    static const QMap<QString, QStringList> keys = {
        { QStringLiteral("Block"),
            { QStringLiteral("major"), QStringLiteral("minor"), QStringLiteral("device") } },
        { QStringLiteral("StorageDrive"),
            { QStringLiteral("bus"), QStringLiteral("driveType"), QStringLiteral("isRemovable"),
                QStringLiteral("isHotpluggable"), QStringLiteral("size"),
                QStringLiteral("timeDetected"), QStringLiteral("timeMediaDetected") } },
        { QStringLiteral("StorageVolume"),
            { QStringLiteral("isIgnored"), QStringLiteral("usage"), QStringLiteral("fsType"),
                QStringLiteral("label"), QStringLiteral("uuid"), QStringLiteral("size") } },
        { QStringLiteral("StorageAccess"),
            { QStringLiteral("isMounted"), QStringLiteral("mountPoint"),
                QStringLiteral("isIgnored"), QStringLiteral("isEncrypted") } },
        { QStringLiteral("OpticalDrive"),
            { QStringLiteral("supportedMedia"), QStringLiteral("readSpeed"),
                QStringLiteral("writeSpeed"), QStringLiteral("writeSpeeds") } },
        { QStringLiteral("OpticalDisc"),
            { QStringLiteral("availableContent"), QStringLiteral("discType"),
                QStringLiteral("isAppendable"), QStringLiteral("isBlank"),
                QStringLiteral("isRewritable"), QStringLiteral("capacity") } },
        { QStringLiteral("Processor"),
            { QStringLiteral("number"), QStringLiteral("maxSpeed"),
                QStringLiteral("canChangeFrequency"), QStringLiteral("instructionSets") } },
        { QStringLiteral("Battery"),
            { QStringLiteral("isPresent"), QStringLiteral("batteryType"),
                QStringLiteral("lastFullLevel"), QStringLiteral("currentLevel"),
                QStringLiteral("capacity"), QStringLiteral("isRechargeable"),
                QStringLiteral("isPowerSupply"), QStringLiteral("chargeState"),
                QStringLiteral("timeToEmpty"), QStringLiteral("timeToFull"),
                QStringLiteral("technology"), QStringLiteral("energy"),
                QStringLiteral("energyFull"), QStringLiteral("energyFullDesign"),
                QStringLiteral("energyRate"), QStringLiteral("voltage"),
                QStringLiteral("temperature"), QStringLiteral("serial"),
                QStringLiteral("remainingTime") } },
        { QStringLiteral("NetworkShare"), { QStringLiteral("type"), QStringLiteral("url") } },
    };
    return keys;
}

// What every record must be: a tree under one root, fake UDIs, and "interfaces" naming
// exactly the interfaces whose keys are there.
void checkShape(const Machine &machine, int devicesInFile)
{
    QCOMPARE(machine.size(), devicesInFile);
    QStringList roots;
    for (auto it = machine.cbegin(); it != machine.cend(); ++it) {
        const QString udi = it.key();
        const Properties &properties = it.value();
        QVERIFY2(udi.startsWith(QStringLiteral(P "/")), qPrintable(udi));
        const QString parent = text(properties, "parent");
        if (parent.isEmpty()) {
            roots.append(udi);
        } else {
            QVERIFY2(machine.contains(parent), qPrintable(udi + QLatin1String(" -> ") + parent));
        }
        const QStringList listed
            = text(properties, "interfaces").split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString &interface : listed) {
            QVERIFY2(
                vocabulary().contains(interface), qPrintable(udi + QLatin1Char(' ') + interface));
            const QStringList keys = vocabulary().value(interface);
            const bool hasKey = std::any_of(keys.begin(), keys.end(),
                [&](const QString &key) { return properties.contains(key); });
            QVERIFY2(hasKey,
                qPrintable(udi + QLatin1String(" lists ")
                    + interface + QLatin1String(" without its keys")));
        }
        for (auto key = properties.keyBegin(); key != properties.keyEnd(); ++key) {
            bool typed = false;
            bool covered = false;
            for (auto v = vocabulary().cbegin(); v != vocabulary().cend(); ++v) {
                if (v.value().contains(*key)) {
                    typed = true;
                    covered = covered || listed.contains(v.key());
                }
            }
            QVERIFY2(!typed || covered,
                qPrintable(
                    udi + QLatin1String(" has ") + *key + QLatin1String(" but not its interface")));
        }
    }
    QCOMPARE(roots, QStringList { QStringLiteral(P "/computer") });
}

QByteArray runTool(const QString &program, const QStringList &arguments, bool *found)
{
    *found = !QStandardPaths::findExecutable(program).isEmpty()
        || !QStandardPaths::findExecutable(
            program, { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin") })
                .isEmpty();
    if (!*found) {
        return QByteArray();
    }
    QProcess process;
    QString path = QStandardPaths::findExecutable(program);
    if (path.isEmpty()) {
        path = QStandardPaths::findExecutable(
            program, { QStringLiteral("/usr/sbin"), QStringLiteral("/sbin") });
    }
    process.start(path, arguments);
    if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        *found = false;
        return QByteArray();
    }
    return process.readAllStandardOutput();
}

bool isVirtualMemoryDiskName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^(loop|ram|zram)\\d+$"));
    return re.match(name).hasMatch();
}

// lsblk's tree flattened to one object per kernel name.
QMap<QString, QJsonObject> lsblkDevices(const QByteArray &json)
{
    QMap<QString, QJsonObject> result;
    std::function<void(const QJsonArray &)> walk = [&](const QJsonArray &devices) {
        for (const QJsonValue &value : devices) {
            const QJsonObject device = value.toObject();
            result.insert(device.value(QLatin1String("kname")).toString(), device);
            walk(device.value(QLatin1String("children")).toArray());
        }
    };
    walk(QJsonDocument::fromJson(json).object().value(QLatin1String("blockdevices")).toArray());
    return result;
}

QString jsonText(const QJsonValue &value)
{
    return value.isDouble() ? QString::number(qint64(value.toDouble())) : value.toString();
}

// A small machine tree under a temporary directory, written file by file.
class Tree
{
public:
    explicit Tree(const QString &base)
        : m_base(base)
    {
    }
    void file(const QString &path, const QByteArray &content)
    {
        const QString full = m_base + QLatin1Char('/') + path;
        QDir().mkpath(QFileInfo(full).path());
        QFile f(full);
        QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(full));
        f.write(content);
    }
    void link(const QString &path, const QByteArray &target)
    {
        const QString full = m_base + QLatin1Char('/') + path;
        QDir().mkpath(QFileInfo(full).path());
        QCOMPARE(::symlink(target.constData(), QFile::encodeName(full).constData()), 0);
    }
    // A block device whose sysfs directory is @p devicePath, reached as /sys/block/NAME.
    void block(const QString &name, const QString &devicePath, const QByteArray &dev,
        const QByteArray &sectors, const QByteArray &removable)
    {
        const QString dir = QStringLiteral("sys") + devicePath;
        file(dir + QLatin1String("/dev"), dev + '\n');
        file(dir + QLatin1String("/size"), sectors + '\n');
        file(dir + QLatin1String("/removable"), removable + '\n');
        link(QStringLiteral("sys/block/") + name, ".." + devicePath.toUtf8());
    }
    void partition(const QString &devicePath, const QString &name, const QByteArray &number,
        const QByteArray &dev, const QByteArray &sectors)
    {
        const QString dir = QStringLiteral("sys") + devicePath + QLatin1Char('/') + name;
        file(dir + QLatin1String("/partition"), number + '\n');
        file(dir + QLatin1String("/dev"), dev + '\n');
        file(dir + QLatin1String("/size"), sectors + '\n');
    }

private:
    QString m_base;
};
}

class TestRecord : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();

    void arguments_data();
    void arguments();
    void toolWritesToStandardOutput();
    void mappings_data();
    void mappings();

    void thisMachineLoads();
    void thisMachineBlockDevices_data();
    void thisMachineBlockDevices();
    void thisMachineProcessors();
    void thisMachineMounts();

    void synthetic_data();
    void synthetic();
    void syntheticAll();
    void syntheticQueries_data();
    void syntheticQueries();
    void redacted_data();
    void redacted();
    void probedImages_data();
    void probedImages();

    void replaysFakeMachines_data();
    void replaysFakeMachines();
    void replaysEveryWord();
    void hostileTexts_data();
    void hostileTexts();
    void redactsRealisticMachine();
    void recordsSyntheticTrees_data();
    void recordsSyntheticTrees();
    void replaysLiveMachines_data();
    void replaysLiveMachines();

private:
    QString writeRecord(const QStringList &arguments, int *devices);
    void buildSyntheticTree(const QString &base);

    QTemporaryDir m_dir;
    QString m_thisMachine;
    int m_thisMachineDevices = 0;
    QString m_syntheticRoot;
    Machine m_synthetic;
    int m_fileCount = 0;
};

void TestRecord::initTestCase()
{
    QVERIFY(m_dir.isValid());
    int devices = 0;
    m_thisMachine = writeRecord({}, &m_thisMachineDevices);
    QVERIFY(!m_thisMachine.isEmpty());

    m_syntheticRoot = m_dir.filePath(QStringLiteral("synthetic"));
    buildSyntheticTree(m_syntheticRoot);
    const QString path = writeRecord({ QStringLiteral("--sysfs-root"), m_syntheticRoot }, &devices);
    QVERIFY(!path.isEmpty());
    m_synthetic = load(path);
    checkShape(m_synthetic, devices);
}

void TestRecord::init()
{
    // A recorded file must read without a single warning; the debug line of the reader is
    // fine. Storage access and optical frontends warn about the few relay signals that fake
    // interfaces leave undeclared, whatever machine they run on; that is no fault of a file.
    QTest::failOnWarning(
        QRegularExpression(QStringLiteral("^(?!QObject::connect: No such signal )")));
}

QString TestRecord::writeRecord(const QStringList &arguments, int *devices)
{
    const Outcome outcome = record(arguments);
    if (outcome.exitCode != 0 || !outcome.err.isEmpty()) {
        qWarning("record failed: %s", qPrintable(outcome.err));
        return QString();
    }
    *devices = int(outcome.out.count(QLatin1String("<device ")));
    const QString path = m_dir.filePath(QStringLiteral("record-%1.xml").arg(++m_fileCount));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return QString();
    }
    file.write(outcome.out.toUtf8());
    return path;
}

void TestRecord::arguments_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("out");
    QTest::addColumn<QString>("err");
    QTest::addRow("help") << QStringList { QStringLiteral("--help") } << 0
                          << QStringLiteral("Usage: vorlixctl record") << QString();
    QTest::addRow("short help") << QStringList { QStringLiteral("-h") } << 0
                                << QStringLiteral("--sysfs-root DIR") << QString();
    QTest::addRow("unknown option") << QStringList { QStringLiteral("--verbose") } << 2 << QString()
                                    << QStringLiteral("Unknown option 'verbose'");
    QTest::addRow("stray argument") << QStringList { QStringLiteral("mine.xml") } << 2 << QString()
                                    << QStringLiteral("unexpected argument 'mine.xml'");
    QTest::addRow("root without value") << QStringList { QStringLiteral("--sysfs-root") } << 2
                                        << QString() << QStringLiteral("Missing value");
    QTest::addRow("root not a directory")
        << QStringList { QStringLiteral("--sysfs-root"), QStringLiteral("/nonexistent/vorlix") }
        << 2 << QString() << QStringLiteral("/nonexistent/vorlix is not a directory");
}

void TestRecord::arguments()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, out);
    QFETCH(QString, err);
    const Outcome outcome = record(arguments);
    QCOMPARE(outcome.exitCode, exitCode);
    if (out.isEmpty()) {
        QVERIFY(outcome.out.isEmpty());
    } else {
        QVERIFY2(outcome.out.contains(out), qPrintable(outcome.out));
    }
    if (err.isEmpty()) {
        QVERIFY(outcome.err.isEmpty());
    } else {
        QVERIFY2(outcome.err.contains(err), qPrintable(outcome.err));
    }
}

void TestRecord::toolWritesToStandardOutput()
{
    QProcess process;
    process.start(QStringLiteral(VORLIXCTL_PATH),
        { QStringLiteral("record"), QStringLiteral("--sysfs-root"), m_syntheticRoot,
            QStringLiteral("--redact") });
    QVERIFY(process.waitForFinished(60000));
    QCOMPARE(process.exitCode(), 0);
    QCOMPARE(process.readAllStandardError(), QByteArray());
    const QByteArray xml = process.readAllStandardOutput();
    QVERIFY(xml.startsWith("<?xml"));
    QCOMPARE(QString::fromUtf8(xml),
        record({ QStringLiteral("--sysfs-root"), m_syntheticRoot, QStringLiteral("--redact") })
            .out);
}

void TestRecord::mappings_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("expected");
    const QString bus = QStringLiteral("bus");
    QTest::addRow("usb disk behind a scsi host")
        << bus
        << QStringLiteral("/sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/"
                          "6:0:0:0/block/sdb")
        << QStringLiteral("usb");
    QTest::addRow("firewire")
        << bus
        << QStringLiteral(
               "/sys/devices/pci0000:00/0000:05:00.0/fw1/fw1.0/host7/target7:0:0/7:0:0:0/block/sdc")
        << QStringLiteral("ieee1394");
    QTest::addRow("libata")
        << bus
        << QStringLiteral(
               "/sys/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda")
        << QStringLiteral("sata");
    QTest::addRow("scsi host")
        << bus
        << QStringLiteral(
               "/sys/devices/pci0000:00/0000:00:10.0/host2/target2:0:0/2:0:0:0/block/sda")
        << QStringLiteral("scsi");
    QTest::addRow("nvme")
        << bus
        << QStringLiteral("/sys/devices/pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/nvme0n1")
        << QStringLiteral("platform");
    QTest::addRow("virtio") << bus
                            << QStringLiteral(
                                   "/sys/devices/pci0000:00/0000:00:02.0/virtio1/block/vda")
                            << QStringLiteral("platform");
    QTest::addRow("usb in a name is no usb")
        << bus << QStringLiteral("/sys/devices/virtual/block/usbstick0")
        << QStringLiteral("platform");

    const QString url = QStringLiteral("url");
    QTest::addRow("nfs") << url << QStringLiteral("nfs4 fileserver:/export/home")
                         << QStringLiteral("nfs://fileserver/export/home");
    QTest::addRow("nfs root export")
        << url << QStringLiteral("nfs fileserver:/") << QStringLiteral("nfs://fileserver/");
    QTest::addRow("nfs ipv6") << url << QStringLiteral("nfs [fd00::2]:/srv")
                              << QStringLiteral("nfs://[fd00::2]/srv");
    QTest::addRow("nfs without export") << url << QStringLiteral("nfs fileserver") << QString();
    QTest::addRow("cifs with blank") << url << QStringLiteral("cifs //nas/Public Share")
                                     << QStringLiteral("smb://nas/Public%20Share");
    QTest::addRow("cifs backslashes")
        << url << QStringLiteral("cifs \\\\nas\\music") << QStringLiteral("smb://nas/music");
    QTest::addRow("smb3 host only")
        << url << QStringLiteral("smb3 //nas") << QStringLiteral("smb://nas/");
    QTest::addRow("cifs not unc") << url << QStringLiteral("cifs nas/share") << QString();
    QTest::addRow("not a share") << url << QStringLiteral("ext4 /dev/sda1") << QString();

    const QString speed = QStringLiteral("ratedSpeed");
    QTest::addRow("GHz") << speed << QStringLiteral("Intel(R) Core(TM) i7-8550U CPU @ 1.80GHz")
                         << QStringLiteral("1800");
    QTest::addRow("MHz") << speed << QStringLiteral("Intel(R) Pentium(R) M processor @ 800MHz")
                         << QStringLiteral("800");
    QTest::addRow("no rating") << speed << QStringLiteral("AMD EPYC 7763 64-Core Processor")
                               << QStringLiteral("0");

    const QString sets = QStringLiteral("instructionSets");
    QTest::addRow("x86 flags") << sets
                               << QStringLiteral(
                                      "fpu mmx sse sse2 pni ssse3 sse4_1 sse4_2 3dnowprefetch")
                               << QStringLiteral("mmx,sse,sse2,sse3,sse4");
    QTest::addRow("3dnow") << sets << QStringLiteral("3dnow mmx 3dnowext")
                           << QStringLiteral("mmx,3dnow");
    QTest::addRow("no flags") << sets << QString() << QString();
}

void TestRecord::mappings()
{
    using namespace Vorlix::Record;
    QFETCH(QString, function);
    QFETCH(QString, input);
    QFETCH(QString, expected);
    QString actual;
    if (function == QLatin1String("bus")) {
        actual = Mapping::bus(input);
    } else if (function == QLatin1String("url")) {
        const qsizetype blank = input.indexOf(QLatin1Char(' '));
        actual = Mapping::shareUrl(input.left(blank), input.mid(blank + 1));
    } else if (function == QLatin1String("ratedSpeed")) {
        actual = QString::number(Mapping::ratedSpeed(input));
    } else {
        actual = Mapping::instructionSets(input.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                     .join(QLatin1Char(','));
    }
    QCOMPARE(actual, expected);
}

void TestRecord::thisMachineLoads()
{
    int devices = 0;
    const QString path = writeRecord({ QStringLiteral("--all") }, &devices);
    QVERIFY(!path.isEmpty());
    checkShape(load(m_thisMachine), m_thisMachineDevices);
    checkShape(load(path), devices);

    // And through the registry, as an application would see it.
    QStringList udis;
    setMachine(path);
    runInFreshThread([&udis] {
        const QList<Vorlix::Device> all = Vorlix::Device::allDevices();
        for (const Vorlix::Device &device : all) {
            if (device.isValid()) {
                udis.append(device.udi());
            }
        }
    });
    setMachine(QString());
    QCOMPARE(udis.size(), devices);
}

void TestRecord::thisMachineBlockDevices_data()
{
    QTest::addColumn<QStringList>("recordArguments");
    QTest::addColumn<QStringList>("lsblkArguments");
    QTest::addColumn<bool>("virtualDisks");
    const QStringList columns = { QStringLiteral("-J"), QStringLiteral("-b"), QStringLiteral("-o"),
        QStringLiteral("KNAME,PKNAME,MAJ:MIN,SIZE,TYPE,MOUNTPOINTS") };
    QTest::addRow("default") << QStringList() << columns << false;
    QTest::addRow("all") << QStringList { QStringLiteral("--all") }
                         << (QStringList { QStringLiteral("-a") } + columns) << true;
}

void TestRecord::thisMachineBlockDevices()
{
    QFETCH(QStringList, recordArguments);
    QFETCH(QStringList, lsblkArguments);
    QFETCH(bool, virtualDisks);
    bool found = false;
    const QByteArray json = runTool(QStringLiteral("lsblk"), lsblkArguments, &found);
    if (!found) {
        QSKIP("lsblk is not available here");
    }
    QMap<QString, QJsonObject> expected = lsblkDevices(json);
    if (!virtualDisks) {
        for (auto it = expected.begin(); it != expected.end();) {
            it = isVirtualMemoryDiskName(it.key()) ? expected.erase(it) : std::next(it);
        }
    }
    if (expected.isEmpty()) {
        QSKIP("this machine shows no block devices");
    }

    int devices = 0;
    const Machine machine = load(writeRecord(recordArguments, &devices));
    // Optical discs share the node of their drive; lsblk shows the drive only.
    QMap<QString, Properties> recorded;
    for (auto it = machine.cbegin(); it != machine.cend(); ++it) {
        const QString node = text(it.value(), "device");
        if (!node.isEmpty()
            && !text(it.value(), "interfaces").contains(QLatin1String("OpticalDisc"))) {
            recorded.insert(
                node.mid(int(qstrlen("/dev/"))).replace(QLatin1Char('/'), QLatin1Char('!')),
                it.value());
        }
    }
    QCOMPARE(recorded.keys(), expected.keys());

    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        const QString name = it.key();
        const QJsonObject lsblk = it.value();
        const Properties &device = recorded[name];
        QCOMPARE(text(device, "major") + QLatin1Char(':') + text(device, "minor"),
            lsblk.value(QLatin1String("maj:min")).toString());
        QCOMPARE(text(device, "size"), jsonText(lsblk.value(QLatin1String("size"))));
        if (!text(device, "interfaces").contains(QLatin1String("StorageDrive"))) {
            QCOMPARE(lsblk.value(QLatin1String("type")).toString(), QStringLiteral("part"));
            const Properties parent = machine.value(text(device, "parent"));
            QCOMPARE(text(parent, "device"),
                QLatin1String("/dev/") + lsblk.value(QLatin1String("pkname")).toString());
        }
        QStringList mountPoints;
        const QJsonArray points = lsblk.value(QLatin1String("mountpoints")).toArray();
        for (const QJsonValue &point : points) {
            if (point.isString() && point.toString() != QLatin1String("[SWAP]")) {
                mountPoints.append(point.toString());
            }
        }
        QCOMPARE(text(device, "isMounted") == QLatin1String("true"), !mountPoints.isEmpty());
        if (!mountPoints.isEmpty()) {
            QVERIFY2(mountPoints.contains(text(device, "mountPoint")),
                qPrintable(name + QLatin1String(": ") + text(device, "mountPoint")));
        }
    }
}

void TestRecord::thisMachineProcessors()
{
    bool found = false;
    const QByteArray nproc = runTool(QStringLiteral("nproc"), {}, &found);
    const QByteArray all = runTool(QStringLiteral("nproc"), { QStringLiteral("--all") }, &found);
    if (!found) {
        QSKIP("nproc is not available here");
    }
    if (nproc.trimmed() != all.trimmed()) {
        QSKIP("this process may use only some of the processors, so nproc does not count them all");
    }
    const Machine machine = load(m_thisMachine);
    QSet<QString> numbers;
    for (const Properties &device : machine) {
        if (text(device, "interfaces") == QLatin1String("Processor")) {
            numbers.insert(text(device, "number"));
        }
    }
    QCOMPARE(numbers.size(), nproc.trimmed().toInt());
}

void TestRecord::thisMachineMounts()
{
    bool found = false;
    const QByteArray json = runTool(QStringLiteral("findmnt"),
        { QStringLiteral("-J"), QStringLiteral("-l"), QStringLiteral("-o"),
            QStringLiteral("SOURCE,TARGET,FSTYPE,MAJ:MIN") },
        &found);
    if (!found) {
        QSKIP("findmnt is not available here");
    }
    const QJsonArray filesystems
        = QJsonDocument::fromJson(json).object().value(QLatin1String("filesystems")).toArray();
    const Machine machine = load(m_thisMachine);

    struct Mount
    {
        QString source, target, fsType, devno;
    };
    QList<Mount> mounts;
    for (const QJsonValue &value : filesystems) {
        const QJsonObject fs = value.toObject();
        QString source = fs.value(QLatin1String("source")).toString();
        source = source.left(source.indexOf(QLatin1Char('['))); // "/dev/sda1[/subdir]" of a bind
        mounts.append({ source, fs.value(QLatin1String("target")).toString(),
            fs.value(QLatin1String("fstype")).toString(),
            fs.value(QLatin1String("maj:min")).toString() });
    }

    int checkedVolumes = 0;
    QStringList shareMounts;
    for (const Mount &mount : std::as_const(mounts)) {
        if (QStringList { QStringLiteral("nfs"), QStringLiteral("nfs4"), QStringLiteral("cifs"),
                QStringLiteral("smb3") }
                .contains(mount.fsType)) {
            shareMounts.append(mount.target);
        }
    }
    QStringList recordedShares;
    for (auto it = machine.cbegin(); it != machine.cend(); ++it) {
        const Properties &device = it.value();
        const QString interfaces = text(device, "interfaces");
        if (interfaces.contains(QLatin1String("NetworkShare"))) {
            recordedShares.append(text(device, "mountPoint"));
            continue;
        }
        if (!interfaces.contains(QLatin1String("StorageAccess"))) {
            continue;
        }
        const QString devno = text(device, "major") + QLatin1Char(':') + text(device, "minor");
        QList<Mount> own;
        for (const Mount &mount : std::as_const(mounts)) {
            if (mount.devno == devno || mount.source == text(device, "device")) {
                own.append(mount);
            }
        }
        QCOMPARE(text(device, "isMounted") == QLatin1String("true"), !own.isEmpty());
        if (own.isEmpty()) {
            continue;
        }
        ++checkedVolumes;
        const auto at = std::find_if(own.cbegin(), own.cend(),
            [&](const Mount &mount) { return mount.target == text(device, "mountPoint"); });
        QVERIFY2(at != own.cend(),
            qPrintable(it.key() + QLatin1String(": ") + text(device, "mountPoint")));
        // blkid names the format, the kernel its driver: a FUSE driver, ntfs3, or the ext4
        // driver mounting an older ext format.
        const QString recordedType = text(device, "fsType");
        static const QRegularExpression ext(QStringLiteral("^ext[234]$"));
        const bool sameFormat = recordedType == at->fsType || at->fsType == QLatin1String("fuseblk")
            || (recordedType == QLatin1String("ntfs") && at->fsType == QLatin1String("ntfs3"))
            || (ext.match(recordedType).hasMatch() && ext.match(at->fsType).hasMatch());
        QVERIFY2(sameFormat, qPrintable(recordedType + QLatin1String(" mounted as ") + at->fsType));
    }
    // Every mounted block device is a recorded volume.
    for (const Mount &mount : std::as_const(mounts)) {
        if (!mount.source.startsWith(QLatin1String("/dev/")) || !QFileInfo(mount.source).exists()) {
            continue;
        }
        const bool known
            = std::any_of(machine.cbegin(), machine.cend(), [&](const Properties &device) {
                  // btrfs mounts carry a device number of their own, not the volume's.
                  return text(device, "isMounted") == QLatin1String("true")
                      && (text(device, "major") + QLatin1Char(':') + text(device, "minor")
                              == mount.devno
                          || text(device, "device") == mount.source);
              });
        const bool memoryDisk = isVirtualMemoryDiskName(QFileInfo(mount.source).fileName());
        QVERIFY2(
            known || memoryDisk, qPrintable(mount.source + QLatin1String(" on ") + mount.target));
    }
    std::sort(shareMounts.begin(), shareMounts.end());
    std::sort(recordedShares.begin(), recordedShares.end());
    QCOMPARE(recordedShares, shareMounts);
    if (checkedVolumes == 0 && shareMounts.isEmpty()) {
        QSKIP("no block device or share of this machine is mounted");
    }
}

void TestRecord::buildSyntheticTree(const QString &base)
{
    Tree t(base);
    t.file(QStringLiteral("sys/class/dmi/id/product_name"), "ThinkPad <X1> & \"Carbon\"\n");
    // A control character cannot be written in XML at all.
    t.file(QStringLiteral("sys/class/dmi/id/sys_vendor"), "LENO\x01VO\n");

    const QByteArray cpu = "vendor_id\t: GenuineIntel\n"
                           "model name\t: Intel(R) Core(TM) i7-8550U CPU @ 1.80GHz\n"
                           "cpu MHz\t\t: 2900.123\n"
                           "flags\t\t: fpu mmx sse sse2 pni ssse3 sse4_1 sse4_2 3dnowprefetch\n\n";
    t.file(QStringLiteral("proc/cpuinfo"), "processor\t: 0\n" + cpu + "processor\t: 1\n" + cpu);
    t.file(QStringLiteral("sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"), "4000000\n");
    t.file(QStringLiteral("sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_min_freq"), "400000\n");

    // A SATA disk with three partitions, each known through a different source.
    const QString sda = QStringLiteral(
        "/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/block/sda");
    t.block(QStringLiteral("sda"), sda, "8:0", "1000215216", "0");
    t.link(QStringLiteral("sys") + sda + QLatin1String("/device"), "../..");
    t.file(
        QStringLiteral("sys/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/vendor"),
        "ATA     \n");
    t.file(
        QStringLiteral("sys/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/model"),
        "Samsung SSD 860 \n");
    t.file(
        QStringLiteral("sys/devices/pci0000:00/0000:00:17.0/ata1/host0/target0:0:0/0:0:0:0/type"),
        "0\n");
    t.partition(sda, QStringLiteral("sda1"), "1", "8:1", "1048576");
    t.partition(sda, QStringLiteral("sda2"), "2", "8:2", "900000000");
    t.partition(sda, QStringLiteral("sda3"), "3", "8:3", "2048");
    t.link(QStringLiteral("dev/disk/by-uuid/ABCD-0123"), "../../sda1");
    t.link(QStringLiteral("dev/disk/by-label/EFI\\x20SYSTEM"), "../../sda1");
    t.link(QStringLiteral("dev/disk/by-label/OTHER"), "../../sda9");

    // A USB stick; its partition cannot be opened, udev's database knows it.
    const QString sdb = QStringLiteral(
        "/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/block/sdb");
    t.block(QStringLiteral("sdb"), sdb, "8:16", "62521344", "1");
    t.link(QStringLiteral("sys") + sdb + QLatin1String("/device"), "../..");
    t.file(QStringLiteral("sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/"
                          "6:0:0:0/vendor"),
        "SanDisk \n");
    t.file(
        QStringLiteral(
            "sys/devices/pci0000:00/0000:00:14.0/usb2/2-1/2-1:1.0/host6/target6:0:0/6:0:0:0/model"),
        "Cruzer Blade    \n");
    t.partition(sdb, QStringLiteral("sdb1"), "1", "8:17", "62519296");
    t.file(QStringLiteral("run/udev/data/b8:17"),
        "S:disk/by-uuid/1B2C-8F9A\nE:ID_FS_TYPE=vfat\nE:ID_FS_USAGE=filesystem\n"
        "E:ID_FS_LABEL=My_Disk\nE:ID_FS_LABEL_ENC=My\\x20Disk\nE:ID_FS_UUID=1B2C-8F9A\n");

    // A DVD writer with a rewritable disc in it.
    const QString sr0 = QStringLiteral(
        "/devices/pci0000:00/0000:00:17.0/ata2/host1/target1:0:0/1:0:0:0/block/sr0");
    t.block(QStringLiteral("sr0"), sr0, "11:0", "1400000", "1");
    t.link(QStringLiteral("sys") + sr0 + QLatin1String("/device"), "../..");
    t.file(
        QStringLiteral("sys/devices/pci0000:00/0000:00:17.0/ata2/host1/target1:0:0/1:0:0:0/type"),
        "5\n");
    t.file(
        QStringLiteral("sys/devices/pci0000:00/0000:00:17.0/ata2/host1/target1:0:0/1:0:0:0/vendor"),
        "HL-DT-ST\n");
    t.file(
        QStringLiteral("sys/devices/pci0000:00/0000:00:17.0/ata2/host1/target1:0:0/1:0:0:0/model"),
        "DVDRAM GH24NSD1 \n");
    t.file(QStringLiteral("proc/sys/dev/cdrom/info"),
        "CD-ROM information, Id: cdrom.c 3.20 2003/12/17\n\n"
        "drive name:\t\tsr1\tsr0\ndrive speed:\t\t24\t48\ndrive # of slots:\t1\t1\n"
        "Can write CD-R:\t\t0\t1\nCan write CD-RW:\t0\t1\nCan read DVD:\t\t1\t1\n"
        "Can write DVD-R:\t0\t1\nCan write DVD-RAM:\t0\t0\n\n");
    t.file(QStringLiteral("run/udev/data/b11:0"),
        "E:ID_CDROM=1\nE:ID_CDROM_DVD_PLUS_R=1\nE:ID_CDROM_DVD_PLUS_RW=1\n"
        "E:ID_CDROM_MEDIA=1\nE:ID_CDROM_MEDIA_DVD_PLUS_RW=1\nE:ID_CDROM_MEDIA_STATE=appendable\n"
        "E:ID_CDROM_MEDIA_TRACK_COUNT_DATA=1\nE:ID_FS_TYPE=udf\nE:ID_FS_USAGE=filesystem\n"
        "E:ID_FS_LABEL_ENC=BACKUP\nE:ID_FS_UUID=4f3a2b1c12345678\n");

    // An SD card, an NVMe disk with its hidden path device, a virtio disk and an empty loop.
    const QString mmc = QStringLiteral(
        "/devices/platform/soc/fe340000.mmc/mmc_host/mmc0/mmc0:aaaa/block/mmcblk0");
    t.block(QStringLiteral("mmcblk0"), mmc, "179:0", "31116288", "0");
    t.link(QStringLiteral("sys") + mmc + QLatin1String("/device"), "../..");
    t.file(QStringLiteral("sys/devices/platform/soc/fe340000.mmc/mmc_host/mmc0/mmc0:aaaa/type"),
        "SD\n");
    t.file(QStringLiteral("sys/devices/platform/soc/fe340000.mmc/mmc_host/mmc0/mmc0:aaaa/name"),
        "SD32G\n");
    t.partition(mmc, QStringLiteral("mmcblk0p1"), "1", "179:1", "31108096");
    const QString nvme
        = QStringLiteral("/devices/pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/nvme0n1");
    t.block(QStringLiteral("nvme0n1"), nvme, "259:0", "1000215216", "0");
    t.link(QStringLiteral("sys") + nvme + QLatin1String("/device"), "..");
    t.file(QStringLiteral("sys/devices/pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/model"),
        "WDC PC SN720 SDAPNTW-512G\n");
    const QString hidden
        = QStringLiteral("/devices/pci0000:00/0000:00:1d.0/0000:3d:00.0/nvme/nvme0/nvme0c0n1");
    t.block(QStringLiteral("nvme0c0n1"), hidden, "259:1", "1000215216", "0");
    t.file(QStringLiteral("sys") + hidden + QLatin1String("/hidden"), "1\n");
    const QString vda = QStringLiteral("/devices/pci0000:00/0000:00:02.0/virtio1/block/vda");
    t.block(QStringLiteral("vda"), vda, "254:0", "2097152", "0");
    t.link(QStringLiteral("sys") + vda + QLatin1String("/device"), "..");
    t.file(QStringLiteral("sys/devices/pci0000:00/0000:00:02.0/virtio1/vendor"), "0x1af4\n");
    t.block(
        QStringLiteral("loop0"), QStringLiteral("/devices/virtual/block/loop0"), "7:0", "0", "0");

    // A laptop battery, its charger and a mouse.
    const QString bat = QStringLiteral("sys/class/power_supply/BAT0/");
    const std::pair<const char *, QByteArray> battery[] = {
        { "type", "Battery" },
        { "present", "1" },
        { "status", "Charging" },
        { "energy_now", "30000000" },
        { "energy_full", "45000000" },
        { "energy_full_design", "50000000" },
        { "power_now", "15500000" },
        { "voltage_now", "12345000" },
        { "technology", "Li-ion" },
        { "serial_number", "SN-7781" },
        { "manufacturer", "SMP" },
        { "model_name", "5B10W13930" },
        { "capacity", "66" },
        { "temp", "312" },
    };
    for (const auto &entry : battery) {
        t.file(bat + QLatin1String(entry.first), entry.second + '\n');
    }
    t.file(QStringLiteral("sys/class/power_supply/AC/type"), "Mains\n");
    t.file(QStringLiteral("sys/class/power_supply/AC/online"), "1\n");
    const QString mouse = QStringLiteral("sys/class/power_supply/hidpp_battery_0/");
    const std::pair<const char *, QByteArray> mouseBattery[] = {
        { "type", "Battery" },
        { "scope", "Device" },
        { "present", "1" },
        { "capacity", "40" },
        { "status", "Discharging" },
        { "technology", "Unknown" },
        { "model_name", "MX Master 3" },
        { "serial_number", "4082-ab-cd" },
    };
    for (const auto &entry : mouseBattery) {
        t.file(mouse + QLatin1String(entry.first), entry.second + '\n');
    }

    // The bind mount of a subdirectory comes first; the whole volume is mounted at /.
    t.file(QStringLiteral("proc/self/mountinfo"),
        "20 1 0:19 / /proc rw - proc proc rw\n"
        "30 1 8:2 /data /srv/data rw,relatime - ext4 /dev/sda2 rw\n"
        "31 1 8:2 / / rw,relatime - ext4 /dev/sda2 rw\n"
        "32 31 8:17 / /media/alice/My\\040Disk rw,nosuid - vfat /dev/sdb1 rw\n"
        "33 31 11:0 / /media/alice/BACKUP ro - udf /dev/sr0 ro\n"
        "34 31 0:50 / /mnt/nfs rw - nfs4 fileserver:/export/home/alice rw,vers=4.2\n"
        "35 31 0:51 / /home/alice/share rw - cifs //nas.local/Public\\040Share rw\n"
        "36 31 0:52 / /mnt/smb3 rw - smb3 //[fe80::1]/home/bob rw\n");
}

void TestRecord::synthetic_data()
{
    QTest::addColumn<QString>("udi");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // null: the key must be absent
    auto row = [](const char *name, const char *udi, const char *key, const QString &expected) {
        QTest::addRow("%s", name) << QStringLiteral(P "/") + QLatin1String(udi)
                                  << QString(QLatin1String(key)) << expected;
    };
    const QString absent;
    const QString computer = QStringLiteral(P "/computer");

    row("computer name, escaped", "computer", "name", QStringLiteral("ThinkPad <X1> & \"Carbon\""));
    row("control character replaced", "computer", "vendor", QStringLiteral("LENO\uFFFDVO"));
    row("computer has no interfaces", "computer", "interfaces", absent);

    row("cpu name", "cpu/0", "name", QStringLiteral("Intel(R) Core(TM) i7-8550U CPU @ 1.80GHz"));
    row("cpu vendor", "cpu/0", "vendor", QStringLiteral("GenuineIntel"));
    row("cpu interfaces", "cpu/0", "interfaces", QStringLiteral("Processor"));
    row("cpu number", "cpu/1", "number", QStringLiteral("1"));
    row("cpufreq maximum", "cpu/0", "maxSpeed", QStringLiteral("4000"));
    row("cpufreq range", "cpu/0", "canChangeFrequency", QStringLiteral("true"));
    row("rated speed without cpufreq", "cpu/1", "maxSpeed", QStringLiteral("1800"));
    row("no frequency facts without cpufreq", "cpu/1", "canChangeFrequency", absent);
    row("instruction sets", "cpu/0", "instructionSets", QStringLiteral("mmx,sse,sse2,sse3,sse4"));

    row("disk parent", "block/sda", "parent", computer);
    row("disk interfaces", "block/sda", "interfaces", QStringLiteral("Block,StorageDrive"));
    row("disk numbers", "block/sda", "major", QStringLiteral("8"));
    row("disk node", "block/sda", "device", QStringLiteral("/dev/sda"));
    row("disk size in bytes", "block/sda", "size", QStringLiteral("512110190592"));
    row("sata bus", "block/sda", "bus", QStringLiteral("sata"));
    row("disk type", "block/sda", "driveType", QStringLiteral("disk"));
    row("fixed disk", "block/sda", "isRemovable", QStringLiteral("false"));
    row("not hotpluggable", "block/sda", "isHotpluggable", QStringLiteral("false"));
    row("scsi model", "block/sda", "name", QStringLiteral("Samsung SSD 860"));
    row("scsi vendor", "block/sda", "vendor", QStringLiteral("ATA"));

    row("partition parent", "block/sda1", "parent", QStringLiteral(P "/block/sda"));
    row("partition numbers", "block/sda1", "minor", QStringLiteral("1"));
    row("partition size", "block/sda1", "size", QStringLiteral("536870912"));
    row("label from by-label", "block/sda1", "label", QStringLiteral("EFI SYSTEM"));
    row("uuid from by-uuid", "block/sda1", "uuid", QStringLiteral("ABCD-0123"));
    row("usage unknown from links alone", "block/sda1", "usage", absent);
    row("unknown content is not accessible", "block/sda1", "interfaces",
        QStringLiteral("Block,StorageVolume"));
    row("type from the mount table", "block/sda2", "fsType", QStringLiteral("ext4"));
    row("mounted means a file system", "block/sda2", "usage", QStringLiteral("filesystem"));
    row("whole volume before bind mount", "block/sda2", "mountPoint", QStringLiteral("/"));
    row("mounted volume interfaces", "block/sda2", "interfaces",
        QStringLiteral("Block,StorageAccess,StorageVolume"));
    row("nothing known but the size", "block/sda3", "interfaces",
        QStringLiteral("Block,StorageVolume"));
    row("not mounted unknown", "block/sda3", "isMounted", absent);

    row("usb bus", "block/sdb", "bus", QStringLiteral("usb"));
    row("removable", "block/sdb", "isRemovable", QStringLiteral("true"));
    row("usb is hotpluggable", "block/sdb", "isHotpluggable", QStringLiteral("true"));
    row("usb vendor", "block/sdb", "vendor", QStringLiteral("SanDisk"));
    row("usb model", "block/sdb", "name", QStringLiteral("Cruzer Blade"));
    row("udev type", "block/sdb1", "fsType", QStringLiteral("vfat"));
    row("udev usage", "block/sdb1", "usage", QStringLiteral("filesystem"));
    row("udev label decoded", "block/sdb1", "label", QStringLiteral("My Disk"));
    row("udev uuid", "block/sdb1", "uuid", QStringLiteral("1B2C-8F9A"));
    row("mounted", "block/sdb1", "isMounted", QStringLiteral("true"));
    row("mount point unescaped", "block/sdb1", "mountPoint",
        QStringLiteral("/media/alice/My Disk"));

    row("optical type", "block/sr0", "driveType", QStringLiteral("cdrom"));
    row("optical interfaces", "block/sr0", "interfaces",
        QStringLiteral("Block,StorageDrive,OpticalDrive"));
    row("media from udev and the kernel table", "block/sr0", "supportedMedia",
        QStringLiteral("cdr,cdrw,dvd,dvdr,dvdplusr,dvdplusrw"));
    row("read speed in kB/s", "block/sr0", "readSpeed", QStringLiteral("8448"));
    row("no write speed known", "block/sr0", "writeSpeed", absent);
    row("disc parent", "block/sr0/disc", "parent", QStringLiteral(P "/block/sr0"));
    row("disc interfaces", "block/sr0/disc", "interfaces",
        QStringLiteral("Block,StorageAccess,StorageVolume,OpticalDisc"));
    row("disc node", "block/sr0/disc", "device", QStringLiteral("/dev/sr0"));
    row("disc type", "block/sr0/disc", "discType", QStringLiteral("dvd_plus_rw"));
    row("disc rewritable", "block/sr0/disc", "isRewritable", QStringLiteral("true"));
    row("disc appendable", "block/sr0/disc", "isAppendable", QStringLiteral("true"));
    row("disc not blank", "block/sr0/disc", "isBlank", QStringLiteral("false"));
    row("disc content", "block/sr0/disc", "availableContent", QStringLiteral("data"));
    row("disc capacity", "block/sr0/disc", "capacity", QStringLiteral("716800000"));
    row("disc file system", "block/sr0/disc", "fsType", QStringLiteral("udf"));
    row("disc mounted", "block/sr0/disc", "mountPoint", QStringLiteral("/media/alice/BACKUP"));

    row("sd card type", "block/mmcblk0", "driveType", QStringLiteral("sd_mmc"));
    row("sd card bus", "block/mmcblk0", "bus", QStringLiteral("platform"));
    row("sd card hotpluggable", "block/mmcblk0", "isHotpluggable", QStringLiteral("true"));
    row("sd card name", "block/mmcblk0", "name", QStringLiteral("SD32G"));
    row("sd card partition", "block/mmcblk0p1", "parent", QStringLiteral(P "/block/mmcblk0"));
    row("nvme model", "block/nvme0n1", "name", QStringLiteral("WDC PC SN720 SDAPNTW-512G"));
    row("nvme bus", "block/nvme0n1", "bus", QStringLiteral("platform"));
    row("hidden path device left out", "block/nvme0c0n1", "", absent);
    row("numeric vendor left out", "block/vda", "vendor", absent);
    row("loop left out", "block/loop0", "", absent);

    row("battery interfaces", "power_supply/BAT0", "interfaces", QStringLiteral("Battery"));
    row("battery name", "power_supply/BAT0", "name", QStringLiteral("5B10W13930"));
    row("battery vendor", "power_supply/BAT0", "vendor", QStringLiteral("SMP"));
    row("battery present", "power_supply/BAT0", "isPresent", QStringLiteral("true"));
    row("system battery", "power_supply/BAT0", "batteryType", QStringLiteral("primary"));
    row("powers the machine", "power_supply/BAT0", "isPowerSupply", QStringLiteral("true"));
    row("charging", "power_supply/BAT0", "chargeState", QStringLiteral("charging"));
    row("level in mWh", "power_supply/BAT0", "currentLevel", QStringLiteral("30000"));
    row("full level in mWh", "power_supply/BAT0", "lastFullLevel", QStringLiteral("45000"));
    row("health", "power_supply/BAT0", "capacity", QStringLiteral("90"));
    row("energy", "power_supply/BAT0", "energy", QStringLiteral("30"));
    row("energy full", "power_supply/BAT0", "energyFull", QStringLiteral("45"));
    row("energy design", "power_supply/BAT0", "energyFullDesign", QStringLiteral("50"));
    row("rate", "power_supply/BAT0", "energyRate", QStringLiteral("15.5"));
    row("voltage", "power_supply/BAT0", "voltage", QStringLiteral("12.345"));
    row("temperature", "power_supply/BAT0", "temperature", QStringLiteral("31.2"));
    row("technology number", "power_supply/BAT0", "technology", QStringLiteral("1"));
    row("rechargeable chemistry", "power_supply/BAT0", "isRechargeable", QStringLiteral("true"));
    row("serial", "power_supply/BAT0", "serial", QStringLiteral("SN-7781"));
    row("no time estimate given", "power_supply/BAT0", "timeToFull", absent);

    row("charger has no interface", "power_supply/AC", "interfaces", absent);
    row("charger name", "power_supply/AC", "name", QStringLiteral("AC"));
    row("charger kind", "power_supply/AC", "supplyType", QStringLiteral("mains"));
    row("charger online", "power_supply/AC", "online", QStringLiteral("true"));

    row("peripheral kind unknown", "power_supply/hidpp_battery_0", "batteryType", absent);
    row("peripheral powers nothing", "power_supply/hidpp_battery_0", "isPowerSupply",
        QStringLiteral("false"));
    row("percentage level", "power_supply/hidpp_battery_0", "currentLevel", QStringLiteral("40"));
    row("percentage full", "power_supply/hidpp_battery_0", "lastFullLevel", QStringLiteral("100"));
    row("unknown technology left out", "power_supply/hidpp_battery_0", "technology", absent);
    row("rechargeable not guessed", "power_supply/hidpp_battery_0", "isRechargeable", absent);
    row("no energy from a percentage", "power_supply/hidpp_battery_0", "energy", absent);

    row("nfs share", "share/0", "type", QStringLiteral("nfs"));
    row("nfs url", "share/0", "url", QStringLiteral("nfs://fileserver/export/home/alice"));
    row("share interfaces", "share/0", "interfaces", QStringLiteral("StorageAccess,NetworkShare"));
    row("share mounted", "share/0", "isMounted", QStringLiteral("true"));
    row("share mount point", "share/0", "mountPoint", QStringLiteral("/mnt/nfs"));
    row("cifs share", "share/1", "type", QStringLiteral("cifs"));
    row("cifs url", "share/1", "url", QStringLiteral("smb://nas.local/Public%20Share"));
    row("smb3 share", "share/2", "type", QStringLiteral("smb3"));
    row("smb3 ipv6 url", "share/2", "url", QStringLiteral("smb://[fe80::1]/home/bob"));
    row("only three shares", "share/3", "", absent);
}

void TestRecord::synthetic()
{
    QFETCH(QString, udi);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    if (key.isEmpty()) {
        QVERIFY2(!m_synthetic.contains(udi), qPrintable(udi));
        return;
    }
    QVERIFY2(m_synthetic.contains(udi), qPrintable(udi));
    const Properties properties = m_synthetic.value(udi);
    if (expected.isNull()) {
        QVERIFY2(!properties.contains(key), qPrintable(properties.value(key).toString()));
    } else {
        QCOMPARE(properties.value(key).toString(), expected);
    }
}

void TestRecord::syntheticAll()
{
    int devices = 0;
    const QString path = writeRecord(
        { QStringLiteral("--all"), QStringLiteral("--sysfs-root"), m_syntheticRoot }, &devices);
    const Machine machine = load(path);
    checkShape(machine, devices);
    QCOMPARE(machine.size(), m_synthetic.size() + 1);
    const Properties loop = machine.value(QStringLiteral(P "/block/loop0"));
    QCOMPARE(text(loop, "interfaces"), QStringLiteral("Block,StorageDrive"));
    QCOMPARE(text(loop, "size"), QStringLiteral("0"));
    QCOMPARE(text(loop, "bus"), QStringLiteral("platform"));
}

void TestRecord::syntheticQueries_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QStringList>("udis");
    auto row = [](const char *query, std::initializer_list<const char *> udis) {
        QStringList expected;
        for (const char *udi : udis) {
            expected.append(QStringLiteral(P "/") + QLatin1String(udi));
        }
        QTest::addRow("%s", query) << QString::fromLatin1(query) << expected;
    };
    row("StorageDrive.bus == 'Usb'", { "block/sdb" });
    row("StorageDrive.bus == 'Sata'", { "block/sda", "block/sr0" });
    row("StorageDrive.driveType == 'CdromDrive'", { "block/sr0" });
    row("StorageDrive.driveType == 'SdMmc'", { "block/mmcblk0" });
    row("StorageDrive.hotpluggable == true", { "block/mmcblk0", "block/sdb" });
    row("StorageDrive.removable == true", { "block/sdb", "block/sr0" });
    row("StorageDrive.inUse == true", { "block/sda", "block/sdb", "block/sr0" });
    row("Block.major == 8",
        { "block/sda", "block/sda1", "block/sda2", "block/sda3", "block/sdb", "block/sdb1" });
    row("StorageVolume.usage == 'FileSystem'", { "block/sda2", "block/sdb1", "block/sr0/disc" });
    row("StorageAccess.accessible == true",
        { "block/sda2", "block/sdb1", "block/sr0/disc", "share/0", "share/1", "share/2" });
    row("IS OpticalDrive", { "block/sr0" });
    row("OpticalDrive.supportedMedia  & 128", { "block/sr0" });
    row("OpticalDisc.discType == 'DvdPlusRewritable'", { "block/sr0/disc" });
    row("OpticalDisc.availableContent == 'Data'", { "block/sr0/disc" });
    row("Processor.maxSpeed == 4000", { "cpu/0" });
    row("Processor.instructionSets  & 8", { "cpu/0", "cpu/1" });
    row("Battery.type == 'PrimaryBattery'", { "power_supply/BAT0" });
    row("Battery.chargeState == 'Charging'", { "power_supply/BAT0" });
    row("Battery.chargePercent == 66", { "power_supply/BAT0" });
    row("Battery.technology == 'LithiumIon'", { "power_supply/BAT0" });
    row("Battery.powerSupply == false", { "power_supply/hidpp_battery_0" });
    row("Battery.chargePercent == 40", { "power_supply/hidpp_battery_0" });
    row("NetworkShare.type == 'Nfs'", { "share/0" });
    row("NetworkShare.type == 'Smb3'", { "share/2" });
}

// The recorded words mean to the library what the machine has: queried through the
// frontends of a registry, as an application would.
void TestRecord::syntheticQueries()
{
    QFETCH(QString, query);
    QFETCH(QStringList, udis);
    int devices = 0;
    const QString path = writeRecord({ QStringLiteral("--sysfs-root"), m_syntheticRoot }, &devices);
    QStringList found;
    setMachine(path);
    runInFreshThread([&] {
        const QList<Vorlix::Device> matches = Vorlix::Device::listFromQuery(query);
        for (const Vorlix::Device &device : matches) {
            found.append(device.udi());
        }
    });
    setMachine(QString());
    std::sort(found.begin(), found.end());
    std::sort(udis.begin(), udis.end());
    QCOMPARE(found, udis);
}

void TestRecord::redacted_data()
{
    QTest::addColumn<QString>("udi");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    auto row = [](const char *name, const char *udi, const char *key, const char *expected) {
        QTest::addRow("%s", name) << QStringLiteral(P "/") + QLatin1String(udi)
                                  << QString(QLatin1String(key)) << QString::fromUtf8(expected);
    };
    row("first label", "block/sda1", "label", "label1");
    row("uuid keeps its shape", "block/sda1", "uuid", "0000-0001");
    row("second label", "block/sdb1", "label", "label2");
    row("second uuid", "block/sdb1", "uuid", "0000-0002");
    row("user and label in mount point", "block/sdb1", "mountPoint", "/media/user1/label2");
    row("disc uuid", "block/sr0/disc", "uuid", "0000000000000003");
    row("disc mount point", "block/sr0/disc", "mountPoint", "/media/user1/label3");
    row("plain mount point kept", "block/sda2", "mountPoint", "/");
    row("battery serial", "power_supply/BAT0", "serial", "serial1");
    row("mouse serial", "power_supply/hidpp_battery_0", "serial", "serial2");
    row("user and host in share url", "share/0", "url", "nfs://host1/export/home/user1");
    row("home mount point", "share/1", "mountPoint", "/home/user1/share");
    row("user known from a url only", "share/2", "url", "smb://host3/home/user2");
    row("fixed mount point kept", "share/0", "mountPoint", "/mnt/nfs");
    row("unrelated values kept", "block/sdb1", "fsType", "vfat");
}

void TestRecord::redacted()
{
    QFETCH(QString, udi);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    const QStringList arguments
        = { QStringLiteral("--redact"), QStringLiteral("--sysfs-root"), m_syntheticRoot };
    const Outcome first = record(arguments);
    QCOMPARE(first.exitCode, 0);
    // Stable: the same machine gives the same file.
    QCOMPARE(record(arguments).out, first.out);
    for (const char *secret : { "alice", "My Disk", "EFI SYSTEM", "BACKUP", "ABCD-0123",
             "1B2C-8F9A", "4f3a2b1c12345678", "SN-7781", "4082-ab-cd" }) {
        QVERIFY2(!first.out.contains(QLatin1String(secret)), secret);
    }
    int devices = 0;
    const Machine machine = load(writeRecord(arguments, &devices));
    QCOMPARE(machine.size(), m_synthetic.size());
    QCOMPARE(text(machine.value(udi), qPrintable(key)), expected);
}

void TestRecord::probedImages_data()
{
    QTest::addColumn<QString>("tool");
    QTest::addColumn<QStringList>("toolArguments");
    QTest::addColumn<bool>("wholeDisk");
    QTest::addColumn<QString>("interfaces");
    QTest::addColumn<QString>("usage");
    QTest::addColumn<QString>("fsType");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("uuid");
    const QString uuid = QStringLiteral("0b1f3c4e-5a6b-4c7d-8e9f-a0b1c2d3e4f5");
    const QString volume = QStringLiteral("Block,StorageVolume");
    const QString access = QStringLiteral("Block,StorageAccess,StorageVolume");
    QTest::addRow("ext4 partition")
        << QStringLiteral("mkfs.ext4")
        << QStringList { QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-L"),
               QStringLiteral("a<b>&\"c"), QStringLiteral("-U"), uuid }
        << false << access << QStringLiteral("filesystem") << QStringLiteral("ext4")
        << QStringLiteral("a<b>&\"c") << uuid;
    QTest::addRow("swap partition")
        << QStringLiteral("mkswap")
        << QStringList { QStringLiteral("-q"), QStringLiteral("-L"), QStringLiteral("swap space"),
               QStringLiteral("-U"), uuid }
        << false << volume << QStringLiteral("other") << QStringLiteral("swap")
        << QStringLiteral("swap space") << uuid;
    QTest::addRow("empty partition")
        << QString() << QStringList() << false << volume << QStringLiteral("unused") << QString()
        << QString() << QString();
    QTest::addRow("ext4 on the whole disk")
        << QStringLiteral("mkfs.ext4")
        << QStringList { QStringLiteral("-q"), QStringLiteral("-F"), QStringLiteral("-U"), uuid }
        << true << QStringLiteral("Block,StorageAccess,StorageDrive,StorageVolume")
        << QStringLiteral("filesystem") << QStringLiteral("ext4") << QString() << uuid;
    QTest::addRow("empty whole disk")
        << QString() << QStringList() << true << QStringLiteral("Block,StorageDrive") << QString()
        << QString() << QString() << QString();
}

void TestRecord::probedImages()
{
    QFETCH(QString, tool);
    QFETCH(QStringList, toolArguments);
    QFETCH(bool, wholeDisk);
    QFETCH(QString, interfaces);
    QFETCH(QString, usage);
    QFETCH(QString, fsType);
    QFETCH(QString, label);
    QFETCH(QString, uuid);

    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    Tree t(dir.path());
    const QString disk = QStringLiteral(
        "/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0/host3/target3:0:0/3:0:0:0/block/sdc");
    const QString node = wholeDisk ? QStringLiteral("sdc") : QStringLiteral("sdc1");
    t.block(QStringLiteral("sdc"), disk, "8:32", "8192", "1");
    if (!wholeDisk) {
        t.partition(disk, QStringLiteral("sdc1"), "1", "8:33", "8192");
    }
    // The image stands where the device node would be; libblkid reads files and devices alike.
    const QString image = dir.filePath(QStringLiteral("dev/") + node);
    t.file(QStringLiteral("dev/") + node, QByteArray(4 * 1024 * 1024, '\0'));
    if (!tool.isEmpty()) {
        bool found = false;
        runTool(tool, toolArguments + QStringList { image }, &found);
        if (!found) {
            QSKIP("the tool that makes this image is not available here");
        }
    }

    int devices = 0;
    const Machine machine
        = load(writeRecord({ QStringLiteral("--sysfs-root"), dir.path() }, &devices));
    checkShape(machine, devices);
    const Properties volume = machine.value(QStringLiteral(P "/block/") + node);
    QCOMPARE(text(volume, "interfaces"), interfaces);
    QCOMPARE(text(volume, "usage"), usage);
    QCOMPARE(text(volume, "fsType"), fsType);
    QCOMPARE(text(volume, "label"), label);
    QCOMPARE(text(volume, "uuid"), uuid);
    QCOMPARE(volume.contains(QStringLiteral("isMounted")),
        interfaces.contains(QLatin1String("StorageAccess")));
}

namespace
{
// The registry of each thread reads VORLIX_FAKEHW once; the live backend's monitors and
// timers want a QThread with its event dispatcher.
template<typename F>
void inThread(F body)
{
    QScopedPointer<QThread> thread(QThread::create(body));
    thread->start();
    thread->wait();
}

struct Replay
{
    Answers before;
    Answers after;
    QString file;
    QString again; // the record of the record
};

// Records the machine @p source in one thread and replays the record in another: each
// registry reads VORLIX_FAKEHW once, when its thread first asks.
Replay replay(const QString &source, const QString &recordPath,
    const Vorlix::Record::RecordingOptions &options = {},
    const std::function<void()> &before = nullptr)
{
    Replay result;
    setMachine(source);
    inThread([&] {
        if (before) {
            before();
        }
        result.before = askEverything();
        result.file = Vorlix::Record::recordDevices(options).toXml();
    });
    QFile file(recordPath);
    if (!file.open(QIODevice::WriteOnly) || file.write(result.file.toUtf8()) < 0) {
        qWarning("cannot write %s", qPrintable(recordPath));
        return result;
    }
    file.close();
    setMachine(recordPath);
    inThread([&] {
        result.after = askEverything();
        result.again = Vorlix::Record::recordDevices(options).toXml();
    });
    return result;
}

// Every generic property of the recorded machine survives as text, but for the keys that
// the fake backend reads from a device offering those interfaces.
QString lostGenericProperties(const Answers &before, const Answers &after)
{
    QString lost;
    for (auto device = before.generic.cbegin(); device != before.generic.cend(); ++device) {
        const QStringList reserved = machineFileKeys(before.interfaces.value(device.key()));
        const QMap<QString, QString> replayed = after.generic.value(device.key());
        for (auto it = device.value().cbegin(); it != device.value().cend(); ++it) {
            const QString expected = Vorlix::Record::toXmlText(it.value());
            if (!reserved.contains(it.key()) && replayed.value(it.key()) != expected) {
                lost += QStringLiteral("\n  %1 %2: \"%3\" became \"%4\"")
                            .arg(device.key(), it.key(), it.value(), replayed.value(it.key()));
            }
        }
    }
    return lost;
}
}

void TestRecord::replaysFakeMachines_data()
{
    QTest::addColumn<QString>("source");
    QTest::addColumn<bool>("keepOwnTexts");
    QStringList files;
    const QDir examples(QStringLiteral(VORLIX_EXAMPLES_DIR));
    for (const QString &name : examples.entryList({ QStringLiteral("*.xml") })) {
        files.append(examples.filePath(name));
    }
    const QDir data(QStringLiteral(VORLIX_TEST_DATA_DIR));
    for (const QString &name : data.entryList({ QStringLiteral("*.xml") })) {
        files.append(data.filePath(name));
    }
    for (const QString &file : std::as_const(files)) {
        const QByteArray name = QFileInfo(file).fileName().toUtf8();
        QTest::addRow("%s", name.constData()) << file << true;
        QTest::addRow("%s, recorder's words", name.constData()) << file << false;
    }
}

void TestRecord::replaysFakeMachines()
{
    QFETCH(QString, source);
    QFETCH(bool, keepOwnTexts);
    const Replay result = replay(source, m_dir.filePath(QStringLiteral("replay.xml")),
        Vorlix::Record::RecordingOptions { keepOwnTexts });
    QVERIFY(!result.before.lines.isEmpty());
    QVERIFY2(result.after.lines == result.before.lines,
        qPrintable(differences(result.before.lines, result.after.lines)));
    const QString lost = lostGenericProperties(result.before, result.after);
    QVERIFY2(lost.isEmpty(), qPrintable(lost));
    // A record replays as itself, so recording it again changes nothing.
    QCOMPARE(result.again, result.file);
}

// Every word of every mapped key and bit list, written by the recorder itself.
void TestRecord::replaysEveryWord()
{
    QString xml = QStringLiteral("<machine>\n");
    int n = 0;
    auto device = [&](const QString &interfaces, const QMap<QString, QString> &keys) {
        xml += QStringLiteral("<device udi=\"" P "/d%1\">").arg(++n, 3, 10, QLatin1Char('0'));
        xml += QStringLiteral("<property key=\"interfaces\">%1</property>").arg(interfaces);
        for (auto it = keys.cbegin(); it != keys.cend(); ++it) {
            xml += QStringLiteral("<property key=\"%1\">%2</property>").arg(it.key(), it.value());
        }
        xml += QStringLiteral("</device>\n");
    };
    auto each = [&](const char *interfaces, const char *key, const char *words) {
        for (const QString &word : QString::fromLatin1(words).split(QLatin1Char(' '))) {
            device(QLatin1String(interfaces), { { QLatin1String(key), word } });
        }
    };
    each("Block,StorageDrive", "bus", "ide usb ieee1394 scsi sata other");
    each("Block,StorageDrive", "driveType",
        "disk cdrom floppy tape compact_flash memory_stick smart_media sd_mmc other");
    each("Block,StorageVolume", "usage", "filesystem partitiontable raid unused encrypted other");
    each("Block,StorageVolume,OpticalDisc", "discType",
        "cd_rom cd_r cd_rw dvd_rom dvd_ram dvd_r dvd_rw dvd_plus_r dvd_plus_rw dvd_plus_r_dl "
        "dvd_plus_rw_dl bd_rom bd_r bd_re hddvd_rom hddvd_r hddvd_rw other");
    each("Block,StorageVolume,OpticalDisc", "availableContent",
        "audio,data,vcd,svcd,videodvd audio");
    each("Block,StorageDrive,OpticalDrive", "supportedMedia",
        "cdr,cdrw,dvd,dvdr,dvdrw,dvdram,dvdplusr,dvdplusrw,dvdplusrdl,dvdplusrwdl,bd,bdr,bdre,"
        "hddvd,hddvdr,hddvdrw dvdplusrdl");
    each("Battery", "batteryType",
        "pda ups primary mouse keyboard keyboard_mouse camera gaminginput bluetooth tablet other");
    each("Battery", "chargeState", "charging discharging fullyCharged noCharge");
    each("Processor", "instructionSets", "mmx,sse,sse2,sse3,sse4,3dnow,altivec sse4,altivec");
    each("NetworkShare", "type", "nfs cifs smb3 other");
    each("Camera", "accessMethod", "usb ptp");
    each("Camera", "gphotoSupport", "true false");
    device(QStringLiteral("Battery"),
        { { QStringLiteral("currentLevel"), QStringLiteral("-7") },
            { QStringLiteral("lastFullLevel"), QStringLiteral("3") },
            { QStringLiteral("energy"), QStringLiteral("0.1") },
            { QStringLiteral("voltage"), QStringLiteral("1e-310") },
            { QStringLiteral("energyRate"), QStringLiteral("nan") },
            { QStringLiteral("temperature"), QStringLiteral("-inf") },
            { QStringLiteral("timeToEmpty"), QStringLiteral("-9223372036854775808") } });
    device(QStringLiteral("Block,StorageDrive"),
        { { QStringLiteral("size"), QStringLiteral("18446744073709551615") },
            { QStringLiteral("timeDetected"), QStringLiteral("2024-05-14T09:30:12.345+02:00") },
            { QStringLiteral("timeMediaDetected"), QStringLiteral("2024-05-14T07:30:12Z") } });
    device(QStringLiteral("Block,StorageDrive,OpticalDrive"),
        { { QStringLiteral("writeSpeeds"), QStringLiteral("1,,99999999999,-4") } });
    device(QStringLiteral("PortableMediaPlayer"),
        { { QStringLiteral("supportedProtocols"), QStringLiteral("  mtp ,  ums  ") },
            { QStringLiteral("supportedDrivers"), QStringLiteral(",") } });
    device(QStringLiteral("NetworkShare"),
        { { QStringLiteral("url"), QStringLiteral("smb://nas/Public Share/%C3%A9t%C3%A9") } });
    xml += QStringLiteral("</machine>\n");

    const QString source = m_dir.filePath(QStringLiteral("words.xml"));
    QFile file(source);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(xml.toUtf8());
    file.close();
    const Replay result = replay(source, m_dir.filePath(QStringLiteral("words-replay.xml")),
        Vorlix::Record::RecordingOptions { false });
    QCOMPARE(result.before.interfaces.size(), n);
    QVERIFY2(result.after.lines == result.before.lines,
        qPrintable(differences(result.before.lines, result.after.lines)));
}

// Texts that XML cannot carry as they are, set at run time where a machine file could not
// hold them. The record must read back without a warning, with each character that XML 1.0
// forbids replaced by U+FFFD and everything else kept.
void TestRecord::hostileTexts_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");
    const QString replacement(QChar::ReplacementCharacter);
    QTest::addRow("markup") << QStringLiteral("<a href=\"x\">&amp;</a> ]]> '")
                            << QStringLiteral("<a href=\"x\">&amp;</a> ]]> '");
    QTest::addRow("only blanks") << QStringLiteral("   ") << QStringLiteral("   ");
    QTest::addRow("only a line feed") << QStringLiteral("\n") << QStringLiteral("\n");
    QTest::addRow("carriage returns")
        << QStringLiteral("a\r\nb\rc\r") << QStringLiteral("a\r\nb\rc\r");
    QTest::addRow("blanks at both ends") << QStringLiteral("  a  ") << QStringLiteral("  a  ");
    QTest::addRow("tab") << QStringLiteral("\ta") << QStringLiteral("\ta");
    QTest::addRow("control characters") << QString::fromLatin1("a\x01"
                                                               "b\x1b"
                                                               "[0m\x7f")
                                        << QStringLiteral("a") + replacement + QStringLiteral("b")
            + replacement + QStringLiteral("[0m\x7f");
    QTest::addRow("nul") << QString(QChar(0)) + QStringLiteral("x")
                         << replacement + QStringLiteral("x");
    QTest::addRow("lone surrogates") << QString(QChar(0xD800)) + QStringLiteral("a") + QChar(0xDC00)
                                     << replacement + QStringLiteral("a") + replacement;
    QTest::addRow("non-characters")
        << QString(QChar(0xFFFE)) + QChar(0xFFFF) << replacement + replacement;
    QTest::addRow("beyond the BMP")
        << QStringLiteral("\U0001F4BE disk") << QStringLiteral("\U0001F4BE disk");
}

void TestRecord::hostileTexts()
{
    QFETCH(QString, value);
    QFETCH(QString, expected);
    const QString udi = QStringLiteral(P "/usb_stick_volume");
    const auto change = [&] {
        Vorlix::Device device(udi);
        QVERIFY(device.isValid());
        auto *fake = fakeDeviceOf(device);
        fake->setProperty(QStringLiteral("label"), value);
        fake->setProperty(QStringLiteral("mountPoint"), value);
        fake->setProperty(value, value); // a generic property with that key
    };
    const Replay result = replay(QStringLiteral(VORLIX_EXAMPLES_DIR "/laptop.xml"),
        m_dir.filePath(QStringLiteral("hostile.xml")), {}, change);
    QVERIFY(result.file.contains(QLatin1String("<machine>")));
    setMachine(m_dir.filePath(QStringLiteral("hostile.xml")));
    QString label;
    QString filePath;
    QVariant generic;
    inThread([&] {
        Vorlix::Device device(udi);
        label = device.as<Vorlix::StorageVolume>()->label();
        filePath = device.as<Vorlix::StorageAccess>()->filePath();
        generic = device.as<Vorlix::GenericInterface>()->property(expected);
    });
    QCOMPARE(label, expected);
    QCOMPARE(filePath, expected);
    QCOMPARE(generic.toString(), expected);
}

void TestRecord::redactsRealisticMachine()
{
    const QStringList plain = { QStringLiteral("--machine"), testData("record-realistic.xml") };
    const QStringList redacting = plain + QStringList { QStringLiteral("--redact") };
    const Outcome recorded = record(plain);
    const Outcome redacted = record(redacting);
    QCOMPARE(redacted.exitCode, 0);
    QCOMPARE(record(redacting).out, redacted.out); // the placeholders are stable

    // Everything in the recording that tells who owns the machine, or which one it is.
    static const char *const secrets[] = { "alice", "alice-thinkpad", "alice--thinkpad", "PF3XK2LM",
        "4c4c4544-0042-3510-8051-b7c04f4e3732", "L1HF23X00AB", "ACME-IT-004711", "S64KNX0T512345",
        "002538b921b2c3d4", "9b1e2f5a-7c3d-4e8f-a1b2-c3d4e5f60718", "1b2c-8f9a", "SYSTEM_DRV",
        "0d4c3b2a-1f0e-4d9c-8b7a-6f5e4d3c2b1a", "6a8e1c2d-3b4f-4a5e-9c8d-7e6f5a4b3c2d",
        "6a8e1c2d3b4f4a5e9c8d7e6f5a4b3c2d", "f3e2d1c0-b9a8-4765-9432-10fedcba9876",
        "4C530001230213105165", "Photos", "64a1-f00d", "3f2b8c1a:9d4e5f60", "41167", "4082-ab-cd",
        "e4:5f:01:2a:3b:4c", "a0:b1:c2:d3:e4:f5", "nas.home.lan", "fileserver", "example.org" };
    for (const char *secret : secrets) {
        QVERIFY2(recorded.out.contains(QLatin1String(secret), Qt::CaseInsensitive), secret);
        QVERIFY2(!redacted.out.contains(QLatin1String(secret), Qt::CaseInsensitive), secret);
    }
    // What identifies nobody stays.
    static const char *const kept[] = { "ThinkPad T14 Gen 3", ">/boot/efi<", ">/<",
        "c12a7328-f81f-11d2-ba4b-00a0c93ec93b", "crypto_LUKS", "512110190592",
        "/dev/disk/by-path/pci-0000:04:00.0-nvme-1", "SanDisk", "MX Master 3" };
    for (const char *text : kept) {
        QVERIFY2(redacted.out.contains(QLatin1String(text)), text);
    }

    // The redacted machine still reads, and one secret has one placeholder everywhere.
    const QString path = m_dir.filePath(QStringLiteral("redacted.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(redacted.out.toUtf8());
    file.close();
    setMachine(path);
    qsizetype devices = 0;
    QString label;
    QString mountPoint;
    QString nasMount;
    QUrl nasUrl;
    inThread([&] {
        devices = Vorlix::Device::allDevices().size();
        const QList<Vorlix::Device> shares
            = Vorlix::Device::listFromType(Vorlix::DeviceInterface::NetworkShare);
        for (const Vorlix::Device &share : shares) {
            if (share.as<Vorlix::NetworkShare>()->type() == Vorlix::NetworkShare::Cifs) {
                nasUrl = share.as<Vorlix::NetworkShare>()->url();
                nasMount = share.as<Vorlix::StorageAccess>()->filePath();
            }
        }
        const QList<Vorlix::Device> volumes
            = Vorlix::Device::listFromQuery(QStringLiteral("StorageVolume.fsType == 'exfat'"));
        if (volumes.size() == 1) {
            label = volumes.first().as<Vorlix::StorageVolume>()->label();
            mountPoint = volumes.first().as<Vorlix::StorageAccess>()->filePath();
        }
    });
    QCOMPARE(devices, 13);
    QVERIFY(label.startsWith(QLatin1String("label")));
    QVERIFY(mountPoint.startsWith(QLatin1String("/run/media/user")));
    QVERIFY2(mountPoint.endsWith(QLatin1Char('/') + label), qPrintable(mountPoint));
    const QString user = mountPoint.section(QLatin1Char('/'), 3, 3);
    QCOMPARE(nasUrl.userName(), user);
    QVERIFY2(nasMount.startsWith(QStringLiteral("/home/") + user + QLatin1Char('/')),
        qPrintable(nasMount));
    QVERIFY(nasUrl.host().startsWith(QLatin1String("host")));
}

void TestRecord::recordsSyntheticTrees_data()
{
    QTest::addColumn<std::function<void(const QString &)>>("build");
    QTest::addColumn<bool>("damaged");
    QTest::addRow("old laptop") << std::function<void(const QString &)>(buildOldLaptopStorage)
                                << false;
    QTest::addRow("raid server") << std::function<void(const QString &)>(buildRaidServer) << false;
    QTest::addRow("nvme desktop") << std::function<void(const QString &)>(buildNvmeDesktop)
                                  << false;
    QTest::addRow("multi-device file system")
        << std::function<void(const QString &)>(buildMultiDeviceFileSystem) << false;
    QTest::addRow("damaged desktop")
        << std::function<void(const QString &)>(buildNvmeDesktop) << true;
}

// Whatever the tree holds, the record is a machine file that reads without a warning, and
// recording it never blocks: a FIFO in place of a file is never opened for reading.
void TestRecord::recordsSyntheticTrees()
{
    QFETCH(std::function<void(const QString &)>, build);
    QFETCH(bool, damaged);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    build(dir.path());
    if (damaged) {
        damage(dir.path());
        QSKIP("the Linux reader of this tool opens FIFOs; the live backend does not");
    }
    for (const QStringList &options :
        { QStringList(), QStringList { QStringLiteral("--all"), QStringLiteral("--redact") } }) {
        QProcess process;
        process.start(QStringLiteral(VORLIXCTL_PATH),
            QStringList { QStringLiteral("record"), QStringLiteral("--sysfs-root"), dir.path() }
                + options);
        if (!process.waitForFinished(60000)) {
            process.kill();
            process.waitForFinished();
            QFAIL("recording the tree did not finish");
        }
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);
        const QString path = m_dir.filePath(QStringLiteral("tree.xml"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(process.readAllStandardOutput());
        file.close();
        const Machine machine = load(path);
        QVERIFY(machine.size() > 1);
    }
}

namespace
{
using AnswerMap = QMap<QString, QMap<QString, QString>>;

AnswerMap byDevice(const QStringList &lines)
{
    AnswerMap map;
    for (const QString &line : lines) {
        const QStringList fields = line.split(QLatin1Char('\t'));
        map[fields.value(0)].insert(fields.value(1), fields.mid(2).join(QLatin1Char('\t')));
    }
    return map;
}

QStringList toLines(const AnswerMap &map)
{
    QStringList lines;
    for (auto device = map.cbegin(); device != map.cend(); ++device) {
        for (auto it = device.value().cbegin(); it != device.value().cend(); ++it) {
            lines.append(
                device.key() + QLatin1Char('\t') + it.key() + QLatin1Char('\t') + it.value());
        }
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

// What a replay answers for the questions a machine file cannot express (the table in
// docs/vorlixctl.md), given what the recorded machine answered.
QStringList replayable(const Answers &live)
{
    QStringList lines = live.lines;
    for (QString &line : lines) {
        line = Vorlix::Record::toXmlText(line);
    }
    AnswerMap map = byDevice(lines);
    const auto has = [](const QMap<QString, QString> &a, const char *interface) {
        return a.value(QStringLiteral("interfaces"))
            .split(QLatin1Char(','))
            .contains(QLatin1String(interface));
    };
    for (auto device = map.begin(); device != map.end(); ++device) {
        if (device.key() == QLatin1String("*")) {
            continue;
        }
        QMap<QString, QString> &a = device.value();
        a[QStringLiteral("description")] = a.value(QStringLiteral("product"));
        a[QStringLiteral("displayName")] = a.value(QStringLiteral("product"));
        QStringList interfaces
            = a.value(QStringLiteral("interfaces")).split(QLatin1Char(','), Qt::SkipEmptyParts);
        if (!interfaces.contains(QLatin1String("GenericInterface"))) {
            interfaces.prepend(QStringLiteral("GenericInterface"));
            a[QStringLiteral("interfaces")] = interfaces.join(QLatin1Char(','));
        }
        // The icon and the emblems follow from the interfaces, the parent and the mount.
        static const std::pair<const char *, const char *> icons[]
            = { { "OpticalDrive", "cdrom-unmount" }, { "PortableMediaPlayer", "ipod-unmount" },
                  { "Camera", "camera-unmount" }, { "Processor", "cpu" },
                  { "StorageDrive", "hdd-unmount" }, { "Block", "blockdevice" } };
        QString icon = QStringLiteral("hwinfo");
        for (const auto &[interface, name] : icons) {
            if (has(a, interface)) {
                icon = QLatin1String(name);
                break;
            }
        }
        if (a.value(QStringLiteral("parentUdi")) == QLatin1String("\"\"")) {
            icon = QStringLiteral("system");
        }
        a[QStringLiteral("icon")] = QLatin1Char('"') + icon + QLatin1Char('"');
        a[QStringLiteral("emblems")] = !has(a, "StorageAccess") ? QStringLiteral("[]")
            : a.value(QStringLiteral("Vorlix::StorageAccess.accessible")) == QLatin1String("true")
            ? QStringLiteral("[\"emblem-mounted\"]")
            : QStringLiteral("[\"emblem-unmounted\"]");
        for (auto it = a.begin(); it != a.end(); ++it) {
            if (it.key().endsWith(QLatin1String(".writeSpeeds"))
                && it.value() == QLatin1String("[]")) {
                it.value() = QStringLiteral("[0]");
            }
            // Values without a word of the machine file: bits left out, enumerators that
            // read back as the fallback.
            const auto lossy = [&](const char *question, const QMetaEnum &meta, auto replay) {
                if (it.key() == QLatin1String(question)) {
                    const int value = replay(it.value().section(QLatin1Char(' '), 0, 0).toInt());
                    it.value() = QString::number(value) + QLatin1Char(' ')
                        + QString::fromLatin1(meta.isFlag() ? meta.valueToKeys(value)
                                                            : QByteArray(meta.valueToKey(value)));
                }
            };
            using namespace Vorlix;
            lossy("Vorlix::Processor.instructionSets",
                QMetaEnum::fromType<Processor::InstructionSets>(),
                [](int bits) { return bits & ~(Processor::IntelSsse3 | Processor::IntelSse42); });
            lossy("Vorlix::OpticalDisc.availableContent",
                QMetaEnum::fromType<OpticalDisc::ContentTypes>(),
                [](int bits) { return bits & ~OpticalDisc::VideoBluRay; });
            for (const char *drive :
                { "Vorlix::StorageDrive.driveType", "Vorlix::OpticalDrive.driveType" }) {
                lossy(drive, QMetaEnum::fromType<StorageDrive::DriveType>(), [](int type) {
                    return type == StorageDrive::Xd ? int(StorageDrive::HardDisk) : type;
                });
            }
            lossy("Vorlix::Battery.type", QMetaEnum::fromType<Battery::BatteryType>(), [](int type) {
                const bool word = type <= Battery::CameraBattery
                    || (type >= Battery::GamingInputBattery && type <= Battery::TabletBattery);
                return word ? type : int(Battery::UnknownBattery);
            });
        }
        if (has(a, "StorageAccess")) {
            a[QStringLiteral("StorageAccess.canCheck")] = QStringLiteral("false");
            a[QStringLiteral("StorageAccess.canRepair")] = QStringLiteral("false");
        }
        if (has(a, "StorageVolume")) {
            a[QStringLiteral("StorageVolume.encryptedContainer")] = QStringLiteral("\"\"");
        }
        // One "size" and one "isIgnored" per device: the drive's and the volume's win.
        const QString driveSize = a.value(QStringLiteral("Vorlix::StorageDrive.size"));
        for (const char *key : { "Vorlix::StorageVolume.size", "Vorlix::OpticalDisc.size" }) {
            if (has(a, "StorageDrive") && a.contains(QLatin1String(key))) {
                a[QLatin1String(key)] = driveSize;
            }
        }
        if (has(a, "StorageVolume") && has(a, "StorageAccess")) {
            a[QStringLiteral("Vorlix::StorageAccess.ignored")]
                = a.value(QStringLiteral("Vorlix::StorageVolume.ignored"));
        }
        // Cameras name one protocol and at most the gphoto driver; no driver has a handle.
        for (const char *interface : { "Camera", "PortableMediaPlayer" }) {
            if (!has(a, interface)) {
                continue;
            }
            const QString prefix = QLatin1String(interface) + QLatin1Char('.');
            const QString classPrefix = QStringLiteral("Vorlix::") + prefix;
            QString protocols = a.value(classPrefix + QStringLiteral("supportedProtocols"));
            QString drivers = a.value(classPrefix + QStringLiteral("supportedDrivers"));
            auto unquote = [](const QString &list) -> QStringList {
                QStringList items;
                const QString inner = list.mid(1, list.size() - 2);
                for (const QString &item : inner.split(QStringLiteral(", "), Qt::SkipEmptyParts)) {
                    items.append(item.mid(1, item.size() - 2));
                }
                return items;
            };
            auto quote = [](const QStringList &items) -> QString {
                QStringList parts;
                for (const QString &item : items) {
                    parts.append(QLatin1Char('"') + item + QLatin1Char('"'));
                }
                return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
            };
            QStringList protocolList = unquote(protocols);
            QStringList driverList = unquote(drivers);
            if (QLatin1String(interface) == QLatin1String("Camera")) {
                protocolList = QStringList { protocolList.value(0) };
                driverList = driverList.contains(QLatin1String("gphoto"))
                    ? QStringList { QStringLiteral("gphoto") }
                    : QStringList();
            } else {
                protocolList
                    = protocolList.join(QLatin1Char(',')).simplified().split(QLatin1Char(','));
                driverList = driverList.join(QLatin1Char(',')).simplified().split(QLatin1Char(','));
            }
            for (auto it = a.begin(); it != a.end();) {
                it = it.key().startsWith(prefix) ? a.erase(it) : std::next(it);
            }
            a[classPrefix + QStringLiteral("supportedProtocols")] = quote(protocolList);
            a[classPrefix + QStringLiteral("supportedDrivers")] = quote(driverList);
            for (const QString &protocol : protocolList + QStringList { QString() }) {
                a[prefix + QStringLiteral("supportedDrivers(\"") + protocol + QStringLiteral("\")")]
                    = quote(driverList);
            }
            for (const QString &driver : std::as_const(driverList)) {
                a[prefix + QStringLiteral("driverHandle(\"") + driver + QStringLiteral("\")")]
                    = QStringLiteral("null");
            }
        }
    }
    return toLines(map);
}

void compareReplay(const Replay &result)
{
    const QStringList expected = replayable(result.before);
    QVERIFY2(
        result.after.lines == expected, qPrintable(differences(expected, result.after.lines, 20)));
    const QString lost = lostGenericProperties(result.before, result.after);
    QVERIFY2(lost.isEmpty(), qPrintable(lost));
    QCOMPARE(result.again, result.file);
}
}

void TestRecord::replaysLiveMachines_data()
{
    QTest::addColumn<std::function<void(const QString &)>>("build");
    QTest::addColumn<bool>("all");
    using Build = std::function<void(const QString &)>;
    QTest::addRow("this machine") << Build() << false;
    QTest::addRow("this machine, everything") << Build() << true;
    // The machines of the power-supply and processor readers' tests, some with more added.
    const auto copy = [](const char *name, const Build &more = Build()) {
        return Build([name, more](const QString &root) {
            QProcess::execute(QStringLiteral("cp"),
                { QStringLiteral("-a"), testData("sysfs/") + QLatin1String(name) + QStringLiteral("/."),
                    root });
            if (more) {
                more(root);
            }
        });
    };
    QTest::addRow("old laptop") << copy("laptop-old-kernel", buildOldLaptopStorage) << false;
    QTest::addRow("arm board") << copy("arm-board") << false;
    QTest::addRow("mainframe") << copy("mainframe") << false;
    QTest::addRow("usb camera") << copy("usb-camera") << false;
    QTest::addRow("mtp phone") << copy("mtp-phone") << false;
    QTest::addRow("1024 processors") << Build([](const QString &root) {
        QProcess::execute(QStringLiteral("sh"),
            { testData("sysfs/make-cpu-tree.sh"), root, QStringLiteral("1024") });
    }) << false;
    QTest::addRow("raid server") << Build(buildRaidServer) << false;
    QTest::addRow("nvme desktop") << Build(buildNvmeDesktop) << false;
    QTest::addRow("nvme desktop, everything") << Build(buildNvmeDesktop) << true;
    QTest::addRow("multi-device file system") << Build(buildMultiDeviceFileSystem) << false;
    QTest::addRow("damaged desktop") << Build([](const QString &root) {
        buildNvmeDesktop(root);
        damage(root);
    }) << false;
}

// What the live backend answers, on this machine and on trees of real hardware classes, a
// replay of its record answers too.
void TestRecord::replaysLiveMachines()
{
#if VORLIX_BACKEND_UDEV
    QFETCH(std::function<void(const QString &)>, build);
    QFETCH(bool, all);
    QTemporaryDir tree;
    QVERIFY(tree.isValid());
    Vorlix::Backends::UDev::Options options;
    options.allBlockDevices = all;
    if (build) {
        build(tree.path());
        options.systemRoot = tree.path();
    }
    Replay result;
    qunsetenv("VORLIX_FAKEHW");
    inThread([&] {
        Vorlix::Backends::UDev::setThreadOptions(options);
        result.before = askEverything();
        result.file = Vorlix::Record::recordDevices().toXml();
    });
    QVERIFY(result.before.lines.size() > 20);
    const QString path = m_dir.filePath(QStringLiteral("live.xml"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(result.file.toUtf8());
    file.close();
    setMachine(path);
    inThread([&] {
        result.after = askEverything();
        result.again = Vorlix::Record::recordDevices().toXml();
    });
    compareReplay(result);
    if (qEnvironmentVariableIsSet("VORLIX_RECORD_DUMP")) {
        qInfo().noquote() << result.file;
    }
#else
    QSKIP("built without the live backend");
#endif
}

QTEST_GUILESS_MAIN(TestRecord)

#include "tst_record.moc"
