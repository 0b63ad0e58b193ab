#ifndef VORLIX_UDEV_SAFEFILE_P_H
#define VORLIX_UDEV_SAFEFILE_P_H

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
/**
 * Reads of sysfs and procfs files that can neither block nor run away: only a regular
 * file is read (a FIFO, socket or device node in the tree is refused before any read),
 * and never more than a cap.
 */
namespace SafeFile
{
/// Enough for any sysfs attribute (the kernel hands out one page at most).
constexpr qint64 AttributeCap = 64 * 1024;

/// The file's bytes, or a null array when it is no readable regular file. A file longer
/// than @p cap is refused as well: its value would be cut, so it has none.
VORLIX_EXPORT QByteArray read(const QString &path, qint64 cap = AttributeCap);
/// Whether @p path is a regular file (symbolic links followed).
VORLIX_EXPORT bool isRegular(const QString &path);
/// The file's value without surrounding white space; null when unreadable.
VORLIX_EXPORT QByteArray readValue(const QString &path);
/// A decimal integer, sign allowed; @p ok false (and 0) for anything else.
VORLIX_EXPORT qlonglong toNumber(const QByteArray &value, bool *ok = nullptr);
/// Text for the API: UTF-8 when valid, else Latin-1; control characters dropped.
VORLIX_EXPORT QString toText(const QByteArray &value);
}
}
}
}

#endif
