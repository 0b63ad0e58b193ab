#include "columnlist.h"

#include "cli.h"
#include "columns.h"
#include "deviceview.h"
#include "jsonwriter.h"
#include "textformat.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QMetaProperty>

namespace Vorlixctl
{
using Vorlix::DeviceInterface;

namespace
{
struct ColumnInfo
{
    QString name;
    QString interface; ///< the interface that has it; empty for a general field
    QString type; ///< the kind of value
    QString unit; ///< the unit symbol, empty when it has none
    QString note;
    QString section; ///< the heading it is listed under
};

QString typeText(const QMetaProperty &property)
{
    if (property.isFlagType()) {
        return QStringLiteral("flags ") + QString::fromLatin1(property.enumerator().enumName());
    }
    if (property.isEnumType()) {
        return QStringLiteral("enumeration ")
            + QString::fromLatin1(property.enumerator().enumName());
    }
    switch (property.metaType().id()) {
    case QMetaType::Bool:
        return QStringLiteral("boolean");
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return QStringLiteral("integer");
    case QMetaType::Double:
        return QStringLiteral("number");
    case QMetaType::QString:
        return QStringLiteral("text");
    case QMetaType::QStringList:
        return QStringLiteral("list of texts");
    case QMetaType::QDateTime:
        return QStringLiteral("date and time");
    case QMetaType::QUrl:
        return QStringLiteral("URL");
    default:
        break;
    }
    if (property.metaType() == QMetaType::fromType<QList<int>>()) {
        return QStringLiteral("list of integers");
    }
    return QString::fromLatin1(property.typeName());
}

QString generalNote(const QString &field)
{
    static const QHash<QString, const char *> notes {
        { QStringLiteral("udi"), "the device's UDI" },
        { QStringLiteral("name"), "the last part of the UDI" },
        { QStringLiteral("parent"), "the parent's UDI" },
        { QStringLiteral("icon"), "an icon name" },
        { QStringLiteral("emblems"), "emblem icon names" },
        { QStringLiteral("interfaces"), "the names of the interfaces the device offers" },
    };
    const char *note = notes.value(field);
    return note ? QLatin1String(note) : QString();
}

// The interface a frontend class inherits its other properties from, if any.
QString baseInterface(DeviceInterface::Type type)
{
    const QMetaObject *metaObject = frontendMetaObject(type);
    const QMetaObject *base = metaObject ? metaObject->superClass() : nullptr;
    if (!base || base == &DeviceInterface::staticMetaObject) {
        return QString();
    }
    QString name = QString::fromLatin1(base->className());
    return name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
}

QList<ColumnInfo> catalog()
{
    QList<ColumnInfo> columns;
    const QStringList general = generalFieldNames();
    for (const QString &field : general) {
        const bool list = field == QLatin1String("emblems") || field == QLatin1String("interfaces");
        columns.append(
            { field, QString(), list ? QStringLiteral("list of texts") : QStringLiteral("text"),
                QString(), generalNote(field), QStringLiteral("General") });
    }
    // Columns made from an interface's values, such as the mount point.
    QStringList properties;
    const QList<DeviceInterface::Type> types = interfaceTypes();
    for (DeviceInterface::Type type : types) {
        properties += frontendProperties(type);
    }
    const QStringList names = columnNames();
    for (const QString &name : names) {
        if (general.contains(name) || properties.contains(name)) {
            continue;
        }
        Column column;
        QString error;
        parseColumn(name, column, error);
        const bool mountPoint = column.mountPoint;
        const bool space = column.space != Column::NoSpace;
        const bool use = column.space == Column::FsUse;
        QString note;
        if (mountPoint) {
            note = QStringLiteral("StorageAccess.filePath while mounted, else empty");
        } else if (space) {
            note = use ? QStringLiteral("share of the mounted file system in use")
                : column.space == Column::FsSize
                ? QStringLiteral("size of the mounted file system")
                : QStringLiteral("bytes an unprivileged user may still take");
        }
        columns.append({ name,
            column.type == DeviceInterface::Unknown ? QString()
                                                    : DeviceInterface::typeToString(column.type),
            space ? QStringLiteral("integer") : QStringLiteral("text"),
            space ? (use ? QStringLiteral("%") : QStringLiteral("B")) : QString(), note,
            QStringLiteral("Storage") });
    }
    columns.append({ QStringLiteral("ID_SERIAL, ..."), QStringLiteral("GenericInterface"),
        QStringLiteral("text"), QString(),
        QStringLiteral("a raw property in capitals: udev's properties on the live machine"),
        QStringLiteral("Raw properties") });
    columns.append({ QStringLiteral("GenericInterface.<key>"), QStringLiteral("GenericInterface"),
        QStringLiteral("any"), QString(), QStringLiteral("any raw property"),
        QStringLiteral("Raw properties") });
    for (DeviceInterface::Type type : types) {
        const QMetaObject *metaObject = frontendMetaObject(type);
        if (!metaObject) {
            continue;
        }
        // Inherited properties are listed under the interface that declares them.
        for (int i = metaObject->propertyOffset(); i < metaObject->propertyCount(); ++i) {
            const QMetaProperty property = metaObject->property(i);
            const QString name = QString::fromLatin1(property.name());
            const QString base = baseInterface(type);
            columns.append({ name, DeviceInterface::typeToString(type), typeText(property),
                unitSymbol(unitOf(type, name)), QString(),
                DeviceInterface::typeToString(type)
                    + (base.isEmpty() ? QString()
                                      : QStringLiteral(" (and the columns of %1)").arg(base)) });
        }
    }
    return columns;
}

}

void printColumnList(bool json, bool compact)
{
    const QList<ColumnInfo> columns = catalog();
    if (json) {
        JsonWriter writer(out(), compact);
        writer.beginObject();
        writer.key(QStringLiteral("columns"));
        writer.beginArray();
        for (const ColumnInfo &column : columns) {
            if (column.type == QLatin1String("any") || column.name.contains(QLatin1Char(' '))) {
                continue; // the forms of raw property names, not names themselves
            }
            QJsonObject object;
            object.insert(QLatin1String("name"), column.name);
            object.insert(QLatin1String("interface"),
                column.interface.isEmpty() ? QJsonValue() : QJsonValue(column.interface));
            object.insert(QLatin1String("type"), column.type);
            object.insert(QLatin1String("unit"),
                column.unit.isEmpty() ? QJsonValue() : QJsonValue(column.unit));
            writer.value(object);
        }
        writer.endArray();
        writer.endObject();
        writer.finish();
        return;
    }
    qsizetype nameWidth = 0;
    qsizetype typeWidth = 0;
    for (const ColumnInfo &column : columns) {
        nameWidth = qMax(nameWidth, column.name.size());
        typeWidth = qMax(typeWidth, column.type.size());
    }
    out() << "A property is named alone (size: the first interface of the device, in the\n"
             "order below, that has it) or as Interface.property. Sizes are shown in binary\n"
             "units (K, M, G: powers of 1024), as bytes with --bytes.\n";
    QString section;
    for (const ColumnInfo &column : columns) {
        if (column.section != section) {
            section = column.section;
            out() << '\n' << section << ":\n";
        }
        QString line = QStringLiteral("  ") + column.name.leftJustified(nameWidth)
            + QStringLiteral("  ") + column.type.leftJustified(typeWidth);
        if (!column.unit.isEmpty()) {
            line += QStringLiteral("  ") + column.unit;
        }
        if (!column.note.isEmpty()) {
            line += QStringLiteral("  (") + column.note + QLatin1Char(')');
        }
        while (line.endsWith(QLatin1Char(' '))) {
            line.chop(1);
        }
        out() << line << '\n';
    }
}
}
