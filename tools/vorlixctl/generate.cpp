/*
 * Builds the texts that document the tool: the parts of its help, a troff manual page, and
 * completion scripts for bash and zsh. Most of the words are drawn from allCommands,
 * commandOptions and globalOptions, while what those do not supply, above all the record command,
 * is written in by hand at each place. generatedFile picks one of the three large builders by
 * name; these share small helpers that escape text for troff or join words for a shell. The
 * results are returned as strings, and printing them is left to the caller. The manual page
 * carries the application version, which therefore has to be set first.
 */
#include "generate.h"

#include "cli.h"
#include "columns.h"
#include "deviceview.h"

#include <QCoreApplication>

namespace Vorlixctl
{
using Vorlix::DeviceInterface;

namespace
{
// One row of the exit code table. The text is a pointer to a string literal, so a row owns nothing
// and can be constant data.
struct ExitCodeRow
{
    int code;
    // Converted through QLatin1String, so the literal has to stay within Latin-1.
    const char *meaning;
};

// Read by both exitCodeText and manPage, so a code added here reaches the help and the manual page
// together. The rows are printed in the order they stand in.
const ExitCodeRow exitCodes[] = {
    { Success, "success" },
    { NoSuchDevice,
        "the device does not exist or lacks the interface the command needs (check: the "
        "machine file has problems)" },
    { UsageError,
        "usage error: unknown command or option, wrong arguments, an ambiguous short name, a "
        "predicate that does not parse or names no interface, a bad script line" },
    { NoBackend,
        "no backend: no machine file and no live backend, or a machine file that cannot be "
        "read or is not well-formed XML" },
    { Refused, "the backend refused the action, or it failed" },
};
}

// A single paragraph without line breaks, because it has two readers: the parser's help text, and
// roffParagraphs, which would turn a break or an indented line into troff requests.
QString topLevelDescription()
{
    return QStringLiteral(
        "Explore the devices of a machine: the live machine, or a machine file given with "
        "--machine or VORLIX_FAKEHW. A DEVICE is named by its UDI, its device node "
        "(/dev/sda1), its short name (sda1, the last part of the UDI, when no other device "
        "has it) or, for storage commands, its mount point.");
}

// Every row ends in a line break, which mainDescription counts on when it adds one more to get a
// blank line.
QString commandList()
{
    QString text;
    const QList<Command> commands = allCommands();
    for (const Command &command : commands) {
        // leftJustified pads but does not cut: "record" gets four spaces to fill ten columns,
        // while a name of ten letters or more would run straight into its synopsis.
        text += QStringLiteral("  ") + command.name.leftJustified(10) + command.synopsis
            + QLatin1Char('\n');
    }
    // record is run by main outside the command table, so it needs a row of its own here.
    text += QStringLiteral("  ") + QStringLiteral("record").leftJustified(10) + recordSynopsis()
        + QStringLiteral(" (writes this Linux machine as a machine file)\n");
    return text;
}

// The line break comes before each row, not after it, so the text ends without one, unlike
// commandList.
QString exitCodeText()
{
    QString text = QStringLiteral("Exit codes:");
    for (const ExitCodeRow &row : exitCodes) {
        text += QStringLiteral("\n  %1  %2").arg(row.code).arg(QLatin1String(row.meaning));
    }
    return text;
}

namespace
{
// --- manual page ---

QString roff(const QString &text)
{
    // Backslashes have to be replaced first. The other way round, the backslash put before each
    // hyphen would itself be escaped. In this order "a\b-c" becomes "a\eb\-c", and "--raw" becomes
    // "\-\-raw".
    QString result = text;
    result.replace(QLatin1Char('\\'), QLatin1String("\\e"));
    result.replace(QLatin1Char('-'), QLatin1String("\\-"));
    // A dot or an apostrophe at the start of a line marks a troff request, and the line would
    // vanish from the page. The zero-width \& in front makes it plain text. Just the start of the
    // whole text is looked at, so text of several lines has to be split first, as roffParagraphs
    // does.
    if (result.startsWith(QLatin1Char('.')) || result.startsWith(QLatin1Char('\''))) {
        result.prepend(QLatin1String("\\&"));
    }
    return result;
}

// A paragraph of help text: indented lines become lines of their own.
QString roffParagraphs(const QString &text)
{
    // Each input line is handled alone. "Fields:\n  udi" becomes the line "Fields:", then a .br
    // request, then "udi" behind two fixed spaces. An empty text still splits into one empty line
    // and so yields a .PP, which is why manPage tests for an empty description before calling
    // this.
    QString result;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.isEmpty()) {
            result += QStringLiteral(".PP\n");
        } else if (line.startsWith(QLatin1Char(' '))) {
            // Filling would join the line to the one before it, hence the .br. The original indent
            // is trimmed, however deep it was, and replaced by two escaped spaces that troff
            // keeps.
            result += QStringLiteral(".br\n\\ \\ ") + roff(line.trimmed()) + QLatin1Char('\n');
        } else {
            result += roff(line) + QLatin1Char('\n');
        }
    }
    return result;
}

// Makes one tagged paragraph: .TP takes the next line as the tag and what follows as the indented
// body, so all names and the value name have to share one line.
QString roffOption(const QCommandLineOption &option)
{
    QStringList names;
    const QStringList optionNames = option.names();
    for (const QString &name : optionNames) {
        // The font escapes are added outside the roff call, which would otherwise escape their
        // backslashes. An option with the names o and output gives "\fB\-o\fR, \fB\-\-output\fR".
        names.append(QStringLiteral("\\fB")
            + roff((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name)
            + QStringLiteral("\\fR"));
    }
    QString head = names.join(QStringLiteral(", "));
    // An empty value name means that the option is a plain switch, so nothing follows its names.
    if (!option.valueName().isEmpty()) {
        head += QStringLiteral(" \\fI") + roff(option.valueName()) + QStringLiteral("\\fR");
    }
    return QStringLiteral(".TP\n") + head + QLatin1Char('\n') + roff(option.description())
        + QLatin1Char('\n');
}

// Puts the page together from top to bottom. Literal troff is appended as it is, while text that
// comes from the tables goes through roff or roffParagraphs, so that a hyphen or backslash in a
// summary cannot become markup.
QString manPage()
{
    QString page;
    // .TH has to come before the first section, since it sets up the title, header and footer of
    // the page.
    page += QStringLiteral(".TH VORLIXCTL 1 \"\" \"Vorlix %1\" \"User Commands\"\n")
                .arg(QCoreApplication::applicationVersion());
    page += QStringLiteral(".SH NAME\nvorlixctl \\- explore the devices of a machine\n");
    page += QStringLiteral(
        ".SH SYNOPSIS\n.B vorlixctl\n[\\fB\\-\\-machine\\fR \\fIFILE\\fR] "
        "[\\fB\\-\\-verbose\\fR] [\\fB\\-\\-debug\\fR] \\fICOMMAND\\fR [\\fIoptions\\fR] "
        "[\\fIarguments\\fR]\n");
    page += QStringLiteral(".SH DESCRIPTION\n") + roffParagraphs(topLevelDescription());
    page += QStringLiteral(".SH OPTIONS\nThese options are taken by every command, before or "
                           "after the command word.\n");
    const QList<QCommandLineOption> global = globalOptions();
    for (const QCommandLineOption &option : global) {
        page += roffOption(option);
    }
    // The help options are written out because main adds them to its parsers itself, in
    // addHelpOptions, apart from globalOptions. Their wording has to be kept in step by hand.
    page += QStringLiteral(".TP\n\\fB\\-h\\fR, \\fB\\-\\-help\\fR\nShow the help of vorlixctl "
                           "or of a command.\n.TP\n\\fB\\-\\-help\\-all\\fR\nShow the help of "
                           "every command.\n");
    page += QStringLiteral(".SH COMMANDS\n");
    const QList<Command> commands = allCommands();
    for (const Command &command : commands) {
        // The heading is quoted so that the name and synopsis, which contain spaces, reach .SS as
        // one argument.
        page += QStringLiteral(".SS \"") + roff(command.name + QLatin1Char(' ') + command.synopsis)
            + QStringLiteral("\"\n") + roffParagraphs(command.summary);
        if (!command.description.isEmpty()) {
            page += QStringLiteral(".PP\n") + roffParagraphs(command.description);
        }
        const QList<QCommandLineOption> options = commandOptions(command);
        for (const QCommandLineOption &option : options) {
            page += roffOption(option);
        }
    }
    // record has no entry to loop over and parses its own options, so the page gives its summary
    // and points to its help for the rest.
    page += QStringLiteral(".SS \"record ") + roff(recordSynopsis()) + QStringLiteral("\"\n")
        + roff(recordSummary())
        + QStringLiteral(" Run \\fBvorlixctl record \\-\\-help\\fR for its options.\n");
    page += QStringLiteral(".SH EXIT STATUS\n");
    for (const ExitCodeRow &row : exitCodes) {
        // The number is filled in before the meaning is appended, so a percent sign in a meaning
        // would not be taken for a placeholder.
        page += QStringLiteral(".TP\n%1\n").arg(row.code) + roff(QLatin1String(row.meaning))
            + QLatin1Char('\n');
    }
    page += QStringLiteral(
        ".SH ENVIRONMENT\n.TP\n.B VORLIX_FAKEHW\nThe machine file to explore when \\fB\\-\\-machine"
        "\\fR is not given. When it is set, even to an empty text, the live machine is not "
        "read.\n");
    page += QStringLiteral(".SH SEE ALSO\n\\fBlsblk\\fR(8), \\fBudevadm\\fR(8), "
                           "\\fBupower\\fR(1), \\fBudisksctl\\fR(1)\n");
    return page;
}

// --- shell completions ---

QString typeWords()
{
    // The words offered after --type in both scripts, spelled as typeToString spells them.
    QStringList names;
    const QList<DeviceInterface::Type> types = interfaceTypes();
    for (DeviceInterface::Type type : types) {
        names.append(DeviceInterface::typeToString(type));
    }
    return names.join(QLatin1Char(' '));
}

// Gives every name of every option with its dashes, one for a single letter and two otherwise. The
// words are not quoted: bash gets them inside single quotes and zsh as bare words, so a name must
// hold no space, quote or other shell character.
QString optionWords(const QList<QCommandLineOption> &options)
{
    QStringList words;
    for (const QCommandLineOption &option : options) {
        const QStringList names = option.names();
        for (const QString &name : names) {
            words.append((name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name);
        }
    }
    return words.join(QLatin1Char(' '));
}

QString commandWords()
{
    QStringList words;
    const QList<Command> commands = allCommands();
    for (const Command &command : commands) {
        words.append(command.name);
    }
    // Added by hand, since main tests for record separately from the command table.
    words.append(QStringLiteral("record"));
    return words.join(QLatin1Char(' '));
}

// Arguments that name a device, and options whose value is a file or a device.
const char deviceCommands[] = "details|mount|unmount|eject";
// Both lists are pasted as they stand into a shell case pattern, which is why a bar separates the
// names. A new command that takes a device or a file has to be added to the matching list, or its
// arguments get no completion.
const char fileCommands[] = "simulate|check";

// Made in three parts: a template up to the opening of the options case, one arm per command, and
// a template for the rest. The placeholder numbers start again at %1 in each part.
QString bashCompletion()
{
    // In the script, the first loop finds the command word, stepping over options and the values
    // of those that take one. For "vorlixctl --machine pc.xml det" it skips both words and stops
    // at the cursor, so command stays empty and command names are offered. For lists, "name,de" is
    // split into the prefix "name," and the word "de", so that the last item alone is matched. The
    // %, in ${cur%,*} is left alone by arg, which replaces a percent sign followed by a digit.
    QString script = QStringLiteral(
        "# bash completion for vorlixctl; made by vorlixctl --generate bash\n"
        "\n"
        "# The devices of the machine the command line names: UDIs, short names, nodes.\n"
        "_vorlixctl_devices()\n"
        "{\n"
        "    local i machine=()\n"
        "    for ((i = 1; i < ${#COMP_WORDS[@]} - 1; i++)); do\n"
        "        if [[ ${COMP_WORDS[i]} == --machine ]]; then\n"
        "            machine=(--machine \"${COMP_WORDS[i + 1]}\")\n"
        "        fi\n"
        "    done\n"
        "    vorlixctl \"${machine[@]}\" list --raw -o udi,name,device 2>/dev/null\n"
        "}\n"
        "\n"
        "_vorlixctl()\n"
        "{\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
        "    local i command=\n"
        "    for ((i = 1; i < COMP_CWORD; i++)); do\n"
        "        case ${COMP_WORDS[i]} in\n"
        "        --machine | --type | --parent | -o | --output | -p | --property) ((i++)) ;;\n"
        "        -*) ;;\n"
        "        *)\n"
        "            command=${COMP_WORDS[i]}\n"
        "            break\n"
        "            ;;\n"
        "        esac\n"
        "    done\n"
        "    case $prev in\n"
        "    --machine)\n"
        "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
        "        return\n"
        "        ;;\n"
        "    --type)\n"
        "        COMPREPLY=($(compgen -W '%1' -- \"$cur\"))\n"
        "        return\n"
        "        ;;\n"
        "    --parent)\n"
        "        COMPREPLY=($(compgen -W \"$(_vorlixctl_devices)\" -- \"$cur\"))\n"
        "        return\n"
        "        ;;\n"
        "    -o | --output | -p | --property)\n"
        "        local prefix=\n"
        "        [[ $cur == *,* ]] && prefix=${cur%,*},\n"
        "        COMPREPLY=($(compgen -P \"$prefix\" -W '%2' -- \"${cur##*,}\"))\n"
        "        return\n"
        "        ;;\n"
        "    esac\n"
        "    if [[ -z $command ]]; then\n"
        "        if [[ $cur == -* ]]; then\n"
        "            COMPREPLY=($(compgen -W '%3 --help --help-all --version' -- \"$cur\"))\n"
        "        else\n"
        "            COMPREPLY=($(compgen -W '%4' -- \"$cur\"))\n"
        "        fi\n"
        "        return\n"
        "    fi\n"
        "    if [[ $cur == -* ]]; then\n"
        "        local options=\n"
        "        case $command in\n")
                         .arg(typeWords(), columnNames().join(QLatin1Char(' ')),
                             optionWords(globalOptions()), commandWords());
    const QList<Command> commands = allCommands();
    for (const Command &command : commands) {
        // One case arm per command. A command without options of its own gets an empty string, and
        // the global options are added after the case.
        script += QStringLiteral("        %1) options='%2' ;;\n")
                      .arg(command.name, optionWords(commandOptions(command)));
    }
    // The arm for record is literal because its options are not in the table; they have to follow
    // what that command accepts. The second case completes plain arguments: devices, files, or
    // command names after help.
    script += QStringLiteral(
        "        record) options='--machine --all --redact --sysfs-root' ;;\n"
        "        esac\n"
        "        COMPREPLY=($(compgen -W \"$options %1 --help\" -- \"$cur\"))\n"
        "        return\n"
        "    fi\n"
        "    case $command in\n"
        "    %2)\n"
        "        COMPREPLY=($(compgen -W \"$(_vorlixctl_devices)\" -- \"$cur\"))\n"
        "        ;;\n"
        "    %3)\n"
        "        COMPREPLY=($(compgen -f -- \"$cur\"))\n"
        "        ;;\n"
        "    help)\n"
        "        COMPREPLY=($(compgen -W '%4' -- \"$cur\"))\n"
        "        ;;\n"
        "    esac\n"
        "}\n"
        "\n"
        "complete -F _vorlixctl vorlixctl\n")
                  .arg(optionWords(globalOptions()), QLatin1String(deviceCommands),
                      QLatin1String(fileCommands), commandWords());
    return script;
}

// Single-quoted for zsh, with the colon escaped that _describe splits on.
QString zshDescribed(const QString &name, const QString &summary)
{
    // _describe expects "name:summary" and splits at the first unescaped colon. The name is left
    // as it is, so it must hold no colon. The summary is copied first because replace changes the
    // string in place.
    QString text = name + QLatin1Char(':')
        + QString(summary).replace(QLatin1Char(':'), QLatin1String("\\:"));
    // A single quote cannot be escaped inside single quotes, so the quoting is closed, an escaped
    // quote added and the quoting opened again: it's becomes 'it'\''s'.
    text.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + text + QLatin1Char('\'');
}

// Follows the same plan as bashCompletion, with two differences: the commands are offered with
// their summaries, and zsh counts words from 1, so the loops start at 2 to pass over the program
// name.
QString zshCompletion()
{
    QString commandsArray;
    const QList<Command> commands = allCommands();
    for (const Command &command : commands) {
        commandsArray += QStringLiteral("        ") + zshDescribed(command.name, command.summary)
            + QLatin1Char('\n');
    }
    // Needed for the same reason as in commandWords; each entry sits on its own line of the array
    // literal.
    commandsArray += QStringLiteral("        ")
        + zshDescribed(QStringLiteral("record"), recordSummary()) + QLatin1Char('\n');
    // All four values go into one arg call, which replaces them in a single pass. With chained
    // calls, a %2 inside a summary would be taken for a placeholder. In the script, compset drops
    // the part up to the last comma before matching, and the empty suffix of compadd lets a
    // further comma be typed directly after a column name.
    QString script = QStringLiteral(
        "#compdef vorlixctl\n"
        "# zsh completion for vorlixctl; made by vorlixctl --generate zsh\n"
        "\n"
        "_vorlixctl_devices()\n"
        "{\n"
        "    local -a machine\n"
        "    local i\n"
        "    for ((i = 2; i < CURRENT; i++)); do\n"
        "        [[ ${words[i]} == --machine ]] && machine=(--machine \"${words[i + 1]}\")\n"
        "    done\n"
        "    compadd -- ${=\"$(vorlixctl $machine list --raw -o udi,name,device 2>/dev/null)\"}\n"
        "}\n"
        "\n"
        "_vorlixctl()\n"
        "{\n"
        "    local -a commands\n"
        "    commands=(\n"
        "%1"
        "    )\n"
        "    local i command=\n"
        "    for ((i = 2; i < CURRENT; i++)); do\n"
        "        case ${words[i]} in\n"
        "        --machine | --type | --parent | -o | --output | -p | --property) ((i++)) ;;\n"
        "        -*) ;;\n"
        "        *)\n"
        "            command=${words[i]}\n"
        "            break\n"
        "            ;;\n"
        "        esac\n"
        "    done\n"
        "    case ${words[CURRENT - 1]} in\n"
        "    --machine)\n"
        "        _files\n"
        "        return\n"
        "        ;;\n"
        "    --type)\n"
        "        compadd -- %2\n"
        "        return\n"
        "        ;;\n"
        "    --parent)\n"
        "        _vorlixctl_devices\n"
        "        return\n"
        "        ;;\n"
        "    -o | --output | -p | --property)\n"
        "        compset -P '*,'\n"
        "        compadd -S '' -- %3\n"
        "        return\n"
        "        ;;\n"
        "    esac\n"
        "    if [[ -z $command ]]; then\n"
        "        if [[ $PREFIX == -* ]]; then\n"
        "            compadd -- %4 --help --help-all --version\n"
        "        else\n"
        "            _describe command commands\n"
        "        fi\n"
        "        return\n"
        "    fi\n"
        "    if [[ $PREFIX == -* ]]; then\n"
        "        local -a options\n"
        "        case $command in\n")
                         .arg(commandsArray, typeWords(), columnNames().join(QLatin1Char(' ')),
                             optionWords(globalOptions()));
    // The options are bare words in an array here, where the bash script has one quoted string.
    for (const Command &command : commands) {
        script += QStringLiteral("        %1) options=(%2) ;;\n")
                      .arg(command.name, optionWords(commandOptions(command)));
    }
    // The closing call matters: zsh loads the file as the body of the completion function, so on
    // first use it would define the functions and offer nothing unless it also called the main
    // one.
    script += QStringLiteral("        record) options=(--machine --all --redact --sysfs-root) ;;\n"
                             "        esac\n"
                             "        compadd -- $options %1 --help\n"
                             "        return\n"
                             "    fi\n"
                             "    case $command in\n"
                             "    %2) _vorlixctl_devices ;;\n"
                             "    %3) _files ;;\n"
                             "    help) compadd -- %4 ;;\n"
                             "    esac\n"
                             "}\n"
                             "\n"
                             "_vorlixctl \"$@\"\n")
                  .arg(optionWords(globalOptions()), QLatin1String(deviceCommands),
                      QLatin1String(fileCommands), commandWords());
    return script;
}
}

// Names are compared exactly, so "Bash" is refused. On false the text is left as the caller passed
// it, and runTopLevel turns that into a usage error.
bool generatedFile(const QString &what, QString &text)
{
    if (what == QLatin1String("man")) {
        text = manPage();
    } else if (what == QLatin1String("bash")) {
        text = bashCompletion();
    } else if (what == QLatin1String("zsh")) {
        text = zshCompletion();
    } else {
        return false;
    }
    return true;
}
}
