#ifndef VORLIX_RECORD_REDACTOR_P_H
#define VORLIX_RECORD_REDACTOR_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "recordedmachine_p.h"

#include <QHash>
#include <QMap>

namespace Vorlix
{
namespace Record
{
/**
 * Replaces what identifies a person or a machine in a record by placeholders: serial
 * numbers, WWNs and asset tags, volume and partition labels, UUIDs, user names (in paths
 * and URLs), host names (of shares, of RAID sets, of this machine) and MAC addresses.
 *
 * Values under keys that hold such a thing are replaced whole; every other value, the
 * UDIs included, has each occurrence of a found secret replaced, also in the escaped
 * forms device links, URLs and device-mapper names use. A placeholder is stable: one
 * secret always gets the same one, numbered in the order of the record, so one machine
 * gives the same redacted file every time.
 */
class Redactor
{
public:
    /// A host name to hide wherever it stands, such as the recorded machine's own.
    void addHostName(const QString &name);
    void apply(RecordedMachine &machine);

    enum Kind { Label, Uuid, Serial, User, Host, Mac };

private:
    QString placeholder(Kind kind, const QString &original);
    void collect(const QString &key, const QString &value);
    void collectPath(const QString &path);
    void collectUrl(const QString &text);
    QString redactValue(const QString &key, const QString &value);
    QString redactText(const QString &text) const;
    QString redactUrl(const QString &text) const;
    void buildReplacements();

    QStringList m_hostNames;
    QHash<QString, QString> m_placeholders[Mac + 1];
    QList<std::pair<QString, QString>> m_replacements; // longest first
};
}
}

#endif
