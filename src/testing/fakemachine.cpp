#include <Vorlix/fakemachine.h>

#include <Vorlix/Device>
#include <Vorlix/DeviceNotifier>
#include <Vorlix/StorageAccess>
#include <Vorlix/private/backendaccess_p.h>
#include <Vorlix/private/managerbase_p.h>

#if VORLIX_BACKEND_FAKEHW
#include "backends/fakehw/fakebattery.h"
#include "backends/fakehw/fakedevice.h"
#include "backends/fakehw/fakemanager.h"
#endif

#include <QHash>

#include <algorithm>

namespace Vorlix::Testing
{
#if VORLIX_BACKEND_FAKEHW
namespace
{
using Backends::Fake::FakeDevice;
using Backends::Fake::FakeManager;

struct ThreadState
{
    QString lastError;
    // The devices unplug() took along with a device, deepest first, for plug().
    QHash<QString, QStringList> unpluggedWith;
};
thread_local ThreadState threadState;

FakeDevice *fakeDevice(const QString &udi)
{
    return qobject_cast<FakeDevice *>(BackendAccess::backendDevice(Device(udi)));
}

// How many generations below @p ancestor a device is; 0 when it is not below it.
int depthBelow(const Device &device, const QString &ancestor)
{
    int depth = 0;
    QStringList seen; // a machine file may describe a loop of parents
    for (QString parent = device.parentUdi(); !parent.isEmpty() && !seen.contains(parent);
         parent = Device(parent).parentUdi()) {
        ++depth;
        if (parent == ancestor) {
            return depth;
        }
        seen.append(parent);
    }
    return 0;
}
}

bool FakeMachine::load(const QString &machineFile)
{
    BackendAccess::releaseThreadRegistry();
    threadState = ThreadState();
    setThreadMachineFile(machineFile);
    const Backends::Fake::LoadStatus status = Backends::Fake::lastLoadStatus();
    if (status.ok) {
        return true;
    }
    threadState.lastError = status.line > 0
        ? QStringLiteral("%1:%2:%3: %4")
              .arg(status.path)
              .arg(status.line)
              .arg(status.column)
              .arg(status.message)
        : QStringLiteral("%1: %2").arg(status.path, status.message);
    return false;
}

QString FakeMachine::lastError()
{
    return threadState.lastError;
}

bool FakeMachine::plug(const QString &udi, Children children)
{
    FakeManager *manager = FakeManager::threadManager();
    if (!manager || Device(udi).isValid()) {
        return false;
    }
    manager->plug(udi);
    if (!Device(udi).isValid()) {
        return false;
    }
    QStringList below = threadState.unpluggedWith.take(udi);
    if (children == WithChildren) {
        // Taken deepest first: back, parents first.
        std::for_each(below.crbegin(), below.crend(),
            [manager](const QString &child) { manager->plug(child); });
    }
    return true;
}

bool FakeMachine::unplug(const QString &udi, Children children)
{
    FakeManager *manager = FakeManager::threadManager();
    if (!manager || !Device(udi).isValid()) {
        return false;
    }
    QStringList below;
    if (children == WithChildren) {
        QList<QPair<int, QString>> descendants;
        const QList<Device> devices = Device::allDevices();
        for (const Device &device : devices) {
            if (const int depth = depthBelow(device, udi)) {
                descendants.append({ depth, device.udi() });
            }
        }
        // Deepest first; equal depths in the machine's order.
        std::stable_sort(descendants.begin(), descendants.end(),
            [](const auto &a, const auto &b) { return a.first > b.first; });
        for (const auto &descendant : std::as_const(descendants)) {
            manager->unplug(descendant.second);
            below.append(descendant.second);
        }
    }
    manager->unplug(udi);
    threadState.unpluggedWith.insert(udi, below);
    return true;
}

bool FakeMachine::setProperty(const QString &udi, const QString &key, const QVariant &value)
{
    FakeDevice *device = fakeDevice(udi);
    return device && device->setProperty(key, value);
}

bool FakeMachine::removeProperty(const QString &udi, const QString &key)
{
    FakeDevice *device = fakeDevice(udi);
    return device && device->propertyExists(key) && device->removeProperty(key);
}

bool FakeMachine::setBatteryCharge(
    const QString &udi, int percent, Vorlix::Battery::ChargeState state)
{
    const Device device(udi);
    // The interface of the device's record, so that its signals reach every receiver.
    if (!device.as<Vorlix::Battery>()) {
        return false;
    }
    FakeDevice *fake = fakeDevice(udi);
    auto *battery = fake ? fake->findChild<Backends::Fake::FakeBattery *>() : nullptr;
    if (!battery || !fake->setProperty(QStringLiteral("lastFullLevel"), 100)) {
        return false;
    }
    battery->setChargeLevel(percent);
    battery->setChargeState(state);
    return true;
}

bool FakeMachine::mount(const QString &udi, const QString &mountPoint)
{
    FakeDevice *device = fakeDevice(udi);
    if (!device || !Device(udi).is<StorageAccess>()) {
        return false;
    }
    if (!mountPoint.isEmpty() && !device->setProperty(QStringLiteral("mountPoint"), mountPoint)) {
        return false;
    }
    return device->setProperty(QStringLiteral("isMounted"), true);
}

bool FakeMachine::unmount(const QString &udi)
{
    FakeDevice *device = fakeDevice(udi);
    if (!device || !Device(udi).is<StorageAccess>()) {
        return false;
    }
    return device->setProperty(QStringLiteral("isMounted"), false);
}

bool FakeMachine::setBroken(const QString &udi, bool broken)
{
    FakeDevice *device = fakeDevice(udi);
    if (!device) {
        return false;
    }
    device->setBroken(broken);
    return true;
}
#else
// Without the fake backend there is no machine to drive.
bool FakeMachine::load(const QString &)
{
    return false;
}
QString FakeMachine::lastError()
{
    return QStringLiteral("the library is built without the fake backend");
}
bool FakeMachine::plug(const QString &, Children)
{
    return false;
}
bool FakeMachine::unplug(const QString &, Children)
{
    return false;
}
bool FakeMachine::setProperty(const QString &, const QString &, const QVariant &)
{
    return false;
}
bool FakeMachine::removeProperty(const QString &, const QString &)
{
    return false;
}
bool FakeMachine::setBatteryCharge(const QString &, int, Vorlix::Battery::ChargeState)
{
    return false;
}
bool FakeMachine::mount(const QString &, const QString &)
{
    return false;
}
bool FakeMachine::unmount(const QString &)
{
    return false;
}
bool FakeMachine::setBroken(const QString &, bool)
{
    return false;
}
#endif
}
