#ifndef VORLIX_UDEV_SYSVALUE_P_H
#define VORLIX_UDEV_SYSVALUE_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/vorlix_export.h>

#include <QByteArray>
#include <QString>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
/// How a raw sysfs or procfs value becomes a number or text, whatever it holds.
namespace SysValue
{
/// A decimal integer, sign allowed; @p ok false (and 0) for anything else.
VORLIX_EXPORT qlonglong toNumber(const QByteArray &value, bool *ok = nullptr);
/// Text for the API: UTF-8 when valid, else Latin-1; control characters dropped, white
/// space at both ends removed.
VORLIX_EXPORT QString toText(const QByteArray &value);
}
}
}
}

#endif
