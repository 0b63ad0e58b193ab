/*
 * Turns a column name into a Column and a Column into one cell of text or JSON for a device.
 * parseColumn settles which kind a name is: a general field, a file system figure, the mountPoint
 * alias or an interface property. The readers below tell the kinds apart by testing field first,
 * then space, and take what is left as a property. Properties are found through Qt's meta-objects
 * by carrier, so the property names come from the interface classes and are not listed here. Text
 * and JSON take the same route and differ in how they show a missing value: an empty string
 * against null.
 */
#include "columns.h"

#include "address.h"
#include "deviceview.h"
#include "textformat.h"

#include <Vorlix/StorageAccess>

#include <QJsonArray>

namespace Vorlixctl
{
using Vorlix::Device;
using Vorlix::DeviceInterface;

namespace
{
// Each name here except interfaces needs its own branch in generalValue, whose last line returns
// the interface list for whatever is left over.
const QStringList &generalFields()
{
    static const QStringList fields { QStringLiteral("udi"), QStringLiteral("name"),
        QStringLiteral("parent"), QStringLiteral("vendor"), QStringLiteral("product"),
        QStringLiteral("description"), QStringLiteral("displayName"), QStringLiteral("icon"),
        QStringLiteral("emblems"), QStringLiteral("interfaces") };
    return fields;
}

const QString mountPointAlias = QStringLiteral("mountPoint");

// The mounted file system's figures; the names of lsblk's columns in this tool's spelling.
const std::pair<const char *, Column::Space> spaceColumns[] = {
    { "fsSize", Column::FsSize },
    { "fsAvail", Column::FsAvail },
    { "fsUse%", Column::FsUse },
};

QStringList spaceColumnNames()
{
    QStringList names;
    for (const auto &[name, space] : spaceColumns) {
        names.append(QLatin1String(name));
    }
    return names;
}

/// The column's figure (bytes, or a whole percentage for fsUse%); -1 while unknown or unmounted.
qint64 spaceValue(Device &device, Column::Space space)
{
    auto *access = device.as<Vorlix::StorageAccess>();
    // A negative total means the figures are not known, so it is tested here once for the three
    // columns.
    if (!access || !access->isAccessible() || access->bytesTotal() < 0) {
        return -1;
    }
    switch (space) {
    case Column::FsSize:
        return access->bytesTotal();
    case Column::FsAvail:
        return access->bytesAvailable();
    case Column::FsUse:
        // As lsblk counts it: used (size less free, the reserve included) of the size.
        if (access->bytesTotal() == 0 || access->bytesFree() < 0) {
            // A size of 0 would divide by zero below, so it counts as 0 percent used; a negative
            // free count leaves the use unknown.
            return access->bytesTotal() == 0 ? 0 : -1;
        }
        // With 1000 bytes in total and 250 free this gives 750 * 100 / 1000 = 75. The product is
        // formed in double, so a large size times 100 cannot overflow an integer.
        return qRound64(double(access->bytesTotal() - access->bytesFree()) * 100
            / double(access->bytesTotal()));
    case Column::NoSpace:
        break;
    }
    return -1;
}

// A name that several interfaces share is listed once, at its first place in interface order.
// GenericInterface adds nothing, since frontendProperties is empty for it.
QStringList propertyNames()
{
    QStringList names;
    const QList<DeviceInterface::Type> types = interfaceTypes();
    for (DeviceInterface::Type type : types) {
        const QStringList properties = frontendProperties(type);
        for (const QString &property : properties) {
            if (!names.contains(property)) {
                names.append(property);
            }
        }
    }
    return names;
}

// The interface of @p device that carries the column's property, and the meta-property.
DeviceInterface *carrier(
    Device &device, const Column &column, QMetaProperty &property, DeviceInterface::Type &type)
{
    // A bare name tries the interface types in enumeration order and the first match wins; a
    // qualified name tries its own type alone. The two output parameters are written just before a
    // successful return, so callers must test the pointer before they use them.
    const QList<DeviceInterface::Type> types = column.type == DeviceInterface::Unknown
        ? interfaceTypes()
        : QList<DeviceInterface::Type> { column.type };
    const QByteArray name = column.property.toLatin1();
    for (DeviceInterface::Type candidate : types) {
        const QMetaObject *metaObject = frontendMetaObject(candidate);
        if (!metaObject || !device.isDeviceInterface(candidate)) {
            continue;
        }
        const int index = metaObject->indexOfProperty(name.constData());
        // indexOfProperty answers -1 for an unknown name, so this one comparison rejects both
        // missing properties and those inherited from DeviceInterface itself, which have the
        // lowest indexes.
        if (index < DeviceInterface::staticMetaObject.propertyCount()) {
            continue;
        }
        DeviceInterface *iface = device.asDeviceInterface(candidate);
        if (iface) {
            property = metaObject->property(index);
            type = candidate;
            return iface;
        }
    }
    return nullptr;
}

QVariant generalValue(const Device &device, const QString &field)
{
    if (field == QLatin1String("udi")) {
        return device.udi();
    }
    if (field == QLatin1String("name")) {
        return shortName(device.udi());
    }
    if (field == QLatin1String("parent")) {
        return device.parentUdi();
    }
    if (field == QLatin1String("vendor")) {
        return device.vendor();
    }
    if (field == QLatin1String("product")) {
        return device.product();
    }
    if (field == QLatin1String("description")) {
        return device.description();
    }
    if (field == QLatin1String("displayName")) {
        return device.displayName();
    }
    if (field == QLatin1String("icon")) {
        return device.icon();
    }
    if (field == QLatin1String("emblems")) {
        return device.emblems();
    }
    return interfaceNames(device);
}
}

// Exact names are tried before the dotted and bare property forms, so a property that shared its
// name with a general field could be reached only in its qualified form. After a false return the
// column may be partly filled and must not be used.
bool parseColumn(const QString &name, Column &column, QString &error)
{
    column = Column();
    column.name = name;
    if (generalFields().contains(name)) {
        column.field = name;
        return true;
    }
    for (const auto &[spaceName, space] : spaceColumns) {
        if (name == QLatin1String(spaceName)) {
            column.type = DeviceInterface::StorageAccess;
            column.space = space;
            return true;
        }
    }
    if (name == mountPointAlias) {
        column.type = DeviceInterface::StorageAccess;
        column.property = QStringLiteral("filePath");
        column.mountPoint = true;
        return true;
    }
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    // For StorageVolume.size the dot is at 13, which gives the type StorageVolume and the property
    // size. A leading dot, at 0, is no qualifier and ends as an unknown column.
    if (dot > 0) {
        const QString typeName = name.left(dot);
        column.type = interfaceType(typeName);
        column.property = name.mid(dot + 1);
        // GenericInterface is a real type, but frontendMetaObject has no class for it, so no
        // property name could match after the dot.
        if (column.type == DeviceInterface::Unknown
            || column.type == DeviceInterface::GenericInterface) {
            QStringList typeNames;
            const QList<DeviceInterface::Type> types = interfaceTypes();
            for (DeviceInterface::Type type : types) {
                typeNames.append(DeviceInterface::typeToString(type));
            }
            const QString close = closestName(typeName, typeNames);
            error = QStringLiteral("unknown interface type %1 in column %2").arg(typeName, name)
                + (close.isEmpty() ? QString() : QStringLiteral("; did you mean %1?").arg(close));
            return false;
        }
        const QStringList properties = frontendProperties(column.type);
        if (properties.contains(column.property)) {
            return true;
        }
        const QString close = closestName(column.property, properties);
        error = QStringLiteral("%1 has no property %2").arg(typeName, column.property)
            + (close.isEmpty() ? QString()
                               : QStringLiteral("; did you mean %1.%2?").arg(typeName, close));
        return false;
    }
    if (propertyNames().contains(name)) {
        // The type stays Unknown, which lets carrier choose the interface anew for each device.
        column.property = name;
        return true;
    }
    const QString close = closestName(name, columnNames());
    error = QStringLiteral("unknown column %1").arg(name)
        + (close.isEmpty() ? QString() : QStringLiteral("; did you mean %1?").arg(close));
    return false;
}

QStringList columnNames()
{
    return generalFields() + QStringList { mountPointAlias } + spaceColumnNames() + propertyNames();
}

// The mountPoint and fs columns are left out. The result of parseColumn can be ignored because the
// names come from the very lists it accepts.
QList<Column> allColumns()
{
    QList<Column> columns;
    const QStringList names = generalFields() + propertyNames();
    for (const QString &name : names) {
        Column column;
        QString error;
        parseColumn(name, column, error);
        columns.append(column);
    }
    return columns;
}

// This tells whether the column applies, not whether its cell is filled: an unmounted storage
// still answers true for fsSize and mountPoint, though both cells are then empty.
bool hasValue(Device &device, const Column &column)
{
    if (!column.field.isEmpty()) {
        return true;
    }
    if (column.space != Column::NoSpace) {
        return device.isDeviceInterface(DeviceInterface::StorageAccess);
    }
    QMetaProperty property;
    DeviceInterface::Type type = DeviceInterface::Unknown;
    return carrier(device, column, property, type) != nullptr;
}

QString cellText(Device &device, const Column &column, const Style &style)
{
    if (!column.field.isEmpty()) {
        const QVariant value = generalValue(device, column.field);
        // Emblems and interfaces arrive as lists; their items go through printable one by one
        // before the separating commas are added.
        if (value.metaType().id() == QMetaType::QStringList) {
            QStringList items = value.toStringList();
            for (QString &item : items) {
                item = printable(item);
            }
            return items.join(QLatin1Char(','));
        }
        return printable(value.toString());
    }
    if (column.space != Column::NoSpace) {
        const qint64 value = spaceValue(device, column.space);
        if (value < 0) {
            return QString();
        }
        // A use of 75 reads 75%, or 75 in raw style. For the two sizes, either raw or bytes is
        // enough to get the plain number.
        if (column.space == Column::FsUse) {
            return style.raw ? QString::number(value) : QString::number(value) + QLatin1Char('%');
        }
        return style.raw || style.bytes ? QString::number(value) : humanSize(quint64(value));
    }
    QMetaProperty property;
    DeviceInterface::Type type = DeviceInterface::Unknown;
    DeviceInterface *iface = carrier(device, column, property, type);
    if (!iface) {
        return QString();
    }
    // The path is withheld while the storage is not accessible, whatever filePath holds at that
    // time.
    if (column.mountPoint && !iface->property("accessible").toBool()) {
        return QString();
    }
    return displayValue(type, column.property, property.read(iface), property, style);
}

// Style plays no part here: sizes are plain byte counts and fsUse% is a number such as 75, without
// the sign.
QJsonValue cellJson(Device &device, const Column &column)
{
    if (!column.field.isEmpty()) {
        const QVariant value = generalValue(device, column.field);
        if (value.metaType().id() == QMetaType::QStringList) {
            return QJsonArray::fromStringList(value.toStringList());
        }
        return value.toString();
    }
    if (column.space != Column::NoSpace) {
        const qint64 value = spaceValue(device, column.space);
        return value < 0 ? QJsonValue(QJsonValue::Null) : QJsonValue(value);
    }
    QMetaProperty property;
    DeviceInterface::Type type = DeviceInterface::Unknown;
    DeviceInterface *iface = carrier(device, column, property, type);
    if (!iface || (column.mountPoint && !iface->property("accessible").toBool())) {
        return QJsonValue::Null;
    }
    return jsonValue(property.read(iface), property);
}

bool isNumeric(const Column &column)
{
    if (column.space != Column::NoSpace) {
        return true;
    }
    // General fields leave the property empty and so are not numeric; the fs columns leave it
    // empty too, which is why they are answered first.
    if (column.property.isEmpty()) {
        return false;
    }
    if (column.type != DeviceInterface::Unknown) {
        return unitOf(column.type, column.property) != Unit::None;
    }
    // A bare name is judged without a device, so one interface that gives the property a unit
    // makes the whole column numeric.
    const QList<DeviceInterface::Type> types = interfaceTypes();
    return std::any_of(types.cbegin(), types.cend(),
        [&](DeviceInterface::Type type) { return unitOf(type, column.property) != Unit::None; });
}
}
