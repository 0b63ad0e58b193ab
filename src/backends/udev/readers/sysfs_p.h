#ifndef VORLIX_UDEV_SYSFS_P_H
#define VORLIX_UDEV_SYSFS_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/vorlix_export.h>

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
/**
 * Reads a machine's sysfs, procfs and udev database below a root directory ("" for the
 * running system). Every path given to it is the absolute path it has on the machine.
 *
 * Nothing here may block or run away on what it finds: only regular files are opened
 * (non-blocking, so a FIFO that replaces a file between the check and the open is
 * harmless), and none longer than a size cap. A file that is gone, unreadable, not a
 * regular file or longer than the cap reads as a null value, as if it were not there.
 */
class VORLIX_EXPORT Sysfs
{
public:
    /// Large enough for every sysfs attribute (one page) and the udev database entries.
    static constexpr qsizetype DefaultCap = 64 * 1024;

    explicit Sysfs(const QString &root = QString());

    QString root() const { return m_root; }
    /// The path below the root of @p absolute.
    QByteArray path(const QString &absolute) const;

    /// The file's bytes, or a null array when it is no readable regular file of at most
    /// @p cap bytes.
    QByteArray readFile(const QString &absolute, qsizetype cap = DefaultCap) const;
    /// The file as text without surrounding white space (SysValue::toStrictText), or a null
    /// string. Text that is not UTF-8 or holds NUL bytes (a binary attribute) reads as null
    /// as well.
    QString readText(const QString &absolute) const;
    /// The file as a decimal number of 64 bits (SysValue::toNumber of readText()); 0 with
    /// @p ok false for anything else.
    qlonglong readNumber(const QString &absolute, bool *ok = nullptr) const;
    /// KEY=VALUE lines of a file (uevent) as a map, values with their blanks; malformed
    /// lines and lines that are not text (SysValue::toStrictText) are skipped.
    QMap<QString, QString> readKeyValues(const QString &absolute) const;

    bool exists(const QString &absolute) const;
    bool isDirectory(const QString &absolute) const;
    bool isRegularFile(const QString &absolute) const;
    /// The names in a directory without "." and "..", in directory order.
    QStringList entries(const QString &absolute) const;
    /// The names of the regular files in a directory (its attributes).
    QStringList regularFiles(const QString &absolute) const;
    /// The absolute machine path a symbolic link points to, or null for no link.
    QString linkTarget(const QString &absolute) const;
    /// @p absolute with every symbolic link on its way resolved within the root; null
    /// when a link leaves the root or loops.
    QString resolve(const QString &absolute) const;

    /// The udev database entry ("E:" lines, read as readKeyValues() reads its lines) of a
    /// device, empty when udev has none. @p id is the database key: "b8:0" for a block
    /// device, "c189:1", "+power_supply:BAT0", ...
    QMap<QString, QString> udevDatabase(const QString &id) const;

    /// Adds the attributes of a device directory (regular files that hold text) to @p map
    /// under their own names, leaving keys it holds already alone.
    void addAttributes(const QString &sysPath, QMap<QString, QVariant> &map) const;

private:
    QString m_root;
};

/// Parses "MAJOR:MINOR"; false for anything else.
VORLIX_EXPORT bool parseDeviceNumber(const QString &text, int *major, int *minor);
}
}
}

#endif
