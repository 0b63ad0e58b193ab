// monitor: print notifications as they happen, until interrupted.
#include "cli.h"
#include "notificationlog.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace Vorlixctl
{
namespace
{
// Global because a signal handler receives no context of its own. The handler writes to end 1 and
// the notifier in runMonitor watches end 0.
int signalPipe[2] = { -1, -1 };

void onSignal(int)
{
    // Only async-signal-safe calls here; the event loop reads the byte and quits.
    const char byte = 1;
    // The result is dropped because the handler has no way to act on a failed write.
    [[maybe_unused]] const ssize_t written = ::write(signalPipe[1], &byte, 1);
}

int runMonitor(const Invocation &invocation)
{
    // Must succeed before the handlers are installed below; otherwise an early signal would write
    // to descriptor -1 and the loop would not be told to quit.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0) {
        complain(QStringLiteral("cannot watch for interrupts"));
        return UsageError;
    }
    QSocketNotifier notifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&notifier, &QSocketNotifier::activated, QCoreApplication::instance(),
        &QCoreApplication::quit);
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // System calls that a signal interrupts are resumed where possible instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);

    NotificationLog log(QString(), invocation.json, true);
    log.followAll();
    // Blocks until a signal's byte makes the notifier call quit(), so an interrupt ends in
    // Success.
    QCoreApplication::exec();
    return Success;
}
}

QList<Command> monitorCommands()
{
    return { { QStringLiteral("monitor"), QString(),
        QStringLiteral("Print every notification as it happens (devices added and removed, "
                       "property changes, accessibility, battery changes), one a line, until "
                       "interrupted."),
        QStringLiteral("With --json each notification is one JSON object on a line of its own "
                       "(JSON lines): udi, interface, signal and arguments."),
        true, 0, 0, nullptr, runMonitor } };
}
}
