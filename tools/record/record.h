#ifndef VORLIX_RECORD_RECORD_H
#define VORLIX_RECORD_RECORD_H

#include <QStringList>

class QTextStream;

namespace Vorlix
{
namespace Record
{
/**
 * The "record" command: describes the machine it runs on as a machine file and
 * writes it to @p out. @p arguments are those after the command name
 * (--all, --redact, --sysfs-root DIR, --help); diagnostics go to @p err.
 * Returns the process exit code: 0 on success, 2 for a usage error (vorlixctl's
 * codes). Whatever part of the machine cannot be read is left out of the file, so
 * reading never fails as a whole.
 */
int run(const QStringList &arguments, QTextStream &out, QTextStream &err);
}
}

#endif
