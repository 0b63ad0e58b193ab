// vorlixctl: explore the devices of a machine from the shell.
#include "cli.h"
#include "generate.h"
#include "record.h"
#include "setup.h"

#include <QCoreApplication>

namespace
{
using namespace Vorlixctl;

// The parser finds options by name, so the first three have to match the names that globalOptions
// registers; the last is registered in runTopLevel.
const QString machineOption = QStringLiteral("machine");
const QString verboseOption = QStringLiteral("verbose");
const QString debugOption = QStringLiteral("debug");
const QString generateOption = QStringLiteral("generate");

// commandList ends in a line break, so the single one that follows it makes a blank line, whereas
// the other gaps need two.
QString mainDescription()
{
    return topLevelDescription() + QStringLiteral("\n\nCommands:\n") + commandList()
        + QStringLiteral("\nRun 'vorlixctl COMMAND --help' for a command's options, "
                         "'vorlixctl --help-all' for all of them.\n\n")
        + exitCodeText();
}

// QCommandLineParser's help starts with a usage line that cannot name a subcommand;
// put ours in its place.
QString helpText(const QCommandLineParser &parser, const QString &usage)
{
    // The cut is made at the first line break and keeps it, so the usage passed in needs no line
    // break of its own. Everything below that line is the parser's text unchanged.
    QString text = parser.helpText();
    const qsizetype end = text.indexOf(QLatin1Char('\n'));
    return usage + text.mid(end);
}

// The result of addOption is not looked at. It refuses a name that is already registered, so on a
// clash the option added first stays.
void addOptions(QCommandLineParser &parser, const QList<QCommandLineOption> &options)
{
    for (const QCommandLineOption &option : options) {
        parser.addOption(option);
    }
}

// The parser of one command, and its usage line.
QString prepareParser(QCommandLineParser &parser, const Command &command)
{
    // The summary opens the help in both cases; a longer description follows after a blank line
    // when there is one.
    parser.setApplicationDescription(command.description.isEmpty()
            ? command.summary
            : command.summary + QStringLiteral("\n\n") + command.description);
    // Global options are added to each command's parser as well, because main merges the words
    // before and after the command into one list. "--machine pc.xml list" and "list --machine
    // pc.xml" therefore parse alike.
    addOptions(parser, globalOptions());
    addOptions(parser, commandOptions(command));
    return QStringLiteral("Usage: ") + usagePrefix() + command.name + QLatin1Char(' ')
        + command.synopsis;
}

// QCommandLineParser's own help options describe --help-all as the Qt options' help.
QCommandLineOption addHelpOptions(QCommandLineParser &parser)
{
    // Returned so that callers can test it with isSet; help-all is tested by name instead.
    const QCommandLineOption help(
        { QStringLiteral("h"), QStringLiteral("help") }, QStringLiteral("Show this help."));
    parser.addOption(help);
    parser.addOption(
        { QStringLiteral("help-all"), QStringLiteral("Show the help of every command.") });
    return help;
}

// This parser is filled but does not parse anything; it serves to lay out the option table.
QString commandHelp(const Command &command)
{
    QCommandLineParser parser;
    const QString usage = prepareParser(parser, command);
    addHelpOptions(parser);
    return helpText(parser, usage);
}

// The position of the command word: the first argument that is neither an option nor the
// value of an option that takes one.
qsizetype commandPosition(const QStringList &arguments)
{
    // Starts at 1 to pass over the program name. For "vorlixctl --machine pc.xml list" the step
    // below skips the file name, and the result is 3. "--machine=pc.xml" is one word with a
    // leading dash, so nothing extra is skipped.
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        const QString &argument = arguments.at(i);
        if (argument == QLatin1String("--machine") || argument == QLatin1String("-machine")
            || argument == QLatin1String("--generate")) {
            ++i;
        } else if (argument == QLatin1String("--")) {
            // After a bare "--" the next word is the command, whatever it looks like; with nothing
            // after it there is no command.
            return i + 1 < arguments.size() ? i + 1 : -1;
        } else if (!argument.startsWith(QLatin1Char('-')) || argument == QLatin1String("-")) {
            // A lone "-" is an ordinary word by convention, not an option, so it ends the search
            // too.
            return i;
        }
    }
    return -1;
}

// Handles a command line without a command word. The options are tested in a fixed order, so with
// both --help and --version the help is printed. parse is used instead of process, which would
// print errors and exit by itself, so that the exit codes stay under the control of this code.
int runTopLevel(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(mainDescription());
    addOptions(parser, globalOptions());
    QCommandLineOption generate(generateOption,
        QStringLiteral("Print the manual page (man) or a shell completion (bash, zsh)."),
        QStringLiteral("what"));
    // Still accepted on the command line, just not listed in the help.
    generate.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(generate);
    const QCommandLineOption help = addHelpOptions(parser);
    const QCommandLineOption version = parser.addVersionOption();
    if (!parser.parse(arguments)) {
        complain(parser.errorText());
        return UsageError;
    }
    const QString usage
        = QStringLiteral("Usage: ") + usagePrefix() + QStringLiteral("COMMAND [options]");
    if (parser.isSet(QStringLiteral("help-all"))) {
        out() << helpText(parser, usage);
        const QList<Command> commands = allCommands();
        for (const Command &command : commands) {
            out() << "\n" << commandHelp(command);
        }
        // record is not reached by the loop above, so its usage is printed here.
        out() << "\nUsage: " << usagePrefix() << "record " << recordSynopsis() << '\n'
              << recordSummary() << " Run 'vorlixctl record --help' for its options.\n";
        return Success;
    }
    if (parser.isSet(help)) {
        out() << helpText(parser, usage);
        return Success;
    }
    if (parser.isSet(version)) {
        out() << "vorlixctl " << QCoreApplication::applicationVersion() << '\n';
        return Success;
    }
    // The text is built completely before anything is printed, so an unknown name leaves standard
    // output empty.
    if (parser.isSet(generate)) {
        QString text;
        if (!generatedFile(parser.value(generate), text)) {
            complain(QStringLiteral("--generate takes man, bash or zsh"));
            return UsageError;
        }
        out() << text;
        return Success;
    }
    complain(QStringLiteral("no command given; try vorlixctl --help"));
    return UsageError;
}

// help [COMMAND]: the help of the tool, or of one command.
int runHelp(const Invocation &invocation)
{
    // Goes back through runTopLevel so that "help" and "--help" print the same. The program name
    // is passed first because parse skips the first element.
    if (invocation.arguments.isEmpty()) {
        return runTopLevel(
            { QCoreApplication::arguments().constFirst(), QStringLiteral("--help") });
    }
    const QString name = invocation.arguments.constFirst();
    // The arguments are given without a program name, in the form main also uses for record.
    if (name == QLatin1String("record")) {
        return Vorlix::Record::run({ QStringLiteral("--help") }, out(), err());
    }
    const QList<Command> commands = allCommands();
    for (const Command &command : commands) {
        if (command.name == name) {
            out() << commandHelp(command);
            return Success;
        }
    }
    complain(QStringLiteral("unknown command %1; try vorlixctl help").arg(name));
    return UsageError;
}

// Parses, checks and runs one command. The checks come before the backend is set up, so a wrong
// command line is reported without a machine being loaded.
int runCommand(const Command &command, const QStringList &arguments)
{
    QCommandLineParser parser;
    const QString usage = prepareParser(parser, command);
    const QCommandLineOption help = addHelpOptions(parser);
    if (!parser.parse(arguments)) {
        complain(parser.errorText());
        return UsageError;
    }
    // Tested before the arguments are counted, so that "mount --help" works without naming a
    // device.
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        out() << helpText(parser, usage);
        return Success;
    }
    const QStringList positional = parser.positionalArguments();
    if (positional.size() < command.minArguments || positional.size() > command.maxArguments) {
        // Cuts off the seven characters of "Usage: " so that the message can start in lower case.
        complain(QStringLiteral("usage: ") + usage.mid(7));
        return UsageError;
    }
    // Not each command declares these options, and isSet prints a warning for an undeclared name.
    // Looking in the list of names that were given avoids that. The names come as typed, so a
    // short alias of one of them would not be found this way.
    const QStringList names = parser.optionNames();
    auto has = [&](const char *name) { return names.contains(QLatin1String(name)); };
    Invocation invocation { parser, positional, false, false, Style() };
    invocation.json = has("json");
    invocation.compact = has("compact");
    invocation.style.bytes = has("bytes");
    invocation.style.raw = has("raw");
    invocation.style.ascii = has("ascii");
    if (invocation.compact && !invocation.json) {
        complain(QStringLiteral("--compact needs --json"));
        return UsageError;
    }
    // With "-" for both, two readers would share one stream, and the first would use up the input
    // of the second.
    if (command.needsBackend && parser.value(machineOption) == QLatin1String("-")
        && positional.contains(QStringLiteral("-"))) {
        complain(QStringLiteral("standard input cannot hold both the machine file and %1's input")
                     .arg(command.name));
        return UsageError;
    }
    // Installed before the backend is configured, so that messages from loading the machine pass
    // through the filter too.
    installMessageFilter(parser.isSet(verboseOption), parser.isSet(debugOption));
    if (command.needsBackend) {
        // Any status but Success becomes the exit code, and the command is not run.
        if (const int status = configureBackend(parser.value(machineOption)); status != Success) {
            return status;
        }
    }
    return command.run(invocation);
}
}

namespace Vorlixctl
{
QList<Command> helpCommands()
{
    // The bounds 0 and 1 match the optional word in the synopsis; runHelp reads no further than
    // the first argument.
    return { { QStringLiteral("help"), QStringLiteral("[COMMAND]"),
        QStringLiteral("Show the help of the tool, or of one command."), QString(), false, 0, 1,
        nullptr, runHelp, false } };
}
}

int main(int argc, char **argv)
{
    // Has to exist before the arguments are read from it. No event loop is started here; the
    // chosen function is called directly and its result becomes the exit code.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vorlixctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VORLIXCTL_VERSION));

    QStringList arguments = QCoreApplication::arguments();
    const qsizetype position = commandPosition(arguments);
    // The unknown command branch relies on this starting value, as it prints its message and sets
    // no status.
    int status = UsageError;
    if (position < 0) {
        status = runTopLevel(arguments);
    } else {
        // Taking the word out leaves one list that starts with the program name, as parse expects.
        // "vorlixctl --machine pc.xml list --json" gives the name "list" and leaves "vorlixctl
        // --machine pc.xml --json".
        const QString name = arguments.takeAt(position);
        const QList<Command> commands = allCommands();
        const auto command = std::find_if(
            commands.cbegin(), commands.cend(), [&](const Command &c) { return c.name == name; });
        if (name == QLatin1String("record")) {
            // Chooses its backend itself, and parses its own options.
            installMessageFilter(arguments.contains(QLatin1String("--verbose")));
            // With the command word removed, position now points at the word that followed it. For
            // "vorlixctl record --all" it is 1, and "--all" is passed on without the program name.
            status = Vorlix::Record::run(arguments.mid(position), out(), err());
        } else if (command == commands.cend()) {
            complain(QStringLiteral("unknown command %1; try vorlixctl --help").arg(name));
        } else {
            status = runCommand(*command, arguments);
        }
    }
    // The output stream is buffered, so it is flushed once here for all the paths above.
    out().flush();
    return status;
}
