// Loading machine files, each case against its baseline in interleaved rounds (library,
// baseline, library, ...), so that both see the same machine load. Prints one Markdown table.
//
//   vorlix_bench_machine [--rounds N] [--only CASE]   every case (or one); the median ratio of
//                                                     N rounds (5)
//   vorlix_bench_machine --child CASE ARG    one measurement in this process (used by the above)
//
// Cases:
//   load N      the first Device::allDevices() of a fresh thread on the mixed machine of N
//               devices, against one QXmlStreamReader pass of the same file into property maps
//               (each key and value a string of its own) in a fresh thread
//   peak N      the peak resident memory of each of the two in a process of its own
//   threads N   the peak of four threads loading the N-device machine at once, against one
//   deep D      the load of a machine file nested D levels deep, against the stream pass
//   types N     listFromType(StorageVolume) with no handle held, then with a handle on every
//               device, against a loop over precomputed per-device type bitmasks

#include "benchsupport.h"

#include <Vorlix/Device>
#include <Vorlix/DeviceInterface>
#include <Vorlix/private/fakehw/fakemanager.h>

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QMap>
#include <QProcess>
#include <QVariant>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <thread>

namespace
{
using VorlixBench::Clock;
using VorlixBench::perCall;

QString deepMachine(int depth)
{
    const QByteArray content = "<m><device udi=\"" VORLIX_FAKE_UDI_PREFIX
                               "/deep\"><property key=\"name\">"
        + QByteArray("<a>").repeated(depth) + "deep" + QByteArray("</a>").repeated(depth)
        + "</property></device></m>";
    return VorlixBench::writeMachineFile(QStringLiteral("deep-%1.xml").arg(depth), content);
}

qsizetype libraryLoad()
{
    return Vorlix::Device::allDevices().size();
}

// What any reader of the file must do at least: one pass, a map per device.
qsizetype streamPass(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return -1;
    }
    QXmlStreamReader reader(&file);
    QList<QPair<QString, QMap<QString, QVariant>>> devices;
    QString key;
    QString text;
    int depth = 0;
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement:
            ++depth;
            if (depth == 2) {
                devices.append({ reader.attributes().value(QLatin1String("udi")).toString(), {} });
            } else if (depth == 3) {
                key = reader.attributes().value(QLatin1String("key")).toString();
                text.clear();
            }
            break;
        case QXmlStreamReader::Characters:
            if (depth >= 3) {
                text += reader.text();
            }
            break;
        case QXmlStreamReader::EndElement:
            if (depth == 3 && !devices.isEmpty()) {
                devices.last().second.insert(key, text);
            }
            --depth;
            break;
        default:
            break;
        }
    }
    return reader.hasError() ? -1 : devices.size();
}

// Seconds of @p body in a fresh thread, whose heap starts empty; what it leaves behind (the
// thread's registry) is released after the measured part.
template<typename F>
double timedInThread(F body)
{
    double seconds = 0;
    std::thread([&] {
        const auto start = Clock::now();
        if (body() < 0) {
            qFatal("the machine did not load");
        }
        seconds = VorlixBench::secondsSince(start);
    }).join();
    return seconds;
}

qint64 statusField(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly)) {
        return -1;
    }
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith(field)) {
            return line.mid(qstrlen(field)).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
    }
    return -1;
}

// One measurement in this process: prints the peak bytes above the start.
int child(const QString &what, const QString &path)
{
    const qint64 before = statusField("VmRSS:");
    const auto run = [&](auto body, int threads) {
        std::vector<std::thread> pool;
        for (int i = 0; i < threads; ++i) {
            pool.emplace_back([&] {
                if (body() < 0) {
                    qFatal("the machine did not load");
                }
            });
        }
        for (std::thread &t : pool) {
            t.join();
        }
    };
    VorlixBench::useMachine(path);
    if (what == QLatin1String("peak-library")) {
        run(libraryLoad, 1);
    } else if (what == QLatin1String("peak-baseline")) {
        run([&] { return streamPass(path); }, 1);
    } else if (what == QLatin1String("threads-4")) {
        run(libraryLoad, 4);
    } else {
        return 2;
    }
    std::printf("%lld\n", statusField("VmHWM:") - before);
    return 0;
}

qint64 childPeak(const char *what, const QString &path)
{
    QProcess process;
    process.start(QCoreApplication::applicationFilePath(),
        { QStringLiteral("--child"), QLatin1String(what), path });
    if (!process.waitForFinished(-1) || process.exitCode() != 0) {
        qFatal(
            "%s %s failed: %s", what, qPrintable(path), process.readAllStandardError().constData());
    }
    return process.readAllStandardOutput().trimmed().toLongLong();
}

struct TypeRatios
{
    QList<double> free; // no handle held
    QList<double> held;
};

// In a thread of its own, whose registry loads @p path.
TypeRatios typeQueries(
    const QString &path, const QList<VorlixBench::DeviceEntry> &entries, int rounds)
{
    using Vorlix::DeviceInterface;
    const DeviceInterface::Type type = DeviceInterface::StorageVolume;
    // The least work that answers the question: a type bitmask per device, made beforehand.
    QList<QPair<QString, quint32>> masks;
    for (const VorlixBench::DeviceEntry &entry : entries) {
        quint32 mask = 1u << DeviceInterface::GenericInterface;
        for (const auto &property : entry.properties) {
            if (property.first == QLatin1String("interfaces")) {
                for (const QString &name : property.second.split(QLatin1Char(','))) {
                    mask |= 1u << DeviceInterface::stringToType(name);
                }
            }
        }
        masks.append({ entry.udi, mask });
    }
    const auto baseline = [&] {
        QStringList udis;
        for (const auto &device : std::as_const(masks)) {
            if (device.second & (1u << type)) {
                udis.append(device.first);
            }
        }
        return udis.size();
    };
    TypeRatios ratios;
    VorlixBench::useMachine(path);
    std::thread([&] {
        qsizetype expected = baseline();
        const auto query = [&] {
            if (Vorlix::Device::listFromType(type).size() != expected) {
                qFatal("the query found other devices");
            }
        };
        query(); // the registry loads the machine: not measured
        for (int i = 0; i < rounds; ++i) {
            ratios.free.append(perCall(query) / perCall(baseline));
        }
        const QList<Vorlix::Device> all = Vorlix::Device::allDevices();
        for (int i = 0; i < rounds; ++i) {
            ratios.held.append(perCall(query) / perCall(baseline));
        }
    }).join();
    return ratios;
}

struct Spread
{
    double median = 0;
    double low = 0;
    double high = 0;
};

Spread spreadOf(QList<double> values)
{
    std::sort(values.begin(), values.end());
    return { values.at(values.size() / 2), values.first(), values.last() };
}

QString cell(const Spread &s)
{
    return QStringLiteral("%1 (%2–%3)")
        .arg(s.median, 0, 'f', 2)
        .arg(s.low, 0, 'f', 2)
        .arg(s.high, 0, 'f', 2);
}

// One table row: the load of @p path against the stream pass, in interleaved rounds.
void loadRow(const QString &path, int rounds, const char *label, int n)
{
    VorlixBench::useMachine(path);
    QList<double> ratios;
    QList<double> times;
    for (int i = 0; i < rounds; ++i) {
        const double library = timedInThread(libraryLoad);
        const double baseline = timedInThread([&] { return streamPass(path); });
        ratios.append(library / baseline);
        times.append(library);
    }
    std::printf("| %s | %d | %s | %.1f ms |\n", label, n, qPrintable(cell(spreadOf(ratios))),
        spreadOf(times).median * 1e3);
    std::fflush(stdout);
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--child")) {
        return child(args.value(2), args.value(3));
    }
    int rounds = 5;
    QString only;
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        if (args.at(i) == QLatin1String("--rounds")) {
            rounds = std::max(1, args.at(i + 1).toInt());
        } else if (args.at(i) == QLatin1String("--only")) {
            only = args.at(i + 1);
        }
    }
    const auto wanted
        = [&](const char *name) { return only.isEmpty() || only == QLatin1String(name); };
    QMap<int, QString> mixed;
    QMap<int, QList<VorlixBench::DeviceEntry>> entries;
    for (int devices : { 1000, 10000, 100000 }) {
        entries.insert(devices, VorlixBench::mixedDevices(devices));
        mixed.insert(devices,
            VorlixBench::writeMachineFile(QStringLiteral("mixed-%1.xml").arg(devices),
                VorlixBench::machineFile(entries.value(devices))));
    }
    QMap<int, QString> deep;
    for (int depth : { 20000, 200000 }) {
        deep.insert(depth, deepMachine(depth));
    }
    // Files changed in the last few seconds are checked by content before their reading is
    // shared; a machine file is usually older than that.
    std::this_thread::sleep_for(std::chrono::milliseconds(3500));

    std::printf("| case | N | library / baseline, median (lowest–highest) of %d rounds |"
                " library, median |\n|---|---|---|---|\n",
        rounds);
    if (wanted("load")) {
        for (int devices : { 1000, 10000, 100000 }) {
            loadRow(mixed.value(devices), rounds, "load", devices);
        }
    }
    if (wanted("peak")) {
        for (int devices : { 1000, 10000, 100000 }) {
            QList<double> ratios;
            QList<double> peaks;
            for (int i = 0; i < rounds; ++i) {
                const qint64 library = childPeak("peak-library", mixed.value(devices));
                const qint64 baseline = childPeak("peak-baseline", mixed.value(devices));
                ratios.append(double(library) / double(baseline));
                peaks.append(double(library));
            }
            std::printf("| peak memory of the load | %d | %s | %.0f MB |\n", devices,
                qPrintable(cell(spreadOf(ratios))), spreadOf(peaks).median / 1e6);
            std::fflush(stdout);
        }
    }
    if (wanted("threads")) {
        for (int devices : { 10000, 100000 }) {
            QList<double> ratios;
            QList<double> peaks;
            for (int i = 0; i < rounds; ++i) {
                const qint64 four = childPeak("threads-4", mixed.value(devices));
                const qint64 one = childPeak("peak-library", mixed.value(devices));
                ratios.append(double(four) / double(one));
                peaks.append(double(four));
            }
            std::printf("| peak of four threads loading / one thread | %d | %s | %.0f MB |\n",
                devices, qPrintable(cell(spreadOf(ratios))), spreadOf(peaks).median / 1e6);
            std::fflush(stdout);
        }
    }
    if (wanted("types")) {
        for (int devices : { 1000, 10000, 100000 }) {
            const TypeRatios ratios
                = typeQueries(mixed.value(devices), entries.value(devices), rounds);
            std::printf(
                "| listFromType(StorageVolume), no handle held / bitmask loop | %d | %s | |\n",
                devices, qPrintable(cell(spreadOf(ratios.free))));
            std::printf(
                "| listFromType(StorageVolume), handles held / bitmask loop | %d | %s | |\n",
                devices, qPrintable(cell(spreadOf(ratios.held))));
            std::fflush(stdout);
        }
    }
    if (wanted("deep")) {
        for (int depth : { 20000, 200000 }) {
            const QByteArray label = "load, nested " + QByteArray::number(depth) + " deep";
            loadRow(deep.value(depth), rounds, label.constData(), 1);
        }
    }
    return 0;
}
