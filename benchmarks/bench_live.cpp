// glib's "signals" clashes with Qt's macro: umockdev comes first.
#include <umockdev.h>

#include "benchsupport.h"
#include "livebench.h"

#include <Vorlix/Device>
#include <Vorlix/DeviceNotifier>
#include <Vorlix/private/backendaccess_p.h>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QThread>

#include <libudev.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

// The live backend on a umockdev testbed of SATA disks with nine partitions each, every case
// against a bare libudev baseline in the same process, under the same preload, in
// interleaved rounds (library, baseline, baseline, library, ...). Prints one Markdown table.
//
//   umockdev-wrapper vorlix_bench_live [--rounds N] [--sizes 1000,10000] [--events N]
//                                      [--idle SECONDS]
//
// Cases:
//   creation      the first Device::allDevices() of a fresh thread, against a libudev
//                 enumeration of the block subsystem reading every device's properties and
//                 the attributes the backend reads at start (size; removable and hidden of a
//                 disk, partition of a partition)
//   listFromType  Device::listFromType(StorageVolume) once the registry exists, against a
//                 libudev enumeration of the block subsystem (the names only)
//   uevent        from umockdev's "add" uevent to DeviceNotifier::deviceAdded in the
//                 registry's thread, against a bare udev_monitor polled in a thread of its
//                 own that receives the same event; also until the deviceAdded of the disk's
//                 last partition, which the same event brings
//   idle          event-loop wakeups of a thread holding a registry, nothing happening, and
//                 the timers its backends have registered

namespace
{
using VorlixBench::BareMonitor;
using VorlixBench::Clock;
using VorlixBench::expect;
using VorlixBench::nanosNow;
using VorlixBench::perCall;
using VorlixBench::thousands;
using VorlixBench::waitFor;

// Summary of one series of rounds; the unit is that of the values put in.
struct Spread
{
    double median = 0;
    double low = 0;
    double high = 0;
};

// Takes the list by value, so sorting leaves the caller's round order alone. The list must not be
// empty, which is why main keeps rounds and events at 1 or more. With an even count the upper of
// the two middle values is the median: for 40 values it is the one at index 20.
Spread spreadOf(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return { values.at(values.size() / 2), values.first(), values.last() };
}

// A median of 1.25 between 1 and 1.5 prints as "1.25 (1.00–1.50)".
QString cell(const Spread &s, int precision = 2)
{
    return QStringLiteral("%1 (%2–%3)")
        .arg(s.median, 0, 'f', precision)
        .arg(s.low, 0, 'f', precision)
        .arg(s.high, 0, 'f', precision);
}

// sda ... sdz, sdaa ... as the kernel names them.
QByteArray diskName(int index)
{
    QByteArray suffix;
    // Counts in base 26 without a zero digit, hence the i - 1 in both places. Index 0 gives "a"
    // and stops; index 26 starts at i = 27, gives "a", goes on with i = 1 and prepends another
    // "a", so the name is sdaa. Index 701 is sdzz and 702 is sdaaa.
    for (int i = index + 1; i > 0; i = (i - 1) / 26) {
        suffix.prepend(char('a' + (i - 1) % 26));
    }
    return "sd" + suffix;
}

class Testbed
{
public:
    // A disk and its partitions make ten devices, the step by which devices() grows and by which
    // the minor numbers are dealt out.
    static constexpr int partitionsPerDisk = 9;
    // Begins with /sys because the uevent call is given paths in that form; the device
    // descriptions leave the prefix off.
    static constexpr const char *controller = "/sys/devices/pci0000:00/0000:00:1f.2";

    Testbed()
        : m_testbed(umockdev_testbed_new())
    {
        // Only after the testbed exists, or its add calls stop sending their events.
        if (!umockdev_in_mock_environment()) {
            qFatal("run this under umockdev-wrapper");
        }
        const QString root = QFile::decodeName(umockdev_testbed_get_root_dir(m_testbed));
        QDir().mkpath(root + QLatin1String("/proc/self"));
        // Nothing is written to it: opening it for writing creates it empty, so the testbed shows
        // no mounts.
        QFile mounts(root + QLatin1String("/proc/self/mountinfo"));
        if (!mounts.open(QIODevice::WriteOnly)) {
            qFatal("cannot write the testbed's mount table");
        }
        // The parent of every disk path, so it is added before the first disk. Its path has to
        // stay equal to controller without the /sys.
        add("P: /devices/pci0000:00/0000:00:1f.2\nE: SUBSYSTEM=pci\nE: DRIVER=ahci\n"
            "L: driver=../../../bus/pci/drivers/ahci\n");
    }
    ~Testbed() { g_object_unref(m_testbed); }
    // The destructor gives up the one reference held here; a copy would give up the same one
    // again.
    Testbed(const Testbed &) = delete;
    Testbed &operator=(const Testbed &) = delete;

    UMockdevTestbed *get() const { return m_testbed; }
    int devices() const { return m_disks * (1 + partitionsPerDisk); }
    QByteArray diskPath(int index) const
    {
        return QByteArray(controller) + "/ata1/host0/target0:0:" + QByteArray::number(index)
            + "/0:0:" + QByteArray::number(index) + ":0/block/" + diskName(index);
    }

    /// Adds disks until there are at least @p devices block devices. One string per disk:
    /// umockdev's parser takes time quadratic in the length of the string it is given.
    void grow(int devices)
    {
        // Only ever adds. grow(1000) makes 100 disks, a later grow(10000) adds 900 more, and a
        // size that is no multiple of ten is rounded up: 15 yields 20 devices. Callers therefore
        // compare with devices() and not with the size they asked for.
        while (this->devices() < devices) {
            add(disk(m_disks++));
        }
    }

private:
    // Builds the umockdev description of one disk followed by its partitions, each record closed
    // by a blank line. Names, numbers, serials and UUIDs derive from the index, so no two disks
    // share an identity.
    QByteArray disk(int index) const
    {
        const QByteArray name = diskName(index);
        // Drops the four characters of "/sys", since a P: line holds the path below it.
        const QByteArray path = diskPath(index).mid(4);
        // Disk 3 gets minor 30 and its partitions 31 to 39, so the ranges of neighbouring disks do
        // not overlap.
        const int first = index * (1 + partitionsPerDisk);
        const QByteArray serial = "S6PNNS0T" + QByteArray::number(100000 + index);
        QByteArray text = "P: " + path + "\nN: " + name + "\nE: DEVNAME=/dev/" + name
            + "\nE: DEVTYPE=disk\nE: MAJOR=8\nE: MINOR=" + QByteArray::number(first)
            + "\nE: SUBSYSTEM=block\nE: ID_BUS=ata\nE: ID_ATA=1\nE: ID_ATA_SATA=1\nE: ID_TYPE=disk"
              "\nE: ID_VENDOR=ATA\nE: ID_MODEL=Samsung_SSD_870_EVO_1TB"
              "\nE: ID_MODEL_ENC=Samsung\\x20SSD\\x20870\\x20EVO\\x201TB"
              "\nE: ID_REVISION=SVT02B6Q\nE: ID_SERIAL=Samsung_SSD_870_EVO_1TB_"
            + serial + "\nE: ID_SERIAL_SHORT=" + serial
            + "\nE: ID_PART_TABLE_TYPE=gpt\nE: ID_PART_TABLE_UUID=8e4c7a1b-0000-4000-8000-"
            + QByteArray::number(100000000000LL + index) + "\nA: dev=8:" + QByteArray::number(first)
            + "\nA: size=1953525168\nA: removable=0\nA: ro=0\nA: hidden=0\nA: alignment_offset=0"
              "\nA: discard_alignment=0\nA: ext_range=256\nA: capability=50\n\n";
        for (int p = 1; p <= partitionsPerDisk; ++p) {
            const QByteArray part = name + QByteArray::number(p);
            const QByteArray minor = QByteArray::number(first + p);
            // The partitions lie back to back: the first starts at sector 2048, the second at 2048
            // + 2097152 = 2099200. The large constant in the filesystem UUID keeps its last group
            // at twelve digits, and first + p makes it unique across the whole bed.
            text += "P: " + path + '/' + part + "\nN: " + part + "\nE: DEVNAME=/dev/" + part
                + "\nE: DEVTYPE=partition\nE: MAJOR=8\nE: MINOR=" + minor
                + "\nE: PARTN=" + QByteArray::number(p)
                + "\nE: SUBSYSTEM=block\nE: ID_PART_TABLE_TYPE=gpt"
                  "\nE: ID_PART_ENTRY_TYPE=0fc63daf-8483-4772-8e79-3d69d8477de4"
                  "\nE: ID_PART_ENTRY_NAME=data\nE: ID_PART_ENTRY_NUMBER="
                + QByteArray::number(p)
                + "\nE: ID_FS_TYPE=ext4\nE: ID_FS_USAGE=filesystem\nE: ID_FS_VERSION=1.0"
                  "\nE: ID_FS_LABEL=data"
                + QByteArray::number(p) + "\nE: ID_FS_UUID=a1b2c3d4-0000-4000-8000-"
                + QByteArray::number(100000000000LL + first + p) + "\nA: dev=8:" + minor
                + "\nA: size=2097152\nA: partition=" + QByteArray::number(p)
                + "\nA: start=" + QByteArray::number(2048 + (p - 1) * 2097152)
                + "\nA: ro=0\nA: alignment_offset=0\nA: discard_alignment=0\n\n";
        }
        return text;
    }

    // Any parse error ends the process, so callers can count on the device being there afterwards.
    void add(const QByteArray &text) const
    {
        GError *error = nullptr;
        if (!umockdev_testbed_add_from_string(m_testbed, text.constData(), &error)) {
            qFatal("umockdev: %s", error->message);
        }
    }

    UMockdevTestbed *m_testbed;
    int m_disks = 0;
};

// What a program without the library does at start: every block device, its properties and
// the attributes the backend reads then. Returns the devices seen.
int libudevEnumeration()
{
    udev *context = udev_new();
    udev_enumerate *enumerate = udev_enumerate_new(context);
    udev_enumerate_add_match_subsystem(enumerate, "block");
    udev_enumerate_scan_devices(enumerate);
    int count = 0;
    std::size_t bytes = 0;
    // Adds up the lengths so that every string is really looked at; a missing attribute arrives as
    // null and counts as nothing.
    const auto read = [&](const char *value) { bytes += value ? std::strlen(value) : 0; };
    udev_list_entry *entry;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate))
    {
        udev_device *device
            = udev_device_new_from_syspath(context, udev_list_entry_get_name(entry));
        // A device that cannot be opened is left out of the count, and the caller's comparison
        // with the testbed then fails.
        if (!device) {
            continue;
        }
        udev_list_entry *property;
        udev_list_entry_foreach(property, udev_device_get_properties_list_entry(device))
        {
            read(udev_list_entry_get_name(property));
            read(udev_list_entry_get_value(property));
        }
        read(udev_device_get_sysattr_value(device, "size"));
        // The attributes differ by type, so a partition is not asked for those of a disk, nor a
        // disk for its partition number.
        if (std::strcmp(udev_device_get_devtype(device), "partition") == 0) {
            read(udev_device_get_sysattr_value(device, "partition"));
        } else {
            read(udev_device_get_sysattr_value(device, "removable"));
            read(udev_device_get_sysattr_value(device, "hidden"));
        }
        // The strings read above belong to the device, so it is released only after the last of
        // them.
        udev_device_unref(device);
        ++count;
    }
    udev_enumerate_unref(enumerate);
    udev_unref(context);
    // The sum is used here so that the reads have a visible effect; if nothing at all was read, -1
    // matches no expected count.
    return bytes > 0 ? count : -1;
}

// The names of the block subsystem's devices, nothing read of them.
int libudevList()
{
    // Context and enumeration are made anew on each call, so each call pays for a full scan, as a
    // program without a cache would.
    udev *context = udev_new();
    udev_enumerate *enumerate = udev_enumerate_new(context);
    udev_enumerate_add_match_subsystem(enumerate, "block");
    udev_enumerate_scan_devices(enumerate);
    int count = 0;
    udev_list_entry *entry;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate))
    {
        count += udev_list_entry_get_name(entry) ? 1 : 0;
    }
    udev_enumerate_unref(enumerate);
    udev_unref(context);
    return count;
}

// Seconds of @p body in a fresh thread; what it leaves (the thread's registry) goes with the
// thread, after the measured part.
template<typename F>
double timedInThread(F body)
{
    // Written by the other thread and read here without a lock, which relies on runInFreshThread
    // returning only after the body has run.
    double seconds = 0;
    VorlixBench::runInFreshThread([&] {
        const auto start = Clock::now();
        body();
        seconds = VorlixBench::secondsSince(start);
    });
    return seconds;
}

struct CreationResult
{
    // The spread of the ratios taken round by round, not the ratio of the two medians below. Its
    // direction depends on the function that fills it: creation() divides library by baseline, so
    // small is good; typeQuery() divides the other way, so large is good.
    Spread ratio;
    double library = 0; // median seconds
    double baseline = 0;
};

// Each measurement gets a thread of its own, because a registry belongs to its thread and a second
// call in the same one would find it already made.
CreationResult creation(const Testbed &bed, int rounds)
{
    QList<double> ratios;
    QList<double> library;
    QList<double> baseline;
    const auto measureLibrary = [&] {
        library.append(timedInThread([&] {
            // The frontend is expected to list one entry more than the block devices counted by
            // the testbed: 1001 for 1000.
            expect(Vorlix::Device::allDevices().size() == bed.devices() + 1,
                "the backend did not list the testbed");
        }));
    };
    const auto measureBaseline = [&] {
        baseline.append(timedInThread(
            [&] { expect(libudevEnumeration() == bed.devices(), "libudev missed devices"); }));
    };
    for (int i = 0; i < rounds; ++i) {
        // Swaps the order on every other round, so neither side gains throughout from caches the
        // other has just warmed.
        if (i % 2 == 0) {
            measureLibrary();
            measureBaseline();
        } else {
            measureBaseline();
            measureLibrary();
        }
        // Both lists grew by one in this round, so their last entries belong together whichever
        // side ran first.
        ratios.append(library.last() / baseline.last());
    }
    return { spreadOf(ratios), spreadOf(library).median, spreadOf(baseline).median };
}

// Baseline over library: how many times faster the registry answers. With @p held, the
// application holds a handle on every device meanwhile (the records exist already).
CreationResult typeQuery(const Testbed &bed, int rounds, bool held)
{
    QList<double> ratios;
    QList<double> library;
    QList<double> baseline;
    // Warm-up and timed calls have to share this one thread, since the registry made by the first
    // query serves no other thread.
    VorlixBench::runInFreshThread([&] {
        using Vorlix::DeviceInterface;
        const auto query = [&] {
            expect(Vorlix::Device::listFromType(DeviceInterface::StorageVolume).size()
                    == bed.devices(),
                "listFromType missed volumes");
        };
        query(); // the registry is created: not measured
        // Declared outside the condition so that the handles live until the last round; inside it
        // they would be gone before anything is timed.
        QList<Vorlix::Device> handles;
        if (held) {
            handles = Vorlix::Device::allDevices();
        }
        for (int i = 0; i < rounds; ++i) {
            // Seconds for one call; main multiplies by 1000 to print milliseconds.
            const double ours = perCall(query);
            const double theirs = perCall(
                [&] { expect(libudevList() == bed.devices(), "libudev missed devices"); });
            library.append(ours);
            baseline.append(theirs);
            // With 0.02 ms for the library and 4 ms for libudev the ratio is 200.
            ratios.append(theirs / ours);
        }
    });
    return { spreadOf(ratios), spreadOf(library).median, spreadOf(baseline).median };
}

/// A QThread running its event loop, with a registry made in it.
class RegistryThread
{
public:
    explicit RegistryThread(bool withRegistry = true)
    {
        // Moved before the thread starts; from then on whatever is invoked on m_context runs in
        // that thread's event loop. As run() blocks, the registry exists by the time the
        // constructor returns.
        m_context.moveToThread(&m_thread);
        m_thread.start();
        if (withRegistry) {
            run([] { Vorlix::Device::allDevices(); });
        }
    }
    ~RegistryThread()
    {
        run([this] { m_context.disconnect(); });
        m_thread.quit();
        // Destroying a QThread that is still running aborts the program, so its end is awaited
        // before the members go.
        m_thread.wait();
    }
    template<typename F>
    void run(F body)
    {
        // Waits until the body has finished, so bodies may capture the caller's locals by
        // reference. Called from the thread itself it would deadlock.
        QMetaObject::invokeMethod(&m_context, body, Qt::BlockingQueuedConnection);
    }
    QObject *context() { return &m_context; }

private:
    QThread m_thread;
    QObject m_context;
};

// In milliseconds, whereas CreationResult holds seconds.
struct LatencyResult
{
    Spread library; // milliseconds
    Spread baseline;
    Spread ratio;
    Spread complete; // until the last partition's deviceAdded
};

// The last disk of the bed is removed by an event and added by the next, one event in flight
// at a time (umockdev aborts when a monitor leaves about ten unread).
LatencyResult ueventLatency(Testbed &bed, int events)
{
    // With 1000 devices there are 100 disks, so the last has index 99 and is named sdcv, and its
    // last partition is sdcv9.
    const int last = bed.devices() / (1 + Testbed::partitionsPerDisk) - 1;
    const QByteArray path = bed.diskPath(last);
    const QByteArray name = diskName(last);
    const QString udi = QStringLiteral("/org/vorlix/udev/") + QLatin1String(name);
    const QString lastUdi = udi + QString::number(Testbed::partitionsPerDisk);
    std::atomic<qint64> added { 0 };
    std::atomic<qint64> complete { 0 };
    std::atomic<qint64> removed { 0 };
    // Declared after the three stamps and so destroyed before them: the thread has ended by the
    // time the variables its slots write to disappear.
    RegistryThread registry;
    registry.run([&] {
        auto *notifier = Vorlix::DeviceNotifier::instance();
        // The context object makes the slots run in the registry's thread, so the stamp is taken
        // there as the signal arrives.
        QObject::connect(notifier, &Vorlix::DeviceNotifier::deviceAdded, registry.context(),
            [&](const QString &which) {
                // Matching the end of the name keeps disk and partitions apart: sdcv9 does not end
                // in sdcv, so it falls through to the second test.
                if (which.endsWith(udi)) {
                    added = nanosNow();
                } else if (which.endsWith(lastUdi)) {
                    complete = nanosNow();
                }
            });
        QObject::connect(notifier, &Vorlix::DeviceNotifier::deviceRemoved, registry.context(),
            [&](const QString &which) {
                if (which.endsWith(udi)) {
                    removed = nanosNow();
                }
            });
    });
    // Created once the registry is listening and before the first event, so both see the same
    // sequence.
    BareMonitor bare(name);
    QList<double> library;
    QList<double> baseline;
    QList<double> ratios;
    QList<double> completed;
    for (int i = 0; i < events; ++i) {
        const qint64 beforeRemove = nanosNow();
        umockdev_testbed_uevent(bed.get(), path.constData(), "remove");
        expect(waitFor(removed, beforeRemove), "no deviceRemoved");
        // Both monitors have read the remove event; wait for the partitions' removals too.
        QThread::msleep(2);
        // Taken before the call, so the time umockdev needs to send the event counts for both
        // sides alike.
        const qint64 sent = nanosNow();
        umockdev_testbed_uevent(bed.get(), path.constData(), "add");
        expect(waitFor(added, sent), "no deviceAdded");
        expect(waitFor(complete, sent), "no deviceAdded of the last partition");
        // All three stamps must be in before any is read. The order of the waits does not matter,
        // since a stamp that came early is already later than sent.
        expect(waitFor(bare.added, sent), "the bare monitor saw no add");
        // Nanoseconds to milliseconds: 250000 becomes 0.25.
        library.append(double(added - sent) / 1e6);
        completed.append(double(complete - sent) / 1e6);
        baseline.append(double(bare.added - sent) / 1e6);
        ratios.append(library.last() / baseline.last());
        QThread::msleep(2);
    }
    return { spreadOf(library), spreadOf(baseline), spreadOf(ratios), spreadOf(completed) };
}

struct IdleResult
{
    double wakeupsPerMinute = 0;
    double plainWakeupsPerMinute = 0; // a thread without a registry
    int timers = 0;
    // Zero wakeups would also be the result of a counter that does not work, so this has to hold
    // before the zero is accepted.
    bool counterWorks = false;
};

// Wakeups of @p thread's event loop while it waits @p seconds.
double wakeupsPerMinute(RegistryThread &thread, double seconds)
{
    // Raised in the watched thread and read in this one, hence atomic.
    std::atomic<int> wakeups { 0 };
    thread.run([&] {
        QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake,
            thread.context(), [&] { ++wakeups; });
    });
    // What the connection itself stirred up is not idling.
    QThread::msleep(100);
    wakeups = 0;
    QThread::msleep(qRound(seconds * 1000));
    // Read before the next run(), which itself wakes the loop and would be counted.
    const int counted = wakeups;
    thread.run([&] {
        // The slot refers to a local variable, so the connection has to go before this function
        // returns.
        QObject::disconnect(
            QAbstractEventDispatcher::instance(), nullptr, thread.context(), nullptr);
    });
    // Three wakeups in 10 seconds make 18 a minute.
    return counted * 60.0 / seconds;
}

IdleResult idle(Testbed &bed, double seconds)
{
    IdleResult result;
    {
        RegistryThread registry;
        registry.run([&] {
            // Without an argument instance() gives the dispatcher of the calling thread, so this
            // has to run inside the registry's thread.
            auto *dispatcher = QAbstractEventDispatcher::instance();
            for (QObject *backend : Vorlix::BackendAccess::threadBackends()) {
                result.timers += int(dispatcher->registeredTimers(backend).size());
                // The search is recursive, so timers of nested helper objects count too;
                // registeredTimers reports those of a single object.
                for (QObject *child : backend->findChildren<QObject *>()) {
                    result.timers += int(dispatcher->registeredTimers(child).size());
                }
            }
        });
        // Measured before the test event below, which would otherwise add its own wakeups.
        result.wakeupsPerMinute = wakeupsPerMinute(registry, seconds);
        // The counter counts: an event wakes the thread.
        std::atomic<int> wakeups { 0 };
        registry.run([&] {
            QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake,
                registry.context(), [&] { ++wakeups; });
        });
        umockdev_testbed_uevent(bed.get(), bed.diskPath(0).constData(), "change");
        QThread::msleep(100);
        result.counterWorks = wakeups > 0;
    }
    // A thread of the same make without a registry shows how many wakeups come from the event loop
    // alone.
    RegistryThread plain(false);
    result.plainWakeupsPerMinute = wakeupsPerMinute(plain, seconds);
    return result;
}

}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    // The live backend loads only when no machine file is asked for.
    qunsetenv("VORLIX_FAKEHW");
    int rounds = 5;
    int events = 40;
    double idleSeconds = 10;
    QList<int> sizes = { 1000, 10000 };
    const QStringList args = app.arguments();
    // Options come in pairs of name and value; a last argument without a partner is not looked at.
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const QString &option = args.at(i);
        const QString &value = args.at(i + 1);
        if (option == QLatin1String("--rounds")) {
            // Text that is no number converts to 0 and is raised to 1, as the medians need at
            // least one value.
            rounds = std::max(1, value.toInt());
        } else if (option == QLatin1String("--events")) {
            events = std::max(1, value.toInt());
        } else if (option == QLatin1String("--idle")) {
            idleSeconds = std::max(0.5, value.toDouble());
        } else if (option == QLatin1String("--sizes")) {
            sizes.clear();
            for (const QString &size : value.split(QLatin1Char(','))) {
                // Ten devices make one whole disk, the least the uevent case can work with.
                sizes.append(std::max(10, size.toInt()));
            }
            // Ascending, because the testbed can only grow and because the growth column divides
            // the last size by the first.
            std::sort(sizes.begin(), sizes.end());
        } else {
            std::fprintf(stderr,
                "usage: %s [--rounds N] [--sizes 1000,10000] [--events N] "
                "[--idle SECONDS]\n",
                argv[0]);
            return 2;
        }
    }

    Testbed bed;
    // These lists get one entry per size in the same order, so index i means the same size in
    // each.
    QStringList sizeCells;
    QList<CreationResult> creations;
    QList<CreationResult> queries;
    QList<CreationResult> heldQueries;
    QList<LatencyResult> latencies;
    IdleResult idling;
    for (int size : std::as_const(sizes)) {
        const auto start = Clock::now();
        bed.grow(size);
        std::fprintf(stderr, "== %d block devices (testbed grown in %.1f s)\n", bed.devices(),
            VorlixBench::secondsSince(start));
        sizeCells.append(QStringLiteral("N = ") + thousands(bed.devices()));
        // Progress goes to stderr, which leaves stdout with nothing but the report.
        const auto phase = [](const char *name, auto body) {
            const auto begin = Clock::now();
            body();
            std::fprintf(stderr, "   %s: %.1f s\n", name, VorlixBench::secondsSince(begin));
        };
        phase("creation", [&] { creations.append(creation(bed, rounds)); });
        phase("listFromType", [&] {
            queries.append(typeQuery(bed, rounds, false));
            heldQueries.append(typeQuery(bed, rounds, true));
        });
        phase("uevents", [&] { latencies.append(ueventLatency(bed, events)); });
        // Idling is measured at the smallest size only; the other cells of its row are filled with
        // dashes.
        if (size == sizes.first()) {
            phase("idle", [&] { idling = idle(bed, idleSeconds); });
        }
    }

    const auto row = [](const QString &name, const QString &goal, const QStringList &cells,
                         const QString &growth, bool met) {
        std::printf("| %s | %s | %s | %s | %s |\n", qPrintable(name), qPrintable(goal),
            qPrintable(cells.join(QLatin1String(" | "))), qPrintable(growth),
            met ? "met" : "missed");
    };
    std::printf("| Live backend case | goal | %s | growth | result |\n",
        qPrintable(sizeCells.join(QLatin1String(" | "))));
    QString separator = QStringLiteral("|---|---|");
    // Two columns are in the string already; one per size follows, then growth and result.
    for (qsizetype i = 0; i < sizes.size() + 2; ++i) {
        separator += QLatin1String("---|");
    }
    std::printf("%s\n", qPrintable(separator));

    QStringList cells;
    bool met = true;
    for (const CreationResult &c : std::as_const(creations)) {
        cells.append(cell(c.ratio));
        // One size above the limit is enough to miss the goal for the whole row.
        met = met && c.ratio.median <= 1.5;
    }
    // Linear: the backend grows no more than a quarter faster than libudev does.
    QString growth = QStringLiteral("-");
    if (creations.size() > 1) {
        const double ours = creations.last().library / creations.first().library;
        const double theirs = creations.last().baseline / creations.first().baseline;
        growth = QStringLiteral("%1 (libudev %2)").arg(ours, 0, 'f', 1).arg(theirs, 0, 'f', 1);
        // If libudev takes 10 times as long at the largest size as at the smallest, the library
        // may take up to 12.5 times as long.
        met = met && ours <= 1.25 * theirs;
    }
    row(QStringLiteral("registry creation / libudev enumeration"),
        QStringLiteral("<= 1.5x, linear"), cells, growth, met);

    const auto queryRow = [&](const QString &name, const QList<CreationResult> &results) {
        QStringList cells;
        bool met = true;
        for (const CreationResult &q : results) {
            cells.append(cell(q.ratio, 0));
            met = met && q.ratio.median >= 100;
        }
        QString growth = QStringLiteral("-");
        // Shown for information; unlike in the creation row it has no part in the verdict.
        if (results.size() > 1) {
            growth = QStringLiteral("%1 (libudev %2)")
                         .arg(results.last().library / results.first().library, 0, 'f', 1)
                         .arg(results.last().baseline / results.first().baseline, 0, 'f', 1);
        }
        row(name, QStringLiteral(">= 100x"), cells, growth, met);
    };
    queryRow(QStringLiteral("libudev enumeration / listFromType"), queries);
    queryRow(QStringLiteral("the same, a handle held on every device"), heldQueries);

    // The cells and the verdict are used again from here on, so both are reset for this row.
    cells.clear();
    QStringList bareCells;
    QStringList completeCells;
    met = true;
    for (const LatencyResult &l : std::as_const(latencies)) {
        cells.append(cell(l.library));
        bareCells.append(cell(l.baseline));
        completeCells.append(cell(l.complete));
        // The disk's own deviceAdded decides; the times of its last partition and of the bare
        // monitor are printed as reference rows that always pass.
        met = met && l.library.median <= 5;
    }
    row(QStringLiteral("uevent to deviceAdded (ms)"), QStringLiteral("<= 5 ms"), cells,
        QStringLiteral("-"), met);
    row(QStringLiteral("uevent to the last partition's deviceAdded (ms)"),
        QStringLiteral("reference"), completeCells, QStringLiteral("-"), true);
    row(QStringLiteral("uevent to a bare udev_monitor (ms)"), QStringLiteral("reference"),
        bareCells, QStringLiteral("-"), true);

    cells.clear();
    cells.append(QStringLiteral("%1 (%2 timers; thread without registry %3)")
                     .arg(idling.wakeupsPerMinute, 0, 'f', 0)
                     .arg(idling.timers)
                     .arg(idling.plainWakeupsPerMinute, 0, 'f', 0));
    while (cells.size() < sizes.size()) {
        cells.append(QStringLiteral("-"));
    }
    // Passes only with no wakeup, no registered timer and a counter shown to work; the plain
    // thread's figure is just printed beside it.
    row(QStringLiteral("idle wakeups a minute"), QStringLiteral("0"), cells, QStringLiteral("-"),
        idling.wakeupsPerMinute == 0 && idling.timers == 0 && idling.counterWorks);

    std::printf("\nMedian (lowest–highest) of %d rounds; %d events; idle over %.0f s. Medians: ",
        rounds, events, idleSeconds);
    for (qsizetype i = 0; i < sizes.size(); ++i) {
        std::printf("%screation %.1f ms / libudev %.1f ms, listFromType %.3f ms (held %.3f ms) / "
                    "libudev %.1f ms at %s",
            i ? "; " : "", creations.at(i).library * 1e3, creations.at(i).baseline * 1e3,
            queries.at(i).library * 1e3, heldQueries.at(i).library * 1e3,
            queries.at(i).baseline * 1e3, qPrintable(sizeCells.at(i)));
    }
    std::printf(".%s\n", idling.counterWorks ? "" : " The wakeup counter saw no event.");
    // A missed goal shows in the table and not in the exit status; 2 is returned for an unknown
    // option.
    return 0;
}
