// vorlixctl: explore a machine file from the shell.
#include "cli.h"
#include "record.h"
#include "setup.h"

#include <QCoreApplication>

namespace
{
using namespace Vorlixctl;

const QString machineOption = QStringLiteral("machine");
const QString verboseOption = QStringLiteral("verbose");
const QString jsonOption = QStringLiteral("json");

QList<Command> allCommands()
{
    return browseCommands() + actionCommands() + simulateCommands();
}

void addGlobalOptions(QCommandLineParser &parser)
{
    parser.addOption(
        { machineOption, QStringLiteral("Machine file to explore (default: $VORLIX_FAKEHW)."),
            QStringLiteral("file") });
    parser.addOption({ verboseOption, QStringLiteral("Show the library's debug messages too.") });
}

QString usageLine(const QString &rest)
{
    return QStringLiteral("Usage: vorlixctl [--machine FILE] [--verbose] ") + rest;
}

// QCommandLineParser's help starts with a usage line that cannot name a subcommand;
// put ours in its place.
QString helpText(const QCommandLineParser &parser, const QString &usage)
{
    QString text = parser.helpText();
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    return usage + text.mid(end);
}

QString mainDescription()
{
    QString text = QStringLiteral("Explore the devices of a Vorlix machine file.\n\nCommands:\n");
    const QList<Command> commands = allCommands();
    for (const Command &command : commands) {
        text += QStringLiteral("  ") + command.name.leftJustified(10) + command.synopsis
            + QLatin1Char('\n');
    }
    text += QStringLiteral(
        "  record    [--machine FILE] [--all] [--redact] [--sysfs-root DIR] (writes the devices "
        "as a machine file)\n");
    text += QStringLiteral(
        "\nRun 'vorlixctl COMMAND --help' for a command's options.\n\nExit codes: 0 success, "
        "1 no such device (or it lacks the interface), 2 usage or parse error, 3 no backend "
        "configured, 4 the backend refused the action.");
    return text;
}

// The position of the command word: the first argument that is neither an option nor the
// value of --machine.
qsizetype commandPosition(const QStringList &arguments)
{
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--machine") || argument == QLatin1String("-machine")) {
            ++i;
        } else if (argument == QLatin1String("--")) {
            return i + 1 < arguments.size() ? i + 1 : -1;
        } else if (!argument.startsWith(QLatin1Char('-'))) {
            return i;
        }
    }
    return -1;
}

int runTopLevel(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(mainDescription());
    addGlobalOptions(parser);
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    if (!parser.parse(arguments)) {
        complain(parser.errorText());
        return UsageError;
    }
    if (parser.isSet(help)) {
        out() << helpText(parser, usageLine(QStringLiteral("COMMAND [options]")));
        return Success;
    }
    if (parser.isSet(version)) {
        out() << "vorlixctl " << QCoreApplication::applicationVersion() << '\n';
        return Success;
    }
    complain(QStringLiteral("no command given; try vorlixctl --help"));
    return UsageError;
}

int runCommand(const Command &command, QStringList arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(command.summary);
    addGlobalOptions(parser);
    if (command.acceptsJson) {
        parser.addOption({ jsonOption, QStringLiteral("Print JSON (see docs/vorlixctl.md).") });
    }
    if (command.addOptions) {
        command.addOptions(parser);
    }
    const QCommandLineOption help = parser.addHelpOption();
    const QString usage = usageLine(command.name + QLatin1Char(' ') + command.synopsis);
    if (!parser.parse(arguments)) {
        complain(parser.errorText());
        return UsageError;
    }
    if (parser.isSet(help)) {
        out() << helpText(parser, usage);
        return Success;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() < command.minArguments || positional.size() > command.maxArguments) {
        complain(QStringLiteral("usage: ") + usage.mid(7));
        return UsageError;
    }
    installMessageFilter(parser.isSet(verboseOption));
    if (const int status = configureBackend(parser.value(machineOption)); status != Success) {
        return status;
    }
    Invocation invocation { parser, positional, command.acceptsJson && parser.isSet(jsonOption) };
    return command.run(invocation);
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vorlixctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VORLIXCTL_VERSION));

    QStringList arguments = QCoreApplication::arguments();
    const qsizetype position = commandPosition(arguments);
    int status = UsageError;
    if (position < 0) {
        status = runTopLevel(arguments);
    } else {
        const QString name = arguments.takeAt(position);
        const QList<Command> commands = allCommands();
        const auto command = std::find_if(
            commands.cbegin(), commands.cend(), [&](const Command &c) { return c.name == name; });
        if (name == QLatin1String("record")) {
            // Chooses its backend itself, and parses its own options.
            installMessageFilter(arguments.contains(QLatin1String("--verbose")));
            status = Vorlix::Record::run(arguments.mid(position), out(), err());
        } else if (command == commands.cend()) {
            complain(QStringLiteral("unknown command %1; try vorlixctl --help").arg(name));
        } else {
            status = runCommand(*command, arguments);
        }
    }
    out().flush();
    return status;
}
