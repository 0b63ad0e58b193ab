#ifndef VORLIXCTL_PREDICATELINT_H
#define VORLIXCTL_PREDICATELINT_H

#include <Vorlix/Predicate>

#include <QStringList>

namespace Vorlixctl
{
/**
 * What in a valid predicate can never match as meant: a property that its interface does
 * not declare, an enumeration or flag key that does not exist, a machine-file spelling
 * where an enumerator name is expected. Each warning names the closest correct text.
 */
QStringList predicateWarnings(const Vorlix::Predicate &predicate);
}

#endif
