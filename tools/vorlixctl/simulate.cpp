// simulate: run a scenario and print what an application would see.
#include "simulate.h"

#include "cli.h"
#include "machineactions.h"
#include "notificationlog.h"

#include <QFile>

#include <functional>

namespace Vorlixctl
{
namespace
{
struct Verb
{
    QString name;
    QString arguments; // as shown in messages and help
    int count;
    bool lastTakesRest; // the last argument is the rest of the line
    std::function<ActionResult(const QStringList &)> run;
};

const QList<Verb> &verbs()
{
    static const QList<Verb> table = {
        { QStringLiteral("unplug"), QStringLiteral("UDI"), 1, false,
            [](const QStringList &a) { return unplug(a.at(0)); } },
        { QStringLiteral("plug"), QStringLiteral("UDI"), 1, false,
            [](const QStringList &a) { return plug(a.at(0)); } },
        { QStringLiteral("set"), QStringLiteral("UDI KEY VALUE"), 3, true,
            [](const QStringList &a) { return setProperty(a.at(0), a.at(1), a.at(2)); } },
        { QStringLiteral("remove"), QStringLiteral("UDI KEY"), 2, false,
            [](const QStringList &a) { return removeProperty(a.at(0), a.at(1)); } },
        { QStringLiteral("mount"), QStringLiteral("UDI"), 1, false,
            [](const QStringList &a) { return mount(a.at(0)); } },
        { QStringLiteral("unmount"), QStringLiteral("UDI"), 1, false,
            [](const QStringList &a) { return unmount(a.at(0)); } },
        { QStringLiteral("eject"), QStringLiteral("UDI"), 1, false,
            [](const QStringList &a) { return eject(a.at(0)); } },
        { QStringLiteral("charge-state"), QStringLiteral("UDI STATE"), 2, false,
            [](const QStringList &a) { return setChargeState(a.at(0), a.at(1)); } },
        { QStringLiteral("charge-level"), QStringLiteral("UDI N"), 2, false,
            [](const QStringList &a) { return setChargeLevel(a.at(0), a.at(1)); } },
        { QStringLiteral("condition"), QStringLiteral("UDI NAME REASON"), 3, true,
            [](const QStringList &a) { return raiseCondition(a.at(0), a.at(1), a.at(2)); } },
    };
    return table;
}

const Verb *findVerb(const QString &name)
{
    for (const Verb &verb : verbs()) {
        if (verb.name == name) {
            return &verb;
        }
    }
    return nullptr;
}

bool isQuote(QChar c)
{
    return c == QLatin1Char('\'') || c == QLatin1Char('"');
}

// Splits off the next word at @p pos: a run of non-blanks, or a quoted text (no escapes).
bool nextWord(const QString &text, qsizetype &pos, QString &word, QString &error)
{
    while (pos < text.size() && text.at(pos).isSpace()) {
        ++pos;
    }
    if (pos >= text.size()) {
        return false;
    }
    if (isQuote(text.at(pos))) {
        const QChar quote = text.at(pos);
        const qsizetype end = text.indexOf(quote, pos + 1);
        if (end < 0) {
            error = QStringLiteral("unterminated quote");
            return false;
        }
        word = text.mid(pos + 1, end - pos - 1);
        pos = end + 1;
        return true;
    }
    const qsizetype start = pos;
    while (pos < text.size() && !text.at(pos).isSpace()) {
        ++pos;
    }
    word = text.mid(start, pos - start);
    return true;
}

ScriptStep parseLine(int number, const QString &line)
{
    ScriptStep step;
    step.line = number;
    step.text = line.trimmed();
    qsizetype pos = 0;
    QString error;
    nextWord(step.text, pos, step.verb, error);
    const Verb *verb = findVerb(step.verb);
    if (!verb) {
        step.error = QStringLiteral("unknown command %1").arg(step.verb);
        return step;
    }
    const QString usage = QStringLiteral("usage: %1 %2").arg(verb->name, verb->arguments);
    const int words = verb->lastTakesRest ? verb->count - 1 : verb->count;
    for (int i = 0; i < words; ++i) {
        QString word;
        if (!nextWord(step.text, pos, word, error)) {
            step.error = error.isEmpty() ? usage : error;
            return step;
        }
        step.arguments.append(word);
    }
    QString rest = step.text.mid(pos).trimmed();
    if (verb->lastTakesRest) {
        if (rest.isEmpty()) {
            step.error = usage;
            return step;
        }
        if (rest.size() >= 2 && isQuote(rest.front()) && rest.back() == rest.front()) {
            rest = rest.mid(1, rest.size() - 2);
        }
        step.arguments.append(rest);
    } else if (!rest.isEmpty()) {
        step.error = usage;
    }
    return step;
}

const QString keepGoingOption = QStringLiteral("keep-going");

void addSimulateOptions(QCommandLineParser &parser)
{
    parser.addOption({ keepGoingOption,
        QStringLiteral("Go on after a bad line; by default the script stops there.") });
}

int runSimulate(const Invocation &invocation)
{
    const QString path = invocation.arguments.first();
    QFile file;
    const bool fromStdin = path == QLatin1String("-");
    const bool opened = fromStdin ? file.open(stdin, QIODevice::ReadOnly)
                                  : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened) {
        complain(QStringLiteral("cannot read the script %1").arg(path));
        return UsageError;
    }
    const QString name = fromStdin ? QStringLiteral("<stdin>") : path;
    const QList<ScriptStep> steps = parseScript(QString::fromUtf8(file.readAll()));
    const bool keepGoing = invocation.parser.isSet(keepGoingOption);

    NotificationLog log(QStringLiteral("    "));
    log.followAll();
    int status = Success;
    for (const ScriptStep &step : steps) {
        out() << '[' << step.line << "] " << step.text << Qt::endl;
        ActionResult result { UsageError, step.error };
        if (step.error.isEmpty()) {
            result = findVerb(step.verb)->run(step.arguments);
        }
        if (result.code == Success || result.code == Refused) {
            if (!result.text.isEmpty()) {
                out() << "    -> " << result.text << Qt::endl;
            }
            continue;
        }
        complain(QStringLiteral("%1:%2: %3").arg(name).arg(step.line).arg(result.text));
        if (status == Success) {
            status = result.code;
        }
        if (!keepGoing) {
            break;
        }
    }
    return status;
}
}

QList<ScriptStep> parseScript(const QString &script)
{
    QList<ScriptStep> steps;
    const QStringList lines = script.split(QLatin1Char('\n'));
    for (int i = 0; i < lines.size(); ++i) {
        const QString trimmed = lines.at(i).trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) {
            continue;
        }
        steps.append(parseLine(i + 1, trimmed));
    }
    return steps;
}

QList<Command> simulateCommands()
{
    QString help = QStringLiteral(
        "Run a scenario from SCRIPT (or - for standard input), one command a line, and print "
        "every notification an application receives, in order. Lines:");
    for (const Verb &verb : verbs()) {
        help += QStringLiteral("\n  ") + verb.name + QLatin1Char(' ') + verb.arguments;
    }
    help += QStringLiteral(
        "\nWords may be quoted with ' or \"; VALUE and REASON are the rest of the line. Lines "
        "starting with # are comments. A bad line is reported as SCRIPT:LINE on stderr and "
        "sets the exit code (2 for a line that does not read, 1 for a missing device or "
        "one in the wrong state).");
    return { { QStringLiteral("simulate"), QStringLiteral("[--keep-going] SCRIPT"), help, false, 1,
        1, addSimulateOptions, runSimulate } };
}
}
