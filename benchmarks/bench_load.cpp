#include "benchmain.h"
#include "benchsupport.h"

#include <Vorlix/Device>

#include <QDomDocument>
#include <QHash>

// load: the first Device::allDevices() of a thread builds everything (registry, fake
// manager, reading and parsing the machine file, the devices and their handles). Its
// baseline is the DOM parse of the same bytes alone.

namespace
{
struct Machine
{
    QString path;
    QByteArray bytes;
};

const Machine &machine(int devices)
{
    static QHash<int, Machine> machines;
    auto it = machines.find(devices);
    if (it == machines.end()) {
        const QByteArray bytes = VorlixBench::machineFile(VorlixBench::mixedDevices(devices));
        const QString name = QStringLiteral("mixed-%1.xml").arg(devices);
        it = machines.insert(devices, { VorlixBench::writeMachineFile(name, bytes), bytes });
    }
    return *it;
}

void load(benchmark::State &state)
{
    const int devices = int(state.range(0));
    VorlixBench::useMachine(machine(devices).path);
    qsizetype found = 0;
    for (auto _ : state) {
        double seconds = 0;
        // The registry goes with the thread, outside the measured part.
        VorlixBench::runInFreshThread([&] {
            const auto start = VorlixBench::Clock::now();
            const QList<Vorlix::Device> list = Vorlix::Device::allDevices();
            seconds = VorlixBench::secondsSince(start);
            found = list.size();
        });
        state.SetIterationTime(seconds);
    }
    if (found != devices) {
        state.SkipWithError("the machine did not load");
    }
    state.counters["devices"] = double(found);
}

void loadBaseline(benchmark::State &state)
{
    const QByteArray &bytes = machine(int(state.range(0))).bytes;
    bool ok = true;
    for (auto _ : state) {
        double seconds = 0;
        // In a fresh thread as well: its heap starts empty, as the library's does.
        VorlixBench::runInFreshThread([&] {
            QDomDocument document;
            const auto start = VorlixBench::Clock::now();
            ok = ok && bool(document.setContent(bytes));
            seconds = VorlixBench::secondsSince(start);
        });
        state.SetIterationTime(seconds);
    }
    if (!ok) {
        state.SkipWithError("the machine file is not well-formed");
    }
}

void sizes(benchmark::internal::Benchmark *b)
{
    b->Arg(1000)->Arg(10000)->Arg(100000)->UseManualTime()->Unit(benchmark::kMillisecond);
}
}

BENCHMARK(load)->Apply(sizes);
BENCHMARK(loadBaseline)->Apply(sizes);

int main(int argc, char **argv)
{
    return VorlixBench::runBenchmarks(argc, argv);
}
