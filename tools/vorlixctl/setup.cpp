#include "setup.h"

#include "cli.h"

#include <QFileInfo>
#include <QtGlobal>

namespace Vorlixctl
{
namespace
{
QtMessageHandler previousHandler = nullptr;
bool showChatter = false;
int predicateErrors = 0;

void filterMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (!showChatter) {
        if (type == QtDebugMsg || type == QtInfoMsg) {
            return;
        }
        // The fake backend leaves out relay signals it never emits (repairDone, ejectRequested,
        // ...), so the object system warns each time a frontend connects to them. That is by
        // design and says nothing about the machine.
        if (context.category && qstrcmp(context.category, "qt.core.qobject.connect") == 0) {
            return;
        }
    }
    // The parser reports fatal errors as warnings; a query tells them from an unknown
    // interface name (which parses, and yields an invalid predicate) by these.
    if (message.startsWith(QLatin1String("ERROR from vorlix predicate parser: "))
        && !message.contains(QLatin1String("unrecognized token"))) {
        ++predicateErrors;
    }
    // Keep stderr in step with what stdout has said so far.
    out().flush();
    previousHandler(type, context, message);
}
}

int configureBackend(const QString &machineFile)
{
    static const char variable[] = "VORLIX_FAKEHW";
    if (!machineFile.isEmpty()) {
        qputenv(variable, QFile::encodeName(machineFile));
    }
    const QString path = QFile::decodeName(qgetenv(variable));
    if (path.isEmpty()) {
        complain(QStringLiteral(
            "no backend is configured: name a machine file with --machine FILE or with the "
            "environment variable VORLIX_FAKEHW (examples in examples/machines/)"));
        return NoBackend;
    }
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable()) {
        complain(QStringLiteral("cannot read the machine file %1").arg(path));
        return NoBackend;
    }
    return Success;
}

void installMessageFilter(bool verbose)
{
    showChatter = verbose;
    previousHandler = qInstallMessageHandler(filterMessage);
}

PredicateErrorCounter::PredicateErrorCounter()
    : m_start(predicateErrors)
{
}

int PredicateErrorCounter::count() const
{
    return predicateErrors - m_start;
}
}
