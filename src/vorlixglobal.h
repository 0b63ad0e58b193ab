#ifndef VORLIX_VORLIXGLOBAL_H
#define VORLIX_VORLIXGLOBAL_H

#include <Vorlix/vorlix_export.h>

#include <QMetaType>

namespace Vorlix
{
/**
 * Error code carried by completion signals (StorageAccess::setupDone,
 * OpticalDrive::ejectDone, ...). Zero is success.
 *
 * The other codes are those the live Linux backend reports when the storage daemon
 * refuses or fails an action; the signal's errorData then holds a text with the cause,
 * the daemon's error name and message where it gave one (docs/actions.md).
 */
enum ErrorType : unsigned int {
    NoError = 0, ///< Success.
    /// The system's policy does not let the caller do this.
    NotAuthorized = 1,
    /// Something uses the device (an open file, a working directory, ...).
    DeviceBusy = 2,
    /// The daemon tried and failed; errorData says why.
    OperationFailed = 3,
    /// The user canceled, for instance by dismissing an authentication dialogue.
    UserCanceled = 4,
    /// The daemon does not manage the device, or cannot do this with it.
    NotSupported = 5,
    /// No storage daemon answers on the system bus, or there is no system bus.
    DaemonUnavailable = 6,
    /// No answer within the action's time limit.
    TimedOut = 7,
};

/**
 * Whether the storage actions of this process (StorageAccess::setup(), teardown(),
 * check() and repair(), OpticalDrive::eject()) may have the system ask the user to
 * authenticate, for instance through the desktop's password dialogue. True by default.
 *
 * A script or service without an authentication agent sets it to false: an action the
 * system's policy allows only after authentication is then refused at once with
 * NotAuthorized, instead of waiting for an answer nobody can give. The setting is
 * process-wide, may be changed from any thread at any time, and applies to requests made
 * afterwards; one that runs already keeps what it started with.
 */
VORLIX_EXPORT void setInteractiveAuthorizationAllowed(bool allowed);

/**
 * The process-wide setting of setInteractiveAuthorizationAllowed(); true unless changed.
 */
VORLIX_EXPORT bool isInteractiveAuthorizationAllowed();
}

Q_DECLARE_METATYPE(Vorlix::ErrorType)

#endif
