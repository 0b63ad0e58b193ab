// glib's "signals" clashes with Qt's macro: umockdev comes first.
#include <umockdev.h>

#include "events/ueventmonitor_p.h"
#include "livebench.h"

#include <Vorlix/Device>
#include <Vorlix/DeviceNotifier>

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QThread>

#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

// The live backend's event path on a umockdev testbed, every case against a baseline run in
// the same process, under the same preload. Prints one Markdown table.
//
//   umockdev-wrapper vorlix_bench_liveevents [--rounds N] [--sizes 1000,10000,100000]
//
// Cases:
//   batch     one batch of change events, one for each partition of a disk with 16, 64 and
//             256 partitions, handed to the backend in one read (a receive wrapper, as
//             umockdev cannot queue more than about ten events); the time per partition,
//             against libudev reading each partition's properties and size once
//   cycle     a disk with nine partitions removed by a uevent and added by the next, at
//             1 000, 10 000 and 100 000 block devices, until the last deviceAdded in the
//             registry's thread, against a bare udev_monitor receiving both events
//   recovery  reading the machine again after an overflow (ENOBUFS from the wrapper) at
//             10 000 block devices, against creating a registry there
// The testbed's devices are written as files, without events: umockdev's own calls take
// minutes for 100 000 devices.

namespace
{
using Vorlix::Backends::UDev::UEventMonitor;
using VorlixBench::BareMonitor;
using VorlixBench::Clock;
using VorlixBench::expect;
using VorlixBench::nanosNow;
using VorlixBench::secondsSince;
using VorlixBench::thousands;
using VorlixBench::waitFor;

// Works on its own copy, so the caller's samples keep their order. With an even count it gives the
// upper of the two middle values: four samples yield index 2. An empty list gives 0.
double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return values.isEmpty() ? 0 : values.at(values.size() / 2);
}

// What the receive wrapper hands out next: synthetic events of these devices, or a failure.
std::atomic<bool> injecting { false };
// Only the flag above is atomic. The wrapper looks at these values after it has seen the flag set,
// so a case fills them in first and sets the flag last.
QList<QByteArray> injectedPaths;
bool injectOverflow = false;
udev *injectUdev = nullptr;

// Has the ownership rule of udev_monitor_receive_device(): a returned device carries a reference
// that the caller must drop. While nothing is injected, the call goes straight to the real
// monitor.
udev_device *receiveWrapper(udev_monitor *monitor)
{
    if (injecting.load()) {
        if (injectOverflow) {
            // Cleared before returning, so one overflow fails exactly one call and the next read
            // reaches the real monitor again.
            injecting = false;
            errno = ENOBUFS;
            return nullptr;
        }
        if (!injectedPaths.isEmpty()) {
            return udev_device_new_from_syspath(injectUdev, injectedPaths.takeFirst().constData());
        }
        // Reached by the call that finds the list empty, not by the one that takes the last path:
        // 16 partitions need 17 calls before the flag drops. A cleared flag therefore shows that
        // the reader went on to the end of the batch.
        injecting = false;
    }
    return udev_monitor_receive_device(monitor);
}

// Callers and helpers use paths as seen inside the testbed, beginning with /sys, /dev or /proc;
// only the three lowest helpers put m_root in front. Not copyable, because the destructor drops
// the single reference to the umockdev object.
class Testbed
{
public:
    Testbed()
        : m_testbed(umockdev_testbed_new())
    {
        // Without the wrapper's preload, lookups in /sys would reach the real machine instead of
        // the files written here.
        if (!umockdev_in_mock_environment()) {
            qFatal("run this under umockdev-wrapper");
        }
        // The returned string belongs to the caller, hence the copy and the g_free().
        gchar *root = umockdev_testbed_get_root_dir(m_testbed);
        m_root = root;
        g_free(root);
        makeDirectory("/proc/self");
        writeFile("/proc/self/mountinfo", QByteArray());
        makeDirectory("/dev");
        makeDirectory("/sys/block");
        makeDirectory("/sys/class/block");
        makeDirectory("/sys/devices/virtual/block");
    }
    ~Testbed() { g_object_unref(m_testbed); }
    Testbed(const Testbed &) = delete;
    Testbed &operator=(const Testbed &) = delete;

    UMockdevTestbed *get() const { return m_testbed; }
    // Needs a disk from grow() first. After twelve of them m_grown is 12 and the name is vdg11.
    QByteArray lastGrown() const { return "vdg" + QByteArray::number(m_grown - 1); }
    // Counts disks and partitions alike, including the disks that batch() adds.
    int devices() const { return m_devices; }

    static QByteArray diskPath(const QByteArray &name)
    {
        return "/sys/devices/virtual/block/" + name;
    }
    // Disk vdg3 and number 9 give vdg3p9. cycle() builds the same form by hand for the last
    // partition, so the two must change together.
    static QByteArray partitionName(const QByteArray &disk, int p)
    {
        return disk + 'p' + QByteArray::number(p);
    }

    /// A disk and its partitions, as files only.
    void addDisk(const QByteArray &name, int partitions)
    {
        const QByteArray path = diskPath(name);
        addDevice(path, name, "disk", 0);
        // Only whole disks get an entry here; partitions appear below their disk and in
        // /sys/class/block. The target is relative because an absolute one would lead out of the
        // testbed's root.
        link("/sys/block/" + name, "../devices/virtual/block/" + name);
        for (int p = 1; p <= partitions; ++p) {
            const QByteArray part = partitionName(name, p);
            addDevice(path + '/' + part, part, "partition", p);
        }
    }

    /// Disks of nine partitions until there are at least @p devices block devices.
    void grow(int devices)
    {
        // The goal is a total over everything in the testbed, and each disk adds ten devices, so
        // the result may exceed it by up to nine. After the three batches there are 17 + 65 + 257
        // = 339 devices; growing to 1 000 adds 67 disks and ends at 1 009.
        while (m_devices < devices) {
            addDisk("vdg" + QByteArray::number(m_grown++), 9);
        }
    }

private:
    // A partition number of 0 marks a whole disk, which gets no partition file and no file system
    // properties.
    void addDevice(const QByteArray &path, const QByteArray &name, const char *type, int partition)
    {
        // The running count doubles as the minor number, so no two devices of a testbed share one.
        const int minor = m_devices++;
        const QByteArray number = "8:" + QByteArray::number(minor);
        makeDirectory(path);
        // The file system properties stand in the uevent file itself, so libudev reports them
        // without an entry in the udev database.
        writeFile(path + "/uevent",
            "MAJOR=8\nMINOR=" + QByteArray::number(minor) + "\nDEVNAME=" + name
                + "\nDEVTYPE=" + type + "\nSUBSYSTEM=block\n"
                + (partition ? "ID_FS_TYPE=ext4\nID_FS_USAGE=filesystem\n" : ""));
        writeFile(path + "/dev", number + '\n');
        // sysfs counts in sectors of 512 bytes: 1 MiB for a partition and 512 MiB for a disk, so
        // even 256 partitions fit.
        writeFile(path + "/size", partition ? "2048\n" : "1048576\n");
        if (partition) {
            writeFile(path + "/partition", QByteArray::number(partition) + '\n');
        }
        // The link must climb from the device's directory to /sys. A disk path such as
        // /sys/devices/virtual/block/vdg0 has five slashes, so four steps up; a partition lies one
        // level deeper and takes five.
        const int depth = int(path.count('/')) - 1;
        QByteArray up;
        for (int i = 0; i < depth; ++i) {
            up += "../";
        }
        link(path + "/subsystem", up + "class/block");
        // Dropping the first four characters removes "/sys" and leaves /devices/..., which two
        // steps up from /sys/class/block complete.
        link("/sys/class/block/" + name, "../.." + path.mid(4));
        writeFile("/dev/" + name, QByteArray());
    }

    // Creates every missing parent from the root downwards. For /sys/block it makes the root's sys
    // in the loop and block after it. Results are ignored since most parents exist already; a
    // directory that really is missing shows when a file is written into it.
    void makeDirectory(const QByteArray &path) const
    {
        QByteArray full = m_root + path;
        for (qsizetype slash = m_root.size() + 1; slash >= 0;
             slash = full.indexOf('/', slash + 1)) {
            ::mkdir(full.left(slash).constData(), 0755);
        }
        ::mkdir(full.constData(), 0755);
    }
    void writeFile(const QByteArray &path, const QByteArray &contents) const
    {
        const QByteArray full = m_root + path;
        const int fd = ::open(full.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (fd < 0) {
            qFatal("cannot write %s: %s", full.constData(), std::strerror(errno));
        }
        expect(::write(fd, contents.constData(), size_t(contents.size())) == contents.size(),
            "cannot write the testbed");
        ::close(fd);
    }
    // symlink() refuses an existing path, so adding a disk of the same name twice fails this
    // check.
    void link(const QByteArray &path, const QByteArray &target) const
    {
        const QByteArray full = m_root + path;
        expect(::symlink(target.constData(), full.constData()) == 0, "cannot link");
    }

    UMockdevTestbed *m_testbed;
    QByteArray m_root;
    int m_devices = 0;
    int m_grown = 0;
};

// The first call in a thread creates that thread's registry. Later calls take in waiting events
// before they answer, which lets batch() and recovery() time the backend through this one
// function.
int listed()
{
    return int(Vorlix::Device::allDevices().size()) - 1; // less the computer
}

// --- batch -------------------------------------------------------------------------------

struct BatchResult
{
    // Both are medians over the rounds, each round's time being divided by the number of
    // partitions first.
    double perPartition = 0; // seconds
    double baselinePerPartition = 0;
};

// Runs in a thread of its own so that the registry is created after the new disk was written and
// goes away with the thread. The lambda may capture locals by reference because wait() comes
// before the return.
BatchResult batch(Testbed &bed, int partitions, int rounds)
{
    const QByteArray name = "vdb" + QByteArray::number(partitions);
    bed.addDisk(name, partitions);
    QList<QByteArray> paths;
    for (int p = 1; p <= partitions; ++p) {
        paths.append(Testbed::diskPath(name) + '/' + Testbed::partitionName(name, p));
    }
    QList<double> library;
    QList<double> baseline;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        // Creates the registry ahead of the measurement; the rounds below time only the reading of
        // the batch.
        expect(listed() == bed.devices(), "the backend did not list the testbed");
        for (int i = 0; i < rounds; ++i) {
            // Refilled each round, since the wrapper empties the list as it hands the devices out.
            injectedPaths = paths;
            injecting = true;
            auto start = Clock::now();
            listed(); // takes the batch before it answers
            library.append(secondsSince(start) / partitions);
            expect(!injecting.load() && injectedPaths.isEmpty(), "the batch was not read");
            start = Clock::now();
            for (const QByteArray &path : std::as_const(paths)) {
                // A new device object each time, so nothing cached from an earlier round makes the
                // baseline faster.
                udev_device *device = udev_device_new_from_syspath(injectUdev, path.constData());
                expect(device, "libudev cannot read a partition");
                int properties = 0;
                for (udev_list_entry *entry = udev_device_get_properties_list_entry(device); entry;
                     entry = udev_list_entry_get_next(entry)) {
                    ++properties;
                }
                expect(properties > 0 && udev_device_get_sysattr_value(device, "size"),
                    "libudev read nothing");
                udev_device_unref(device);
            }
            baseline.append(secondsSince(start) / partitions);
        }
    }));
    thread->start();
    thread->wait();
    return { median(library), median(baseline) };
}

// --- cycle -------------------------------------------------------------------------------

struct CycleResult
{
    // Each sample is the time to the removal plus the time to the complete addition, without the
    // gap between the two.
    double library = 0; // seconds
    double baseline = 0;
};

// The registry lives in a worker thread while this thread sends the uevents. The handlers leave
// their arrival times in the atomics, and this thread waits for them there.
CycleResult cycle(Testbed &bed, int cycles)
{
    // The disk grown last, at the end of every list.
    const QByteArray name = bed.lastGrown();
    const QByteArray path = Testbed::diskPath(name);
    const QString udi = QStringLiteral("/org/vorlix/udev/") + QLatin1String(name);
    const QString lastUdi = udi + QStringLiteral("p9");
    // Not reset between cycles: the waits below are also given the time of sending, against which
    // a stamp of an earlier cycle is older.
    std::atomic<qint64> diskRemoved { 0 };
    std::atomic<qint64> complete { 0 };
    QThread thread;
    QObject context;
    // As the context object of the connections, it makes the handlers run in the worker thread.
    context.moveToThread(&thread);
    thread.start();
    // Blocks until the body has finished in the worker, so bodies can capture locals by reference.
    // Calling it from the worker itself would deadlock.
    const auto run = [&](auto body) {
        QMetaObject::invokeMethod(&context, body, Qt::BlockingQueuedConnection);
    };
    run([&] {
        expect(listed() >= bed.devices() - 300, "the backend did not list the testbed");
        auto *notifier = Vorlix::DeviceNotifier::instance();
        QObject::connect(
            notifier, &Vorlix::DeviceNotifier::deviceAdded, &context, [&](const QString &which) {
                if (which == lastUdi) {
                    complete = nanosNow();
                }
            });
        QObject::connect(
            notifier, &Vorlix::DeviceNotifier::deviceRemoved, &context, [&](const QString &which) {
                if (which == udi) {
                    diskRemoved = nanosNow();
                }
            });
    });
    // Must be listening before the first uevent is sent, or it would miss the remove.
    BareMonitor bare(name);
    QList<double> library;
    QList<double> baseline;
    for (int i = 0; i < cycles; ++i) {
        const qint64 removing = nanosNow();
        // Sends the event only; the files stay in place, so the add that follows finds the disk
        // with all nine partitions again.
        umockdev_testbed_uevent(bed.get(), path.constData(), "remove");
        // Both receivers must have seen the remove before the add is sent, so the two halves never
        // overlap.
        expect(waitFor(diskRemoved, removing), "no deviceRemoved");
        expect(waitFor(bare.removed, removing), "the bare monitor saw no remove");
        const qint64 adding = nanosNow();
        umockdev_testbed_uevent(bed.get(), path.constData(), "add");
        expect(waitFor(complete, adding), "no deviceAdded of the last partition");
        expect(waitFor(bare.added, adding), "the bare monitor saw no add");
        // A removal seen after 2 ms and an addition complete after 5 ms give 0.007 s.
        library.append(double(diskRemoved - removing + complete - adding) / 1e9);
        baseline.append(double(bare.removed - removing + bare.added - adding) / 1e9);
        QThread::msleep(2);
    }
    run([&] { context.disconnect(); });
    // The worker is joined before the locals its handlers write to go out of scope.
    thread.quit();
    thread.wait();
    return { median(library), median(baseline) };
}

// --- recovery ----------------------------------------------------------------------------

struct RecoveryResult
{
    double creation = 0; // seconds
    double recovery = 0;
    // The median of each round's own ratio, not the quotient of the two medians. Creations of 1, 2
    // and 4 s with recoveries of 1.5, 1.6 and 5 s give 1.25 here, where the quotient would be 0.8.
    double ratio = 0;
};

RecoveryResult recovery(Testbed &bed, int rounds)
{
    QList<double> creations;
    QList<double> recoveries;
    QList<double> ratios;
    for (int i = 0; i < rounds; ++i) {
        // A new thread each round, so that the first listing creates a registry again instead of
        // finding the last one.
        std::unique_ptr<QThread> thread(QThread::create([&] {
            auto start = Clock::now();
            expect(listed() == bed.devices(), "the backend did not list the testbed");
            creations.append(secondsSince(start));
            injectOverflow = true;
            injecting = true;
            start = Clock::now();
            // The first read of this call fails with ENOBUFS. The full count must come back, so a
            // recovery that drops devices cannot pass as a fast one.
            expect(listed() == bed.devices(), "the backend lost devices in its recovery");
            recoveries.append(secondsSince(start));
            // The wrapper clears only its injecting flag; left set, this one would turn a later
            // batch into an overflow.
            injectOverflow = false;
            expect(!injecting.load(), "the overflow was not seen");
            ratios.append(recoveries.last() / creations.last());
        }));
        thread->start();
        thread->wait();
    }
    return { median(creations), median(recoveries), median(ratios) };
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // The recovery case makes the backend warn of the overflow it simulates.
    QLoggingCategory::setFilterRules(
        QStringLiteral("default.debug=false\nvorlix.udev.warning=false"));
    qunsetenv("VORLIX_FAKEHW");
    int rounds = 5;
    QList<int> sizes = { 1000, 10000, 100000 };
    const QStringList args = app.arguments();
    // Options are read in pairs of name and value; a last argument without a value is not looked
    // at.
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--rounds")) {
            // Text that is no number converts to 0 and so becomes one round.
            rounds = std::max(1, args.at(i + 1).toInt());
        } else if (args.at(i) == QLatin1String("--sizes")) {
            sizes.clear();
            for (const QString &size : args.at(i + 1).split(QLatin1Char(','))) {
                sizes.append(std::max(100, size.toInt()));
            }
            // Ascending order matters twice: the testbed can only grow, and the first size is the
            // one the others are compared with.
            std::sort(sizes.begin(), sizes.end());
        } else {
            std::fprintf(stderr, "usage: %s [--rounds N] [--sizes 1000,10000,100000]\n", argv[0]);
            return 2;
        }
    }
    injectUdev = udev_new();
    // Installed before any case creates a registry, and after the udev context that the wrapper
    // needs for its devices.
    UEventMonitor::setReceiveFunction(receiveWrapper);
    Testbed bed;

    std::printf("| Live event case | goal | result | baseline | ratio | met |\n");
    std::printf("|---|---|---|---|---|---|\n");
    QList<BatchResult> batches;
    const QList<int> partitions = { 16, 64, 256 };
    // The batches run before the testbed grows, with at most 339 block devices present.
    for (int count : partitions) {
        std::fprintf(stderr, "== a batch of %d partition events\n", count);
        batches.append(batch(bed, count, rounds));
    }
    for (int i = 0; i < partitions.size(); ++i) {
        const BatchResult &b = batches.at(i);
        // Compares times per partition, so 1.00 means that the cost of a batch rises in step with
        // its size.
        const double growth = b.perPartition / batches.first().perPartition;
        // The goal holds in both directions: a ratio of 0.4 is reported as not met, just as 2.5
        // is.
        std::printf(
            "| batch of %d change events, per partition (µs) | within 2x of 16 | %.1f | %.1f "
            "(libudev) | %.2fx of 16 | %s |\n",
            partitions.at(i), b.perPartition * 1e6, b.baselinePerPartition * 1e6, growth,
            growth <= 2 && growth >= 0.5 ? "yes" : "no");
    }
    QList<CycleResult> cycles;
    RecoveryResult recovered;
    for (int size : std::as_const(sizes)) {
        const auto start = Clock::now();
        bed.grow(size);
        std::fprintf(stderr, "== %d block devices (written in %.1f s)\n", bed.devices(),
            secondsSince(start));
        cycles.append(cycle(bed, std::max(5, rounds * 4)));
        // Only this exact size triggers the case. If --sizes leaves it out, creation stays 0 and
        // the recovery row is not printed.
        if (size == 10000) {
            std::fprintf(stderr, "== recovery at %d block devices\n", bed.devices());
            recovered = recovery(bed, std::max(3, rounds / 2));
        }
    }
    for (int i = 0; i < sizes.size(); ++i) {
        const CycleResult &c = cycles.at(i);
        // Here the time of a whole cycle is compared, as the disk is the same size at each step:
        // 1.00 means that the number of other devices costs nothing.
        const double growth = c.library / cycles.first().library;
        std::printf("| remove/add cycle of a disk at %s devices (ms) | within 2x of %s | %.2f | "
                    "%.2f (bare monitor) | %.2fx of %s | %s |\n",
            qPrintable(thousands(sizes.at(i))), qPrintable(thousands(sizes.first())),
            c.library * 1e3, c.baseline * 1e3, growth, qPrintable(thousands(sizes.first())),
            growth <= 2 ? "yes" : "no");
    }
    if (recovered.creation > 0) {
        std::printf("| recovery from an overflow at 10 000 devices (s) | <= 1.5x creation | %.2f | "
                    "%.2f (creating a registry) | %.2fx | %s |\n",
            recovered.recovery, recovered.creation, recovered.ratio,
            recovered.ratio <= 1.5 ? "yes" : "no");
    }
    // Taken out before the udev context is released, since the wrapper uses that context. The
    // threads of all cases have been joined by now.
    UEventMonitor::setReceiveFunction(nullptr);
    udev_unref(injectUdev);
    return 0;
}
