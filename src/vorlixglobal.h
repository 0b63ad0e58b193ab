#ifndef VORLIX_VORLIXGLOBAL_H
#define VORLIX_VORLIXGLOBAL_H

#include <Vorlix/vorlix_export.h>

#include <QMetaType>

namespace Vorlix
{
/**
 * Error code carried by completion signals (StorageAccess::setupDone,
 * OpticalDrive::ejectDone, ...). Zero is success; backends may define
 * further nonzero codes.
 */
enum ErrorType : unsigned int {
    NoError = 0,
};
}

Q_DECLARE_METATYPE(Vorlix::ErrorType)

#endif
