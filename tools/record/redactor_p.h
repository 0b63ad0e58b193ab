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

#include <QMap>

namespace Vorlix
{
namespace Record
{
/**
 * Replaces what identifies a person or a unit in a record (serial numbers, volume
 * labels, UUIDs, user names in mount points and share URLs) by placeholders.
 * A placeholder is stable: one original text always gets the same one, numbered in
 * the order of the devices, so one machine gives the same redacted file every time.
 */
class Redactor
{
public:
    void apply(RecordedMachine &machine);

private:
    QString redactPath(const QString &path) const;
    QString redactUrl(const QString &url) const;

    QMap<QString, QString> m_labels;
    QMap<QString, QString> m_uuids;
    QMap<QString, QString> m_serials;
    QMap<QString, QString> m_users;
};
}
}

#endif
