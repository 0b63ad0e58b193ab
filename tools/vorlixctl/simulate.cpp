// simulate: run a scenario and print what an application would see.
#include "simulate.h"

#include "cli.h"
#include "machineactions.h"
#include "notificationlog.h"

#include "jsonwriter.h"
#include "textformat.h"

#include <Vorlix/private/fakehw/fakemanager.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QJsonObject>
#include <QTextStream>

#include <functional>

namespace Vorlixctl
{
using Vorlix::Backends::Fake::FakeManager;

namespace
{
// One row of the command table that parsing, help and execution all share. The function in run
// receives exactly count arguments once a line has parsed without error, so the indexes it passes
// to at() must stay below count.
struct Verb
{
    QString name;
    QString arguments; // as shown in messages and help
    int count;
    bool lastTakesRest; // the last argument is the rest of the line
    std::function<ActionResult(const QStringList &)> run;
};

// Built on the first call and unchanged afterwards, so the pointers that findVerb() hands out stay
// valid until the program ends. A new row is enough to make a command parse, run and appear in the
// help.
const QList<Verb> &verbs()
{
    static const QList<Verb> table = {
        { QStringLiteral("unplug"), QStringLiteral("DEVICE"), 1, false,
            [](const QStringList &a) { return unplug(a.at(0)); } },
        { QStringLiteral("plug"), QStringLiteral("DEVICE"), 1, false,
            [](const QStringList &a) { return plug(a.at(0)); } },
        { QStringLiteral("set"), QStringLiteral("DEVICE KEY VALUE"), 3, true,
            [](const QStringList &a) { return setProperty(a.at(0), a.at(1), a.at(2)); } },
        { QStringLiteral("remove"), QStringLiteral("DEVICE KEY"), 2, false,
            [](const QStringList &a) { return removeProperty(a.at(0), a.at(1)); } },
        { QStringLiteral("mount"), QStringLiteral("DEVICE"), 1, false,
            [](const QStringList &a) { return mount(a.at(0)); } },
        { QStringLiteral("unmount"), QStringLiteral("DEVICE"), 1, false,
            [](const QStringList &a) { return unmount(a.at(0)); } },
        { QStringLiteral("eject"), QStringLiteral("DEVICE"), 1, false,
            [](const QStringList &a) { return eject(a.at(0)); } },
        { QStringLiteral("charge-state"), QStringLiteral("DEVICE STATE"), 2, false,
            [](const QStringList &a) { return setChargeState(a.at(0), a.at(1)); } },
        { QStringLiteral("charge-level"), QStringLiteral("DEVICE N"), 2, false,
            [](const QStringList &a) { return setChargeLevel(a.at(0), a.at(1)); } },
        { QStringLiteral("condition"), QStringLiteral("DEVICE NAME REASON"), 3, true,
            [](const QStringList &a) { return raiseCondition(a.at(0), a.at(1), a.at(2)); } },
    };
    return table;
}

// The match is exact, letter case included, and null means an unknown command. runSimulate() uses
// the result without a check, because a step with an empty error has already been through a
// successful lookup in parseLine().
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
        // Running out of text leaves error untouched; only an open quote sets it. That is how
        // parseLine() tells a missing word from a broken one.
        return false;
    }
    if (isQuote(text.at(pos))) {
        const QChar quote = text.at(pos);
        const qsizetype end = text.indexOf(quote, pos + 1);
        if (end < 0) {
            error = QStringLiteral("unterminated quote");
            return false;
        }
        // For 'a b' c with pos at 0, end is 4, the word is a b and pos becomes 5. Empty quotes
        // give an empty word that still counts, and text directly after the closing quote starts
        // the next word.
        word = text.mid(pos + 1, end - pos - 1);
        pos = end + 1;
        return true;
    }
    const qsizetype start = pos;
    // A quote counts only at the start of a word; further in it is an ordinary character, so it's
    // stays one word.
    while (pos < text.size() && !text.at(pos).isSpace()) {
        ++pos;
    }
    word = text.mid(start, pos - start);
    return true;
}

// Gives a step for every line, readable or not: a non-empty error marks one that must not be run,
// and its arguments may then be incomplete.
ScriptStep parseLine(int number, const QString &line)
{
    ScriptStep step;
    step.line = number;
    step.text = line.trimmed();
    qsizetype pos = 0;
    QString error;
    // The result can be ignored: if no word is read, the verb stays empty, matches no row, and the
    // line ends as an unknown command.
    nextWord(step.text, pos, step.verb, error);
    const Verb *verb = findVerb(step.verb);
    if (!verb) {
        step.error = QStringLiteral("unknown command %1").arg(step.verb);
        return step;
    }
    const QString usage = QStringLiteral("usage: %1 %2").arg(verb->name, verb->arguments);
    // The last argument of such a verb is not read by nextWord(). For set, count is 3, so two
    // words are split off and "set DEV key a b" yields DEV, key and "a b".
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
        // Tested before the quotes come off, so a missing value is an error while '' is accepted
        // and passes an empty value.
        if (rest.isEmpty()) {
            step.error = usage;
            return step;
        }
        if (isQuote(rest.front())) {
            // The size test is needed because a lone quote is both front and back. Only the two
            // outer characters are compared, so quotes inside the value are kept as written.
            if (rest.size() < 2 || rest.back() != rest.front()) {
                step.error = QStringLiteral("unterminated quote");
                return step;
            }
            rest = rest.mid(1, rest.size() - 2);
        }
        step.arguments.append(rest);
    } else if (!rest.isEmpty()) {
        // A verb with a fixed number of arguments accepts nothing after them; extra words make the
        // whole line an error.
        step.error = usage;
    }
    return step;
}

const QString keepGoingOption = QStringLiteral("keep-going");

QList<QCommandLineOption> simulateOptions()
{
    return { { keepGoingOption,
        QStringLiteral("Go on after a bad line; by default the script stops there.") } };
}

// Called before the verb runs, so that the notifications it causes appear below the line that
// caused them.
void printStep(const ScriptStep &step, bool json)
{
    if (json) {
        QJsonObject object;
        object.insert(QLatin1String("line"), step.line);
        object.insert(QLatin1String("command"), step.text);
        out() << JsonWriter::compactText(object) << Qt::endl;
    } else {
        out() << '[' << step.line << "] " << printable(step.text) << Qt::endl;
    }
}

void printAnswer(const ScriptStep &step, const QString &answer, bool json)
{
    if (json) {
        QJsonObject object;
        object.insert(QLatin1String("line"), step.line);
        // Only the exact text "true" becomes a JSON true; every other answer becomes false.
        object.insert(QLatin1String("result"), answer == QLatin1String("true"));
        out() << JsonWriter::compactText(object) << Qt::endl;
    } else {
        out() << "    -> " << answer << Qt::endl;
    }
}

// Runs each line as soon as it is read, so lines before a bad one have already taken effect. The
// result is the code of the first failure, or Success.
int runSimulate(const Invocation &invocation)
{
    if (!FakeManager::threadManager()) {
        complain(QStringLiteral("simulate needs a machine file: name one with --machine FILE"));
        return NoBackend;
    }
    // first() needs a non-empty list, so the argument count has to be enforced before this
    // function is called.
    const QString path = invocation.arguments.first();
    QFile file;
    const bool fromStdin = path == QLatin1String("-");
    // The comma expression sets the file name and then yields the result of open(), which lets
    // both cases initialise one constant.
    const bool opened = fromStdin ? file.open(stdin, QIODevice::ReadOnly)
                                  : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened) {
        complain(QStringLiteral("cannot read the script %1").arg(path));
        return UsageError;
    }
    const QString name = fromStdin ? QStringLiteral("<stdin>") : path;
    const bool keepGoing = invocation.parser.isSet(keepGoingOption);

    NotificationLog log(QStringLiteral("    "), invocation.json);
    // Must come before the first line runs, or the notifications of that line would be missed.
    log.followAll();
    int status = Success;
    // Line by line, and with the objects that each line retired deleted before the next:
    // a long script runs in constant memory.
    QTextStream stream(&file);
    stream.setEncoding(QStringConverter::Utf8);
    QString line;
    // The count goes up in the loop header so that skipped blank and comment lines are numbered
    // too, and messages match what an editor shows.
    for (int number = 1; stream.readLineInto(&line); ++number) {
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const ScriptStep step = parseLine(number, trimmed);
        printStep(step, invocation.json);
        // Starts out as the parse failure, so that an unreadable line takes the same path as a
        // failed action below; running the verb replaces it.
        ActionResult result { UsageError, step.error };
        if (step.error.isEmpty()) {
            result = findVerb(step.verb)->run(step.arguments);
        }
        // Deferred deletion only posts an event, and this loop does not return to an event loop
        // between lines, so those events are delivered here. The null receiver covers all objects
        // of the thread, and the type leaves other posted events queued.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A refusal is an outcome of the scenario and not a script error: its text is printed as
        // an answer, the exit code stays as it was, and the script goes on.
        if (result.code == Success || result.code == Refused) {
            if (!result.text.isEmpty()) {
                printAnswer(step, result.text, invocation.json);
            }
            continue;
        }
        complain(QStringLiteral("%1:%2: %3").arg(name).arg(step.line).arg(result.text));
        // The first failure decides the exit code. With --keep-going, a missing device (1)
        // followed by an unreadable line (2) ends with 1.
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

// Applies the same skipping and numbering as runSimulate() to a text held in memory, but runs
// nothing; unreadable lines come back as steps with their error set.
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
    QString help = QStringLiteral("Lines:");
    // Listing the verbs from the table keeps the help in step with what parseLine() accepts.
    for (const Verb &verb : verbs()) {
        help += QStringLiteral("\n  ") + verb.name + QLatin1Char(' ') + verb.arguments;
    }
    help += QStringLiteral(
        "\nDEVICE may also be a device node, a mount point or a short name. Words may be "
        "quoted with ' or \"; VALUE and REASON are the rest of the line. Lines "
        "starting with # are comments. A bad line is reported as SCRIPT:LINE on stderr and "
        "sets the exit code (2 for a line that does not read, 1 for a missing device or "
        "one in the wrong state).");
    return { { QStringLiteral("simulate"), QStringLiteral("[--keep-going] SCRIPT"),
        QStringLiteral("Run a scenario from SCRIPT (or - for standard input), one command a "
                       "line, and print every notification an application receives, in order."),
        help, true, 1, 1, simulateOptions, runSimulate } };
}
}
