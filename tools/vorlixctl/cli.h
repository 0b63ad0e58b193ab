#ifndef VORLIXCTL_CLI_H
#define VORLIXCTL_CLI_H

#include <QCommandLineParser>
#include <QStringList>
#include <QTextStream>

class QJsonObject;

namespace Vorlixctl
{
/// The documented exit codes; scripts rely on them.
enum ExitCode {
    Success = 0,
    NoSuchDevice = 1, ///< the device does not exist, or lacks the interface the command needs
    UsageError = 2, ///< bad command line, predicate or script line
    NoBackend = 3, ///< no machine file configured, or it cannot be read
    Refused = 4, ///< the backend refused the action
};

QTextStream &out();
QTextStream &err();
/// Writes "vorlixctl: " and the message to stderr.
void complain(const QString &message);
void printJson(const QJsonObject &object);

struct Invocation
{
    QCommandLineParser &parser;
    QStringList arguments; ///< positional arguments after the command word
    bool json = false;
};

struct Command
{
    QString name;
    QString synopsis; ///< the arguments, as in the usage line
    QString summary;
    bool acceptsJson = false;
    int minArguments = 0;
    int maxArguments = 0;
    void (*addOptions)(QCommandLineParser &parser) = nullptr;
    int (*run)(const Invocation &invocation) = nullptr;
};

QList<Command> browseCommands(); // list, tree, details, query
QList<Command> actionCommands(); // mount, unmount, eject
QList<Command> simulateCommands(); // simulate
}

#endif
