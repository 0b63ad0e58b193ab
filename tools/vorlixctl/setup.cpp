#include "setup.h"

#include "cli.h"

#include <Vorlix/DeviceNotifier>
#include <Vorlix/private/backendaccess_p.h>
#include <Vorlix/private/fakehw/fakemanager.h>

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QTemporaryFile>
#include <QtGlobal>

#include <cstdio>

namespace Vorlixctl
{
namespace
{
QtMessageHandler previousHandler = nullptr;
bool showChatter = false;
bool showDebug = false;
// While the registry reads the machine file: its reader's warnings are said again, with
// the parser's line and column, once the devices are loaded.
bool loadingMachine = false;

bool isLibraryCategory(const char *category)
{
    return category && qstrncmp(category, "vorlix.", 7) == 0;
}

void filterMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    const bool library = isLibraryCategory(context.category);
    if (!showChatter && !(showDebug && library)) {
        if (type == QtDebugMsg || type == QtInfoMsg) {
            return;
        }
        // The fake backend leaves out relay signals it never emits (repairDone, ejectRequested,
        // ...), so the object system warns each time a frontend connects to them. That is by
        // design and says nothing about the machine.
        if (context.category && qstrcmp(context.category, "qt.core.qobject.connect") == 0) {
            return;
        }
        if (loadingMachine && context.category && qstrcmp(context.category, "vorlix.fakehw") == 0) {
            return;
        }
    }
    // Keep stderr in step with what stdout has said so far.
    out().flush();
    previousHandler(type, context, message);
}

const char variable[] = "VORLIX_FAKEHW";

// A machine file given on standard input lives in a file of its own for the library to read.
bool machineFromStandardInput()
{
    static QTemporaryFile file;
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly) || !file.open()) {
        complain(QStringLiteral("cannot read the machine file from standard input"));
        return false;
    }
    file.write(input.readAll());
    file.flush();
    qputenv(variable, QFile::encodeName(file.fileName()));
    return true;
}
}

int configureBackend(const QString &machineFile)
{
    if (machineFile == QLatin1String("-")) {
        if (!machineFromStandardInput()) {
            return NoBackend;
        }
    } else if (!machineFile.isEmpty()) {
        qputenv(variable, QFile::encodeName(machineFile));
    }
    const bool simulated = qEnvironmentVariableIsSet(variable);
    const QString path = QFile::decodeName(qgetenv(variable));
    if (!path.isEmpty()) {
        const QFileInfo info(path);
        if (!info.isFile() || !info.isReadable()) {
            complain(
                QStringLiteral("cannot read the machine file %1")
                    .arg(machineFile == QLatin1String("-") ? QStringLiteral("<stdin>") : path));
            return NoBackend;
        }
    }
    // Creates this thread's registry, which loads the backends.
    loadingMachine = true;
    Vorlix::DeviceNotifier::instance();
    loadingMachine = false;
    if (!path.isEmpty()) {
        const Vorlix::Backends::Fake::LoadStatus status = Vorlix::Backends::Fake::lastLoadStatus();
        if (!status.ok) {
            const QString name
                = machineFile == QLatin1String("-") ? QStringLiteral("<stdin>") : path;
            if (status.line <= 0) {
                // Readable a moment ago, and not when the library opened it.
                complain(QStringLiteral("cannot read the machine file %1: %2")
                             .arg(name, status.message));
                return NoBackend;
            }
            complain(QStringLiteral("%1:%2:%3: the machine file is not well-formed XML: %4")
                         .arg(name)
                         .arg(status.line)
                         .arg(status.column)
                         .arg(status.message));
            return NoBackend;
        }
    }
    if (Vorlix::BackendAccess::threadBackends().isEmpty()) {
        complain(simulated
                ? QStringLiteral("no backend is configured: VORLIX_FAKEHW is empty; name a "
                                 "machine file with --machine FILE (examples in "
                                 "examples/machines/)")
                : QStringLiteral("no backend is configured: this build has no live backend; "
                                 "name a machine file with --machine FILE or with the "
                                 "environment variable VORLIX_FAKEHW (examples in "
                                 "examples/machines/)"));
        return NoBackend;
    }
    return Success;
}

void installMessageFilter(bool verbose, bool debug)
{
    showChatter = verbose;
    showDebug = debug;
    if (debug) {
        QLoggingCategory::setFilterRules(QStringLiteral("vorlix.*.debug=true"));
    }
    previousHandler = qInstallMessageHandler(filterMessage);
}
}
