// The live backend on the machine itself, for run-live-tests.sh:
//   livecheck compare   compares the block devices, sizes and mounts with lsblk and findmnt
//   livecheck monitor   prints every notification an application gets, one a line, until
//                       SIGTERM or SIGINT
//   livecheck json-lines UDI FILE
//                       reads what `vorlixctl monitor --json` wrote to FILE and prints the
//                       notifications about UDI as the monitor mode does; a line that is
//                       no such JSON object is a failure
#include <Vorlix/Block>
#include <Vorlix/Device>
#include <Vorlix/DeviceNotifier>
#include <Vorlix/GenericInterface>
#include <Vorlix/NetworkShare>
#include <Vorlix/Processor>
#include <Vorlix/StorageAccess>
#include <Vorlix/StorageDrive>
#include <Vorlix/StorageVolume>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QSocketNotifier>
#include <QTextStream>

#include <csignal>
#include <unistd.h>

using namespace Vorlix;

// A block device's UDI is this prefix followed by its kernel name, so sda1 becomes
// /org/vorlix/udev/sda1.
static const QString prefix = QStringLiteral("/org/vorlix/udev/");

// One stream for the whole program, so that lines from different functions share a buffer and come
// out in the order they were written.
static QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Returns a null document when the program does not start, takes longer than 30 seconds, exits
// with an error or prints no valid JSON. Callers tell by isObject().
static QJsonDocument runJson(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0) {
        return QJsonDocument();
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput());
}

// Raised by check() and turned into the exit code at the end, so one failed comparison does not
// stop the others.
static int failures = 0;

static void check(bool ok, const QString &what)
{
    out() << (ok ? "ok   " : "FAIL ") << what << Qt::endl;
    if (!ok) {
        ++failures;
    }
}

// Flattens the tree that lsblk prints, with a parent ahead of its children. An entry without
// "children" gives an empty array, which ends the recursion.
static void collect(const QJsonArray &devices, QList<QJsonObject> &flat)
{
    for (const QJsonValue &value : devices) {
        const QJsonObject device = value.toObject();
        flat.append(device);
        collect(device.value(QStringLiteral("children")).toArray(), flat);
    }
}

// Checks both directions: what lsblk and findmnt name must be known to the backend, and the number
// of block devices must agree so that the backend lists no extra ones. If lsblk fails, its list is
// empty and the loop over it does nothing, but the failure is already counted.
static int compare()
{
    const QJsonDocument lsblk = runJson(QStringLiteral("lsblk"),
        { QStringLiteral("-J"), QStringLiteral("-b"), QStringLiteral("-o"),
            QStringLiteral("NAME,KNAME,SIZE,TYPE,PKNAME,MOUNTPOINTS") });
    check(lsblk.isObject(), QStringLiteral("lsblk -J -b runs"));
    QList<QJsonObject> blockDevices;
    collect(lsblk.object().value(QStringLiteral("blockdevices")).toArray(), blockDevices);

    QSet<QString> expected;
    for (const QJsonObject &entry : std::as_const(blockDevices)) {
        const QString name = entry.value(QStringLiteral("kname")).toString();
        const QString type = entry.value(QStringLiteral("type")).toString();
        // With -b the size is in bytes. JSON numbers are read as doubles, which are exact for
        // whole numbers up to 2^53.
        const qulonglong size = qulonglong(entry.value(QStringLiteral("size")).toDouble());
        // Left out on purpose: RAM disks and compressed RAM.
        if (name.startsWith(QLatin1String("zram")) || name.startsWith(QLatin1String("ram"))) {
            continue;
        }
        if (expected.contains(name)) {
            continue; // a device listed under each of its holders
        }
        expected.insert(name);
        Device device(prefix + name);
        check(device.isValid(), name + QLatin1String(" is listed"));
        // The checks below need a device; going on would only report the same absence several
        // times.
        if (!device.isValid()) {
            continue;
        }
        const QString parent = entry.value(QStringLiteral("pkname")).toString();
        if (type == QLatin1String("part")) {
            check(device.parentUdi() == prefix + parent,
                name + QLatin1String(" is a partition of ") + parent);
        }
        const auto *drive = device.as<StorageDrive>();
        const auto *volume = device.as<StorageVolume>();
        // A drive's own size is preferred, then the volume's. A device that is neither counts as 0
        // and so fails against a non-zero size from lsblk.
        const qulonglong ours = drive ? drive->size() : volume ? volume->size() : 0;
        check(ours == size, QStringLiteral("%1 size %2 (lsblk %3)").arg(name).arg(ours).arg(size));
        QStringList mountPoints;
        for (const QJsonValue &point : entry.value(QStringLiteral("mountpoints")).toArray()) {
            // For a device that is not mounted lsblk may list a null, which must not count as a
            // mount point.
            if (point.isString()) {
                mountPoints.append(point.toString());
            }
        }
        const auto *access = device.as<StorageAccess>();
        const bool accessible = access && access->isAccessible();
        check(accessible == !mountPoints.isEmpty(),
            QStringLiteral("%1 mounted: %2 (lsblk: %3)")
                .arg(name, accessible ? access->filePath() : QStringLiteral("no"),
                    mountPoints.join(QLatin1Char(' '))));
        // A file system can be mounted in several places while filePath() names a single one, so
        // it is enough that lsblk lists it too.
        if (accessible) {
            check(mountPoints.contains(access->filePath()),
                name + QLatin1String(" mount point is one lsblk names"));
        }
    }
    // Devices whose UDI ends in "_disc" are left out, as the count is compared with the kernel
    // names gathered from lsblk.
    int ours = 0;
    for (const Device &device : Device::listFromType(DeviceInterface::Block)) {
        if (!device.udi().endsWith(QLatin1String("_disc"))) {
            ++ours;
        }
    }
    check(ours == expected.size(),
        QStringLiteral("%1 block devices (lsblk %2)").arg(ours).arg(expected.size()));

    // The -l option makes findmnt print a flat list, so no recursion is needed here as it was for
    // lsblk.
    const QJsonDocument findmnt = runJson(QStringLiteral("findmnt"),
        { QStringLiteral("-J"), QStringLiteral("-l"), QStringLiteral("-o"),
            QStringLiteral("SOURCE,TARGET,FSTYPE,MAJ:MIN") });
    check(findmnt.isObject(), QStringLiteral("findmnt -J runs"));
    const QJsonArray mounts = findmnt.object().value(QStringLiteral("filesystems")).toArray();
    for (const QJsonValue &value : mounts) {
        const QJsonObject mount = value.toObject();
        const QString fsType = mount.value(QStringLiteral("fstype")).toString();
        const QString target = mount.value(QStringLiteral("target")).toString();
        static const QStringList shareTypes = { QStringLiteral("nfs"), QStringLiteral("nfs4"),
            QStringLiteral("cifs"), QStringLiteral("smb3") };
        if (shareTypes.contains(fsType)) {
            // The target starts with a slash, so a share mounted at /mnt/data has the UDI
            // /org/vorlix/udev/share/mnt/data.
            Device share(prefix + QLatin1String("share") + target);
            check(share.isValid() && share.as<NetworkShare>(), QLatin1String("share at ") + target);
            continue;
        }
        const QStringList number
            = mount.value(QStringLiteral("maj:min")).toString().split(QLatin1Char(':'));
        // "8:1" splits into major 8 and minor 1. Major 0 is what the kernel gives to file systems
        // without a block device, such as tmpfs or proc.
        if (number.size() != 2 || number.first() == QLatin1String("0")) {
            continue; // no block device behind it
        }
        bool found = false;
        // Matched by device number rather than by name, because the source findmnt prints may be
        // an alias of the kernel name.
        for (const Device &device : Device::listFromType(DeviceInterface::StorageAccess)) {
            const auto *block = device.as<Block>();
            const auto *access = device.as<StorageAccess>();
            if (block && access && block->deviceMajor() == number.first().toInt()
                && block->deviceMinor() == number.last().toInt() && access->isAccessible()) {
                found = true;
            }
        }
        check(found, QStringLiteral("%1 (%2) is an accessible storage").arg(target, fsType));
    }
    // Processors: one device per online CPU, numbered as the kernel does.
    QProcess nproc;
    nproc.start(QStringLiteral("nproc"), { QStringLiteral("--all") });
    nproc.waitForFinished(30000);
    int cpus = nproc.readAllStandardOutput().trimmed().toInt();
    QFile offline(QStringLiteral("/sys/devices/system/cpu/offline"));
    if (offline.open(QIODevice::ReadOnly)) {
        // The file holds a list such as "2-3,5": the range takes away 3 - 2 + 1 = 2 and the single
        // number 5 - 5 + 1 = 1. With no CPU offline the text is empty and splits into one empty
        // part, which is skipped below.
        const QList<QByteArray> ranges = offline.readAll().trimmed().split(',');
        for (const QByteArray &range : ranges) {
            const QList<QByteArray> ends = range.split('-');
            if (!range.isEmpty()) {
                cpus -= ends.last().toInt() - ends.first().toInt() + 1;
            }
        }
    }
    // A set, so that two processors with the same number make it smaller than the device list and
    // fail the check.
    QSet<int> numbers;
    const QList<Device> processors = Device::listFromType(DeviceInterface::Processor);
    for (const Device &device : processors) {
        if (const auto *processor = device.as<Processor>()) {
            numbers.insert(processor->number());
        }
    }
    check(processors.size() == cpus && numbers.size() == cpus,
        QStringLiteral("%1 processors, %2 numbers (nproc --all, less the offline ones: %3)")
            .arg(processors.size())
            .arg(numbers.size())
            .arg(cpus));

    out() << failures << " failed" << Qt::endl;
    return failures == 0 ? 0 : 1;
}

// The notifications about @p udi in vorlixctl's JSON lines, in the monitor mode's words.
static int jsonLines(const QString &udi, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        check(false, QLatin1String("cannot read ") + path);
        return 1;
    }
    int lineNumber = 0;
    while (!file.atEnd()) {
        const QByteArray line = file.readLine();
        ++lineNumber;
        QJsonParseError error;
        const QJsonObject object = QJsonDocument::fromJson(line, &error).object();
        const QString signal = object.value(QStringLiteral("signal")).toString();
        const QJsonArray arguments = object.value(QStringLiteral("arguments")).toArray();
        // A last line without its line feed fails as well, which catches output that was cut off
        // while being written. The checks on the single members also reject valid JSON that is not
        // an object, since object() is then empty.
        if (error.error != QJsonParseError::NoError || !line.endsWith('\n') || line.count('\n') != 1
            || signal.isEmpty() || !object.value(QStringLiteral("interface")).isString()
            || !object.value(QStringLiteral("udi")).isString()
            || !object.value(QStringLiteral("arguments")).isArray()) {
            check(false,
                QStringLiteral("line %1 is one notification: %2")
                    .arg(lineNumber)
                    .arg(QString::fromUtf8(line)));
            continue;
        }
        // Comes after the format check, so malformed lines about other devices are failures too.
        if (object.value(QStringLiteral("udi")).toString() != udi) {
            continue;
        }
        if (signal == QLatin1String("deviceAdded")) {
            out() << "added\n";
        } else if (signal == QLatin1String("deviceRemoved")) {
            out() << "removed\n";
        } else if (signal == QLatin1String("propertyChanged")) {
            out() << "changed\n";
        } else if (signal == QLatin1String("accessibilityChanged")) {
            // The first argument is the new state, printed as 1 or 0 like in the monitor mode. The
            // UDI is left out of these lines since the caller chose it.
            out() << "accessible " << int(arguments.at(0).toBool()) << '\n';
        } else {
            out() << signal << '\n';
        }
    }
    out().flush();
    return failures == 0 ? 0 : 1;
}

// Carries a signal from the handler into the event loop: the handler writes to [1] and the
// notifier in main() watches [0].
static int signalPipe[2];

// A signal handler may call only async-signal-safe functions. write() is one of them, while
// quitting the application from here would not be allowed.
static void onSignal(int)
{
    const char byte = 0;
    [[maybe_unused]] const ssize_t n = ::write(signalPipe[1], &byte, 1);
}

// Follows every device: its generic interface from the start, its storage access as soon as
// it has one (a volume gets one once a file system is written to it).
class Monitor : public QObject
{
public:
    Monitor()
    {
        // Connected before the existing devices are listed, so that none can appear unnoticed in
        // between. follow() copes with a UDI it is given twice.
        auto *notifier = DeviceNotifier::instance();
        connect(notifier, &DeviceNotifier::deviceAdded, this, [this](const QString &udi) {
            print(QStringLiteral("added ") + udi);
            follow(udi);
        });
        connect(notifier, &DeviceNotifier::deviceRemoved, this, [this](const QString &udi) {
            print(QStringLiteral("removed ") + udi);
            // Both records must go, or a device added again under the same UDI would not be
            // connected anew.
            m_devices.remove(udi);
            m_accesses.remove(udi);
        });
        for (const Device &device : Device::allDevices()) {
            follow(device.udi());
        }
        // Printed once the existing devices are followed; changes made after this line are
        // reported.
        print(QStringLiteral("ready"));
    }

private:
    void print(const QString &line) { out() << line << Qt::endl; }

    // May be called repeatedly for one UDI. Each of the two connections is made once, as a second
    // one would print its notifications twice.
    void follow(const QString &udi)
    {
        Device device(udi);
        if (!m_devices.contains(udi)) {
            m_devices.insert(udi, device);
            if (auto *generic = device.as<GenericInterface>()) {
                connect(generic, &GenericInterface::propertyChanged, this,
                    [this, udi](const QMap<QString, int> &changes) {
                        print(QStringLiteral("changed ") + udi + QLatin1Char(' ')
                            + QStringList(changes.keys()).join(QLatin1Char(',')));
                        // A change may have given the device a storage access it lacked before, so
                        // look again. The generic interface is already recorded and is not
                        // connected a second time.
                        follow(udi);
                    });
            }
        }
        auto *access = device.as<StorageAccess>();
        if (access && !m_accesses.contains(udi)) {
            m_accesses.insert(udi);
            connect(access, &StorageAccess::accessibilityChanged, this,
                [this](bool accessible, const QString &udi) {
                    print(QStringLiteral("accessible %1 %2").arg(accessible).arg(udi));
                });
        }
    }

    QHash<QString, Device> m_devices;
    QSet<QString> m_accesses;
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // Without an argument value() gives an empty text, which matches no mode and ends in the usage
    // message with exit code 2. Failed checks give 1.
    const QString mode = app.arguments().value(1);
    if (mode == QLatin1String("compare")) {
        return compare();
    }
    if (mode == QLatin1String("json-lines") && app.arguments().size() == 4) {
        return jsonLines(app.arguments().at(2), app.arguments().at(3));
    }
    if (mode != QLatin1String("monitor")) {
        QTextStream(stderr) << "usage: livecheck compare|monitor|json-lines UDI FILE\n";
        return 2;
    }
    // The pipe has to exist before the handlers are installed, since they write to it.
    if (::pipe(signalPipe) != 0) {
        return 1;
    }
    std::signal(SIGTERM, onSignal);
    std::signal(SIGINT, onSignal);
    QSocketNotifier stop(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stop, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    // A signal that arrives while the devices are still being listed is not lost: its byte waits
    // in the pipe until exec() runs and the notifier sees it.
    Monitor monitor;
    return app.exec();
}
