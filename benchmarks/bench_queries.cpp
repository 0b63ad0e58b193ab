/*
 * Loads one machine chosen on the command line, then times library queries on it and plain loops
 * that answer the same questions. The loops run over tables built from the very entries the
 * machine file was written from, so load must run before any benchmark or table function. The
 * tables are built once and kept, which ties a process to a single machine. After timing, each
 * library query is compared with a known answer, and a mismatch marks the run as failed.
 */
#include "benchmain.h"
#include "benchsupport.h"

#include <Vorlix/Device>
#include <Vorlix/Predicate>

#include <QMap>
#include <QVariant>

// Queries on one loaded machine: this process's main-thread registry holds it.
//   --machine=0 --size=N   the mixed machine of N devices: type and property queries
//   --machine=1 --size=V   V mounted volumes: the lookup of a storage access by path
//
// Every device keeps a handle, as an application that listed them would; queries then find
// the records in place.

namespace
{
using VorlixBench::DeviceEntry;

struct Loaded
{
    QList<DeviceEntry> entries;
    QList<Vorlix::Device> handles;
};

// Constructed on first use and shared by the table functions, which read the entries from here.
Loaded &loaded()
{
    static Loaded machine;
    return machine;
}

// The machine must be selected before the first allDevices(), because that call makes this
// thread's registry read the file. Comparing the counts stops the process early when the file was
// not read in full.
void load(const QList<DeviceEntry> &entries, const QString &name)
{
    VorlixBench::useMachine(VorlixBench::writeMachineFile(name, VorlixBench::machineFile(entries)));
    loaded().entries = entries;
    loaded().handles = Vorlix::Device::allDevices();
    if (loaded().handles.size() != entries.size()) {
        qFatal("the machine did not load");
    }
}

// What the fake device derives from "interfaces", computed once.
QStringList interfaceNames(const DeviceEntry &entry)
{
    for (const auto &property : entry.properties) {
        if (property.first == QLatin1String("interfaces")) {
            // "Battery,Block" becomes Battery, Block, GenericInterface. The generic name is
            // appended because the property does not need to list it.
            QStringList names = property.second.simplified().split(QLatin1Char(','));
            names.append(QStringLiteral("GenericInterface"));
            return names;
        }
    }
    return { QString(), QStringLiteral("GenericInterface") };
}

QStringList udisOf(const QList<Vorlix::Device> &devices)
{
    QStringList udis;
    for (const Vorlix::Device &device : devices) {
        udis.append(device.udi());
    }
    return udis;
}

// --- type query --------------------------------------------------------------

QStringList batteriesByBaseline();

// The lists are compared element by element, so the library must also return the devices in file
// order. The test for an empty result is needed because two empty lists would compare equal.
void checkBatteries(benchmark::State &state, const QList<Vorlix::Device> &found)
{
    if (udisOf(found) != batteriesByBaseline() || found.isEmpty()) {
        state.SkipWithError("the query does not find the batteries");
    }
}

void typeQuery(benchmark::State &state)
{
    QList<Vorlix::Device> found;
    for (auto _ : state) {
        found = Vorlix::Device::listFromType(Vorlix::DeviceInterface::Battery);
    }
    checkBatteries(state, found);
}

// The text is handed over anew in each pass, so the time spent reading it counts, unlike in
// typeQuery; both must find the same devices.
void typeQueryText(benchmark::State &state)
{
    QList<Vorlix::Device> found;
    for (auto _ : state) {
        found = Vorlix::Device::listFromQuery(QStringLiteral("IS Battery"));
    }
    checkBatteries(state, found);
}

// Parallel lists: index i in both belongs to the same device, so they must be appended to
// together.
struct InterfaceTable
{
    QStringList udis;
    QList<QStringList> names;
};

// Filled on the first call and never refreshed; entries loaded later would not show up. Callers
// fetch it before their timed loop, so building it is not measured.
const InterfaceTable &interfaceTable()
{
    static const InterfaceTable table = [] {
        InterfaceTable t;
        for (const DeviceEntry &entry : std::as_const(loaded().entries)) {
            t.udis.append(entry.udi);
            t.names.append(interfaceNames(entry));
        }
        return t;
    }();
    return table;
}

QStringList pickBatteries(const InterfaceTable &table)
{
    const QString battery = QStringLiteral("Battery");
    QStringList udis;
    for (qsizetype i = 0; i < table.udis.size(); ++i) {
        // QStringList::contains compares whole names, so a longer name that merely includes this
        // word does not match.
        if (table.names.at(i).contains(battery)) {
            udis.append(table.udis.at(i));
        }
    }
    return udis;
}

QStringList batteriesByBaseline()
{
    return pickBatteries(interfaceTable());
}

void typeQueryBaseline(benchmark::State &state)
{
    const InterfaceTable &table = interfaceTable();
    for (auto _ : state) {
        benchmark::DoNotOptimize(pickBatteries(table));
    }
}

// --- property query ----------------------------------------------------------

const QString volumeQuery
    = QStringLiteral("[IS StorageVolume AND StorageVolume.usage == 'FileSystem']");

struct PropertyTable
{
    QStringList udis;
    QList<QStringList> names;
    QList<QMap<QString, QVariant>> maps;
};

const PropertyTable &propertyTable()
{
    static const PropertyTable table = [] {
        PropertyTable t;
        for (const DeviceEntry &entry : std::as_const(loaded().entries)) {
            QMap<QString, QVariant> map;
            for (const auto &property : entry.properties) {
                map.insert(property.first, property.second);
            }
            t.udis.append(entry.udi);
            t.names.append(interfaceNames(entry));
            t.maps.append(map);
        }
        return t;
    }();
    return table;
}

QStringList pickFileSystems(const PropertyTable &table)
{
    const QString volume = QStringLiteral("StorageVolume");
    const QString usage = QStringLiteral("usage");
    // QString comparison is case-sensitive, so this is the spelling of the property value in the
    // entries, not the FileSystem of the query text.
    const QString fileSystem = QStringLiteral("filesystem");
    QStringList udis;
    for (qsizetype i = 0; i < table.udis.size(); ++i) {
        // The name test comes first, so the map is searched for volumes alone. A volume without a
        // usage yields an empty string here and is left out.
        if (table.names.at(i).contains(volume)
            && table.maps.at(i).value(usage).toString() == fileSystem) {
            udis.append(table.udis.at(i));
        }
    }
    return udis;
}

void propertyQuery(benchmark::State &state)
{
    // The first query creates the volume interfaces, which stay cached; it is not measured.
    QList<Vorlix::Device> found = Vorlix::Device::listFromQuery(volumeQuery);
    for (auto _ : state) {
        found = Vorlix::Device::listFromQuery(volumeQuery);
    }
    if (udisOf(found) != pickFileSystems(propertyTable()) || found.isEmpty()) {
        state.SkipWithError("the query does not find the file systems");
    }
}

void propertyQueryBaseline(benchmark::State &state)
{
    const PropertyTable &table = propertyTable();
    for (auto _ : state) {
        benchmark::DoNotOptimize(pickFileSystems(table));
    }
}

// --- storage access from a path ----------------------------------------------

void pathQuery(benchmark::State &state)
{
    // Aims at the middle volume, 500 of 1000, with a path below its mount point, so the lookup has
    // to match a prefix rather than an equal string.
    const int volumes = int(state.range(0));
    const int target = volumes / 2;
    const QString path = VorlixBench::volumeMountPoint(target) + QStringLiteral("/docs/report.txt");
    Vorlix::Device found = Vorlix::Device::storageAccessFromPath(path); // creates the interfaces
    for (auto _ : state) {
        found = Vorlix::Device::storageAccessFromPath(path);
    }
    // Relies on the udi and the mount point ending in the same five characters; an empty udi from
    // a failed lookup does not pass.
    if (!found.udi().endsWith(
            QStringLiteral("/vol") + VorlixBench::volumeMountPoint(target).right(5))) {
        state.SkipWithError("the lookup does not find the volume");
    }
}

// The same longest-match rule over the volumes' property maps: a reference for the growth.
struct MountTable
{
    QStringList udis;
    QList<QMap<QString, QVariant>> maps;
};

const MountTable &mountTable()
{
    static const MountTable table = [] {
        MountTable t;
        for (const DeviceEntry &entry : std::as_const(loaded().entries)) {
            // Entries without storage access are dropped here, so the timed loop needs no
            // interface test.
            if (interfaceNames(entry).contains(QStringLiteral("StorageAccess"))) {
                QMap<QString, QVariant> map;
                for (const auto &property : entry.properties) {
                    map.insert(property.first, property.second);
                }
                t.udis.append(entry.udi);
                t.maps.append(map);
            }
        }
        return t;
    }();
    return table;
}

// Scans all mounts and keeps the longest that contains the path. For /media/a/x, the mount /media
// is taken first with length 6, then replaced by /media/a with length 8. On equal lengths the
// earlier entry stays.
QString longestMount(const MountTable &table, const QString &path)
{
    const QString usage = QStringLiteral("usage");
    const QString fileSystem = QStringLiteral("filesystem");
    const QString mountPoint = QStringLiteral("mountPoint");
    QString best;
    // Starts below zero so that a root mount, which is empty once its slash is chopped, can still
    // win with length 0.
    qsizetype bestLength = -1;
    for (qsizetype i = 0; i < table.udis.size(); ++i) {
        const QMap<QString, QVariant> &map = table.maps.at(i);
        const auto found = map.constFind(usage);
        // Only a usage that is present and different rules a volume out; one without the property
        // stays a candidate, unlike in pickFileSystems.
        if (found != map.constEnd() && found->toString() != fileSystem) {
            continue;
        }
        QString mount = map.value(mountPoint).toString();
        if (mount.endsWith(QLatin1Char('/'))) {
            mount.chop(1);
        }
        // The match must end at a path boundary: /media/a is a prefix of /media/ab/x, but the
        // character at index 8 is b, so it is rejected. Testing for equal sizes first keeps at()
        // within the path.
        if (mount.size() > bestLength && path.startsWith(mount)
            && (path.size() == mount.size() || path.at(mount.size()) == QLatin1Char('/'))) {
            best = table.udis.at(i);
            bestLength = mount.size();
        }
    }
    return best;
}

void pathQueryBaseline(benchmark::State &state)
{
    const QString path = VorlixBench::volumeMountPoint(int(state.range(0)) / 2)
        + QStringLiteral("/docs/report.txt");
    const MountTable &table = mountTable();
    QString found;
    for (auto _ : state) {
        found = longestMount(table, path);
    }
    // Here the reference is checked against the library, once and outside the timed loop.
    if (found != Vorlix::Device::storageAccessFromPath(path).udi()) {
        state.SkipWithError("the reference finds another volume");
    }
}

// Registers at run time because the size is known only after the arguments are read. Arg passes it
// on as state.range(0), from which the path benchmarks work out their target.
template<typename F>
void add(const char *name, int size, F function)
{
    benchmark::RegisterBenchmark(name, function)->Arg(size)->Unit(benchmark::kMicrosecond);
}
}

int main(int argc, char **argv)
{
    const int machine = VorlixBench::takeIntArgument(argc, argv, "machine", 0);
    const int size = VorlixBench::takeIntArgument(argc, argv, "size", 1000);
    // Any value other than 0 selects the volumes. Only the benchmarks that suit the loaded machine
    // are registered, since the others would find nothing to check against.
    if (machine == 0) {
        load(VorlixBench::mixedDevices(size), QStringLiteral("mixed.xml"));
        add("typeQuery", size, typeQuery);
        add("typeQueryText", size, typeQueryText);
        add("typeQueryBaseline", size, typeQueryBaseline);
        add("propertyQuery", size, propertyQuery);
        add("propertyQueryBaseline", size, propertyQueryBaseline);
    } else {
        load(VorlixBench::volumeDevices(size), QStringLiteral("volumes.xml"));
        add("pathQuery", size, pathQuery);
        add("pathQueryBaseline", size, pathQueryBaseline);
    }
    return VorlixBench::runBenchmarks(argc, argv);
}
