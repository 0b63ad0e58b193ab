/*
 * Turns an action on a device node into D-Bus calls to UDisks2 and runs them. The reply of one
 * GetManagedObjects call is parsed into UDisks2Block records, and planAction() turns those,
 * without touching the bus, into an ordered list of calls or a refusal with a message. Two runners
 * carry out such a plan: checkFilesystem() blocks the calling thread, while UDisks2Action goes
 * from reply to reply on the event loop. Both must claim the node in one process-wide set before
 * the lookup and release it at the end. daemonCan() stands apart and keeps its answers in a cache
 * of its own.
 */
#include "udisks/udisks2client_p.h"
#include "udisks/udisks2errors_p.h"

#include "vorlixlogging_p.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QSet>

#include <Vorlix/vorlixglobal.h>

#include <algorithm>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
namespace
{
// The bus name and root object that calls are addressed to. The filesystem and encrypted interface
// names serve twice: as keys in an object's interface map while parsing, and as the interface of
// the calls that are planned.
const QString daemonService = QStringLiteral("org.freedesktop.UDisks2");
const QString daemonRoot = QStringLiteral("/org/freedesktop/UDisks2");
const QString blockInterface = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString filesystemInterface = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString encryptedInterface = QStringLiteral("org.freedesktop.UDisks2.Encrypted");
const QString driveInterface = QStringLiteral("org.freedesktop.UDisks2.Drive");

// The daemon's file names are NUL-terminated byte strings ("ay"), in the file-name
// encoding.
QString byteString(const QByteArray &bytes)
{
    QByteArray name = bytes;
    // Strips every trailing NUL, so "/dev/sdb1\0" becomes "/dev/sdb1" and compares equal to the
    // node a caller passes. A value of nothing but NULs ends up empty.
    while (name.endsWith('\0'))
        name.chop(1);
    return QFile::decodeName(name);
}

QString byteString(const QVariant &value)
{
    // QtDBus may hand over a value already converted or still packed in a QDBusArgument; both are
    // accepted. A property that is absent arrives as an invalid variant and gives an empty name.
    if (value.metaType() == QMetaType::fromType<QDBusArgument>())
        return byteString(qdbus_cast<QByteArray>(value.value<QDBusArgument>()));
    return byteString(value.toByteArray());
}

QStringList byteStrings(const QVariant &value)
{
    QStringList names;
    // An array of byte arrays has no ready-made Qt type and stays a QDBusArgument. Anything else,
    // including an absent property, counts as an empty list.
    if (value.metaType() != QMetaType::fromType<QDBusArgument>())
        return names;
    const QList<QByteArray> list = qdbus_cast<QList<QByteArray>>(value.value<QDBusArgument>());
    for (const QByteArray &bytes : list) {
        const QString name = byteString(bytes);
        if (!name.isEmpty())
            names.append(name);
    }
    return names;
}

// "/" is the daemon's way of saying "none".
QString objectPath(const QVariant &value)
{
    // An absent property gives an empty path here, so callers see "absent" and "/" alike as an
    // empty string.
    const QString path = value.value<QDBusObjectPath>().path();
    return path == QLatin1String("/") ? QString() : path;
}

// One private connection, made again when the bus went away: the process-wide
// systemBus() stays disconnected for good once it failed.
QDBusConnection systemBus()
{
    static QMutex mutex;
    static const QString name = QStringLiteral("org.vorlix.Vorlix.storage");
    // Held across the test and the reconnect: otherwise two threads could both find the connection
    // dead, and the second would drop by name the one the first had just made.
    const QMutexLocker locker(&mutex);
    QDBusConnection bus(name);
    if (bus.isConnected())
        return bus;
    // The dead connection has to leave Qt's table first, because connectToBus() returns an
    // existing connection of the same name instead of opening a new one.
    QDBusConnection::disconnectFromBus(name);
    return QDBusConnection::connectToBus(QDBusConnection::SystemBus, name);
}

// The nodes that have an action under way, shared by the blocking and the asynchronous runner and
// by all threads. The mutex guards each access to the set.
struct RunningNodes
{
    QMutex mutex;
    QSet<QString> nodes;
};
// Created at first use and destroyed at process exit, after which the accessor returns null;
// release() tests for that because an action may be destroyed that late.
Q_GLOBAL_STATIC(RunningNodes, runningNodes)

bool claim(const QString &node)
{
    // Test and insert happen under one lock, so of two threads asking for the same node exactly
    // one gets true. Whoever gets true owes one release().
    RunningNodes *running = runningNodes();
    const QMutexLocker locker(&running->mutex);
    if (running->nodes.contains(node))
        return false;
    running->nodes.insert(node);
    return true;
}

void release(const QString &node)
{
    RunningNodes *running = runningNodes();
    if (!running)
        return;
    const QMutexLocker locker(&running->mutex);
    running->nodes.remove(node);
}

// Matches any of a block's names, so a symlink finds the same block as the kernel name. The first
// match wins. The pointer goes into the caller's list and lasts only as long as that list stays
// unchanged.
const UDisks2Block *findBlock(const QList<UDisks2Block> &blocks, const QString &node)
{
    for (const UDisks2Block &block : blocks) {
        if (block.deviceNodes.contains(node))
            return &block;
    }
    return nullptr;
}

// Finds the block whose backing device is the given container. Null means that no clear text is
// listed, which the planners read as "locked".
const UDisks2Block *clearText(const QList<UDisks2Block> &blocks, const UDisks2Block &container)
{
    for (const UDisks2Block &block : blocks) {
        if (block.cryptoBackingDevice == container.path)
            return &block;
    }
    return nullptr;
}

// Builds the call on the block it is given; choosing between a container and its clear text is the
// caller's job. The method name and its time limit are paired here, so a new kind needs both.
UDisks2Call filesystemCall(const UDisks2Block &block, UDisks2ActionKind kind)
{
    switch (kind) {
    case UDisks2ActionKind::Mount:
        return { block.path, filesystemInterface, QStringLiteral("Mount"), UDisks2Timeout::Mount };
    case UDisks2ActionKind::Check:
        return { block.path, filesystemInterface, QStringLiteral("Check"), UDisks2Timeout::Check };
    case UDisks2ActionKind::Repair:
        return { block.path, filesystemInterface, QStringLiteral("Repair"),
            UDisks2Timeout::Repair };
    case UDisks2ActionKind::Unmount:
    case UDisks2ActionKind::Eject:
        break;
    }
    return { block.path, filesystemInterface, QStringLiteral("Unmount"), UDisks2Timeout::Unmount };
}

// A refused plan has an error and no calls, so users of a plan must test the error before they
// take a call from it. The message travels on as the error data.
UDisks2Plan refuse(const QString &message)
{
    UDisks2Plan plan;
    plan.error = Vorlix::NotSupported;
    plan.message = message;
    return plan;
}

// Yields exactly one call or a refusal. For example, /dev/sdb1 is a container whose clear text
// dm-0 holds a file system: Mount on /dev/sdb1 then becomes a Mount call on the object of dm-0. A
// file system on the block itself takes precedence.
UDisks2Plan planFilesystem(UDisks2ActionKind kind, const UDisks2Block &block, const QString &node,
    const QList<UDisks2Block> &blocks)
{
    UDisks2Plan plan;
    if (block.hasFilesystem) {
        plan.calls.append(filesystemCall(block, kind));
        return plan;
    }
    if (!block.isEncrypted) {
        const char *verb = kind == UDisks2ActionKind::Check ? "checked"
            : kind == UDisks2ActionKind::Repair             ? "repaired"
                                                            : "mounted";
        return refuse(
            node + QLatin1String(" holds no file system that can be ") + QLatin1String(verb));
    }
    // A container unlocked elsewhere mounts as its clear text. Teardown leaves it unlocked:
    // locking could not be undone here, for unlocking needs a passphrase.
    const UDisks2Block *inner = clearText(blocks, block);
    // Must come before the general locked case below: a passphrase would be beside the point for
    // an unmount, so it gets a message of its own.
    if (!inner && kind == UDisks2ActionKind::Unmount)
        return refuse(node + QLatin1String(" is a locked encrypted container: nothing is mounted"));
    if (!inner) {
        return refuse(node
            + QLatin1String(" is a locked encrypted container; unlocking needs a passphrase, "
                            "which cannot be passed here"));
    }
    if (!inner->hasFilesystem) {
        return refuse(
            node + QLatin1String(" is an encrypted container without a file system inside"));
    }
    plan.calls.append(filesystemCall(*inner, kind));
    return plan;
}

// Orders the calls so that each makes the next possible: unmount, then lock, then eject. Take a
// drive with sdb1 mounted and sdb2 unlocked as a mounted dm-0. The plan is Unmount dm-0, Unmount
// sdb1, Lock sdb2, Eject, since the unmounts go by object path.
UDisks2Plan planEject(
    const UDisks2Block &block, const QString &node, const QList<UDisks2Block> &blocks)
{
    // Without this test an empty drive would equal that of every other block without a drive, and
    // unrelated file systems would be unmounted.
    if (block.drive.isEmpty())
        return refuse(node + QLatin1String(" has no drive that can be ejected"));
    QList<const UDisks2Block *> onDrive;
    for (const UDisks2Block &candidate : blocks) {
        if (candidate.drive == block.drive)
            onDrive.append(&candidate);
    }
    // Clear text of a container on the drive may be given no drive of its own.
    const int direct = onDrive.size();
    // The bound is the size before the loop, because the loop appends to the same list. Only
    // blocks that name the drive themselves are looked up here, and contains() keeps a clear text
    // that also names the drive from being listed twice.
    for (int i = 0; i < direct; ++i) {
        if (const UDisks2Block *inner = clearText(blocks, *onDrive.at(i))) {
            if (!onDrive.contains(inner))
                onDrive.append(inner);
        }
    }
    // Sorting by object path makes the plan independent of the order in which the blocks were
    // listed.
    std::sort(onDrive.begin(), onDrive.end(),
        [](const UDisks2Block *a, const UDisks2Block *b) { return a->path < b->path; });

    UDisks2Plan plan;
    for (const UDisks2Block *candidate : std::as_const(onDrive)) {
        if (candidate->hasFilesystem && !candidate->mountPoints.isEmpty())
            plan.calls.append(filesystemCall(*candidate, UDisks2ActionKind::Unmount));
    }
    // A second pass, not part of the first: a container cannot be locked while its clear text is
    // still mounted. Containers that are locked already are left out, as there is nothing to lock.
    for (const UDisks2Block *candidate : std::as_const(onDrive)) {
        if (candidate->isEncrypted && clearText(blocks, *candidate)) {
            plan.calls.append({ candidate->path, encryptedInterface, QStringLiteral("Lock"),
                UDisks2Timeout::Lock });
        }
    }
    plan.calls.append(
        { block.drive, driveInterface, QStringLiteral("Eject"), UDisks2Timeout::Eject });
    return plan;
}
}

// Walks the reply, a map from object path to interfaces to properties, and keeps the objects that
// have the Block interface. It reads the argument's cursor forward, so begin and end calls must
// stay paired.
QList<UDisks2Block> parseManagedObjects(const QDBusArgument &objects)
{
    QList<UDisks2Block> blocks;
    objects.beginMap();
    while (!objects.atEnd()) {
        QDBusObjectPath path;
        QMap<QString, QVariantMap> interfaces;
        objects.beginMapEntry();
        objects >> path >> interfaces;
        // The entry is closed before the test below, so that skipping a drive or other non-block
        // object leaves the cursor at the next entry.
        objects.endMapEntry();
        const auto properties = interfaces.constFind(blockInterface);
        if (properties == interfaces.cend())
            continue;
        UDisks2Block block;
        block.path = path.path();
        block.deviceNodes.append(byteString(properties->value(QStringLiteral("Device"))));
        block.deviceNodes.append(byteString(properties->value(QStringLiteral("PreferredDevice"))));
        block.deviceNodes.append(byteStrings(properties->value(QStringLiteral("Symlinks"))));
        // Absent properties left empty names behind, and the preferred name often repeats the
        // device. Qt compares null and empty strings as equal, so this removes both sorts.
        block.deviceNodes.removeAll(QString());
        block.deviceNodes.removeDuplicates();
        block.drive = objectPath(properties->value(QStringLiteral("Drive")));
        block.cryptoBackingDevice
            = objectPath(properties->value(QStringLiteral("CryptoBackingDevice")));
        const auto filesystem = interfaces.constFind(filesystemInterface);
        if (filesystem != interfaces.cend()) {
            // The interface alone decides whether there is a file system; an unmounted one has it
            // too, with an empty list of mount points.
            block.hasFilesystem = true;
            block.mountPoints = byteStrings(filesystem->value(QStringLiteral("MountPoints")));
        }
        block.isEncrypted = interfaces.contains(encryptedInterface);
        blocks.append(block);
    }
    objects.endMap();
    return blocks;
}

// Depends on its arguments alone, so it can be run on a hand-made block list. An empty node is
// refused before the search.
UDisks2Plan planAction(
    UDisks2ActionKind kind, const QString &deviceNode, const QList<UDisks2Block> &blocks)
{
    const UDisks2Block *block = deviceNode.isEmpty() ? nullptr : findBlock(blocks, deviceNode);
    if (!block)
        return refuse(QLatin1String("The storage daemon does not manage ") + deviceNode);
    switch (kind) {
    case UDisks2ActionKind::Mount:
    case UDisks2ActionKind::Unmount:
    case UDisks2ActionKind::Check:
    case UDisks2ActionKind::Repair:
        return planFilesystem(kind, *block, deviceNode, blocks);
    case UDisks2ActionKind::Eject:
        return planEject(*block, deviceNode, blocks);
    }
    // Reached only by a value outside the enumeration. It is still a refusal, so it cannot pass
    // for a plan that has nothing to do.
    return refuse(QString());
}

// The map is sent even when it is empty, since the methods called here take it as a required
// argument.
QVariantMap callOptions(bool interactive)
{
    QVariantMap options;
    if (!interactive)
        options.insert(QStringLiteral("auth.no_user_interaction"), true);
    return options;
}

namespace
{
QDBusMessage actionMessage(const UDisks2Call &call, bool interactive)
{
    QDBusMessage message
        = QDBusMessage::createMethodCall(daemonService, call.path, call.interface, call.method);
    message << callOptions(interactive);
    // Lets the daemon ask for a password through the desktop's authentication agent.
    message.setInteractiveAuthorizationAllowed(interactive);
    return message;
}

UDisks2Answer failure(Vorlix::ErrorType error, const QVariant &data)
{
    UDisks2Answer answer;
    answer.error = error;
    answer.errorData = data;
    return answer;
}

// Time limits and a lost bus also arrive as error messages, so one test covers them. A reply
// without arguments reads as false.
UDisks2Answer answerOf(const QDBusMessage &reply)
{
    if (reply.type() == QDBusMessage::ErrorMessage) {
        return failure(UDisks2Errors::errorType(reply.errorName()),
            UDisks2Errors::errorData(reply.errorName(), reply.errorMessage()));
    }
    UDisks2Answer answer;
    answer.value = reply.arguments().value(0).toBool();
    return answer;
}

// Answers of daemonCan(), keyed by method and type such as "CanCheck ext4". An old entry is
// overwritten by the next answer for its key.
struct KnownTools
{
    QMutex mutex;
    /// By kind and type: the answer and when it came (ms since the epoch).
    QHash<QString, std::pair<bool, qint64>> answers;
};
Q_GLOBAL_STATIC(KnownTools, knownTools)
// The daemon looks for its tools once at start; an answer stands a while.
constexpr qint64 toolAnswerMs = 30000;
}

// The whole call can block for 5000 + 3600000 ms, a little over an hour. NoError with a false
// value means that the check ran and found the file system inconsistent, which differs from a
// check that failed.
UDisks2Answer checkFilesystem(const QString &deviceNode)
{
    if (deviceNode.isEmpty()) {
        return failure(Vorlix::NotSupported,
            QStringLiteral("The device has no device node the storage daemon could manage"));
    }
    // From here on every path must reach the release() at the end; an early return would leave the
    // node busy for the rest of the process.
    if (!claim(deviceNode)) {
        return failure(
            Vorlix::DeviceBusy, QString(QStringLiteral("Another action runs for ") + deviceNode));
    }
    const bool interactive = Vorlix::isInteractiveAuthorizationAllowed();
    const QDBusConnection bus = systemBus();
    const QDBusMessage objects = bus.call(QDBusMessage::createMethodCall(daemonService, daemonRoot,
                                              QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                              QStringLiteral("GetManagedObjects")),
        QDBus::Block, UDisks2Timeout::Lookup);
    UDisks2Answer answer;
    if (objects.type() == QDBusMessage::ErrorMessage) {
        answer = answerOf(objects);
    } else if (objects.arguments().isEmpty()
        || objects.arguments().first().metaType() != QMetaType::fromType<QDBusArgument>()) {
        answer = failure(Vorlix::OperationFailed,
            QStringLiteral("The storage daemon sent an object list that cannot be read"));
    } else {
        const UDisks2Plan plan = planAction(UDisks2ActionKind::Check, deviceNode,
            parseManagedObjects(objects.arguments().first().value<QDBusArgument>()));
        if (plan.error != Vorlix::NoError) {
            answer = failure(plan.error, plan.message);
        } else {
            // A Check plan without an error holds exactly one call, so taking the first covers it
            // all.
            const UDisks2Call &check = plan.calls.constFirst();
            answer = answerOf(
                bus.call(actionMessage(check, interactive), QDBus::Block, check.timeout));
        }
    }
    release(deviceNode);
    return answer;
}

// Looks in the cache first and asks the daemon only when the entry is absent or too old. With an
// answer stored at 100000 ms, a request at 129999 still uses it and one at 130000 asks again.
bool daemonCan(UDisks2ActionKind kind, const QString &fsType)
{
    if (fsType.isEmpty()
        || (kind != UDisks2ActionKind::Check && kind != UDisks2ActionKind::Repair)) {
        return false;
    }
    const QString method = kind == UDisks2ActionKind::Check ? QStringLiteral("CanCheck")
                                                            : QStringLiteral("CanRepair");
    const QString key = method + QLatin1Char(' ') + fsType;
    KnownTools *known = knownTools();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    {
        // This lock ends before the bus call, so a slow daemon does not hold up threads whose
        // answer is known. Two threads may then ask the same question, and the later answer
        // replaces the earlier one.
        const QMutexLocker locker(&known->mutex);
        const auto it = known->answers.constFind(key);
        if (it != known->answers.cend() && now - it->second < toolAnswerMs)
            return it->first;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(daemonService,
        QStringLiteral("/org/freedesktop/UDisks2/Manager"),
        QStringLiteral("org.freedesktop.UDisks2.Manager"), method);
    message << fsType;
    const QDBusMessage reply = systemBus().call(message, QDBus::Block, UDisks2Timeout::Query);
    bool can = false;
    // (bs): available, and the tool that is missing otherwise.
    if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
        && reply.arguments().first().metaType() == QMetaType::fromType<QDBusArgument>()) {
        const QDBusArgument argument = reply.arguments().first().value<QDBusArgument>();
        QString missing;
        argument.beginStructure();
        argument >> can >> missing;
        argument.endStructure();
    }
    const QMutexLocker locker(&known->mutex);
    // Failures are stored as false as well, so a daemon that does not answer costs the wait once
    // per period and key. The age counts from before the call.
    known->answers.insert(key, { can, now });
    return can;
}

// The reply type names no value types, so it accepts answers of any signature: the object map, a
// boolean or a mount path. The raw arguments are read where they are needed.
struct UDisks2Action::Call
{
    QDBusPendingReply<> reply;
};

UDisks2Action::UDisks2Action(UDisks2ActionKind kind, const QString &deviceNode, QObject *parent)
    : QObject(parent)
    , m_kind(kind)
    , m_deviceNode(deviceNode)
    , m_call(new Call)
    , m_interactive(Vorlix::isInteractiveAuthorizationAllowed())
{
}

// Null means only that the node is taken. An empty node still gives an object, which claims
// nothing and reports its failure through finished() like any other.
UDisks2Action *UDisks2Action::start(
    UDisks2ActionKind kind, const QString &deviceNode, QObject *parent)
{
    if (deviceNode.isEmpty()) {
        auto *action = new UDisks2Action(kind, deviceNode, parent);
        // Queued, so the caller has time to connect to finished(). With the action as context, the
        // call is dropped if the action is deleted first.
        QMetaObject::invokeMethod(
            action,
            [action] {
                action->finish(Vorlix::NotSupported,
                    QStringLiteral("The device has no device node the storage daemon could "
                                   "manage"));
            },
            Qt::QueuedConnection);
        return action;
    }
    if (!claim(deviceNode))
        return nullptr;
    // The claim now belongs to this object: finish() gives it back, or the destructor does.
    auto *action = new UDisks2Action(kind, deviceNode, parent);
    action->lookUp();
    return action;
}

UDisks2Action::~UDisks2Action()
{
    // Covers an action deleted before its end, for example by its parent. After finish() the claim
    // is gone and a receiver may have started a new action for the node; releasing again would
    // free that one's claim.
    if (!m_finished && !m_deviceNode.isEmpty())
        release(m_deviceNode);
}

bool UDisks2Action::isRunning(const QString &deviceNode)
{
    RunningNodes *running = runningNodes();
    const QMutexLocker locker(&running->mutex);
    return running->nodes.contains(deviceNode);
}

// Sends one message and stores the step that follows a success; an error goes to finish() instead.
// One call is in flight at a time, since reply and next step have a single slot each.
void UDisks2Action::call(const QDBusMessage &message, int timeout, void (UDisks2Action::*next)())
{
    m_next = next;
    qCDebug(Vorlix::lcUdisks).noquote()
        << "call" << message.interface() + QLatin1Char('.') + message.member() << "on"
        << message.path() << "for" << m_deviceNode;
    // Overwrites the previous reply, so whatever is needed from it must be read before this call.
    m_call->reply = systemBus().asyncCall(message, timeout);
    // Each call gets its own number, and both callbacks compare theirs with the current one, so a
    // notice left over from an earlier call is not taken for this one's answer.
    const int number = ++m_callNumber;
    // A call that could not be sent has failed already, and a watcher would never report
    // it: answer it from the event loop, so no completion is ever emitted inside start().
    if (m_call->reply.isFinished()) {
        QMetaObject::invokeMethod(
            this,
            [this, number] {
                if (number == m_callNumber)
                    replied();
            },
            Qt::QueuedConnection);
        return;
    }
    auto *watcher = new QDBusPendingCallWatcher(m_call->reply, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, number, watcher] {
        watcher->deleteLater();
        if (number == m_callNumber)
            replied();
    });
}

// The one place where an answer is sorted into success or failure. An error ends the action and
// leaves the pending calls unsent: a failed unmount thus keeps an eject from locking or ejecting
// anything.
void UDisks2Action::replied()
{
    if (m_call->reply.isError()) {
        const QDBusError error = m_call->reply.error();
        qCDebug(Vorlix::lcUdisks).noquote()
            << "answer for" << m_deviceNode << "- error" << error.name() << error.message();
        finish(UDisks2Errors::errorType(error.name()), UDisks2Errors::errorData(error));
        return;
    }
    qCDebug(Vorlix::lcUdisks).noquote() << "answer for" << m_deviceNode << "- success";
    (this->*m_next)();
}

void UDisks2Action::lookUp()
{
    // One lookup by node for every action: it finds the object whatever its path is called,
    // and the daemon answers it from memory.
    call(QDBusMessage::createMethodCall(daemonService, daemonRoot,
             QStringLiteral("org.freedesktop.DBus.ObjectManager"),
             QStringLiteral("GetManagedObjects")),
        UDisks2Timeout::Lookup, &UDisks2Action::objectsReceived);
}

void UDisks2Action::objectsReceived()
{
    const QList<QVariant> arguments = m_call->reply.reply().arguments();
    if (arguments.isEmpty()
        || arguments.first().metaType() != QMetaType::fromType<QDBusArgument>()) {
        finish(Vorlix::OperationFailed,
            QStringLiteral("The storage daemon sent an object list that cannot be read"));
        return;
    }
    const UDisks2Plan plan = planAction(
        m_kind, m_deviceNode, parseManagedObjects(arguments.first().value<QDBusArgument>()));
    if (plan.error != Vorlix::NoError) {
        qCDebug(Vorlix::lcUdisks).noquote()
            << "not asked for" << m_deviceNode << "-" << plan.message;
        finish(plan.error, plan.message);
        return;
    }
    // A plan without an error has at least one call, so the next step sends something instead of
    // finishing at once.
    m_pending = plan.calls;
    nextCall();
}

// Serves both as the first step after the lookup and as the follow-up of each planned call. For
// Repair it runs twice: first it sends the call, then it reads the answer and finishes.
void UDisks2Action::nextCall()
{
    // Repair answers whether it could repair; false is a failure, not a success.
    if (m_lastMethod == QLatin1String("Repair")
        && !m_call->reply.reply().arguments().value(0).toBool()) {
        finish(Vorlix::OperationFailed,
            QString(QStringLiteral("The storage daemon could not repair the file system on ")
                + m_deviceNode));
        return;
    }
    if (m_pending.isEmpty()) {
        finish(Vorlix::NoError, QVariant());
        return;
    }
    const UDisks2Call next = m_pending.takeFirst();
    m_lastMethod = next.method;
    call(actionMessage(next, m_interactive), next.timeout, &UDisks2Action::nextCall);
}

// Sole way to a result. The flag and the release come before the signal, so a receiver sees
// isFinished() as true and can claim the node again. deleteLater() keeps the object alive until
// its receivers have returned.
void UDisks2Action::finish(Vorlix::ErrorType error, const QVariant &errorData)
{
    if (m_finished)
        return;
    m_finished = true;
    if (!m_deviceNode.isEmpty())
        release(m_deviceNode);
    Q_EMIT finished(error, errorData);
    deleteLater();
}
}
}
}
