// check: every problem of a machine file, with its line and column.
#include "cli.h"
#include "deviceview.h"
#include "machinekeys.h"
#include "textformat.h"

#include <Vorlix/private/fakehw/fakemanager.h>

#include <QFile>
#include <QHash>
#include <QXmlStreamReader>

#include <algorithm>
#include <tuple>

namespace Vorlixctl
{
using Vorlix::DeviceInterface;

namespace
{
// A place in the file as QXmlStreamReader counts it, with lines from 1 and columns from 0. A
// default one is 0:0 and sorts ahead of any line of the file.
struct Position
{
    qint64 line = 0;
    qint64 column = 0;
};

// One property as written. Entries go into a list rather than a map so that a key given twice is
// still there twice when checkDevices() looks for repeats.
struct PropertyEntry
{
    QString key;
    QString value;
    Position position;
};

// One device element in file order. The udi is empty both when the attribute is missing and when
// it is empty; only readDevices() can tell the two apart.
struct DeviceEntry
{
    QString udi;
    Position position;
    QList<PropertyEntry> properties;
};

// Collects the problems and prints them in the order of the file.
class Checker
{
public:
    Checker(const QString &name, bool verbose)
        : m_name(name)
        , m_verbose(verbose)
    {
    }

    void report(const Position &position, const QString &message)
    {
        m_reports.append({ position, message });
        // Counted apart from m_reports, which may also hold notes. The exit code rests on this
        // count, so --verbose cannot turn a passing file into a failing one.
        ++m_problems;
    }

    // Notes are printed with --verbose only and do not make the file fail.
    void note(const Position &position, const QString &message)
    {
        if (m_verbose) {
            m_reports.append({ position, QStringLiteral("note: ") + message });
        }
    }

    qsizetype problems() const { return m_problems; }

    void print()
    {
        // Checks run device by device in two passes, so reports do not arrive in file order.
        // Sorting compares line first, then column: 3:20 comes before 10:4. The sort is stable
        // because several reports can share a position, such as two unknown names in one
        // interfaces property, and these keep the order in which they were made.
        std::stable_sort(m_reports.begin(), m_reports.end(), [](const Report &a, const Report &b) {
            return std::tie(a.position.line, a.position.column)
                < std::tie(b.position.line, b.position.column);
        });
        for (const Report &report : std::as_const(m_reports)) {
            out() << printable(m_name) << ':' << report.position.line << ':'
                  << report.position.column << ": " << printable(report.message) << '\n';
        }
    }

private:
    struct Report
    {
        Position position;
        QString message;
    };
    QString m_name;
    bool m_verbose = false;
    qsizetype m_problems = 0;
    QList<Report> m_reports;
};

Position here(const QXmlStreamReader &reader)
{
    // The reader has already consumed the current token, so after a start element this is the
    // place just behind its tag, not the opening bracket. Call it before reading on, or the
    // position moves along with the reader.
    return { reader.lineNumber(), reader.columnNumber() };
}

// Reads the devices as the library does: the direct device children of the root element,
// their direct property children; everything else is skipped.
bool readDevices(QXmlStreamReader &reader, QList<DeviceEntry> &devices, Checker &checker)
{
    int depth = 0;
    // Points into the devices list, whose storage may move when it grows. It is therefore taken
    // anew after each append and is null outside a device element.
    DeviceEntry *device = nullptr;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            ++depth;
            if (depth == 2 && reader.name() == QLatin1String("device")) {
                // Added even without a udi, so that its properties are checked as well. Two such
                // devices that both have properties share the empty UDI and are also reported as
                // duplicates.
                devices.append({ reader.attributes().value(QLatin1String("udi")).toString(),
                    here(reader), {} });
                device = &devices.last();
                if (!reader.attributes().hasAttribute(QLatin1String("udi"))) {
                    checker.report(here(reader), QStringLiteral("a device without a udi"));
                }
            } else if (depth == 3 && device && reader.name() == QLatin1String("property")) {
                PropertyEntry entry;
                entry.key = reader.attributes().value(QLatin1String("key")).toString();
                entry.position = here(reader);
                // The element's text, as the library takes it.
                entry.value = reader.readElementText(QXmlStreamReader::IncludeChildElements);
                // readElementText() has consumed the property's end tag, so the loop never sees
                // it. Depth went from 2 to 3 at the start tag and must return to 2 here; otherwise
                // the next property would be at depth 4 and be skipped.
                --depth;
                device->properties.append(entry);
            }
        } else if (reader.isEndElement()) {
            if (depth == 2) {
                // The end tag arrives while depth is still 2, hence the test before the decrement.
                // Clearing the pointer keeps properties of a following sibling with another name
                // from landing in this device.
                device = nullptr;
            }
            --depth;
        }
    }
    if (reader.hasError()) {
        checker.report(
            here(reader), QStringLiteral("not well-formed XML: %1").arg(reader.errorString()));
        return false;
    }
    return true;
}

void checkDevices(const QList<DeviceEntry> &devices, Checker &checker)
{
    const QString prefix = QStringLiteral(VORLIX_FAKE_UDI_PREFIX);
    // Maps each UDI to its first position. The pass that fills it must finish before the main
    // loop, because a parent may stand further down the file than its child. Devices without
    // properties stay out, as they create no device: one is neither a duplicate nor a parent that
    // exists.
    QHash<QString, Position> first;
    for (const DeviceEntry &device : devices) {
        if (device.properties.isEmpty()) {
            continue;
        }
        if (first.contains(device.udi)) {
            const Position earlier = first.value(device.udi);
            checker.report(device.position,
                QStringLiteral("duplicate UDI %1 (first at line %2); this device replaces it")
                    .arg(device.udi)
                    .arg(earlier.line));
        } else {
            first.insert(device.udi, device.position);
        }
    }
    QStringList typeNames;
    const QList<DeviceInterface::Type> types = interfaceTypes();
    for (DeviceInterface::Type type : types) {
        typeNames.append(DeviceInterface::typeToString(type));
    }
    for (const DeviceEntry &device : devices) {
        if (device.properties.isEmpty()) {
            checker.report(device.position,
                QStringLiteral("device %1 has no property, so it creates no device")
                    .arg(device.udi));
            continue;
        }
        if (!device.udi.startsWith(prefix)) {
            checker.report(device.position,
                QStringLiteral("UDI %1 does not start with %2: the device is never valid")
                    .arg(device.udi, prefix));
        }
        // The pointers refer to entries of the const list, which outlives this map. Insertion
        // overwrites, so the parent and interfaces lookups below see the last value given for a
        // key.
        QHash<QString, const PropertyEntry *> keys;
        for (const PropertyEntry &property : device.properties) {
            if (const PropertyEntry *earlier = keys.value(property.key)) {
                checker.report(property.position,
                    QStringLiteral("key %1 given twice (first at line %2); this value replaces it")
                        .arg(property.key)
                        .arg(earlier->position.line));
            }
            keys.insert(property.key, &property);
        }
        if (const PropertyEntry *parent = keys.value(QStringLiteral("parent"))) {
            const QString udi = parent->value.trimmed();
            // An empty or blank parent is accepted and means that there is nothing to look up.
            if (!udi.isEmpty() && !first.contains(udi)) {
                checker.report(
                    parent->position, QStringLiteral("parent %1 does not exist").arg(udi));
            }
        }
        QList<DeviceInterface::Type> offered;
        if (const PropertyEntry *interfaces = keys.value(QStringLiteral("interfaces"))) {
            // Empty parts are dropped, so "A,,B" gives two names. Unknown names are reported at
            // the property's position and left out of the offered list, so keyProblems() works
            // with the recognised types only.
            const QStringList names = interfaces->value.split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (const QString &rawName : names) {
                const QString name = rawName.trimmed();
                const DeviceInterface::Type type = interfaceType(name);
                if (type == DeviceInterface::Unknown) {
                    const QString close = closestName(name, typeNames);
                    checker.report(interfaces->position,
                        QStringLiteral("unknown interface %1%2")
                            .arg(name,
                                close.isEmpty() ? QString()
                                                : QStringLiteral("; did you mean %1?").arg(close)));
                } else {
                    offered.append(type);
                }
            }
        }
        // Both maps keep the last entry of a repeated key, so a value and its position always come
        // from the same property.
        QMap<QString, QString> values;
        QHash<QString, Position> positions;
        for (const PropertyEntry &property : device.properties) {
            values.insert(property.key, property.value);
            positions.insert(property.key, property.position);
        }
        const QList<KeyProblem> problems = keyProblems(offered, values);
        for (const KeyProblem &problem : problems) {
            // A problem with an empty key concerns the device as a whole and is placed at the
            // device.
            const Position position
                = problem.key.isEmpty() ? device.position : positions.value(problem.key);
            if (problem.severity == KeyProblem::Note) {
                checker.note(position, problem.message);
            } else {
                checker.report(position, problem.message);
            }
        }
    }
}

int runCheck(const Invocation &invocation)
{
    // Safe to take without a check, as checkCommands() demands exactly one argument.
    const QString path = invocation.arguments.first();
    QFile file;
    // A file that is really called "-" can still be checked as "./-".
    const bool fromStdin = path == QLatin1String("-");
    const bool opened = fromStdin ? file.open(stdin, QIODevice::ReadOnly)
                                  : (file.setFileName(path), file.open(QIODevice::ReadOnly));
    if (!opened) {
        complain(QStringLiteral("cannot read the machine file %1").arg(path));
        return NoBackend;
    }
    const QString name = fromStdin ? QStringLiteral("<stdin>") : path;
    Checker checker(name, invocation.parser.isSet(QStringLiteral("verbose")));
    QXmlStreamReader reader(&file);
    QList<DeviceEntry> devices;
    // After a parse error the list may be cut short, and parents further down would seem missing.
    // The device checks are then skipped and only what readDevices() reported is printed.
    if (readDevices(reader, devices, checker)) {
        checkDevices(devices, checker);
    }
    checker.print();
    if (checker.problems() > 0) {
        complain(QStringLiteral("%1: %2 %3")
                     .arg(name)
                     .arg(checker.problems())
                     .arg(checker.problems() == 1 ? QStringLiteral("problem")
                                                  : QStringLiteral("problems")));
        return NoSuchDevice;
    }
    // Reaching this line means that each listed device has properties and a UDI of its own, since
    // the others count as problems. The list's size is thus the number of devices; a root element
    // without any gives 0.
    out() << printable(name) << ": no problems, " << devices.size() << " devices\n";
    return Success;
}
}

QList<Command> checkCommands()
{
    // The values follow the field order of Command. The last false is needsBackend: the command
    // reads the file itself.
    return { { QStringLiteral("check"), QStringLiteral("FILE"),
        QStringLiteral("Report every problem of a machine file (or - for standard input) as "
                       "FILE:LINE:COLUMN: message."),
        QStringLiteral("Problems: XML that is not well-formed, duplicate UDIs, parents that do "
                       "not exist, unknown interfaces, misspelt keys, keys of an interface "
                       "missing from the device's list, values that do not convert, interfaces "
                       "without the keys they need. Other keys are generic properties, listed "
                       "as notes with --verbose. Exit code 1 when there is a problem."),
        false, 1, 1, nullptr, runCheck, false } };
}
}
