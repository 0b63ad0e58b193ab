// list, tree, details and query: reading the machine without changing it.
#include "cli.h"
#include "deviceview.h"
#include "setup.h"

#include <Vorlix/Device>
#include <Vorlix/Predicate>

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
const QString typeOption = QStringLiteral("type");
const QString parentOption = QStringLiteral("parent");

void printDevices(const QList<Device> &devices, bool json, QJsonObject object = QJsonObject())
{
    if (!json) {
        for (const Device &device : devices) {
            out() << device.udi() << '\n';
        }
        return;
    }
    QJsonArray array;
    for (const Device &device : devices) {
        array.append(deviceSummary(device));
    }
    object.insert(QLatin1String("devices"), array);
    printJson(object);
}

void addParentOption(QCommandLineParser &parser)
{
    parser.addOption({ parentOption, QStringLiteral("Only the direct children of <udi>."),
        QStringLiteral("udi") });
}

// --- list ---

QString typeNames()
{
    QStringList names;
    const QList<DeviceInterface::Type> types = interfaceTypes();
    for (DeviceInterface::Type type : types) {
        names.append(DeviceInterface::typeToString(type));
    }
    return names.join(QStringLiteral(", "));
}

void addListOptions(QCommandLineParser &parser)
{
    parser.addOption({ typeOption,
        QStringLiteral("Only devices offering the interface <type>: %1.").arg(typeNames()),
        QStringLiteral("type") });
    addParentOption(parser);
}

int runList(const Invocation &invocation)
{
    const QString parent = invocation.parser.value(parentOption);
    if (!parent.isEmpty() && !Device(parent).isValid()) {
        complain(QStringLiteral("no device %1").arg(parent));
        return NoSuchDevice;
    }
    QList<Device> devices;
    if (invocation.parser.isSet(typeOption)) {
        const QString name = invocation.parser.value(typeOption);
        const DeviceInterface::Type type = interfaceType(name);
        if (type == DeviceInterface::Unknown) {
            complain(QStringLiteral("unknown interface type %1; the types are %2")
                         .arg(name, typeNames()));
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
    printDevices(devices, invocation.json);
    return Success;
}

// --- tree ---

struct Forest
{
    QList<Device> roots;
    QHash<QString, QList<Device>> children;
};

Forest buildForest(const QList<Device> &devices)
{
    Forest forest;
    QSet<QString> present;
    for (const Device &device : devices) {
        present.insert(device.udi());
    }
    for (const Device &device : devices) {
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

QString treeLabel(const Device &device)
{
    QString label = device.udi();
    if (!device.product().isEmpty()) {
        label += QStringLiteral("  \"") + device.product() + QLatin1Char('"');
    }
    // Every device offers GenericInterface; naming it on every line would say nothing.
    QStringList names = interfaceNames(device);
    names.removeAll(QStringLiteral("GenericInterface"));
    if (!names.isEmpty()) {
        label += QStringLiteral("  [") + names.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    return label;
}

void printBranch(const Forest &forest, const Device &device, const QString &prefix, bool last,
    bool root, QSet<QString> &shown)
{
    shown.insert(device.udi());
    out() << (root ? QString() : prefix + (last ? QStringLiteral("└─ ") : QStringLiteral("├─ ")))
          << treeLabel(device) << '\n';
    const QString childPrefix
        = root ? QString() : prefix + (last ? QStringLiteral("   ") : QStringLiteral("│  "));
    const QList<Device> children = forest.children.value(device.udi());
    for (int i = 0; i < children.size(); ++i) {
        if (!shown.contains(children.at(i).udi())) {
            printBranch(
                forest, children.at(i), childPrefix, i == children.size() - 1, false, shown);
        }
    }
}

QJsonObject jsonBranch(const Forest &forest, const Device &device, QSet<QString> &shown)
{
    shown.insert(device.udi());
    QJsonObject object = deviceSummary(device);
    QJsonArray children;
    const QList<Device> list = forest.children.value(device.udi());
    for (const Device &child : list) {
        if (!shown.contains(child.udi())) {
            children.append(jsonBranch(forest, child, shown));
        }
    }
    object.insert(QLatin1String("children"), children);
    return object;
}

int runTree(const Invocation &invocation)
{
    const QList<Device> devices = Device::allDevices();
    const Forest forest = buildForest(devices);
    QList<Device> roots = forest.roots;
    QSet<QString> shown;
    QJsonArray array;
    // Devices on a parent cycle hang under no root; start a tree at the first of each.
    auto walk = [&](const Device &root) {
        if (invocation.json) {
            array.append(jsonBranch(forest, root, shown));
        } else {
            printBranch(forest, root, QString(), true, true, shown);
        }
    };
    for (const Device &root : std::as_const(roots)) {
        walk(root);
    }
    for (const Device &device : devices) {
        if (!shown.contains(device.udi())) {
            walk(device);
        }
    }
    if (invocation.json) {
        QJsonObject object;
        object.insert(QLatin1String("devices"), array);
        printJson(object);
    }
    return Success;
}

// --- details ---

int runDetails(const Invocation &invocation)
{
    Device device(invocation.arguments.first());
    if (!device.isValid()) {
        complain(QStringLiteral("no device %1").arg(device.udi()));
        return NoSuchDevice;
    }
    if (invocation.json) {
        QJsonObject object;
        object.insert(QLatin1String("device"), deviceDetails(device));
        printJson(object);
    } else {
        out() << detailsText(device);
    }
    return Success;
}

// --- query ---

int runQuery(const Invocation &invocation)
{
    const QString text = invocation.arguments.first();
    const PredicateErrorCounter errors;
    const Vorlix::Predicate predicate = Vorlix::Predicate::fromString(text);
    if (errors.count() > 0) {
        complain(QStringLiteral("the predicate does not parse: %1").arg(text));
        return UsageError;
    }
    if (!predicate.isValid()) {
        complain(QStringLiteral("the predicate names no known interface type: %1").arg(text));
        return UsageError;
    }
    const QString parent = invocation.parser.value(parentOption);
    if (!parent.isEmpty() && !Device(parent).isValid()) {
        complain(QStringLiteral("no device %1").arg(parent));
        return NoSuchDevice;
    }
    QJsonObject object;
    object.insert(QLatin1String("predicate"), predicate.toString());
    printDevices(Device::listFromQuery(predicate, parent), invocation.json, object);
    return Success;
}
}

QList<Command> browseCommands()
{
    return {
        { QStringLiteral("list"), QStringLiteral("[--type TYPE] [--parent UDI]"),
            QStringLiteral("List the devices, one UDI a line, in the library's order."), true, 0, 0,
            addListOptions, runList },
        { QStringLiteral("tree"), QString(),
            QStringLiteral("Show the devices as a forest of parents and children, with each "
                           "device's product and interfaces."),
            true, 0, 0, nullptr, runTree },
        { QStringLiteral("details"), QStringLiteral("UDI"),
            QStringLiteral("Show a device: its general properties, every property of every "
                           "interface it offers, and its raw properties."),
            true, 1, 1, nullptr, runDetails },
        { QStringLiteral("query"), QStringLiteral("[--parent UDI] PREDICATE"),
            QStringLiteral("List the devices a predicate matches, such as "
                           "'[IS StorageDrive AND StorageDrive.removable == true]'."),
            true, 1, 1, addParentOption, runQuery },
    };
}
}
