/*
 * Times the path of one property change from a fake device through the frontend to a connected
 * slot, and a bare Qt signal and slot as the floor to compare it with. Each benchmark counts what
 * it sent while Receiver adds up what arrived, and the two numbers are compared once the timed
 * loop is over. A lost or doubled delivery therefore ends as a benchmark error and not as a
 * misleading time. Devices and connections are set up before the loop, so their cost stays out of
 * the result.
 */
#include "benchmain.h"
#include "benchsupport.h"

#include <Vorlix/Device>
#include <Vorlix/GenericInterface>
#include <Vorlix/private/backendaccess_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>

#include <QMap>
#include <QObject>

// relay: a property change made on the fake device, from setProperty until the frontend
// GenericInterface::propertyChanged reaches a slot; against one direct emission of a
// change-map signal to a slot. Both sides build the one-entry change map they deliver.

namespace
{
class Receiver : public QObject
{
    Q_OBJECT
public:
    qint64 count = 0;

public Q_SLOTS:
    // Adds the map's size, so the count equals the number of sends only if each delivery carries
    // one entry.
    void changed(const QMap<QString, int> &changes) { count += changes.size(); }
};

class Emitter : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void changed(const QMap<QString, int> &changes);

public:
    void change(const QString &key) { Q_EMIT changed(QMap<QString, int> { { key, 0 } }); }
};

const QString key = QStringLiteral("label");

void relay(benchmark::State &state)
{
    // Static, so the file is written once although the benchmark library may enter this function
    // repeatedly.
    static const QString path = VorlixBench::writeMachineFile(
        QStringLiteral("relay.xml"), VorlixBench::machineFile(VorlixBench::mixedDevices(50)));
    VorlixBench::useMachine(path);
    VorlixBench::runInFreshThread([&state] {
        const QList<Vorlix::Device> volumes
            = Vorlix::Device::listFromType(Vorlix::DeviceInterface::StorageVolume);
        Vorlix::Device device = volumes.value(1);
        auto *generic = device.as<Vorlix::GenericInterface>();
        auto *fake = qobject_cast<Vorlix::Backends::Fake::FakeDevice *>(
            Vorlix::BackendAccess::backendDevice(device));
        if (!generic || !fake) {
            state.SkipWithError("no generic interface on the fake device");
            return;
        }
        Receiver receiver;
        QObject::connect(
            generic, &Vorlix::GenericInterface::propertyChanged, &receiver, &Receiver::changed);
        // The loop sets this same value on every pass, so the check below needs a change signal
        // even for an unchanged value.
        const QVariant value = QStringLiteral("renamed");
        qint64 sent = 0;
        for (auto _ : state) {
            fake->setProperty(key, value);
            ++sent;
        }
        if (receiver.count != sent) {
            state.SkipWithError("not every change reached the slot");
        }
    });
}

void relayBaseline(benchmark::State &state)
{
    Emitter emitter;
    Receiver receiver;
    QObject::connect(&emitter, &Emitter::changed, &receiver, &Receiver::changed);
    qint64 sent = 0;
    for (auto _ : state) {
        emitter.change(key);
        ++sent;
    }
    if (receiver.count != sent) {
        state.SkipWithError("not every emission reached the slot");
    }
}
}

BENCHMARK(relay)->Unit(benchmark::kNanosecond);
BENCHMARK(relayBaseline)->Unit(benchmark::kNanosecond);

int main(int argc, char **argv)
{
    return VorlixBench::runBenchmarks(argc, argv);
}

#include "bench_events.moc"
