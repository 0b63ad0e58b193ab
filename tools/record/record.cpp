/*
 * Runs the record command: it checks the arguments, picks a source, records it on a fresh thread
 * and prints the result as XML. A file given with --machine comes first, then one already named by
 * VORLIX_FAKEHW unless --sysfs-root is given, then the live backend if it is built in. The
 * environment must be settled before the thread starts, and redaction comes before printing. The
 * result is 0 on success, 2 for a usage mistake and 3 for a source that cannot be used.
 */
#include "record.h"

#include "devicerecorder_p.h"
#include "redactor_p.h"

#if VORLIX_BACKEND_UDEV
#include <Vorlix/private/udev/udevbackend.h>
#endif

#include <QCommandLineParser>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>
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
      "  --all              also record RAM disks, compressed RAM and loop devices without\n"
      "                     a backing file\n"
      "  --redact           replace serial numbers, labels, UUIDs, user and host names,\n"
      "                     network addresses and the like by stable placeholders\n"
      "  --sysfs-root DIR   read sys/, proc/, dev/ and run/ below DIR instead of the running\n"
      "                     system (DIR/proc/self/mountinfo is then the mount table)\n"
      "  -h, --help         show this help\n";

static const char fakeVariable[] = "VORLIX_FAKEHW";

// The host name of the machine below @p root, or of this one.
static QStringList hostNames(const QString &root)
{
    if (root.isEmpty()) {
        return { QSysInfo::machineHostName() };
    }
    QStringList names;
    // Either file may be missing and the two may differ, so every name found is returned.
    for (const char *path : { "/proc/sys/kernel/hostname", "/etc/hostname" }) {
        const QFileInfo info(root + QLatin1String(path));
        QFile file(info.filePath());
        // Only a small regular file: a tree may hold anything.
        if (info.isFile() && info.size() < 256 && file.open(QIODevice::ReadOnly)) {
            names.append(QString::fromUtf8(file.readAll()).trimmed());
        }
    }
    return names;
}

// Runs @p body in a thread of its own: the registry of a fresh thread reads VORLIX_FAKEHW
// as it stands now, and the live backend's monitors and timers want a QThread.
template<typename F>
static void inThread(F body)
{
    QScopedPointer<QThread> thread(QThread::create(body));
    // Waiting here lets the body capture the caller's locals by reference and makes its results
    // complete on return. It also ensures that the QThread has finished before the scoped pointer
    // deletes it.
    thread->start();
    thread->wait();
}

int run(const QStringList &arguments, QTextStream &out, QTextStream &err)
{
    QCommandLineParser parser;
    // The options carry no descriptions because --help prints the usage text above, not one
    // generated by the parser.
    const QCommandLineOption machine(QStringLiteral("machine"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption all(QStringLiteral("all"));
    const QCommandLineOption redact(QStringLiteral("redact"));
    const QCommandLineOption root(QStringLiteral("sysfs-root"), QString(), QStringLiteral("DIR"));
    const QCommandLineOption help(QStringList { QStringLiteral("h"), QStringLiteral("help") });
    parser.addOptions({ machine, all, redact, root, help });

    const auto fail = [&err](const QString &message, int code) {
        err << "vorlixctl record: " << message << '\n';
        if (code == 2) {
            err << "Try 'vorlixctl record --help'.\n";
        }
        err.flush();
        return code;
    };
    // The parser takes the first element for the program name, so "record" fills that place;
    // otherwise the first real argument would be skipped.
    if (!parser.parse(QStringList { QStringLiteral("record") } + arguments)) {
        return fail(parser.errorText(), 2);
    }
    if (parser.isSet(help)) {
        out << QLatin1String(usage);
        out.flush();
        return 0;
    }
    if (!parser.positionalArguments().isEmpty()) {
        return fail(
            QStringLiteral("unexpected argument '%1'").arg(parser.positionalArguments().first()),
            2);
    }
    const QString base = parser.value(root);
    // An empty DIR fails this check too, so from here on an empty base means the running system.
    if (parser.isSet(root) && !QFileInfo(base).isDir()) {
        return fail(QStringLiteral("%1 is not a directory").arg(base), 2);
    }
    if (parser.isSet(machine) && parser.isSet(root)) {
        return fail(QStringLiteral("--machine and --sysfs-root name two machines"), 2);
    }

    RecordedMachine recorded;
    if (parser.isSet(machine)) {
        const QString file = parser.value(machine);
        const QFileInfo info(file);
        if (!info.isFile() || !info.isReadable()) {
            return fail(QStringLiteral("cannot read the machine file %1").arg(file), 3);
        }
        // The variable has to be set before the thread starts, and it stays set for the process
        // afterwards.
        qputenv(fakeVariable, QFile::encodeName(file));
        inThread([&recorded] { recorded = recordDevices(); });
    } else if (qEnvironmentVariableIsSet(fakeVariable) && !parser.isSet(root)) {
        // The simulated machine this process is pointed at, as every command sees it.
        inThread([&recorded] { recorded = recordDevices(); });
    } else {
#if VORLIX_BACKEND_UDEV
        // The live backend loads only where no machine file is asked for.
        qunsetenv(fakeVariable);
        Backends::UDev::Options options;
        options.systemRoot = base;
        options.allBlockDevices = parser.isSet(all);
        // The options are set on the thread that records, ahead of recordDevices(), so that they
        // are in place when the backend loads.
        inThread([&] {
            Backends::UDev::setThreadOptions(options);
            recorded = recordDevices();
        });
#else
        return fail(QStringLiteral("this build has no live backend; record a machine file with "
                                   "--machine FILE"),
            3);
#endif
    }

    if (parser.isSet(redact)) {
        Redactor redactor;
        // A file given with --machine may describe another computer, so no host name is looked up
        // for it. Otherwise the names must be added before apply() runs.
        if (!parser.isSet(machine)) {
            for (const QString &name : hostNames(base)) {
                redactor.addHostName(name);
            }
        }
        redactor.apply(recorded);
    }
    out << recorded.toXml();
    out.flush();
    return 0;
}
}
}
