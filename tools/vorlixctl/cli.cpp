#include "cli.h"

#include "jsonwriter.h"
#include "textformat.h"

#include <QJsonObject>

#include <cstdio>

namespace Vorlixctl
{
QTextStream &out()
{
    // Created on first use and shared by all callers, so there is a single buffer to flush.
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

namespace
{
// Messages quote device texts; keep their line breaks, escape everything else.
QString safeLines(const QString &message)
{
    QStringList lines = message.split(QLatin1Char('\n'));
    for (QString &line : lines) {
        line = printable(line);
    }
    return lines.join(QLatin1Char('\n'));
}
}

void complain(const QString &message)
{
    out().flush();
    err() << "vorlixctl: " << safeLines(message) << Qt::endl;
}

void warn(const QString &message)
{
    out().flush();
    err() << "vorlixctl: warning: " << safeLines(message) << Qt::endl;
}

void printJson(const QJsonObject &object, bool compact)
{
    JsonWriter writer(out(), compact);
    writer.value(object);
    writer.finish();
}

QList<Command> allCommands()
{
    return browseCommands() + mountCommands() + monitorCommands() + actionCommands()
        + simulateCommands() + checkCommands() + helpCommands();
}

QList<QCommandLineOption> globalOptions()
{
    return {
        { QStringLiteral("machine"),
            QStringLiteral("Machine file to explore, - for standard input (default: "
                           "$VORLIX_FAKEHW; without either, the live machine)."),
            QStringLiteral("file") },
        { QStringLiteral("verbose"), QStringLiteral("Show the library's debug messages too.") },
        { QStringLiteral("debug"),
            QStringLiteral("Turn on and show the library's debug output (event sources, "
                           "devices left out and why, storage daemon calls and answers).") },
    };
}

QList<QCommandLineOption> commandOptions(const Command &command)
{
    QList<QCommandLineOption> options;
    if (command.acceptsJson) {
        options.append({ QStringLiteral("json"), QStringLiteral("Print JSON.") });
        options.append(
            { QStringLiteral("compact"), QStringLiteral("With --json, print it on one line.") });
    }
    // The pointer is null for commands without options of their own, such as check.
    if (command.options) {
        options += command.options();
    }
    return options;
}

QString usagePrefix()
{
    return QStringLiteral("vorlixctl [--machine FILE] [--verbose] ");
}

QString recordSynopsis()
{
    return QStringLiteral("[--machine FILE] [--all] [--redact] [--sysfs-root DIR]");
}

QString recordSummary()
{
    return QStringLiteral("Write the devices the library sees as a machine file.");
}
}
