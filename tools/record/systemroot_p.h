#ifndef VORLIX_RECORD_SYSTEMROOT_P_H
#define VORLIX_RECORD_SYSTEMROOT_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <QMap>
#include <QString>
#include <QStringList>

namespace Vorlix
{
namespace Record
{
/**
 * Where the recorder reads the machine: "/" normally, or a directory that holds a
 * copy of the tree (sys/, proc/, dev/, run/) for recording a synthetic machine.
 * Every path given to it is the absolute path it would have on the machine itself.
 */
class SystemRoot
{
public:
    explicit SystemRoot(const QString &base = QString());

    QString base() const { return m_base; }
    /// The path under the root of @p absolute.
    QString path(const QString &absolute) const;

    bool exists(const QString &absolute) const;
    /// The file's content, or a null string when it cannot be read.
    QString readRaw(const QString &absolute) const;
    /// The content without surrounding white space (sysfs values end in a newline, and
    /// SCSI identification strings are padded), or a null string when it cannot be read.
    QString readText(const QString &absolute) const;
    /// The file read as a decimal integer; @p ok tells whether it was one.
    qlonglong readNumber(const QString &absolute, bool *ok) const;
    /// Names in a directory, sorted, without "." and "..".
    QStringList entries(const QString &absolute) const;
    /// The machine path that @p absolute resolves to, symbolic links followed within the root.
    QString resolved(const QString &absolute) const;
    /// The machine path a symbolic link points to, or a null string for no link.
    QString linkTarget(const QString &absolute) const;

    /// The udev database entry of a block device ("E:" lines), empty when there is none.
    QMap<QString, QString> udevProperties(int major, int minor) const;

private:
    QString m_base;
};
}
}

#endif
