/*
 * Presents one device, chosen by its UDI, to QML: its own properties, a group for each interface,
 * and the actions setup, teardown and eject. rebind() looks the device up and hands it to the
 * groups, at construction, for a new UDI and when that UDI is plugged or unplugged; refreshAll()
 * only reads the values again. An action runs through start(), which keeps the connection to the
 * backend's answer in m_pending under the action's number. finish() or finishLater() takes it out,
 * and emitDone() tells QML.
 */
#include "qmldevice.h"

#include <Vorlix/DeviceNotifier>
#include <Vorlix/GenericInterface>
#include <Vorlix/OpticalDrive>
#include <Vorlix/StorageAccess>

#include <QMetaEnum>

namespace Vorlix::Qml
{
QmlDevice::QmlDevice(QObject *parent)
    : PropertyCache(parent)
    , m_processor(new ProcessorGroup(this))
    , m_block(new BlockGroup(this))
    , m_storageAccess(new StorageAccessGroup(this))
    , m_storageDrive(new StorageDriveGroup(this))
    , m_opticalDrive(new OpticalDriveGroup(this))
    , m_storageVolume(new StorageVolumeGroup(this))
    , m_opticalDisc(new OpticalDiscGroup(this))
    , m_camera(new ProtocolsGroup(DeviceInterface::Camera, this))
    , m_portableMediaPlayer(new ProtocolsGroup(DeviceInterface::PortableMediaPlayer, this))
    , m_battery(new BatteryGroup(this))
    , m_networkShare(new NetworkShareGroup(this))
{
    // rebind() and refreshAll() reach the groups through this list alone. A group missing from it
    // would never be bound and would read as absent for good.
    m_groups
        = { m_processor, m_block, m_storageAccess, m_storageDrive, m_opticalDrive, m_storageVolume,
              m_opticalDisc, m_camera, m_portableMediaPlayer, m_battery, m_networkShare };
    auto *notifier = DeviceNotifier::instance();
    connect(notifier, &DeviceNotifier::deviceAdded, this, &QmlDevice::onDeviceAdded);
    connect(notifier, &DeviceNotifier::deviceRemoved, this, &QmlDevice::onDeviceRemoved);
    rebind(); // no device yet: every group reads as absent
}

QmlDevice::~QmlDevice()
{
    // Qt would drop these connections only in ~QObject, when m_pending is already destroyed; an
    // answer arriving in between would work on the dead container.
    for (const auto &connection : std::as_const(m_pending)) {
        disconnect(connection);
    }
}

void QmlDevice::setUdi(const QString &udi)
{
    if (udi == m_udi) {
        return;
    }
    for (auto it = m_pending.cbegin(); it != m_pending.cend(); ++it) {
        finishLater(Action(it.key()), OperationFailed,
            tr("The device object was given another device before the backend answered"));
    }
    m_udi = udi;
    // Comes before rebind(), so m_device is still the previous device while handlers of this
    // signal run.
    Q_EMIT udiChanged();
    rebind();
}

void QmlDevice::rebind()
{
    m_device = Device(m_udi);
    if (m_generic) {
        // The lookup can return the same object again; without this, refreshAll() would be
        // connected twice and run twice for each change.
        disconnect(m_generic, nullptr, this, nullptr);
    }
    m_generic = m_device.as<GenericInterface>();
    if (m_generic) {
        // The generic interface hears of every property change, also of those the typed
        // interfaces have no signal for.
        connect(m_generic, &GenericInterface::propertyChanged, this, &QmlDevice::refreshAll);
    }
    // The groups are bound to m_device, so it has to be replaced before this loop.
    for (InterfaceGroup *group : std::as_const(m_groups)) {
        group->bind(m_device);
    }
    refresh();
}

void QmlDevice::refreshAll()
{
    for (InterfaceGroup *group : std::as_const(m_groups)) {
        group->refresh();
    }
    refresh();
}

// Covers the object's own properties; the groups read theirs. A name not handled here gives an
// invalid QVariant, which refresh() shows as the type's default.
QVariant QmlDevice::readValue(const char *name) const
{
    const QByteArray key(name);
    if (key == "udi") {
        return m_udi;
    }
    if (key == "busy") {
        return busy();
    }
    if (key == "valid") {
        return m_device.isValid();
    }
    if (key == "parentUdi") {
        return m_device.parentUdi();
    }
    if (key == "vendor") {
        return m_device.vendor();
    }
    if (key == "product") {
        return m_device.product();
    }
    if (key == "description") {
        return m_device.description();
    }
    if (key == "displayName") {
        return m_device.displayName();
    }
    if (key == "icon") {
        return m_device.icon();
    }
    if (key == "emblems") {
        return m_device.emblems();
    }
    if (key == "interfaces") {
        QStringList names;
        const QMetaEnum types = QMetaEnum::fromType<DeviceInterface::Type>();
        // Follows the order of the enumeration, so an unchanged set of interfaces gives an equal
        // list and no signal from refresh().
        for (int i = 0; i < types.keyCount(); ++i) {
            const auto type = DeviceInterface::Type(types.value(i));
            if (type != DeviceInterface::Unknown && type != DeviceInterface::Last
                && m_device.isDeviceInterface(type)) {
                names.append(DeviceInterface::typeToString(type));
            }
        }
        return names;
    }
    if (key == "canEject") {
        return ejectTarget().isValid();
    }
    return QVariant();
}

// The drive to eject: the device itself, or the optical drive its disc (or the disc's
// volume) sits in.
Device QmlDevice::ejectTarget() const
{
    Device device = m_device;
    // Three steps are enough for a volume on a disc: depth 0 is the volume, 1 the disc, 2 the
    // drive.
    for (int depth = 0; depth < 3 && device.isValid(); ++depth) {
        if (device.is<OpticalDrive>()) {
            return device;
        }
        device = device.parent();
    }
    return Device();
}

bool QmlDevice::setup()
{
    return start(Action::Setup);
}

bool QmlDevice::teardown()
{
    return start(Action::Teardown);
}

bool QmlDevice::eject()
{
    return start(Action::Eject);
}

// One call per action can wait at a time, but different actions can wait together. A call that
// returns false is reported by its done signal as well, so QML can rely on the signal alone.
bool QmlDevice::start(Action action)
{
    const int key = int(action);
    if (m_pending.contains(key)) {
        // Answered on its own: the first call still waits for its answer.
        const QString text = tr("The same action still waits for an answer");
        // finishLater() won't do here: it would take out the entry under the same key, which
        // belongs to the first call.
        QMetaObject::invokeMethod(
            this, [this, action, text] { emitDone(action, OperationFailed, text); },
            Qt::QueuedConnection);
        return false;
    }
    // The first answer counts; it is passed on after the call has returned, should the
    // backend answer inside it.
    auto answer = [this, action](ErrorType error, const QVariant &data, const QString &) {
        finishLater(action, error, data.toString());
    };
    bool accepted = false;
    bool completedInCall = false;
    if (action == Action::Eject) {
        Device target = ejectTarget();
        auto *drive = target.as<OpticalDrive>();
        if (!drive) {
            finishLater(action, NotSupported, tr("The device is no optical drive nor in one"));
            return false;
        }
        // Connected and recorded before eject() runs, so an answer sent inside the call finds its
        // entry. That the entry is gone afterwards is how such an answer is noticed below.
        m_pending.insert(key, connect(drive, &OpticalDrive::ejectDone, this, answer));
        accepted = drive->eject();
    } else {
        auto *access = m_device.as<StorageAccess>();
        if (!access) {
            finishLater(action, NotSupported, tr("The device has no storage access"));
            return false;
        }
        const bool mount = action == Action::Setup;
        m_pending.insert(key,
            connect(access, mount ? &StorageAccess::setupDone : &StorageAccess::teardownDone, this,
                answer));
        // Only a change of state counts as completion. For a setup, false before and true after is
        // an answer; true before and after is not, and the call goes on waiting for the signal.
        const bool before = access->isAccessible();
        accepted = mount ? access->setup() : access->teardown();
        // A backend that acts inside the call (the simulated one) sends no answer: the
        // state it reached is the answer.
        completedInCall = accepted && m_pending.contains(key) && before != mount
            && access->isAccessible() == mount;
    }
    if (!m_pending.contains(key)) {
        return accepted; // answered inside the call; the answer is on its way
    }
    if (!accepted) {
        finishLater(action, OperationFailed,
            tr("The backend did not take the request (the device may be busy, gone, or "
               "already in that state)"));
        return false;
    }
    if (completedInCall) {
        finishLater(action, NoError, QString());
        return true;
    }
    // Emitted for each action that starts to wait, even beside another one; the end is announced
    // only when the last entry leaves m_pending.
    Q_EMIT busyChanged();
    return true;
}

// Emits the done signal at once, where finishLater() leaves it to the event loop.
void QmlDevice::finish(Action action, ErrorType error, const QString &text)
{
    // Taken out before anything is emitted, so a handler can start the same action again.
    const auto connection = m_pending.take(int(action));
    if (!connection) {
        return; // not waiting, or already answered
    }
    disconnect(connection);
    if (m_pending.isEmpty()) {
        Q_EMIT busyChanged();
    }
    emitDone(action, error, text);
}

void QmlDevice::emitDone(Action action, ErrorType error, const QString &text)
{
    const QString name = errorName(error);
    // A text from the backend wins over the general description. For NoError without a text the
    // sentence stays empty.
    const QString sentence = text.isEmpty() ? errorDescription(error) : text;
    const int code = int(error);
    switch (action) {
    case Action::Setup:
        Q_EMIT setupDone(code, name, sentence);
        break;
    case Action::Teardown:
        Q_EMIT teardownDone(code, name, sentence);
        break;
    case Action::Eject:
        Q_EMIT ejectDone(code, name, sentence);
        break;
    }
}

// Completion always comes after the call returns, so a handler connected to the signal
// sees it whatever the backend did.
void QmlDevice::finishLater(Action action, ErrorType error, const QString &text)
{
    const int key = int(action);
    // There is no entry when start() gave up before connecting; then only the signal is queued.
    // Where there is one, disconnecting keeps a second answer from being passed on.
    if (m_pending.contains(key)) {
        disconnect(m_pending.take(key));
        if (m_pending.isEmpty()) {
            Q_EMIT busyChanged();
        }
    }
    // With this object as context, Qt drops the queued call if the object is deleted first.
    QMetaObject::invokeMethod(
        this, [this, action, error, text] { emitDone(action, error, text); }, Qt::QueuedConnection);
}

void QmlDevice::onDeviceAdded(const QString &udi)
{
    // A UDI can be set before its device is there; the object becomes valid here, when it is
    // plugged in.
    if (udi == m_udi) {
        rebind();
    }
}

void QmlDevice::onDeviceRemoved(const QString &udi)
{
    if (udi != m_udi) {
        return;
    }
    // A copy of the keys, because finish() changes m_pending and handlers of the done signals may
    // start new actions.
    const QList<int> waiting = m_pending.keys();
    for (int key : waiting) {
        finish(
            Action(key), OperationFailed, tr("The device went away before the backend answered"));
    }
    // m_udi is kept, so onDeviceAdded() can pick the device up again when it returns.
    rebind();
}

// The enumerator's name, untranslated, for scripts to compare; errorDescription() has the text for
// people.
QString QmlDevice::errorName(ErrorType error)
{
    switch (error) {
    case NoError:
        return QStringLiteral("NoError");
    case NotAuthorized:
        return QStringLiteral("NotAuthorized");
    case DeviceBusy:
        return QStringLiteral("DeviceBusy");
    case OperationFailed:
        return QStringLiteral("OperationFailed");
    case UserCanceled:
        return QStringLiteral("UserCanceled");
    case NotSupported:
        return QStringLiteral("NotSupported");
    case DaemonUnavailable:
        return QStringLiteral("DaemonUnavailable");
    case TimedOut:
        return QStringLiteral("TimedOut");
    }
    // A value without a case gets an empty name; its number still reaches QML as the code and in
    // the description.
    return QString();
}

QString QmlDevice::errorDescription(ErrorType error)
{
    switch (error) {
    case NoError:
        return QString();
    case NotAuthorized:
        return tr("The system's policy does not allow this");
    case DeviceBusy:
        return tr("The device is in use");
    case OperationFailed:
        return tr("The operation failed");
    case UserCanceled:
        return tr("Canceled");
    case NotSupported:
        return tr("Not supported for this device");
    case DaemonUnavailable:
        return tr("No storage daemon answers on the system bus");
    case TimedOut:
        return tr("No answer in time");
    }
    return tr("Unknown error %1").arg(uint(error));
}
}
