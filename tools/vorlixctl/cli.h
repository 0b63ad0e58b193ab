#ifndef VORLIXCTL_CLI_H
#define VORLIXCTL_CLI_H

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QStringList>
#include <QTextStream>

class QJsonObject;
class QJsonValue;

namespace Vorlixctl
{
/// The documented exit codes; scripts rely on them.
enum ExitCode {
    Success = 0,
    NoSuchDevice = 1, ///< the device does not exist, or lacks the interface the command needs
    UsageError = 2, ///< bad command line, predicate or script line; an ambiguous name
    NoBackend = 3, ///< no backend, or the machine file cannot be read or is not well-formed
    Refused = 4, ///< the backend refused the action, or it failed
};

QTextStream &out();
QTextStream &err();
/// Writes "vorlixctl: " and the message to stderr.
void complain(const QString &message);
/// Writes "vorlixctl: warning: " and the message to stderr.
void warn(const QString &message);

/// How values are shown in text output.
struct Style
{
    bool bytes = false; ///< sizes as exact byte counts
    bool raw = false; ///< every value as its plain number or name, no units, no decoration
    bool ascii = false; ///< no box-drawing characters
};

struct Invocation
{
    QCommandLineParser &parser;
    QStringList arguments; ///< positional arguments after the command word
    bool json = false;
    bool compact = false; ///< one-line JSON
    Style style;
};

/// Prints a JSON document, indented or on one line.
void printJson(const QJsonObject &object, bool compact);

struct Command
{
    QString name;
    QString synopsis; ///< the arguments, as in the usage line
    QString summary; ///< one sentence, for the command list
    QString description; ///< the rest of the command's help; may be empty
    bool acceptsJson = false;
    int minArguments = 0;
    int maxArguments = 0;
    QList<QCommandLineOption> (*options)() = nullptr;
    int (*run)(const Invocation &invocation) = nullptr;
    bool needsBackend = true; ///< false: the command reads its own input (check)
};

QList<Command> browseCommands(); // list, tree, details, query
QList<Command> actionCommands(); // mount, unmount, eject, fsck, repair
QList<Command> mountCommands(); // mounts
QList<Command> simulateCommands(); // simulate
QList<Command> monitorCommands(); // monitor
QList<Command> checkCommands(); // check
QList<Command> helpCommands(); // help
/// Every command above, in the order of the help text.
QList<Command> allCommands();

/// --machine, --verbose and --debug, accepted by every command.
QList<QCommandLineOption> globalOptions();
/// The options of @p command after the global ones: --json and --compact where it prints
/// JSON, then its own.
QList<QCommandLineOption> commandOptions(const Command &command);
/// The usage line's start, before the command.
QString usagePrefix();
/// The record command's synopsis and summary; it parses its own options.
QString recordSynopsis();
QString recordSummary();
}

#endif
