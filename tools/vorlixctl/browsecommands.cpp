// list, tree, details and query: reading the machine without changing it.
#include "address.h"
#include "cli.h"
#include "columnlist.h"
#include "columns.h"
#include "deviceview.h"
#include "jsonwriter.h"
#include "predicatelint.h"
#include "setup.h"
#include "textformat.h"

#include <Vorlix/Device>
#include <Vorlix/GenericInterface>
#include <Vorlix/Predicate>
#include <Vorlix/private/predicateparser_p.h>

#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>

namespace Vorlixctl
{
using Vorlix::Device;
using Vorlix::DeviceInterface;

namespace
{
// The option names, without dashes, shared by the functions that declare the options and those
// that look them up. The two must agree, as the parser finds an option by this text.
const QString typeOption = QStringLiteral("type");
const QString parentOption = QStringLiteral("parent");
const QString outputOption = QStringLiteral("output");
const QString outputAllOption = QStringLiteral("output-all");
const QString listColumnsOption = QStringLiteral("list-columns");
const QString noHeadingsOption = QStringLiteral("noheadings");
const QString propertyOption = QStringLiteral("property");
const QString valueOption = QStringLiteral("value");

// Shared by list and query, so that --parent reads the same in both.
QCommandLineOption parentOptionSpec()
{
    return { parentOption,
        QStringLiteral("Only the direct children of <device> (a UDI, /dev node or short name)."),
        QStringLiteral("device") };
}

// The output options that list and query have in common. readColumns() and printTable() act on
// them; "raw" is taken from the invocation's style there, not from the parser.
QList<QCommandLineOption> columnOptions()
{
    return {
        { { QStringLiteral("o"), outputOption },
            QStringLiteral("Print these columns, with headings: general fields (udi, name, "
                           "parent, vendor, product, description, displayName, icon, emblems, "
                           "interfaces), interface properties by name (size, usage, fsType, "
                           "label, chargePercent, ...) or as Interface.property, mountPoint, and "
                           "raw properties: udev's by their names in capitals (ID_SERIAL) or any "
                           "as GenericInterface.key. --list-columns lists them."),
            QStringLiteral("columns") },
        { outputAllOption,
            QStringLiteral("Print every column of the listed type (of the predicate's types, of "
                           "every type without one): the general fields, mountPoint and the "
                           "type's properties.") },

        { { QStringLiteral("n"), noHeadingsOption },
            QStringLiteral("Leave out the heading line.") },
        { QStringLiteral("bytes"), QStringLiteral("Print sizes in bytes, not in binary units.") },
        { QStringLiteral("raw"),
            QStringLiteral("Print plain values: no units, no headings, no alignment; columns "
                           "separated by one space, blanks in values written as \\x20.") },
    };
}

// Resolves --parent; an empty result with @p status set when it names nothing.
QString parentUdi(const Invocation &invocation, int &status)
{
    status = Success;
    const QString text = invocation.parser.value(parentOption);
    // A missing option and an empty value both mean no filter. The result is empty on failure too,
    // so callers must test the status and not the returned text: an empty parent would otherwise
    // list the whole machine.
    if (text.isEmpty()) {
        return QString();
    }
    // Mount points are not tried here, unlike in details, so a directory does not name a parent.
    const Resolution resolution = resolveDevice(text);
    if (resolution.code != Success) {
        complain(resolution.error);
        status = resolution.code;
    }
    return resolution.udi;
}

// --output-all gives the columns of @p types, of every type when empty.
bool readColumns(const Invocation &invocation, QList<Column> &columns, int &status,
    const QList<DeviceInterface::Type> &types = {})
{
    status = Success;
    // Tested first, so --output-all wins when -o is given as well.
    if (invocation.parser.isSet(outputAllOption)) {
        columns = allColumns(types);
        return true;
    }
    // The columns stay empty, which printDevices() takes as a request for the plain list.
    if (!invocation.parser.isSet(outputOption)) {
        return true;
    }
    const QStringList values = invocation.parser.values(outputOption);
    for (const QString &value : values) {
        // The option may be repeated and each value may hold several names, in the order they are
        // to be printed. Empty parts are dropped: "size,,udi" gives size and udi.
        const QStringList names = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QString &name : names) {
            Column column;
            QString error;
            // The first unknown name ends the command before any device is printed. The columns
            // read so far stay in the list, so callers must not use it after a false result.
            if (!parseColumn(name.trimmed(), column, error)) {
                complain(error);
                status = UsageError;
                return false;
            }
            columns.append(column);
        }
    }
    return true;
}

// Prints one row, or one JSON object, for each device. The list is taken by value because reading
// a cell needs a device that is not const.
void printTable(QList<Device> devices, const QList<Column> &columns, const Invocation &invocation)
{
    if (invocation.json) {
        JsonWriter writer(out(), invocation.compact);
        writer.beginObject();
        writer.key(QStringLiteral("devices"));
        writer.beginArray();
        for (Device &device : devices) {
            // A JSON object keeps its keys sorted and unique. The columns therefore come out by
            // name and not in the order asked for, and a column named twice appears once.
            QJsonObject object;
            for (const Column &column : columns) {
                object.insert(column.name, cellJson(device, column));
            }
            writer.value(object);
        }
        writer.endArray();
        writer.endObject();
        writer.finish();
        return;
    }
    // All rows are collected before any is printed, since the widths depend on the longest cell of
    // each column.
    QList<QStringList> rows;
    // The heading is an ordinary first row, so it counts towards the widths as well. Raw output
    // has none, whether or not --noheadings is given.
    if (!invocation.style.raw && !invocation.parser.isSet(noHeadingsOption)) {
        QStringList heading;
        for (const Column &column : columns) {
            heading.append(column.name.toUpper());
        }
        rows.append(heading);
    }
    for (Device &device : devices) {
        QStringList row;
        for (const Column &column : columns) {
            // In raw output the second argument has blanks inside a value written as escapes, so
            // that a single space can only be a separator between columns.
            const QString text = cellText(device, column, invocation.style);
            row.append(invocation.style.raw ? printable(text, true) : text);
        }
        rows.append(row);
    }
    if (invocation.style.raw) {
        for (const QStringList &row : std::as_const(rows)) {
            out() << row.join(QLatin1Char(' ')) << '\n';
        }
        return;
    }
    // One width per column, starting at 0. Every row has exactly one cell for each column, so the
    // row index below is valid for the widths and the columns alike.
    QList<qsizetype> widths(columns.size(), 0);
    for (const QStringList &row : std::as_const(rows)) {
        for (qsizetype i = 0; i < row.size(); ++i) {
            // For cells of 4, 3 and 5 characters the width becomes 5. Without any rows the widths
            // stay 0 and nothing is printed.
            widths[i] = qMax(widths[i], row.at(i).size());
        }
    }
    for (const QStringList &row : std::as_const(rows)) {
        QString line;
        for (qsizetype i = 0; i < row.size(); ++i) {
            const bool last = i == row.size() - 1;
            if (i > 0) {
                line += QLatin1Char(' ');
            }
            // Numbers are aligned on the right, in the last column too, so their digits line up.
            // Text is padded on the right except in the last column, where padding would only add
            // trailing blanks.
            if (isNumeric(columns.at(i))) {
                line += row.at(i).rightJustified(widths.at(i));
            } else {
                line += last ? row.at(i) : row.at(i).leftJustified(widths.at(i));
            }
        }
        // An empty last cell still leaves the separator and the padding of the cells before it,
        // which are removed here.
        while (line.endsWith(QLatin1Char(' '))) {
            line.chop(1);
        }
        out() << line << '\n';
    }
}

// The common end of list and query: a table when columns were asked for, otherwise one UDI a line,
// or JSON summaries. The object holds members to put beside "devices", such as the predicate of a
// query, and is used only for the summaries.
void printDevices(const QList<Device> &devices, const Invocation &invocation,
    const QList<Column> &columns, QJsonObject object = QJsonObject())
{
    if (!columns.isEmpty()) {
        printTable(devices, columns, invocation);
        return;
    }
    if (!invocation.json) {
        for (const Device &device : devices) {
            out() << printable(device.udi()) << '\n';
        }
        return;
    }
    QJsonArray array;
    for (const Device &device : devices) {
        array.append(deviceSummary(device));
    }
    object.insert(QLatin1String("devices"), array);
    printJson(object, invocation.compact);
}

// --- list ---

QString typeNames()
{
    // Joined by a comma and a space for the help and error texts. runList() splits the result at
    // the same separator to get the names back, so the two must change together.
    QStringList names;
    const QList<DeviceInterface::Type> types = interfaceTypes();
    for (DeviceInterface::Type type : types) {
        names.append(DeviceInterface::typeToString(type));
    }
    return names.join(QStringLiteral(", "));
}

QList<QCommandLineOption> listOptions()
{
    return QList<QCommandLineOption> {
        { typeOption,
            QStringLiteral("Only devices offering the interface <type>: %1.").arg(typeNames()),
            QStringLiteral("type") },
        parentOptionSpec(),
    }
    + columnOptions()
        + QList<QCommandLineOption> { { listColumnsOption,
            QStringLiteral("List the column names that -o takes, per interface, with their "
                           "value types and units.") } };
}

int runList(const Invocation &invocation)
{
    // Answered before anything else is read, so the other options are not examined and no device
    // is listed.
    if (invocation.parser.isSet(listColumnsOption)) {
        printColumnList(invocation.json, invocation.compact);
        return Success;
    }
    int status = Success;
    QList<Column> columns;
    // Unknown stands for a missing type as well as a mistyped one. Either way the columns are not
    // narrowed to a type here; the mistyped name is rejected further down, after the columns and
    // the parent have been checked.
    const DeviceInterface::Type listed = interfaceType(invocation.parser.value(typeOption));
    if (!readColumns(invocation, columns, status,
            listed == DeviceInterface::Unknown ? QList<DeviceInterface::Type>()
                                               : QList<DeviceInterface::Type> { listed })) {
        return status;
    }
    // Read before the devices, so that an unknown parent ends the command instead of giving an
    // empty list.
    const QString parent = parentUdi(invocation, status);
    if (status != Success) {
        return status;
    }
    QList<Device> devices;
    if (invocation.parser.isSet(typeOption)) {
        const QString name = invocation.parser.value(typeOption);
        // Only a type that was really given gets here, so Unknown now can only mean a wrong name.
        // The message suggests the closest type, or lists them all when none is close.
        const DeviceInterface::Type type = interfaceType(name);
        if (type == DeviceInterface::Unknown) {
            const QString close = closestName(name, typeNames().split(QStringLiteral(", ")));
            complain(QStringLiteral("unknown interface type %1; %2")
                         .arg(name,
                             close.isEmpty() ? QStringLiteral("the types are ") + typeNames()
                                             : QStringLiteral("did you mean %1?").arg(close)));
            return UsageError;
        }
        devices = Device::listFromType(type, parent);
    } else {
        devices = Device::allDevices();
        if (!parent.isEmpty()) {
            // Without a type the library has no parent filter: keep direct children only,
            // as the typed query does.
            QList<Device> children;
            for (const Device &device : std::as_const(devices)) {
                if (device.parentUdi() == parent) {
                    children.append(device);
                }
            }
            devices = children;
        }
    }
    printDevices(devices, invocation, columns);
    return Success;
}

// --- tree ---

struct Forest
{
    // Both members keep the order of the device list. The children are found by their parent's
    // UDI; a device without children has no entry, and value() then gives an empty list.
    QList<Device> roots;
    QHash<QString, QList<Device>> children;
};

// Needs two passes: a child may be listed before its parent, so all UDIs must be known before the
// first device is placed.
Forest buildForest(const QList<Device> &devices)
{
    Forest forest;
    QSet<QString> present;
    for (const Device &device : devices) {
        present.insert(device.udi());
    }
    for (const Device &device : devices) {
        // A device that names itself as its parent also becomes a root. In a longer cycle, with A
        // under B and B under A, neither does; runTree() picks those up afterwards.
        const QString parent = device.parentUdi();
        // A device whose parent is not on the machine is shown as a root of its own.
        if (parent.isEmpty() || parent == device.udi() || !present.contains(parent)) {
            forest.roots.append(device);
        } else {
            forest.children[parent].append(device);
        }
    }
    return forest;
}

// Makes the text after the branch glyphs: the UDI, then the product in quotes and the interfaces
// in brackets, each left out when there is nothing to show.
QString treeLabel(const Device &device)
{
    QString label = printable(device.udi());
    if (!device.product().isEmpty()) {
        label += QStringLiteral("  \"") + printable(device.product()) + QLatin1Char('"');
    }
    // Every device offers GenericInterface; naming it on every line would say nothing.
    QStringList names = interfaceNames(device);
    names.removeAll(QStringLiteral("GenericInterface"));
    if (!names.isEmpty()) {
        label += QStringLiteral("  [") + names.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    return label;
}

// Beyond this depth the indentation stops growing, or a long chain would print a number of
// characters that grows with the square of its length.
constexpr int maxIndent = 64;

// Each glyph string must be three characters wide, in both sets, or the branches of different
// levels would not line up. The first two stand directly before a device, the other two continue
// the levels above it.
struct Glyphs
{
    QString branch, lastBranch, pipe, blank;
};

// One open level of the walk: a device's children and the next one to show.
struct Level
{
    // Kept as a list with a position so that the walk can go down into one child and later resume
    // at its next sibling.
    QList<Device> children;
    qsizetype next = 0;
};

// The walks are iterative: a parent chain as deep as the machine is large must not
// exhaust the call stack.
void printTree(const Forest &forest, const Device &root, const Glyphs &glyphs, QSet<QString> &shown)
{
    // Marked before its children are walked, so that a cycle leading back to the root stops there.
    shown.insert(root.udi());
    out() << treeLabel(root) << '\n';
    // The stack always holds one level more than there are flags, because the root is printed
    // without a branch. Pushing and removing below keep that difference.
    QList<Level> stack { { forest.children.value(root.udi()), 0 } };
    QList<bool> lastFlags; // per level below the root: whether its branch was the last one
    while (!stack.isEmpty()) {
        // This reference is valid only until the append at the end of the loop, which may move the
        // stack's elements. Everything needed from it is read before that, and the device is
        // copied.
        Level &level = stack.last();
        if (level.next >= level.children.size()) {
            // The level is used up. Its flag belongs to the branch of the device that opened it
            // and goes with it; the root's level has none, hence the test.
            stack.removeLast();
            if (!lastFlags.isEmpty()) {
                lastFlags.removeLast();
            }
            continue;
        }
        const Device device = level.children.at(level.next++);
        // Reached only through a cycle of parents. For A under B and B under A, started at A, the
        // walk shows B and skips the second A, without which it would never end.
        if (shown.contains(device.udi())) {
            continue;
        }
        shown.insert(device.udi());
        // The position has already moved past this child, so it equals the size exactly for the
        // last one.
        const bool last = level.next == level.children.size();
        QString prefix;
        const qsizetype depth = lastFlags.size();
        for (qsizetype i = 0; i < qMin<qsizetype>(depth, maxIndent); ++i) {
            // An ancestor that was the last child needs no line below it, so blanks are drawn; the
            // others get a continuing line. Flags false and true, for example, give one line
            // piece, one blank piece, then this device's own branch.
            prefix += lastFlags.at(i) ? glyphs.blank : glyphs.pipe;
        }
        if (depth > maxIndent) {
            // States the level in numbers once the indentation no longer shows it. The root's
            // children have depth 0 and are level 1, so the first such device, at depth 65, is
            // marked "[66] ".
            prefix += QStringLiteral("[%1] ").arg(depth + 1);
        }
        out() << prefix << (last ? glyphs.lastBranch : glyphs.branch) << treeLabel(device) << '\n';
        lastFlags.append(last);
        stack.append({ forest.children.value(device.udi()), 0 });
    }
}

// Writes the device objects with their children. "children" sorts before every other key of
// a device object, so each object can be written as its subtree is walked.
void writeJsonTree(
    const Forest &forest, const Device &root, JsonWriter &writer, QSet<QString> &shown)
{
    // A device whose JSON object has been begun and whose array of children is still open. The
    // device is kept because its own properties are written only when the array ends.
    struct Open
    {
        Device device;
        QList<Device> children;
        qsizetype next = 0;
    };
    // Writes the beginning of a device object up to its array of children. Each call must be
    // matched by the endArray() and endObject() below, so the result always goes on the stack.
    auto open = [&](const Device &device) {
        shown.insert(device.udi());
        writer.beginObject();
        writer.key(QStringLiteral("children"));
        writer.beginArray();
        return Open { device, forest.children.value(device.udi()), 0 };
    };
    QList<Open> stack { open(root) };
    while (!stack.isEmpty()) {
        // Valid only until the stack grows. The child is copied before the append, and the loop
        // then starts again with a fresh reference.
        Open &top = stack.last();
        if (top.next < top.children.size()) {
            const Device child = top.children.at(top.next++);
            if (!shown.contains(child.udi())) {
                stack.append(open(child));
            }
            continue;
        }
        // All children are written, so the array is closed and the device's own keys follow. The
        // object itself is closed last, which leaves the writer inside the parent's array, ready
        // for the next sibling.
        writer.endArray();
        const QJsonObject summary = deviceSummary(top.device);
        for (auto it = summary.constBegin(); it != summary.constEnd(); ++it) {
            writer.key(it.key());
            writer.value(it.value());
        }
        writer.endObject();
        stack.removeLast();
    }
}

QList<QCommandLineOption> treeOptions()
{
    return { { QStringLiteral("ascii"),
        QStringLiteral("Draw the branches with ASCII characters only.") } };
}

// Reads all devices once, sorts them into a forest and walks it, as text or as one JSON document.
// The choice between the two is made in the walk alone, so both show the same trees in the same
// order.
int runTree(const Invocation &invocation)
{
    const QList<Device> devices = Device::allDevices();
    const Forest forest = buildForest(devices);
    const Glyphs glyphs = invocation.style.ascii
        ? Glyphs { QStringLiteral("|- "), QStringLiteral("`- "), QStringLiteral("|  "),
              QStringLiteral("   ") }
        : Glyphs { QStringLiteral("├─ "), QStringLiteral("└─ "), QStringLiteral("│  "),
              QStringLiteral("   ") };
    // Shared by all walks, so that a device appears once in the whole output and the second loop
    // below can tell what is still missing.
    QSet<QString> shown;
    JsonWriter writer(out(), invocation.compact);
    if (invocation.json) {
        writer.beginObject();
        writer.key(QStringLiteral("devices"));
        writer.beginArray();
    }
    // Devices on a parent cycle hang under no root; start a tree at the first of each.
    auto walk = [&](const Device &root) {
        if (invocation.json) {
            writeJsonTree(forest, root, writer, shown);
        } else {
            printTree(forest, root, glyphs, shown);
        }
    };
    // The proper roots go first; what is then still not shown can only hang from a cycle.
    for (const Device &root : std::as_const(forest.roots)) {
        walk(root);
    }
    for (const Device &device : devices) {
        // Tested again for every device, because each walk marks all it reaches: once a cycle has
        // been entered at one device, the others on it are skipped.
        if (!shown.contains(device.udi())) {
            walk(device);
        }
    }
    if (invocation.json) {
        writer.endArray();
        writer.endObject();
        writer.finish();
    }
    return Success;
}

// --- details ---

QList<QCommandLineOption> detailsOptions()
{
    return {
        { { QStringLiteral("p"), propertyOption },
            QStringLiteral("Print only <name>=value for these properties: a general field, "
                           "mountPoint, an interface property (size or StorageVolume.size) "
                           "or a raw property key. May be repeated or comma-separated."),
            QStringLiteral("name") },
        { valueOption, QStringLiteral("With --property, print the values alone.") },
        { QStringLiteral("bytes"), QStringLiteral("Print sizes in bytes only.") },
        { QStringLiteral("raw"), QStringLiteral("Print plain values, without units.") },
    };
}

// One named value of a device, as details -p prints it; false when the device has none.
bool namedValue(
    Device &device, const QString &name, const Style &style, QString &text, QString &error)
{
    Column column;
    // Column names come before raw keys. A raw property with the same name as a column is
    // therefore reached only by writing GenericInterface in front of it.
    if (parseColumn(name, column, error)) {
        // The name is a valid column, but this device has no value for it, for instance because it
        // does not offer the interface. That is an error here, and the raw keys are not tried.
        if (!hasValue(device, column)) {
            error = QStringLiteral("%1 has no property %2").arg(device.udi(), name);
            const auto *generic = device.as<Vorlix::GenericInterface>();
            // Only for raw properties can a better name be suggested at this point, from the keys
            // this device really has.
            if (column.type == DeviceInterface::GenericInterface && generic) {
                const QString close = closestName(column.property, generic->allProperties().keys());
                if (!close.isEmpty()) {
                    error += QStringLiteral("; did you mean %1?").arg(close);
                }
            }
            return false;
        }
        text = cellText(device, column, style);
        return true;
    }
    // Not a column name, so it is tried as a raw key of the device. The interface pointer may be
    // null and is tested before each use.
    const auto *generic = device.as<Vorlix::GenericInterface>();
    if (generic && generic->propertyExists(name)) {
        text = formatValue(generic->property(name));
        return true;
    }
    // Suggestions are taken from the column names and from the device's own keys, since either
    // could have been meant. The message replaces the one parseColumn() left in the same variable.
    QStringList candidates = columnNames();
    if (generic) {
        candidates += generic->allProperties().keys();
    }
    const QString close = closestName(name, candidates);
    error = QStringLiteral("%1 has no property %2").arg(device.udi(), name)
        + (close.isEmpty() ? QString() : QStringLiteral("; did you mean %1?").arg(close));
    return false;
}

// Prints either the properties asked for, one a line, or the whole device as text or JSON.
int runDetails(const Invocation &invocation)
{
    const Resolution resolution
        = resolveDevice(invocation.arguments.first(), DeviceInterface::Unknown, true);
    if (resolution.code != Success) {
        complain(resolution.error);
        return resolution.code;
    }
    Device device(resolution.udi);
    const QStringList requested = invocation.parser.values(propertyOption);
    if (!requested.isEmpty()) {
        int status = Success;
        const bool valueOnly = invocation.parser.isSet(valueOption);
        // A name without a value is reported and the rest are still printed, but the exit code
        // stays NoSuchDevice. With three names of which the second is unknown, two lines and one
        // complaint appear.
        for (const QString &value : requested) {
            const QStringList names = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (const QString &rawName : names) {
                const QString name = rawName.trimmed();
                QString text;
                QString error;
                if (!namedValue(device, name, invocation.style, text, error)) {
                    complain(error);
                    status = NoSuchDevice;
                    continue;
                }
                // The name is repeated as it was typed, apart from blanks around it, so
                // "StorageVolume.size" is not shortened to "size".
                out() << (valueOnly ? text : name + QLatin1Char('=') + text) << '\n';
            }
        }
        return status;
    }
    // Reached only when no property was named, and --value has nothing to act on then.
    if (invocation.parser.isSet(valueOption)) {
        complain(QStringLiteral("--value needs --property"));
        return UsageError;
    }
    if (invocation.json) {
        QJsonObject object;
        object.insert(QLatin1String("device"), deviceDetails(device));
        printJson(object, invocation.compact);
    } else {
        out() << detailsText(device, invocation.style);
    }
    return Success;
}

// --- query ---

// Each error under the text, a caret at its place.
QString parseErrorText(const QString &text, const QList<Vorlix::PredicateParseError> &errors)
{
    // A long text is shown as the stretch around each error's place, not echoed whole.
    constexpr qsizetype context = 60;
    QStringList lines;
    for (const Vorlix::PredicateParseError &error : errors) {
        // A negative position marks an error that belongs to no place in the text, so its message
        // stands alone without a caret.
        if (error.position < 0) {
            lines.append(QStringLiteral("  ") + error.message);
            continue;
        }
        // Takes up to 60 characters on either side. For an error at position 100 in a text of 200,
        // characters 40 to 159 are shown, with dots at both ends.
        const qsizetype from = qMax<qsizetype>(0, error.position - context);
        const qsizetype to = qMin(text.size(), error.position + context);
        const QString before = from > 0 ? QStringLiteral("...") : QString();
        const QString after = to < text.size() ? QStringLiteral("...") : QString();
        // Measured on the printable form, as that is what stands above the caret and it may be
        // longer than the original. In the example above, with nothing escaped, the caret is moved
        // by 3 dots and 60 characters.
        const qsizetype column
            = before.size() + printable(text.mid(from, error.position - from)).size();
        lines.append(QStringLiteral("  ") + before + printable(text.mid(from, to - from)) + after);
        // Starts with the same two blanks as the line above, so the caret meets its character.
        // Positions count from 0 and are shown from 1; one at or past the end has no character to
        // number.
        lines.append(QStringLiteral("  ") + QString(column, QLatin1Char(' ')) + QStringLiteral("^ ")
            + error.message
            + (error.position >= text.size()
                    ? QStringLiteral(" (at the end)")
                    : QStringLiteral(" (character %1)").arg(error.position + 1)));
    }
    return lines.join(QLatin1Char('\n'));
}

QList<QCommandLineOption> queryOptions()
{
    return QList<QCommandLineOption> { parentOptionSpec() } + columnOptions();
}

// The predicate as an error message shows it: a long one is cut, as the library's own
// warnings cut it, rather than echoed whole after them.
QString shownPredicate(const QString &text)
{
    // Counted in bytes of UTF-8, not in characters, like the size that the message reports.
    constexpr qsizetype limit = 1000;
    const QByteArray utf8 = text.toUtf8();
    if (utf8.size() <= limit) {
        return text;
    }
    qsizetype cut = limit;
    // A byte of the form 10xxxxxx continues a character. If a two-byte character occupies bytes
    // 999 and 1000, the cut moves from 1000 to 999 and leaves the whole character out. Byte 1000
    // exists, because shorter texts have returned above.
    while (cut > 0 && (uchar(utf8.at(cut)) & 0xc0) == 0x80) {
        --cut; // not inside a character
    }
    return QStringLiteral("'%1...' (shortened from %2 bytes)")
        .arg(QString::fromUtf8(utf8.left(cut)))
        .arg(utf8.size());
}

// Parses the predicate, warns about doubtful names, then reads the columns and the parent, and
// only then asks for the devices. Every usage error thus ends the command before anything is
// listed.
int runQuery(const Invocation &invocation)
{
    const QString text = invocation.arguments.first();
    QList<Vorlix::PredicateParseError> errors;
    const Vorlix::Predicate predicate = Vorlix::PredicateParser::parseWithErrors(text, &errors);
    if (!errors.isEmpty()) {
        complain(QStringLiteral("the predicate does not parse: %1\n").arg(shownPredicate(text))
            + parseErrorText(text, errors));
        return UsageError;
    }
    // A text can parse without errors and still give no usable predicate, so this needs a test and
    // a message of its own.
    if (!predicate.isValid()) {
        complain(QStringLiteral("the predicate names no known interface type: %1")
                     .arg(shownPredicate(text)));
        return UsageError;
    }
    const QStringList warnings = predicateWarnings(predicate);
    // Warnings do not stop the query; it runs and may simply match nothing.
    for (const QString &warning : warnings) {
        warn(warning);
    }
    int status = Success;
    QList<Column> columns;
    // The types the predicate asks about, in enumeration order.
    QList<DeviceInterface::Type> used;
    // A set has no fixed order, so the loop goes through the enumeration and picks the types that
    // are in it. That keeps the columns of --output-all in the same order on every run.
    const QSet<DeviceInterface::Type> usedTypes = predicate.usedTypes();
    const QList<DeviceInterface::Type> types = interfaceTypes();
    for (DeviceInterface::Type type : types) {
        // The generic interface is left out. A predicate that asks about nothing else leaves the
        // list empty, which readColumns() takes as every type.
        if (type != DeviceInterface::GenericInterface && usedTypes.contains(type)) {
            used.append(type);
        }
    }
    if (!readColumns(invocation, columns, status, used)) {
        return status;
    }
    const QString parent = parentUdi(invocation, status);
    if (status != Success) {
        return status;
    }
    QJsonObject object;
    // The predicate as the library writes it out after parsing, which may differ from the text
    // that was typed.
    object.insert(QLatin1String("predicate"), predicate.toString());
    printDevices(Device::listFromQuery(predicate, parent), invocation, columns, object);
    return Success;
}
}

// list and tree take no argument. details and query read their first one without a test, so their
// entries have to keep demanding exactly one.
QList<Command> browseCommands()
{
    return {
        { QStringLiteral("list"), QStringLiteral("[--type TYPE] [--parent DEVICE] [-o COLUMNS]"),
            QStringLiteral("List the devices in the library's order: one UDI a line, or the "
                           "columns asked for."),
            QString(), true, 0, 0, listOptions, runList },
        { QStringLiteral("tree"), QStringLiteral("[--ascii]"),
            QStringLiteral("Show the devices as a forest of parents and children, with each "
                           "device's product and interfaces."),
            QString(), true, 0, 0, treeOptions, runTree },
        { QStringLiteral("details"), QStringLiteral("DEVICE [-p NAME [--value]]"),
            QStringLiteral("Show a device: its general properties, every property of every "
                           "interface it offers, and its raw properties."),
            QStringLiteral("DEVICE is a UDI, a device node (/dev/sda1), a mount point or a short "
                           "name (sda1)."),
            true, 1, 1, detailsOptions, runDetails },
        { QStringLiteral("query"), QStringLiteral("[--parent DEVICE] [-o COLUMNS] PREDICATE"),
            QStringLiteral("List the devices a predicate matches, such as "
                           "'[IS StorageDrive AND StorageDrive.removable == true]'."),
            QStringLiteral("A property that the interface does not declare and an enumerator "
                           "that does not exist are warned about, with the closest name."),
            true, 1, 1, queryOptions, runQuery },
    };
}
}
