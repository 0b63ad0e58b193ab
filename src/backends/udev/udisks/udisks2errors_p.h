#ifndef VORLIX_UDISKS2ERRORS_P_H
#define VORLIX_UDISKS2ERRORS_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/vorlix_export.h>
#include <Vorlix/vorlixglobal.h>

#include <QString>
#include <QVariant>

class QDBusError;

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
namespace UDisks2Errors
{
/**
 * The error code for a D-Bus error name, from the storage daemon or from the bus.
 * Names nobody here knows are OperationFailed: a failure is never taken for success.
 */
VORLIX_EXPORT Vorlix::ErrorType errorType(const QString &dbusErrorName);

/// What a completion signal carries as its errorData: "name: message".
VORLIX_EXPORT QVariant errorData(const QString &dbusErrorName, const QString &message);
VORLIX_EXPORT QVariant errorData(const QDBusError &error);
}
}
}
}

#endif
