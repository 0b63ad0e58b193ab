// mount, unmount and eject: one action, with the notifications it causes.
#include "cli.h"
#include "machineactions.h"
#include "notificationlog.h"

namespace Vorlixctl
{
namespace
{
int perform(
    const Invocation &invocation, const QString &verb, ActionResult (*action)(const QString &udi))
{
    const QString udi = invocation.arguments.first();
    NotificationLog log;
    log.followAll();
    const ActionResult result = action(udi);
    if (result.code != Success && result.code != Refused) {
        complain(result.text);
        return result.code;
    }
    out() << verb << ' ' << udi << ": " << result.text << '\n';
    return result.code;
}

int runMount(const Invocation &invocation)
{
    return perform(invocation, QStringLiteral("mount"), mount);
}

int runUnmount(const Invocation &invocation)
{
    return perform(invocation, QStringLiteral("unmount"), unmount);
}

int runEject(const Invocation &invocation)
{
    return perform(invocation, QStringLiteral("eject"), eject);
}
}

QList<Command> actionCommands()
{
    const QString notes = QStringLiteral(
        " Prints each notification an application receives, then whether the backend took the "
        "request (exit code 4 when it did not).");
    return {
        { QStringLiteral("mount"), QStringLiteral("UDI"),
            QStringLiteral("Set up (mount) the storage access of a device.") + notes, false, 1, 1,
            nullptr, runMount },
        { QStringLiteral("unmount"), QStringLiteral("UDI"),
            QStringLiteral("Tear down (unmount) the storage access of a device.") + notes, false, 1,
            1, nullptr, runUnmount },
        { QStringLiteral("eject"), QStringLiteral("UDI"),
            QStringLiteral("Ask an optical drive to eject its disc.") + notes, false, 1, 1, nullptr,
            runEject },
    };
}
}
