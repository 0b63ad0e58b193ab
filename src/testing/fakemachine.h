#ifndef VORLIX_FAKEMACHINE_H
#define VORLIX_FAKEMACHINE_H

#include <Vorlix/battery.h>
#include <Vorlix/vorlix_export.h>

#include <QString>
#include <QVariant>

namespace Vorlix
{
/// The supported API for testing applications against simulated machines.
namespace Testing
{
/**
 * Drives the simulated machine of the calling thread: loads a machine file into the thread's
 * registry, plugs and unplugs its devices and changes their properties, as hardware would.
 * Include it as <Vorlix/FakeMachine>.
 *
 * Everything acts on the calling thread's registry only (each thread has its own), and every
 * change is announced before the call returns: the DeviceNotifier signals and the interface
 * signals (Battery::chargePercentChanged, StorageAccess::accessibilityChanged, ...) reach
 * receivers in that thread within the call.
 *
 * @code
 * using Vorlix::Testing::FakeMachine;
 *
 * QVERIFY2(FakeMachine::load(QFINDTESTDATA("laptop.xml")), qPrintable(FakeMachine::lastError()));
 * QSignalSpy removed(Vorlix::DeviceNotifier::instance(), &Vorlix::DeviceNotifier::deviceRemoved);
 * // The disk goes with its partitions, children first, as a real disk does.
 * FakeMachine::unplug(QStringLiteral("/org/vorlix/fakehw/sda"), FakeMachine::WithChildren);
 * FakeMachine::setBatteryCharge(QStringLiteral("/org/vorlix/fakehw/BAT0"), 15,
 *                               Vorlix::Battery::Discharging);
 * FakeMachine::mount(QStringLiteral("/org/vorlix/fakehw/sdb1"), QStringLiteral("/media/stick"));
 * @endcode
 *
 * A function given a UDI that the machine does not have (or, for setBatteryCharge() and
 * mount(), a device without that interface) changes nothing and returns false. Without the
 * fake backend in the library, load() and every other function return false.
 *
 * The variable VORLIX_FAKEHW names the machine an application reads when it starts; a test
 * does not need it once it calls load().
 */
class VORLIX_EXPORT FakeMachine
{
public:
    /// Whether plug() and unplug() take a device's children along.
    enum Children {
        /// The device alone.
        WithoutChildren,
        /// The device with every device below it (partitions of a disk, ...).
        WithChildren,
    };

    /**
     * Ends the calling thread's registry and starts a new one on @p machineFile, which then
     * stays the thread's machine (whatever VORLIX_FAKEHW says) until load() is called again.
     * Device handles from before stay usable but invalid. Returns false, with lastError()
     * saying why, when the file cannot be read; the machine is then empty.
     */
    static bool load(const QString &machineFile);
    /// Why the last load() of the calling thread failed (with the file, line and column
    /// where the XML reader stopped); empty after one that succeeded.
    static QString lastError();

    /**
     * Brings back a device unplugged before, with the properties it had then; with
     * WithChildren, also the devices unplug() took along with it (parents first).
     */
    static bool plug(const QString &udi, Children children = WithoutChildren);
    /**
     * Removes a device; its properties are kept for plug(). With WithChildren, every device
     * below it goes too, the deepest first, each announced by DeviceNotifier::deviceRemoved.
     */
    static bool unplug(const QString &udi, Children children = WithoutChildren);

    /// Sets property @p key of a device, as a machine file would (see docs/machine-file.md
    /// for the keys each interface reads); every handle of the device sees the change.
    static bool setProperty(const QString &udi, const QString &key, const QVariant &value);
    /// Removes property @p key of a device; false if it has no such property.
    static bool removeProperty(const QString &udi, const QString &key);

    /// Sets a battery's charge in percent and its charge state, announced by
    /// Battery::chargePercentChanged and Battery::chargeStateChanged.
    static bool setBatteryCharge(
        const QString &udi, int percent, Vorlix::Battery::ChargeState state);

    /// Mounts a storage access at @p mountPoint (its filePath()), announced by
    /// StorageAccess::accessibilityChanged. An empty mount point keeps the one it has.
    static bool mount(const QString &udi, const QString &mountPoint = QString());
    /// Unmounts a storage access, announced by StorageAccess::accessibilityChanged.
    static bool unmount(const QString &udi);

    /// Breaks a device or mends it: a broken device refuses every action it is asked for
    /// (mount, unmount, eject), as hardware that stopped answering does.
    static bool setBroken(const QString &udi, bool broken);

    FakeMachine() = delete;
};
}
}

#endif
