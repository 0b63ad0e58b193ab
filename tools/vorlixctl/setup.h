#ifndef VORLIXCTL_SETUP_H
#define VORLIXCTL_SETUP_H

#include <QString>

namespace Vorlixctl
{
/**
 * Points this process at its devices before the library is first used: the machine file
 * @p machineFile when given ("-" reads it from standard input), VORLIX_FAKEHW otherwise, and
 * with neither the live backend of a build that has one. Then loads the devices. Returns
 * Success, or NoBackend after saying why (no backend, a file that cannot be read or that is
 * not well-formed XML, with its line and column).
 */
int configureBackend(const QString &machineFile);

/**
 * Routes the Qt message log: debug and info messages (the library's chatter) and the object
 * system's warnings about relay signals a backend does not declare only when @p verbose;
 * other warnings always, on stderr after what stdout holds so far. With @p debug the
 * library's debug output is turned on (every "vorlix.*" category) and shown.
 */
void installMessageFilter(bool verbose, bool debug = false);
}

#endif
