#include "record.h"

#include "devicerecorder_p.h"
#include "machinerecorder_p.h"
#include "redactor_p.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

#include <QThread>

namespace Vorlix
{
namespace Record
{
static const char usage[]
    = "Usage: vorlixctl record [--machine FILE] [--all] [--redact] [--sysfs-root DIR]\n"
      "Write every device the library sees, with every value of its interfaces, as a\n"
      "machine file on standard output. Replayed with VORLIX_FAKEHW, the file answers every\n"
      "question as this machine did.\n"
      "\n"
      "Options:\n"
      "  --machine FILE     record the machine file FILE instead (to redact it, say)\n"
      "  --all              also record loop, RAM and compressed-RAM block devices\n"
      "  --redact           replace serial numbers, labels, UUIDs, user and host names,\n"
      "                     network addresses and the like by stable placeholders\n"
      "  --sysfs-root DIR   read sys/, proc/, dev/ and run/ below DIR instead of the machine's\n"
      "                     own (DIR/proc/self/mountinfo is then the mount table)\n"
      "  -h, --help         show this help\n";

static const char fakeVariable[] = "VORLIX_FAKEHW";

int run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QCommandLineParser parser;
    const QCommandLineOption machine(QStringLiteral("machine"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption all(QStringLiteral("all"));
    const QCommandLineOption redact(QStringLiteral("redact"));
    const QCommandLineOption root(QStringLiteral("sysfs-root"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption help(QStringList { QStringLiteral("h"), QStringLiteral("help") });
    parser.addOptions({ machine, all, redact, root, help });

    if (!parser.parse(QStringList { QStringLiteral("record") } + arguments)) {
        err << "vorlixctl record: " << parser.errorText() << '\n'
            << "Try 'vorlixctl record --help'.\n";
        err.flush();
        return 2;
    }
    if (parser.isSet(help)) {
        out << QLatin1String(usage);
        out.flush();
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        err << "vorlixctl record: unexpected argument '" << parser.positionalArguments().first()
            << "'\n"
            << "Try 'vorlixctl record --help'.\n";
        err.flush();
        return 2;
    }
    QString base;
    if (parser.isSet(root)) {
        base = parser.value(root);
        if (!QFileInfo(base).isDir()) {
            err << "vorlixctl record: " << base << " is not a directory\n";
            err.flush();
            return 2;
        }
    }
    if (parser.isSet(machine)) {
        const QString file = parser.value(machine);
        const QFileInfo info(file);
        if (!info.isFile() || !info.isReadable()) {
            err << "vorlixctl record: cannot read the machine file " << file << '\n';
            err.flush();
            return 3;
        }
        qputenv(fakeVariable, QFile::encodeName(file));
    }

    RecordedMachine recorded;
    if (!qEnvironmentVariableIsEmpty(fakeVariable) && base.isEmpty()) {
        // The registry of a fresh thread reads the variable as it stands now.
        QScopedPointer<QThread> thread(QThread::create([&recorded] { recorded = recordDevices(); }));
        thread->start();
        thread->wait();
    } else {
        MachineRecorder recorder { SystemRoot(base) };
        recorder.setRecordAll(parser.isSet(all));
        recorded = recorder.record();
    }
    if (parser.isSet(redact)) {
        Redactor().apply(recorded);
    }
    out << recorded.toXml();
    out.flush();
    return 0;
}
}
}
