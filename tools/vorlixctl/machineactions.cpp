/*
 * Carries out the actions on devices: mounting, ejecting, and the simulated events of a fake
 * machine. Each action turns the name it is given into a UDI with resolve(), fetches the interface
 * or backend object it needs, calls it, and returns an exit code with a text. Helpers that can
 * fail fill an ActionResult that the caller returns unchanged. unplug() and plug() share a set of
 * UDIs that lasts as long as the process, so a device must be unplugged here before it can be
 * plugged back.
 */
#include "machineactions.h"

#include "address.h"
#include "cli.h"

#include <Vorlix/Battery>
#include <Vorlix/Device>
#include <Vorlix/OpticalDrive>
#include <Vorlix/StorageAccess>
#include <Vorlix/private/backendaccess_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakemanager.h>

#include <QMetaEnum>
#include <QSet>

namespace Vorlixctl
{
using Vorlix::Backends::Fake::FakeDevice;
using Vorlix::Backends::Fake::FakeManager;

namespace
{
// Devices unplugged by this process: only those can be plugged back.
QSet<QString> &unpluggedDevices()
{
    // A static inside the function is built on first use and then shared by all later actions,
    // which lets one script line plug what an earlier one unplugged.
    static QSet<QString> udis;
    return udis;
}

// The device a script names: a UDI, node, mount point or short name. An ambiguous name
// fails; a name that matches nothing is passed on, so the action says there is no device.
bool resolve(QString &udi, Vorlix::DeviceInterface::Type wanted, ActionResult &failure)
{
    // On success udi is replaced by the full UDI, so callers pass a string they may change. With
    // any other code except UsageError it stays as typed and the result is still true.
    const Resolution resolution = resolveDevice(udi, wanted, true);
    if (resolution.code == UsageError) {
        failure = { UsageError, resolution.error };
        return false;
    }
    if (resolution.code == Success) {
        udi = resolution.udi;
    }
    return true;
}

FakeManager *fakeManager(ActionResult &failure)
{
    // A null manager means there is no fake machine to change, which is reported as a missing
    // backend and not as a missing device.
    FakeManager *manager = FakeManager::threadManager();
    if (!manager) {
        failure = { NoBackend, QStringLiteral("simulated events need a machine file") };
    }
    return manager;
}

ActionResult answer(bool accepted)
{
    // For actions that return a bool, the text repeats the answer as true or false and the code
    // tells the same to a shell.
    return { accepted ? int(Success) : int(Refused),
        accepted ? QStringLiteral("true") : QStringLiteral("false") };
}

ActionResult noDevice(const QString &udi)
{
    return { NoSuchDevice, QStringLiteral("no device %1").arg(udi) };
}

ActionResult lacks(const QString &udi, const char *interface)
{
    return { NoSuchDevice,
        QStringLiteral("%1 has no %2 interface").arg(udi, QLatin1String(interface)) };
}

template<class Interface>
ActionResult withInterface(QString udi, const char *name, bool (*act)(Interface *))
{
    // The checks go from the name to the device to the interface, so the message names the first
    // thing that is wrong. Interface has to be given explicitly by the caller, because it cannot
    // be deduced from a lambda.
    ActionResult failure;
    if (!resolve(udi, Interface::deviceInterfaceType(), failure)) {
        return failure;
    }
    Vorlix::Device device(udi);
    if (!device.isValid()) {
        return noDevice(udi);
    }
    auto *iface = device.as<Interface>();
    return iface ? answer(act(iface)) : lacks(udi, name);
}

ActionResult withFakeDevice(
    QString udi, bool (*act)(FakeDevice *, const QStringList &), const QStringList &arguments)
{
    ActionResult failure;
    if (!resolve(udi, Vorlix::DeviceInterface::Unknown, failure)) {
        return failure;
    }
    Vorlix::Device device(udi);
    // The cast gives null both for a missing backend object and for one of another class, so a
    // device that is not simulated is also answered with "no device".
    auto *fake = qobject_cast<FakeDevice *>(Vorlix::BackendAccess::backendDevice(device));
    // The action is a plain function pointer and its lambda cannot capture, so its values travel
    // in the string list.
    return fake ? answer(act(fake, arguments)) : noDevice(udi);
}

// The battery frontend relays the signals of its own backend object, so the setters must
// be called on that object: a child of the device's backend object, found by its slot.
QObject *backendBattery(QString udi, ActionResult &failure)
{
    if (!resolve(udi, Vorlix::DeviceInterface::Battery, failure)) {
        return nullptr;
    }
    Vorlix::Device device(udi);
    if (!device.isValid()) {
        failure = noDevice(udi);
        return nullptr;
    }
    if (!device.as<Vorlix::Battery>()) {
        failure = lacks(udi, "Battery");
        return nullptr;
    }
    const QObject *backend = Vorlix::BackendAccess::backendDevice(device);
    // Without a backend object the list is empty, and the search ends in the message below.
    const QObjectList children = backend ? backend->children() : QObjectList();
    for (QObject *child : children) {
        // The slot is looked up by its signature, so the class of the battery object need not be
        // known here. The first child that has the slot is taken.
        if (child->metaObject()->indexOfSlot("setChargeLevel(int)") >= 0) {
            return child;
        }
    }
    failure = { NoSuchDevice, QStringLiteral("%1 has no fake battery to drive").arg(udi) };
    return nullptr;
}
}

ActionResult mount(const QString &udi)
{
    // The code tells only what setup() returned: true gives Success, false gives Refused.
    return withInterface<Vorlix::StorageAccess>(
        udi, "StorageAccess", [](Vorlix::StorageAccess *a) { return a->setup(); });
}

ActionResult unmount(const QString &udi)
{
    return withInterface<Vorlix::StorageAccess>(
        udi, "StorageAccess", [](Vorlix::StorageAccess *a) { return a->teardown(); });
}

ActionResult eject(const QString &udi)
{
    return withInterface<Vorlix::OpticalDrive>(
        udi, "OpticalDrive", [](Vorlix::OpticalDrive *d) { return d->eject(); });
}

ActionResult unplug(const QString &name)
{
    ActionResult failure;
    QString udi = name;
    FakeManager *manager = fakeManager(failure);
    // Either test fills failure before it stops. The manager comes first, so without a machine
    // file the answer is NoBackend whatever the name is.
    if (!manager || !resolve(udi, Vorlix::DeviceInterface::Unknown, failure)) {
        return failure;
    }
    if (!Vorlix::Device(udi).isValid()) {
        return noDevice(udi);
    }
    manager->unplug(udi);
    // The resolved UDI is stored, not the name as typed, so plug() can find the device by its UDI
    // or by its short name.
    unpluggedDevices().insert(udi);
    return { Success, QString() };
}

ActionResult plug(const QString &name)
{
    ActionResult failure;
    FakeManager *manager = fakeManager(failure);
    if (!manager) {
        return failure;
    }
    QString udi = name;
    // A full UDI from the set is used directly. Otherwise the name is compared with the short
    // names of the unplugged devices: after unplugging a UDI that ends in sda1, "sda1" finds it
    // again.
    if (!unpluggedDevices().contains(udi)) {
        // An unplugged device is not on the machine: find its short name among those.
        QStringList matches;
        for (const QString &unplugged : std::as_const(unpluggedDevices())) {
            if (shortName(unplugged) == name) {
                matches.append(unplugged);
            }
        }
        if (matches.size() > 1) {
            // A QSet has no fixed order, so sorting keeps the message the same from run to run.
            matches.sort();
            return { UsageError,
                QStringLiteral("%1 names several devices: %2")
                    .arg(name, matches.join(QStringLiteral(", "))) };
        }
        if (matches.size() == 1) {
            // Nothing unplugged has this name, so it is looked up among the present devices; that
            // lets the next check say that the device is plugged in already.
            udi = matches.first();
        } else if (!resolve(udi, Vorlix::DeviceInterface::Unknown, failure)) {
            return failure;
        }
    }
    if (Vorlix::Device(udi).isValid()) {
        return { NoSuchDevice, QStringLiteral("%1 is plugged in already").arg(udi) };
    }
    // remove() is both the test and the update: it returns false for a UDI this process did not
    // unplug, and a device can be plugged back once per unplug.
    if (!unpluggedDevices().remove(udi)) {
        return { NoSuchDevice, QStringLiteral("no unplugged device %1").arg(name) };
    }
    manager->plug(udi);
    return { Success, QString() };
}

// The lambda reads the key at index 0 and the value at index 1, so the list passed last must keep
// that order.
ActionResult setProperty(const QString &udi, const QString &key, const QString &value)
{
    // Stored as text, like every value the machine file gives.
    return withFakeDevice(udi,
        [](FakeDevice *fake, const QStringList &a) { return fake->setProperty(a.at(0), a.at(1)); },
        { key, value });
}

ActionResult removeProperty(const QString &udi, const QString &key)
{
    return withFakeDevice(udi,
        [](FakeDevice *fake, const QStringList &a) { return fake->removeProperty(a.at(0)); },
        { key });
}

// Follows the steps of withFakeDevice(), but answers with Success and an empty text, as no true or
// false is taken from the call.
ActionResult raiseCondition(const QString &name, const QString &condition, const QString &reason)
{
    ActionResult failure;
    QString udi = name;
    if (!resolve(udi, Vorlix::DeviceInterface::Unknown, failure)) {
        return failure;
    }
    Vorlix::Device device(udi);
    auto *fake = qobject_cast<FakeDevice *>(Vorlix::BackendAccess::backendDevice(device));
    if (!fake) {
        return noDevice(udi);
    }
    fake->raiseCondition(condition, reason);
    return { Success, QString() };
}

ActionResult setChargeState(const QString &udi, const QString &state)
{
    // The state is checked before the device is looked up, so a misspelt state is reported even
    // when the device does not exist either. The loop ignores case and also gathers the names for
    // the error message. The start value -1 means no match.
    const QMetaEnum states = QMetaEnum::fromType<Vorlix::Battery::ChargeState>();
    int value = -1;
    QStringList names;
    for (int i = 0; i < states.keyCount(); ++i) {
        const QString name = QString::fromLatin1(states.key(i));
        names.append(name);
        if (name.compare(state, Qt::CaseInsensitive) == 0) {
            value = states.value(i);
        }
    }
    if (value < 0) {
        return { UsageError,
            QStringLiteral("unknown charge state %1; the states are %2")
                .arg(state, names.join(QStringLiteral(", "))) };
    }
    ActionResult failure { Success, QString() };
    QObject *battery = backendBattery(udi, failure);
    if (!battery) {
        return failure;
    }
    // The slot is found by name and argument type, so the int is cast to the enum first. The
    // direct connection runs it before this function returns, so a later script line sees the new
    // state.
    QMetaObject::invokeMethod(battery, "setChargeState", Qt::DirectConnection,
        Q_ARG(Vorlix::Battery::ChargeState, static_cast<Vorlix::Battery::ChargeState>(value)));
    return { Success, QString() };
}

ActionResult setChargeLevel(const QString &udi, const QString &level)
{
    bool ok = false;
    const int value = level.toInt(&ok);
    // toInt() rejects text that is not entirely a decimal integer, such as "80%", "7.5" or an
    // empty string, and numbers too large for an int.
    if (!ok) {
        return { UsageError, QStringLiteral("the charge level %1 is not an integer").arg(level) };
    }
    // The Success given here is never returned on failure: backendBattery() overwrites it before
    // each null result.
    ActionResult failure { Success, QString() };
    QObject *battery = backendBattery(udi, failure);
    if (!battery) {
        return failure;
    }
    QMetaObject::invokeMethod(battery, "setChargeLevel", Qt::DirectConnection, Q_ARG(int, value));
    return { Success, QString() };
}
}
