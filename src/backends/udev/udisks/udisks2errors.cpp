/*
 * Translates a D-Bus error into the library's error code and into the text that accompanies it.
 * The code follows from the error name alone: first an exact match in a table, then a prefix test,
 * then a general failure. The message affects only the text. Nothing is kept between calls but the
 * constant table, which is built once at first use, so the functions can be called in any order
 * and from any thread.
 */
#include "udisks/udisks2errors_p.h"

#include <QDBusError>
#include <QHash>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
namespace UDisks2Errors
{
// For example, "org.freedesktop.DBus.Error.NoReply" gives TimedOut, while an empty name matches
// nothing and gives OperationFailed. A dismissed password dialogue is kept apart from a denied
// one: UserCanceled, not NotAuthorized.
Vorlix::ErrorType errorType(const QString &dbusErrorName)
{
    // The daemon's own names, then those of the bus and of QtDBus itself (a call that
    // finds no bus fails locally with Disconnected, one that waits too long with NoReply).
    static const QHash<QString, Vorlix::ErrorType> byName = {
        { QStringLiteral("org.freedesktop.UDisks2.Error.NotAuthorized"), NotAuthorized },
        { QStringLiteral("org.freedesktop.UDisks2.Error.NotAuthorizedCanObtain"), NotAuthorized },
        { QStringLiteral("org.freedesktop.UDisks2.Error.MountedByOtherUser"), NotAuthorized },
        { QStringLiteral("org.freedesktop.UDisks2.Error.OptionNotPermitted"), NotAuthorized },
        { QStringLiteral("org.freedesktop.UDisks2.Error.NotAuthorizedDismissed"), UserCanceled },
        { QStringLiteral("org.freedesktop.UDisks2.Error.Cancelled"), UserCanceled },
        { QStringLiteral("org.freedesktop.UDisks2.Error.AlreadyCancelled"), UserCanceled },
        { QStringLiteral("org.freedesktop.UDisks2.Error.DeviceBusy"), DeviceBusy },
        { QStringLiteral("org.freedesktop.UDisks2.Error.AlreadyUnmounting"), DeviceBusy },
        { QStringLiteral("org.freedesktop.UDisks2.Error.NotSupported"), NotSupported },
        { QStringLiteral("org.freedesktop.UDisks2.Error.Timedout"), TimedOut },
        { QStringLiteral("org.freedesktop.DBus.Error.AccessDenied"), NotAuthorized },
        { QStringLiteral("org.freedesktop.DBus.Error.AuthFailed"), NotAuthorized },
        { QStringLiteral("org.freedesktop.DBus.Error.InteractiveAuthorizationRequired"),
            NotAuthorized },
        // The object or interface went away between lookup and call: the device vanished
        // or stopped being something the daemon can act on.
        { QStringLiteral("org.freedesktop.DBus.Error.UnknownMethod"), NotSupported },
        { QStringLiteral("org.freedesktop.DBus.Error.UnknownObject"), NotSupported },
        { QStringLiteral("org.freedesktop.DBus.Error.UnknownInterface"), NotSupported },
        { QStringLiteral("org.freedesktop.DBus.Error.ServiceUnknown"), DaemonUnavailable },
        { QStringLiteral("org.freedesktop.DBus.Error.NameHasNoOwner"), DaemonUnavailable },
        { QStringLiteral("org.freedesktop.DBus.Error.NoServer"), DaemonUnavailable },
        { QStringLiteral("org.freedesktop.DBus.Error.Disconnected"), DaemonUnavailable },
        { QStringLiteral("org.freedesktop.DBus.Error.FileNotFound"), DaemonUnavailable },
        { QStringLiteral("org.freedesktop.DBus.Error.NoReply"), TimedOut },
        { QStringLiteral("org.freedesktop.DBus.Error.Timeout"), TimedOut },
        { QStringLiteral("org.freedesktop.DBus.Error.TimedOut"), TimedOut },
    };
    const auto it = byName.constFind(dbusErrorName);
    if (it != byName.constEnd())
        return *it;
    // Activation of a daemon that is installed but cannot start.
    if (dbusErrorName.startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn.")))
        return DaemonUnavailable;
    return OperationFailed;
}

// An empty part is left out together with the separator, so the text never starts or ends with a
// bare ": ". If both are empty the result is an empty string.
QVariant errorData(const QString &dbusErrorName, const QString &message)
{
    if (dbusErrorName.isEmpty())
        return message;
    if (message.isEmpty())
        return dbusErrorName;
    // The explicit QString matters where string concatenation yields a builder object, which a
    // QVariant cannot hold.
    return QString(dbusErrorName + QLatin1String(": ") + message);
}

QVariant errorData(const QDBusError &error)
{
    // Passes through the same joining, so errors from a pending reply and from a raw message read
    // alike.
    return errorData(error.name(), error.message());
}
}
}
}
}
