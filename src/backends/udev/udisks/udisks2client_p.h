#ifndef VORLIX_UDISKS2CLIENT_P_H
#define VORLIX_UDISKS2CLIENT_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/vorlix_export.h>
#include <Vorlix/vorlixglobal.h>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

class QDBusArgument;
class QDBusMessage;

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
/**
 * How long each call to the storage daemon may take, in milliseconds. A daemon that
 * stops answering is noticed at the lookup every action begins with. Mounting may wait
 * for the user to type a password into an authentication dialogue; unmounting and
 * ejecting write back what is still cached, which on a slow stick takes minutes.
 */
namespace UDisks2Timeout
{
constexpr int Lookup = 5000;
constexpr int Mount = 60000;
constexpr int Lock = 60000;
constexpr int Unmount = 180000;
constexpr int Eject = 180000;
/// A check or repair reads (and writes) every piece of metadata: on a large disk it runs
/// long, and check() waits for it.
constexpr int Check = 3600000;
constexpr int Repair = 3600000;
/// Asking the daemon whether it has the tools for a file system type.
constexpr int Query = 5000;
}

/// One block object of the daemon, reduced to what the actions need.
struct UDisks2Block
{
    QString path;
    /// Device, PreferredDevice and Symlinks: every /dev name the block is known by.
    QStringList deviceNodes;
    QString drive; ///< object path of its drive, empty when none
    QString cryptoBackingDevice; ///< for an unlocked container's clear text: the container
    bool hasFilesystem = false;
    QStringList mountPoints;
    bool isEncrypted = false;
};

/// The daemon's block objects from an ObjectManager.GetManagedObjects reply.
VORLIX_EXPORT QList<UDisks2Block> parseManagedObjects(const QDBusArgument &objects);

enum class UDisks2ActionKind { Mount, Unmount, Eject, Check, Repair };

/// One method call of an action; every method called takes an empty options map.
struct UDisks2Call
{
    QString path;
    QString interface;
    QString method;
    int timeout = 0;

    bool operator==(const UDisks2Call &other) const
    {
        return path == other.path && interface == other.interface && method == other.method
            && timeout == other.timeout;
    }
};

/// What an action on a device node comes to: calls in order, or why there are none.
struct UDisks2Plan
{
    QList<UDisks2Call> calls;
    Vorlix::ErrorType error = Vorlix::NoError;
    QString message;
};

/**
 * Mount: the node's file system, or that of its unlocked container's clear text.
 * Unmount, Check and Repair: the same file system. Eject: every file system mounted from
 * the node's drive, every container on it locked, then the drive ejected.
 */
VORLIX_EXPORT UDisks2Plan planAction(
    UDisks2ActionKind kind, const QString &deviceNode, const QList<UDisks2Block> &blocks);

/// The daemon's answer to a call that waits for it.
struct UDisks2Answer
{
    Vorlix::ErrorType error = Vorlix::NoError;
    QVariant errorData;
    /// The boolean the daemon answered (Check: consistent); false on an error.
    bool value = false;
};

/**
 * Checks the file system of @p deviceNode, waiting for the daemon's answer (the lookup,
 * then Filesystem.Check, each within its time limit). Refused with DeviceBusy while
 * another action runs for the node. Safe in any thread; needs no event loop.
 */
VORLIX_EXPORT UDisks2Answer checkFilesystem(const QString &deviceNode);

/**
 * Whether the daemon has the tools to check (@p kind Check) or repair (Repair) a file
 * system of @p fsType: its Manager.CanCheck or CanRepair. False for other kinds, an empty
 * type, or a daemon that does not answer. Answers are kept for a short while, so that a
 * caller asking for every volume does not ask the daemon each time.
 */
VORLIX_EXPORT bool daemonCan(UDisks2ActionKind kind, const QString &fsType);

/// The options of every call: "auth.no_user_interaction" when the process does not allow
/// the daemon to ask the user to authenticate.
VORLIX_EXPORT QVariantMap callOptions(bool interactive);

/**
 * One action on the storage daemon for a device node: the object lookup, then the
 * planned calls one after the other, each within its time limit.
 */
class VORLIX_EXPORT UDisks2Action : public QObject
{
    Q_OBJECT
public:
    /**
     * Starts an action, or returns null while another one runs for the same node (in
     * any thread): a second request is refused rather than queued.
     */
    static UDisks2Action *start(
        UDisks2ActionKind kind, const QString &deviceNode, QObject *parent = nullptr);
    ~UDisks2Action() override;

    /// Whether an action for the node runs now.
    static bool isRunning(const QString &deviceNode);

    UDisks2ActionKind kind() const { return m_kind; }
    /// Whether it has emitted finished (and is about to delete itself).
    bool isFinished() const { return m_finished; }

Q_SIGNALS:
    /**
     * Emitted once, always from the event loop and never inside start(). The node is
     * free again by then, so a receiver may start the next action; the object deletes
     * itself afterwards.
     */
    void finished(Vorlix::ErrorType error, const QVariant &errorData);

private:
    UDisks2Action(UDisks2ActionKind kind, const QString &deviceNode, QObject *parent);
    void call(const QDBusMessage &message, int timeout, void (UDisks2Action::*next)());
    void replied();
    void lookUp();
    void objectsReceived();
    void nextCall();
    void finish(Vorlix::ErrorType error, const QVariant &errorData);

    UDisks2ActionKind m_kind;
    QString m_deviceNode;
    QList<UDisks2Call> m_pending;
    struct Call;
    std::unique_ptr<Call> m_call; // the call in flight: QtDBus stays out of this header
    void (UDisks2Action::*m_next)() = nullptr;
    int m_callNumber = 0;
    bool m_finished = false;
    bool m_interactive = true;
    /// The method of the call answered last, whose boolean answer Repair reads.
    QString m_lastMethod;
};
}
}
}

#endif
