#include "record.h"

#include "machinerecorder_p.h"
#include "redactor_p.h"

#include <QCommandLineParser>
#include <QFileInfo>
#include <QTextStream>

namespace Vorlix
{
namespace Record
{
static const char usage[]
    = "Usage: vorlixctl record [--all] [--redact] [--sysfs-root DIR]\n"
      "Describe this machine's processors, disks, partitions, file systems, optical drives,\n"
      "batteries and network shares as a Vorlix machine file, written to standard output.\n"
      "Needs no root: what cannot be read is left out.\n"
      "\n"
      "Options:\n"
      "  --all              also record loop, RAM and compressed-RAM block devices\n"
      "  --redact           replace serial numbers, labels, UUIDs and user names in mount\n"
      "                     points by stable placeholders, for sharing the file\n"
      "  --sysfs-root DIR   read sys/, proc/, dev/ and run/ below DIR instead of the machine's\n"
      "                     own (DIR/proc/self/mountinfo is then the mount table)\n"
      "  -h, --help         show this help\n";

int run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QCommandLineParser parser;
    const QCommandLineOption all(QStringLiteral("all"));
    const QCommandLineOption redact(QStringLiteral("redact"));
    const QCommandLineOption root(QStringLiteral("sysfs-root"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption help(QStringList { QStringLiteral("h"), QStringLiteral("help") });
    parser.addOptions({ all, redact, root, help });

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

    MachineRecorder recorder { SystemRoot(base) };
    recorder.setRecordAll(parser.isSet(all));
    RecordedMachine machine = recorder.record();
    if (parser.isSet(redact)) {
        Redactor().apply(machine);
    }
    out << machine.toXml();
    out.flush();
    return 0;
}
}
}
