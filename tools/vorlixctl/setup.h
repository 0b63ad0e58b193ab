#ifndef VORLIXCTL_SETUP_H
#define VORLIXCTL_SETUP_H

#include <QString>

namespace Vorlixctl
{
/**
 * Points this process at a machine file before the library is first used: @p machineFile
 * when given, VORLIX_FAKEHW otherwise. Returns Success, or NoBackend after saying why.
 */
int configureBackend(const QString &machineFile);

/**
 * Routes the Qt message log: debug and info messages (the library's chatter) and the object
 * system's warnings about relay signals a backend does not declare only when @p verbose;
 * other warnings always, on stderr after what stdout holds so far.
 */
void installMessageFilter(bool verbose);

/// Counts the predicate parser's fatal errors ("syntax error", "memory exhausted").
class PredicateErrorCounter
{
public:
    PredicateErrorCounter();
    int count() const;

private:
    int m_start;
};
}

#endif
