// mount, unmount, eject, fsck and repair: one action, with the notifications it causes.
#include "address.h"
#include "cli.h"
#include "deviceview.h"
#include "notificationlog.h"
#include "textformat.h"

#include <Vorlix/Device>
#include <Vorlix/DeviceNotifier>
#include <Vorlix/OpticalDrive>
#include <Vorlix/StorageAccess>
#include <Vorlix/private/backendaccess_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace Vorlixctl
{
using Vorlix::Device;
using Vorlix::DeviceInterface;

namespace
{
// How long to wait for a backend's answer. The live backend bounds its own calls; this only
// keeps the tool from waiting for ever on one that never answers.
constexpr int answerTimeoutMs = 5 * 60 * 1000;
// A repair may run for the backend's hour.
constexpr int repairTimeoutMs = 65 * 60 * 1000;
// After a successful answer, how long to wait for the change that the mount table reports.
constexpr int settleTimeoutMs = 3000;

// The one difference between the five commands. perform() picks the interface, the signal it waits
// for, the call and the time limit from it, so a new action needs a branch in each of those
// places.
enum class Action { Mount, Unmount, Eject, Check, Repair };

// Defined once, because actionOptions() declares the option and perform() looks it up by the same
// text, without the leading dashes.
const QString noInteractionOption = QStringLiteral("no-user-interaction");

// What the callbacks in perform() learn while the request runs. They may fill it inside the
// request call or later from the event loop. answered and vanished can both be set; an answer then
// counts over the disappearance.
struct Outcome
{
    bool answered = false;
    Vorlix::ErrorType error = Vorlix::NoError;
    QVariant data;
    bool changed = false; // accessibilityChanged seen
    bool vanished = false; // the device or its interface went away while waiting
};

// The daemon's error name and message, whatever shape the backend gives them.
QString errorText(const Outcome &outcome)
{
    // Three shapes are told apart: a map with "name" and "message", a list whose parts are joined
    // by ": ", and anything else as its plain text. The map is tested first.
    const QVariant &data = outcome.data;
    QString text;
    if (data.metaType().id() == QMetaType::QVariantMap) {
        const QVariantMap map = data.toMap();
        const QString name = map.value(QStringLiteral("name")).toString();
        const QString message = map.value(QStringLiteral("message")).toString();
        // With one part empty, joining the two gives just the other, so no stray ": " is printed.
        // Name "A" with message "b" gives "A: b"; name "A" alone gives "A".
        text = name.isEmpty() || message.isEmpty() ? QString(name + message)
                                                   : QString(name + QStringLiteral(": ") + message);
    } else if (data.canConvert<QStringList>() && data.metaType().id() != QMetaType::QString) {
        // A plain string also converts to a string list, so the condition above excludes it by its
        // type and leaves it to the last branch.
        text = data.toStringList().join(QStringLiteral(": "));
    } else {
        text = data.toString();
    }
    // The library's own code is added even when the backend sent a text, which gives "text (NAME,
    // error N)". Without a text the code stands alone, so the result is never empty.
    const QString code = errorName(outcome.error) + QStringLiteral(", error ")
        + QString::number(uint(outcome.error));
    return text.isEmpty() ? code : text + QStringLiteral(" (") + code + QLatin1Char(')');
}

bool isSimulated(const Device &device)
{
    // The cast gives null for a device object of another backend, which then counts as a live one
    // whose answer has to be waited for.
    return qobject_cast<Vorlix::Backends::Fake::FakeDevice *>(
               Vorlix::BackendAccess::backendDevice(device))
        != nullptr;
}

// The drive for eject: the device itself, or the drive a disc (or its volume) sits in.
QString driveOf(const QString &udi)
{
    QString current = udi;
    // Climbs from the device through its parents, testing the device itself first. The limit of 64
    // steps ends the climb when the parents form a cycle.
    for (int steps = 0; !current.isEmpty() && steps < 64; ++steps) {
        const Device device(current);
        if (device.isDeviceInterface(DeviceInterface::OpticalDrive)) {
            return current;
        }
        current = device.parentUdi();
    }
    // With no drive above it the device stays as named, so perform() reports the missing interface
    // for the device the user meant and not for some ancestor.
    return udi;
}

// Runs one action from address to exit code. It resolves the device, connects the callbacks, makes
// the request, waits for the answer unless the device is simulated, and prints "VERB UDI: true" or
// "false". The verb is used for output only; the action decides what is done.
int perform(const Invocation &invocation, const QString &verb, Action action)
{
    // Has to be set before the request is made, since the request is what may lead to a password
    // prompt.
    if (invocation.parser.isSet(noInteractionOption)) {
        Vorlix::setInteractiveAuthorizationAllowed(false);
    }
    const DeviceInterface::Type wanted
        = action == Action::Eject ? DeviceInterface::OpticalDrive : DeviceInterface::StorageAccess;
    // Mount points are accepted as names here. Passing the wanted interface settles a name that
    // several devices share, such as the node of a drive and its disc.
    const Resolution resolution = resolveDevice(invocation.arguments.first(), wanted, true);
    if (resolution.code != Success) {
        complain(resolution.error);
        return resolution.code;
    }
    const QString udi = action == Action::Eject ? driveOf(resolution.udi) : resolution.udi;
    Device device(udi);
    DeviceInterface *iface = device.asDeviceInterface(wanted);
    if (!iface) {
        complain(QStringLiteral("%1 has no %2 interface")
                     .arg(udi, DeviceInterface::typeToString(wanted)));
        return NoSuchDevice;
    }

    // Follows the devices before the request goes out, so that notifications sent from inside the
    // call are shown too.
    NotificationLog log;
    log.followAll();
    Outcome outcome;
    QEventLoop loop;
    // May run before the loop does. A quit() given to a loop that is not yet running is lost when
    // exec() starts, so the flags, and not the quit, decide below whether to wait at all.
    auto done = [&](Vorlix::ErrorType error, const QVariant &data, const QString &) {
        outcome.answered = true;
        outcome.error = error;
        outcome.data = data;
        loop.quit();
    };
    // A device unplugged mid-request never answers: stop waiting when it or the interface
    // object goes.
    auto gone = [&] {
        outcome.vanished = true;
        loop.quit();
    };
    // The loop is the context object of every connection in this function. When it is destroyed on
    // return the connections end, so no callback can touch the local variables afterwards.
    QObject::connect(iface, &QObject::destroyed, &loop, gone);
    QObject::connect(Vorlix::DeviceNotifier::instance(), &Vorlix::DeviceNotifier::deviceRemoved,
        &loop, [&, udi](const QString &removed) {
            if (removed == udi) {
                gone();
            }
        });
    bool accepted = false;
    if (action == Action::Eject) {
        auto *drive = qobject_cast<Vorlix::OpticalDrive *>(iface);
        // Connected before the call, as for the other actions, so an answer that arrives during
        // eject() is not missed.
        QObject::connect(drive, &Vorlix::OpticalDrive::ejectDone, &loop, done);
        accepted = drive->eject();
    } else if (action == Action::Check) {
        auto *access = qobject_cast<Vorlix::StorageAccess *>(iface);
        // The answer itself: the backend waits for it, and says why it is false.
        const bool consistent = access->check();
        // Checking gives its result as the return value, so this branch prints and returns here
        // and never reaches the event loop or its time limit.
        out() << verb << ' ' << printable(udi) << ": " << (consistent ? "true" : "false") << '\n';
        if (!consistent) {
            complain(QStringLiteral("%1 %2: the file system was not found consistent (damaged, "
                                    "or the check was refused or failed)")
                         .arg(verb, udi));
            return Refused;
        }
        return Success;
    } else if (action == Action::Repair) {
        auto *access = qobject_cast<Vorlix::StorageAccess *>(iface);
        QObject::connect(access, &Vorlix::StorageAccess::repairDone, &loop, done);
        accepted = access->repair();
    } else {
        auto *access = qobject_cast<Vorlix::StorageAccess *>(iface);
        QObject::connect(access,
            action == Action::Mount ? &Vorlix::StorageAccess::setupDone
                                    : &Vorlix::StorageAccess::teardownDone,
            &loop, done);
        // The change may come on either side of the answer. Before it, only the flag is set and
        // the settling wait is skipped later; after it, the change ends that wait early.
        QObject::connect(access, &Vorlix::StorageAccess::accessibilityChanged, &loop, [&] {
            outcome.changed = true;
            if (outcome.answered) {
                loop.quit();
            }
        });
        accepted = action == Action::Mount ? access->setup() : access->teardown();
    }
    const QString name = printable(udi);
    // A false return means the request was not taken up, so no answer is waited for.
    if (!accepted) {
        out() << verb << ' ' << name << ": false\n";
        return Refused;
    }
    // The simulated backend completes inside the call and sends no answer.
    if (!isSimulated(device)) {
        const int timeoutMs = action == Action::Repair ? repairTimeoutMs : answerTimeoutMs;
        // Skipped when the answer or the removal came during the call: the loop would otherwise
        // run until the timer ends it.
        if (!outcome.answered && !outcome.vanished) {
            QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
            loop.exec();
        }
        // Only a removal without an answer is a failure. If the device goes after it has answered,
        // the answer is judged as usual.
        if (!outcome.answered && outcome.vanished) {
            out() << verb << ' ' << name << ": false\n";
            complain(QStringLiteral("%1 %2: the device went away before the backend answered")
                         .arg(verb, udi));
            return Refused;
        }
        // Neither flag is set, so the timer ended the loop. The message gives the limit in
        // seconds: 300 for most actions, 3900 for a repair.
        if (!outcome.answered) {
            out() << verb << ' ' << name << ": false\n";
            complain(QStringLiteral("%1 %2: no answer from the backend within %3 s")
                         .arg(verb, udi)
                         .arg(timeoutMs / 1000));
            return Refused;
        }
        if (outcome.error != Vorlix::NoError) {
            out() << verb << ' ' << name << ": false\n";
            complain(QStringLiteral("%1 %2: %3").arg(verb, udi, errorText(outcome)));
            return Refused;
        }
        // Show the change of the mount table that follows the answer, when it comes soon.
        if ((action == Action::Mount || action == Action::Unmount) && !outcome.changed
            && !outcome.vanished) {
            // Waits at most three seconds. Running out of time here is no failure, because the
            // backend has already reported success; the notification is merely not shown.
            QTimer::singleShot(settleTimeoutMs, &loop, &QEventLoop::quit);
            loop.exec();
        }
    }
    out() << verb << ' ' << name << ": true\n";
    if (action == Action::Mount) {
        // The interface is fetched again from the UDI instead of using the earlier pointer, whose
        // object may have been destroyed during the waits. The line is left out when there is no
        // interface, no access or no path.
        const auto *access = Device(udi).as<Vorlix::StorageAccess>();
        if (access && access->isAccessible() && !access->filePath().isEmpty()) {
            out() << "mounted at " << printable(access->filePath()) << '\n';
        }
    }
    return Success;
}

int runMount(const Invocation &invocation)
{
    return perform(invocation, QStringLiteral("mount"), Action::Mount);
}

int runUnmount(const Invocation &invocation)
{
    return perform(invocation, QStringLiteral("unmount"), Action::Unmount);
}

int runEject(const Invocation &invocation)
{
    return perform(invocation, QStringLiteral("eject"), Action::Eject);
}

int runCheck(const Invocation &invocation)
{
    return perform(invocation, QStringLiteral("fsck"), Action::Check);
}

int runRepair(const Invocation &invocation)
{
    return perform(invocation, QStringLiteral("repair"), Action::Repair);
}

QList<QCommandLineOption> actionOptions()
{
    return { { noInteractionOption,
        QStringLiteral("Never let the system ask for a password: an action that needs one is "
                       "refused at once (NotAuthorized), as a script without an authentication "
                       "agent needs.") } };
}
}

// perform() reads the first argument without a test, so every entry has to keep demanding its one
// DEVICE. The notes are shared by all but fsck, whose answer means something else: whether the
// file system is consistent.
QList<Command> actionCommands()
{
    const QString notes = QStringLiteral(
        "DEVICE is a UDI, a device node (/dev/sdb1), a mount point or a short name. Prints each "
        "notification an application receives, then the backend's answer: true, or false with "
        "exit code 4 when it refused or failed (the error on stderr). A live backend's answer "
        "is waited for. After a mount, 'mounted at DIRECTORY' tells where.");
    return {
        { QStringLiteral("mount"), QStringLiteral("DEVICE"),
            QStringLiteral("Set up (mount) the storage access of a device."), notes, false, 1, 1,
            actionOptions, runMount },
        { QStringLiteral("unmount"), QStringLiteral("DEVICE"),
            QStringLiteral("Tear down (unmount) the storage access of a device."), notes, false, 1,
            1, actionOptions, runUnmount },
        { QStringLiteral("eject"), QStringLiteral("DEVICE"),
            QStringLiteral("Eject the disc of an optical drive (the drive, or its disc)."), notes,
            false, 1, 1, actionOptions, runEject },
        { QStringLiteral("fsck"), QStringLiteral("DEVICE"),
            QStringLiteral("Check the file system of a device (not mounted) for errors."),
            QStringLiteral("DEVICE as for mount. Waits for the answer: true (exit code 0) for a "
                           "consistent file system; false with exit code 4 for a damaged one, "
                           "or when the check was refused or failed (the storage daemon's "
                           "error, by name, on stderr)."),
            false, 1, 1, actionOptions, runCheck },
        { QStringLiteral("repair"), QStringLiteral("DEVICE"),
            QStringLiteral("Repair the file system of a device (not mounted)."), notes, false, 1, 1,
            actionOptions, runRepair },
    };
}
}
