#ifndef VORLIXCTL_MACHINEKEYS_H
#define VORLIXCTL_MACHINEKEYS_H

#include <Vorlix/DeviceInterface>

#include <QList>
#include <QMap>
#include <QString>

// What the fake interfaces read from a device's properties, for check.

namespace Vorlixctl
{
struct KeyProblem
{
    enum Severity {
        Problem,
        Note, ///< worth knowing, not wrong: shown with --verbose only
    };
    QString key; ///< the key the problem is about; empty for the device as a whole
    QString message;
    Severity severity = Problem;
};

/// Misspelt keys, keys of interfaces missing from the list, values that do not convert, and
/// missing keys of a device that offers @p interfaces and has the properties @p values; the
/// other keys no interface reads come as notes.
QList<KeyProblem> keyProblems(
    const QList<Vorlix::DeviceInterface::Type> &interfaces, const QMap<QString, QString> &values);

/// The texts a machine file gives for the enumeration or flags property @p property of
/// @p type; empty when no key of that name is read.
QStringList machineFileTexts(Vorlix::DeviceInterface::Type type, const QString &property);
}

#endif
