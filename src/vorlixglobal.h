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
}

Q_DECLARE_METATYPE(Vorlix::ErrorType)

#endif
