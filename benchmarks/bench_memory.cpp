/*
 * Forks a child for each measurement, lets it build the objects to be weighed and sends the growth
 * of its memory back through a pipe. Both benchmarks share measureInChild and differ in the work
 * they hand to it. The parent prepares the input before the fork but does not load the machine
 * itself, so the whole load falls between the child's two readings.
 */
#include "benchmain.h"
#include "benchsupport.h"

#include <Vorlix/Device>

#include <QMap>
#include <QVariant>

#include <malloc.h>
#include <sys/wait.h>
#include <unistd.h>

// memory: resident bytes per device once a machine is loaded, every device has a handle and
// every interface it offers has been created; against the bytes of the same devices'
// property maps alone. Each side is measured in a child process of its own, so neither
// inherits the other's heap.

namespace
{
// Crosses the pipe as raw bytes, so it must stay trivially copyable: a pointer or QString in here
// would mean nothing to the parent.
struct Reading
{
    double residentPerDevice = 0;
    double heapPerDevice = 0;
};

// uordblks leaves out the blocks malloc takes straight from mmap; hblkhd adds them, or large lists
// would be missing from the sum.
qint64 heapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return qint64(info.uordblks + info.hblkhd);
}

// The work must return whatever is to be counted: what it frees before returning is gone from the
// heap figure.
template<typename Work>
Reading measureInChild(int devices, Work work)
{
    int fds[2];
    if (pipe(fds) != 0) {
        qFatal("pipe");
    }
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Reading reading;
        const qint64 resident = VorlixBench::residentBytes();
        const qint64 heap = heapBytes();
        auto keep = work(); // held while measuring
        reading.residentPerDevice = double(VorlixBench::residentBytes() - resident) / devices;
        reading.heapPerDevice = double(heapBytes() - heap) / devices;
        const bool written = write(fds[1], &reading, sizeof reading) == sizeof reading;
        // _exit skips static destructors and the flush of stdio buffers copied by the fork, which
        // could print the parent's pending output twice.
        _exit(written ? 0 : 1);
    }
    // Once the parent's write end is closed, a child that dies early makes read return 0 instead
    // of blocking. A failed fork ends the same way, in the qFatal below.
    close(fds[1]);
    Reading reading;
    const bool ok = read(fds[0], &reading, sizeof reading) == sizeof reading;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!ok || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        qFatal("the measuring child failed");
    }
    return reading;
}

void report(benchmark::State &state, const Reading &reading)
{
    state.counters["bytes_per_device"] = reading.residentPerDevice;
    state.counters["heap_per_device"] = reading.heapPerDevice;
}

void memory(benchmark::State &state)
{
    const int devices = int(state.range(0));
    const QString path = VorlixBench::writeMachineFile(QStringLiteral("mixed-%1.xml").arg(devices),
        VorlixBench::machineFile(VorlixBench::mixedDevices(devices)));
    VorlixBench::useMachine(path);
    Reading reading;
    for (auto _ : state) {
        reading = measureInChild(devices, [] {
            QList<Vorlix::Device> handles = Vorlix::Device::allDevices();
            for (Vorlix::Device &device : handles) {
                for (int type = Vorlix::DeviceInterface::GenericInterface;
                     type <= Vorlix::DeviceInterface::NetworkShare; ++type) {
                    const auto t = static_cast<Vorlix::DeviceInterface::Type>(type);
                    if (device.isDeviceInterface(t)) {
                        device.asDeviceInterface(t);
                    }
                }
            }
            return handles;
        });
    }
    report(state, reading);
}

void memoryBaseline(benchmark::State &state)
{
    const int devices = int(state.range(0));
    const QList<VorlixBench::DeviceEntry> entries = VorlixBench::mixedDevices(devices);
    Reading reading;
    for (auto _ : state) {
        reading = measureInChild(devices, [&entries] {
            // Keys and values as a reader of the file gets them: each its own string.
            QList<QMap<QString, QVariant>> maps;
            maps.reserve(entries.size());
            for (const VorlixBench::DeviceEntry &entry : entries) {
                QMap<QString, QVariant> map;
                for (const auto &property : entry.properties) {
                    // Constructing from pointer and size copies the characters; inserting the
                    // QString itself would share the buffer allocated before the fork and leave it
                    // uncounted.
                    map.insert(QString(property.first.constData(), property.first.size()),
                        QString(property.second.constData(), property.second.size()));
                }
                maps.append(map);
            }
            return maps;
        });
    }
    report(state, reading);
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(1000)->Arg(10000)->Arg(100000)->Iterations(1)->Unit(benchmark::kMillisecond);
}
}

BENCHMARK(memory)->Apply(sizes);
BENCHMARK(memoryBaseline)->Apply(sizes);

int main(int argc, char **argv)
{
    return VorlixBench::runBenchmarks(argc, argv);
}
