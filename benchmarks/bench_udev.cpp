// glib's "signals" clashes with Qt's macro: umockdev comes first.
#include <umockdev.h>

#include "benchmain.h"
#include "benchsupport.h"

#include <Vorlix/Device>
#include <Vorlix/DeviceNotifier>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <libudev.h>

// The live backend on generated testbeds, run under umockdev-wrapper so that the backend and
// its baselines read the same fake /sys through the same preload:
//   udevLoad          the first Device::allDevices() of a fresh thread: the backend enumerates
//                     N block devices (disks with nine partitions each)
//   udevLoadBaseline  a bare libudev enumeration of the block subsystem, every device's
//                     properties read
//   udevTypeQuery     Device::listFromType(StorageVolume) once the registry exists
//   udevTypeQueryBaseline  a libudev enumeration of the block subsystem (what a caller without
//                     the library does to answer the same question)
//   ueventLatency     from the uevent to the notifier's deviceAdded
//   idleWakeups       event-loop wakeups per minute of a thread with a registry, nothing
//                     happening

namespace
{
// The one testbed of the process, used by every benchmark here. useTestbed() makes and replaces it
// and main() drops the last one; it stays null when no benchmark has asked for a testbed.
UMockdevTestbed *testbed = nullptr;

// A file that cannot be opened is skipped silently, and the parent directory has to exist already,
// as QFile does not create one. The device counts checked in udevLoad and udevLoadBaseline are
// what can show a testbed that was not written.
void writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(content);
    }
}

// Written straight into the testbed's directory: umockdev's own calls take ~3 ms a device.
void addDevice(
    const QString &root, const QString &parentDir, const QString &name, int minor, bool partition)
{
    const QString dir = parentDir + QLatin1Char('/') + name;
    QDir().mkpath(root + dir);
    // libudev turns the KEY=VALUE lines of a uevent file into device properties. On a real system
    // udev's rules add the ID_ keys; here they are written beside the kernel's own, so that they
    // can be read without a udev database.
    QByteArray uevent = "MAJOR=259\nMINOR=" + QByteArray::number(minor)
        + "\nDEVNAME=" + name.toLatin1() + "\nDEVTYPE=" + (partition ? "partition" : "disk") + "\n";
    if (partition) {
        uevent += "PARTN=1\nID_FS_TYPE=ext4\nID_FS_USAGE=filesystem\nID_FS_UUID=" + name.toLatin1()
            + "\n";
        writeFile(root + dir + QLatin1String("/partition"), "1\n");
    } else {
        uevent += "ID_PART_TABLE_TYPE=gpt\nID_MODEL=Disk\n";
        writeFile(root + dir + QLatin1String("/removable"), "0\n");
    }
    writeFile(root + dir + QLatin1String("/uevent"), uevent);
    writeFile(root + dir + QLatin1String("/dev"), "259:" + QByteArray::number(minor) + "\n");
    writeFile(root + dir + QLatin1String("/size"), "2048\n");
    // The subsystem link is relative and must climb from the device directory to /sys. For
    // /sys/devices/virtual/block/nvme0n1 there are five slashes, so the loop adds four "../"; a
    // partition lies one level deeper and gets five.
    const int depth = int(dir.count(QLatin1Char('/')));
    QString up;
    for (int i = 1; i < depth; ++i) {
        up += QLatin1String("../");
    }
    QFile::link(up + QLatin1String("class/block"), root + dir + QLatin1String("/subsystem"));
    // mid(4) cuts the leading "/sys", so the link in /sys/class/block reads
    // ../../devices/virtual/block/nvme0n1 and stays inside the testbed, wherever its root is.
    QFile::link(
        QLatin1String("../..") + dir.mid(4), root + QLatin1String("/sys/class/block/") + name);
    // /sys/block lists whole disks only and lies one level higher than /sys/class/block, hence the
    // single "..".
    if (!partition) {
        QFile::link(QLatin1String("..") + dir.mid(4), root + QLatin1String("/sys/block/") + name);
    }
}

void useTestbed(int devices)
{
    // Size of the testbed that is in place. Benchmarks that ask for the same size in a row share
    // one directory tree; another size rebuilds it from nothing.
    static int current = 0;
    if (current == devices) {
        return;
    }
    // The old testbed goes before the new one is made: umockdev redirects paths through
    // process-wide state, so two should not overlap.
    if (testbed) {
        g_object_unref(testbed);
    }
    testbed = umockdev_testbed_new();
    const QString root = QFile::decodeName(umockdev_testbed_get_root_dir(testbed));
    QDir().mkpath(root + QLatin1String("/sys/class/block"));
    QDir().mkpath(root + QLatin1String("/sys/block"));
    QDir().mkpath(root + QLatin1String("/proc/self"));
    // An empty mount table: none of the generated volumes is listed as mounted.
    writeFile(root + QLatin1String("/proc/self/mountinfo"), QByteArray());
    int minor = 0;
    // Each disk takes one minor and its partitions the next nine, so 1000 devices are nvme0n1 to
    // nvme99n1 with minors 0 to 999. Both loops watch the same counter, so a size that is no
    // multiple of ten ends in a disk with fewer partitions and the total still matches.
    for (int disk = 0; minor < devices; ++disk) {
        const QString name = QStringLiteral("nvme%1n1").arg(disk);
        const QString diskDir = QStringLiteral("/sys/devices/virtual/block");
        addDevice(root, diskDir, name, minor++, false);
        for (int part = 1; part <= 9 && minor < devices; ++part) {
            addDevice(root, diskDir + QLatin1Char('/') + name,
                name + QLatin1Char('p') + QString::number(part), minor++, true);
        }
    }
    current = devices;
}

// Returns how many devices could be opened, not how many were listed. Each call makes its own udev
// context, so nothing is carried over from one measurement to the next.
int enumerateWithLibudev()
{
    udev *context = udev_new();
    udev_enumerate *enumerate = udev_enumerate_new(context);
    udev_enumerate_add_match_subsystem(enumerate, "block");
    udev_enumerate_scan_devices(enumerate);
    int count = 0;
    udev_list_entry *entry;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate))
    {
        udev_device *device
            = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
        // A listed path whose device cannot be opened is left out of the count, which
        // udevLoadBaseline then notices.
        if (!device) {
            continue;
        }
        udev_list_entry *property;
        udev_list_entry_foreach(property, udev_device_get_properties_list_entry(device))
        {
            // Keeps the compiler from dropping the property reads, which are part of the cost
            // being measured.
            benchmark::DoNotOptimize(udev_list_entry_get_value(property));
        }
        // The device owns its property list, so it is released only after the inner loop; the
        // enumeration likewise outlives the outer one.
        udev_device_unref(device);
        ++count;
    }
    udev_enumerate_unref(enumerate);
    udev_unref(context);
    return count;
}

void udevLoad(benchmark::State &state)
{
    const int devices = int(state.range(0));
    useTestbed(devices);
    qsizetype found = 0;
    for (auto _ : state) {
        double seconds = 0;
        // The clock runs inside the thread, so starting and joining it are not counted. The
        // registry belongs to the thread, so each iteration loads from scratch.
        VorlixBench::runInFreshThread([&] {
            const auto start = VorlixBench::Clock::now();
            found = Vorlix::Device::allDevices().size();
            seconds = VorlixBench::secondsSince(start);
        });
        state.SetIterationTime(seconds);
    }
    if (found != devices + 1) { // and the computer
        state.SkipWithError("the testbed did not load");
    }
}

void udevLoadBaseline(benchmark::State &state)
{
    const int devices = int(state.range(0));
    useTestbed(devices);
    int found = 0;
    for (auto _ : state) {
        double seconds = 0;
        VorlixBench::runInFreshThread([&] {
            const auto start = VorlixBench::Clock::now();
            found = enumerateWithLibudev();
            seconds = VorlixBench::secondsSince(start);
        });
        state.SetIterationTime(seconds);
    }
    if (found != devices) {
        state.SkipWithError("libudev did not see the testbed");
    }
}

void udevTypeQuery(benchmark::State &state)
{
    useTestbed(int(state.range(0)));
    for (auto _ : state) {
        double seconds = 0;
        VorlixBench::runInFreshThread([&] {
            // Builds the registry before the clock starts; otherwise the first query would pay for
            // the whole load.
            Vorlix::Device::allDevices();
            const int rounds = 20;
            const auto start = VorlixBench::Clock::now();
            for (int i = 0; i < rounds; ++i) {
                benchmark::DoNotOptimize(
                    Vorlix::Device::listFromType(Vorlix::DeviceInterface::StorageVolume));
            }
            // One query is short, so twenty are timed together and the mean is reported as the
            // iteration's time.
            seconds = VorlixBench::secondsSince(start) / rounds;
        });
        state.SetIterationTime(seconds);
    }
}

void udevTypeQueryBaseline(benchmark::State &state)
{
    useTestbed(int(state.range(0)));
    for (auto _ : state) {
        const auto start = VorlixBench::Clock::now();
        benchmark::DoNotOptimize(enumerateWithLibudev());
        state.SetIterationTime(VorlixBench::secondsSince(start));
    }
}

void ueventLatency(benchmark::State &state)
{
    useTestbed(1000);
    const QString root = QFile::decodeName(umockdev_testbed_get_root_dir(testbed));
    const QString path = QStringLiteral("/sys/devices/virtual/block/nvme999n1");
    // With 1000 devices the disks end at nvme99n1 and the minors at 999, so this name and number
    // are free. With 10000 devices nvme999n1 would already exist.
    addDevice(root, QStringLiteral("/sys/devices/virtual/block"), QStringLiteral("nvme999n1"), 9999,
        false);
    const QByteArray syspath = path.toLatin1();
    double total = 0;
    int samples = 0;
    // The whole measuring loop runs in one fresh thread, because the notifier's signals have to
    // arrive in the thread whose event loop waits for them.
    VorlixBench::runInFreshThread([&] {
        auto *notifier = Vorlix::DeviceNotifier::instance();
        Vorlix::Device::allDevices();
        QEventLoop loop;
        VorlixBench::Clock::time_point sent;
        QObject::connect(notifier, &Vorlix::DeviceNotifier::deviceAdded, &loop, [&] {
            total += VorlixBench::secondsSince(sent);
            ++samples;
            loop.quit();
        });
        QObject::connect(
            notifier, &Vorlix::DeviceNotifier::deviceRemoved, &loop, &QEventLoop::quit);
        for (auto _ : state) {
            sent = VorlixBench::Clock::now();
            umockdev_testbed_uevent(testbed, syspath.constData(), "add");
            // Ends the wait after two seconds when no deviceAdded comes; such a round adds no
            // sample.
            QTimer::singleShot(2000, &loop, &QEventLoop::quit);
            loop.exec();
            // The removal only prepares the next round, so it is kept out of the benchmark's own
            // time.
            state.PauseTiming();
            umockdev_testbed_uevent(testbed, syspath.constData(), "remove");
            loop.exec();
            state.ResumeTiming();
        }
    });
    // Also guards the division below. The mean is taken over samples, not iterations, so rounds
    // without a signal do not enter it.
    if (samples == 0) {
        state.SkipWithError("no deviceAdded");
        return;
    }
    state.counters["latency_ms"] = total / samples * 1000;
}

// Wakeups of an event loop that waits three seconds, with or without a registry in its thread.
int wakeupsWhileWaiting(bool withRegistry)
{
    int wakeups = 0;
    VorlixBench::runInFreshThread([&] {
        if (withRegistry) {
            Vorlix::Device::allDevices();
        }
        QEventLoop loop;
        // instance() without an argument gives the dispatcher of the calling thread, so this has
        // to be connected inside the new thread.
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake,
            &loop, [&] { ++wakeups; });
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        loop.exec();
    });
    return wakeups;
}

void idleWakeups(benchmark::State &state)
{
    useTestbed(1000);
    int extra = 0;
    for (auto _ : state) {
        // The loop's own start and the timer that ends it count on both sides.
        extra = wakeupsWhileWaiting(true) - wakeupsWhileWaiting(false);
    }
    // Three seconds times 20 make a minute: two extra wakeups read as 40. Noise can make the
    // difference negative, which counts as zero.
    state.counters["wakeups_per_minute"] = double(qMax(0, extra)) * 20;
}

// Manual time is required here, since the four benchmarks that use this report through
// SetIterationTime().
void sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(1000)->Arg(10000)->UseManualTime()->Unit(benchmark::kMillisecond);
}
}

BENCHMARK(udevLoad)->Apply(sizes)->Iterations(3);
BENCHMARK(udevLoadBaseline)->Apply(sizes)->Iterations(3);
BENCHMARK(udevTypeQuery)->Apply(sizes)->Iterations(3);
BENCHMARK(udevTypeQueryBaseline)->Apply(sizes)->Iterations(3);
BENCHMARK(ueventLatency)->Iterations(20)->Unit(benchmark::kMillisecond);
BENCHMARK(idleWakeups)->Iterations(1)->Unit(benchmark::kSecond);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    // An inherited value would point the registries at a generated machine file instead of the
    // live backend.
    qunsetenv("VORLIX_FAKEHW");
    const int rc = VorlixBench::runBenchmarks(argc, argv);
    if (testbed) {
        g_object_unref(testbed);
    }
    return rc;
}
