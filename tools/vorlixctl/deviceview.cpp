/*
 * Reads devices through Qt's meta-object system and renders what it finds as text or JSON. The
 * order of the DeviceInterface::Type enumeration, taken from interfaceTypes, sets the order of
 * names and text sections. formatValue and jsonValue are parallel renderers that share the helpers
 * for enumerations, flags and lists, so a value type added to one usually needs a place in the
 * other. detailsText and deviceDetails build on them through interfaceProperties, while
 * formatArguments uses formatValue for the arguments of a caught signal. GenericInterface stays
 * out of the per-interface parts, and its map is shown apart as raw properties.
 */
#include "deviceview.h"

#include "textformat.h"

#include <Vorlix/Battery>
#include <Vorlix/Block>
#include <Vorlix/Camera>
#include <Vorlix/GenericInterface>
#include <Vorlix/NetworkShare>
#include <Vorlix/OpticalDisc>
#include <Vorlix/OpticalDrive>
#include <Vorlix/PortableMediaPlayer>
#include <Vorlix/Processor>
#include <Vorlix/StorageAccess>
#include <Vorlix/StorageDrive>
#include <Vorlix/StorageVolume>

#include <QDateTime>
#include <QJsonArray>
#include <QMetaEnum>
#include <QSequentialIterable>
#include <QUrl>

#include <cmath>
#include <cstring>

namespace Vorlixctl
{
using Vorlix::DeviceInterface;

// The list is read from the meta-enum, so it follows the enumeration without a second list to
// maintain. Unknown has to be left out because other functions use it to mean "no match" or "any
// type".
QList<DeviceInterface::Type> interfaceTypes()
{
    QList<DeviceInterface::Type> types;
    const QMetaEnum typeEnum = QMetaEnum::fromType<DeviceInterface::Type>();
    for (int i = 0; i < typeEnum.keyCount(); ++i) {
        const auto type = static_cast<DeviceInterface::Type>(typeEnum.value(i));
        if (type != DeviceInterface::Unknown && type != DeviceInterface::Last) {
            types.append(type);
        }
    }
    return types;
}

// The match is exact and case-sensitive. Unknown is the failure answer that parseColumn and
// interfaceProperties test for.
DeviceInterface::Type interfaceType(const QString &name)
{
    // DeviceInterface::stringToType answers -1, which is no Type, for an unknown name.
    const QList<DeviceInterface::Type> types = interfaceTypes();
    for (DeviceInterface::Type type : types) {
        if (DeviceInterface::typeToString(type) == name) {
            return type;
        }
    }
    return DeviceInterface::Unknown;
}

QStringList interfaceNames(const Vorlix::Device &device)
{
    QStringList names;
    const QList<DeviceInterface::Type> types = interfaceTypes();
    for (DeviceInterface::Type type : types) {
        if (device.isDeviceInterface(type)) {
            names.append(DeviceInterface::typeToString(type));
        }
    }
    return names;
}

// Null means the type has no named properties to offer, as with GenericInterface. A further
// interface type needs a case here before its properties can become columns.
const QMetaObject *frontendMetaObject(DeviceInterface::Type type)
{
    switch (type) {
    case DeviceInterface::Processor:
        return &Vorlix::Processor::staticMetaObject;
    case DeviceInterface::Block:
        return &Vorlix::Block::staticMetaObject;
    case DeviceInterface::StorageAccess:
        return &Vorlix::StorageAccess::staticMetaObject;
    case DeviceInterface::StorageDrive:
        return &Vorlix::StorageDrive::staticMetaObject;
    case DeviceInterface::OpticalDrive:
        return &Vorlix::OpticalDrive::staticMetaObject;
    case DeviceInterface::StorageVolume:
        return &Vorlix::StorageVolume::staticMetaObject;
    case DeviceInterface::OpticalDisc:
        return &Vorlix::OpticalDisc::staticMetaObject;
    case DeviceInterface::Camera:
        return &Vorlix::Camera::staticMetaObject;
    case DeviceInterface::PortableMediaPlayer:
        return &Vorlix::PortableMediaPlayer::staticMetaObject;
    case DeviceInterface::Battery:
        return &Vorlix::Battery::staticMetaObject;
    case DeviceInterface::NetworkShare:
        return &Vorlix::NetworkShare::staticMetaObject;
    default:
        return nullptr;
    }
}

QStringList frontendProperties(DeviceInterface::Type type)
{
    QStringList names;
    const QMetaObject *metaObject = frontendMetaObject(type);
    if (!metaObject) {
        return names;
    }
    // Qt numbers inherited properties before a class's own. Starting at the count of
    // DeviceInterface skips the common base but keeps what a class inherits from another interface
    // class in between.
    for (int i = DeviceInterface::staticMetaObject.propertyCount(); i < metaObject->propertyCount();
         ++i) {
        names.append(QString::fromLatin1(metaObject->property(i).name()));
    }
    return names;
}

namespace
{
bool isEnumeration(const QVariant &value)
{
    return value.metaType().flags().testFlag(QMetaType::IsEnumeration);
}

// Enumerations and QFlags travel in variants of their own types; read their bits directly
// rather than rely on a registered conversion.
qlonglong enumNumber(const QVariant &value)
{
    const void *data = value.constData();
    // The size picks the integer to copy into, and memcpy avoids reading the storage through a
    // pointer of another type. The integers are signed, so a one-byte 0xFF becomes -1.
    switch (value.metaType().sizeOf()) {
    case 1: {
        qint8 v;
        std::memcpy(&v, data, 1);
        return v;
    }
    case 2: {
        qint16 v;
        std::memcpy(&v, data, 2);
        return v;
    }
    case 4: {
        qint32 v;
        std::memcpy(&v, data, 4);
        return v;
    }
    case 8: {
        qint64 v;
        std::memcpy(&v, data, 8);
        return v;
    }
    default:
        return value.toLongLong();
    }
}

// The meta-enum behind a value: the property's, or the one its type was declared with.
QMetaEnum metaEnumFor(const QVariant &value, const QMetaProperty &property)
{
    // The property is asked first because it knows its enumeration even when the variant holds a
    // plain integer.
    if (property.isValid() && property.isEnumType()) {
        return property.enumerator();
    }
    if (!isEnumeration(value)) {
        return QMetaEnum();
    }
    const QMetaObject *scope = value.metaType().metaObject();
    // An enumeration type unknown to the meta-object system has no scope. The invalid result makes
    // the callers print the number instead.
    if (!scope) {
        return QMetaEnum();
    }
    const QByteArray typeName = value.metaType().name();
    // The scope is cut off, as the lookup wants the bare name: Vorlix::DeviceInterface::Type
    // becomes Type. Without a colon lastIndexOf gives -1, and the whole name is kept.
    const QByteArray enumName = typeName.mid(typeName.lastIndexOf(':') + 1);
    const int index = scope->indexOfEnumerator(enumName.constData());
    return index < 0 ? QMetaEnum() : scope->enumerator(index);
}

// Set keys of a flags value; several keys of one bit (aliases) are all named.
QStringList flagKeys(const QMetaEnum &metaEnum, qlonglong number)
{
    QStringList keys;
    qlonglong covered = 0;
    for (int i = 0; i < metaEnum.keyCount(); ++i) {
        const qlonglong bits = metaEnum.value(i);
        // A key of value 0 would match every number, so it is skipped. A key of several bits needs
        // all of them set and is then listed beside the keys of its single bits: with keys 1, 2
        // and 3, the number 3 names all three.
        if (bits != 0 && (number & bits) == bits) {
            keys.append(QString::fromLatin1(metaEnum.key(i)));
            covered |= bits;
        }
    }
    // Bits that no key covers are kept as one number. With keys 1 and 2, the number 5 gives the
    // key of 1 and then 4.
    if (number & ~covered) {
        keys.append(QString::number(number & ~covered));
    }
    return keys;
}

// flagKeys returns an empty list for 0, which would print as nothing, so the text form takes the
// enumeration's own zero key or the word none.
QString zeroFlagKey(const QMetaEnum &metaEnum)
{
    const char *key = metaEnum.valueToKey(0);
    return key ? QString::fromLatin1(key) : QStringLiteral("none");
}

bool isList(const QVariant &value)
{
    const int id = value.metaType().id();
    // Both types hold sequences of characters or bytes; they are ruled out first so that they are
    // shown whole and not split into items.
    if (id == QMetaType::QString || id == QMetaType::QByteArray) {
        return false;
    }
    return id == QMetaType::QStringList || id == QMetaType::QVariantList
        || QMetaType::canView(value.metaType(), QMetaType::fromType<QSequentialIterable>());
}

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}
}

// The order of the tests matters: enumerations are handled before the switch on type ids and the
// generic conversion, so that they show their keys where these are known. An invalid variant reads
// (none), which keeps it apart from an empty string.
QString formatValue(const QVariant &value, const QMetaProperty &property)
{
    if (!value.isValid()) {
        return QStringLiteral("(none)");
    }
    const QMetaEnum metaEnum = metaEnumFor(value, property);
    if (metaEnum.isValid()) {
        const qlonglong number = enumNumber(value);
        if (metaEnum.isFlag()) {
            return number == 0 ? zeroFlagKey(metaEnum)
                               : flagKeys(metaEnum, number).join(QLatin1Char('|'));
        }
        const char *key = metaEnum.valueToKey(int(number));
        // A value the enumeration does not list is shown as its number.
        return key ? QString::fromLatin1(key) : QString::number(number);
    }
    if (isEnumeration(value)) {
        return QString::number(enumNumber(value)); // an enumeration without a meta-enum
    }
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QDateTime: {
        const QDateTime time = value.toDateTime();
        return time.isValid() ? time.toString(Qt::ISODate) : QStringLiteral("(invalid)");
    }
    case QMetaType::QUrl:
        return value.toUrl().toString();
    case QMetaType::QString:
        return printable(value.toString());
    case QMetaType::QStringList: {
        QStringList items = value.toStringList();
        for (QString &item : items) {
            // The quotes keep an empty item, or one with a comma in it, recognizable: the items a
            // and an empty string print as {'a', ''}.
            item = QLatin1Char('\'') + printable(item) + QLatin1Char('\'');
        }
        return QLatin1Char('{') + items.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    default:
        break;
    }
    // Other sequences are formatted item by item through this same function, so nested lists work:
    // the numbers 1 and 2 print as {1, 2}. Items are passed without the property, so an
    // enumeration among them is named through its own type.
    if (isList(value)) {
        QStringList items;
        const QSequentialIterable iterable = value.value<QSequentialIterable>();
        for (const QVariant &item : iterable) {
            items.append(formatValue(item));
        }
        return QLatin1Char('{') + items.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    return value.toString();
}

// Follows the steps of formatValue, but keeps structure: flags and lists become arrays, and
// missing values become null. Strings do not go through printable, since escaping is left to the
// JSON writer.
QJsonValue jsonValue(const QVariant &value, const QMetaProperty &property)
{
    if (!value.isValid()) {
        return QJsonValue::Null;
    }
    const QMetaEnum metaEnum = metaEnumFor(value, property);
    if (metaEnum.isValid()) {
        const qlonglong number = enumNumber(value);
        if (metaEnum.isFlag()) {
            // No set flag gives an empty array, where the text form prints the zero key.
            return QJsonArray::fromStringList(
                number == 0 ? QStringList() : flagKeys(metaEnum, number));
        }
        const char *key = metaEnum.valueToKey(int(number));
        return key ? QJsonValue(QString::fromLatin1(key)) : QJsonValue(double(number));
    }
    if (isEnumeration(value)) {
        return QJsonValue(qint64(enumNumber(value)));
    }
    switch (value.metaType().id()) {
    case QMetaType::QDateTime: {
        const QDateTime time = value.toDateTime();
        return time.isValid() ? QJsonValue(time.toString(Qt::ISODate)) : QJsonValue::Null;
    }
    case QMetaType::QUrl:
        return value.toUrl().toString();
    case QMetaType::QStringList:
        return QJsonArray::fromStringList(value.toStringList());
    default:
        break;
    }
    // This recursion comes before fromVariant so that enumerations, dates and non-finite numbers
    // inside a list get the same treatment as single values.
    if (isList(value)) {
        QJsonArray items;
        const QSequentialIterable iterable = value.value<QSequentialIterable>();
        for (const QVariant &item : iterable) {
            items.append(jsonValue(item));
        }
        return items;
    }
    const int id = value.metaType().id();
    if ((id == QMetaType::Double || id == QMetaType::Float) && !std::isfinite(value.toDouble())) {
        // JSON has no NaN or infinity; null says "no number" to every reader.
        return QJsonValue::Null;
    }
    const QJsonValue plain = QJsonValue::fromVariant(value);
    // Where fromVariant has nothing better than null, the value's text is used, even if empty.
    // Null is thus kept for values that are absent, invalid or not finite.
    return plain.isNull() ? QJsonValue(value.toString()) : plain;
}

// The switch has no default case, so a compiler can warn when an enumerator is added without a
// name here. A number outside the enumeration reaches the last return.
QString errorName(Vorlix::ErrorType error)
{
    switch (error) {
    case Vorlix::NoError:
        return QStringLiteral("NoError");
    case Vorlix::NotAuthorized:
        return QStringLiteral("NotAuthorized");
    case Vorlix::DeviceBusy:
        return QStringLiteral("DeviceBusy");
    case Vorlix::OperationFailed:
        return QStringLiteral("OperationFailed");
    case Vorlix::UserCanceled:
        return QStringLiteral("UserCanceled");
    case Vorlix::NotSupported:
        return QStringLiteral("NotSupported");
    case Vorlix::DaemonUnavailable:
        return QStringLiteral("DaemonUnavailable");
    case Vorlix::TimedOut:
        return QStringLiteral("TimedOut");
    }
    return QStringLiteral("unknown error");
}

// Finds the enumeration property that a signal announces, so that formatArguments can name the
// value in the first argument. An invalid property means there is none, which is also the answer
// for a signal without parameters.
QMetaProperty notifiedEnumeration(const QMetaMethod &signal)
{
    const QMetaObject *metaObject = signal.enclosingMetaObject();
    if (!metaObject || signal.parameterCount() == 0) {
        return QMetaProperty();
    }
    // By name: a signal with a defaulted argument has a clone, and either may be the one
    // caught.
    for (int i = 0; i < metaObject->propertyCount(); ++i) {
        const QMetaProperty property = metaObject->property(i);
        if (property.isEnumType() && property.hasNotifySignal()
            && property.notifySignal().name() == signal.name()) {
            return property;
        }
    }
    return QMetaProperty();
}

QString formatArguments(const QMetaMethod &signal, void **arguments)
{
    QStringList texts;
    const QMetaProperty notified = notifiedEnumeration(signal);
    for (int i = 0; i < signal.parameterCount(); ++i) {
        // The array has the layout of a Qt meta-call: entry 0 is for the return value, so
        // parameter 0 is found at index 1. Each pointer must refer to a live object of the
        // declared parameter type, which the variant copies.
        const QVariant value(signal.parameterMetaType(i), arguments[i + 1]);
        // Only the first argument is taken as the property's new value. This test precedes the
        // type tests so that an enumeration sent as a plain integer is still named.
        if (i == 0 && notified.isValid()) {
            texts.append(formatValue(value, notified));
        } else if (value.metaType() == QMetaType::fromType<QMap<QString, int>>()) {
            // A property-change map: name each change kind.
            const QMetaEnum kinds = QMetaEnum::fromType<Vorlix::GenericInterface::PropertyChange>();
            const QMap<QString, int> changes = value.value<QMap<QString, int>>();
            QStringList entries;
            // QMap iterates in key order, so the entries come out sorted by property name. A
            // change kind without a key is shown as its number.
            for (auto it = changes.cbegin(); it != changes.cend(); ++it) {
                const char *kind = kinds.valueToKey(it.value());
                entries.append(printable(it.key()) + QStringLiteral(": ")
                    + (kind ? QString::fromLatin1(kind) : QString::number(it.value())));
            }
            texts.append(QLatin1Char('{') + entries.join(QStringLiteral(", ")) + QLatin1Char('}'));
        } else if (value.metaType().id() == QMetaType::QString) {
            texts.append(quoted(printable(value.toString())));
        } else if (value.metaType() == QMetaType::fromType<Vorlix::ErrorType>()) {
            texts.append(errorName(value.value<Vorlix::ErrorType>()));
        } else if (value.metaType().id() == QMetaType::QVariant) {
            // An action's error data: nothing on success, else the daemon's text.
            const QVariant data = value.value<QVariant>();
            // Text is quoted, so a message that happens to read (none) stays distinct from the
            // absence of data.
            texts.append(!data.isValid() ? QStringLiteral("(none)")
                    : data.metaType().id() == QMetaType::QString
                    ? quoted(printable(data.toString()))
                    : formatValue(data));
        } else {
            texts.append(formatValue(value));
        }
    }
    return texts.join(QStringLiteral(", "));
}

namespace
{
// Vorlix::StorageDrive is cut to StorageDrive and looked up as a type name. This relies on the
// classes being named like their types; a class without such a type gives Unknown.
DeviceInterface::Type typeOfClass(const QMetaObject *metaObject)
{
    QString name = QString::fromLatin1(metaObject->className());
    name = name.mid(name.lastIndexOf(QLatin1Char(':')) + 1);
    return interfaceType(name);
}
}

// Reads the values at the time of the call, and keeps each meta-property beside its value so that
// enumerations can still be named later. The list is empty if the device does not offer the
// interface.
QList<PropertyReading> interfaceProperties(Vorlix::Device &device, DeviceInterface::Type type)
{
    QList<PropertyReading> readings;
    DeviceInterface *iface = device.asDeviceInterface(type);
    if (!iface) {
        return readings;
    }
    const QMetaObject *metaObject = iface->metaObject();
    for (int i = DeviceInterface::staticMetaObject.propertyCount(); i < metaObject->propertyCount();
         ++i) {
        const QMetaObject *declaring = metaObject;
        // propertyOffset is the index of the first property a class declares itself, so the climb
        // ends at the declaring class. If a class starts at 8 and its base at 2, index 5 moves up
        // once and stops at the base. The loop starts past DeviceInterface's own properties, so it
        // ends before reaching that class.
        while (declaring->propertyOffset() > i) {
            declaring = declaring->superClass();
        }
        if (declaring != metaObject) {
            const DeviceInterface::Type base = typeOfClass(declaring);
            // An inherited property is left to the section of the interface that declares it,
            // which avoids showing it twice. If the device does not offer that interface, the
            // property stays here and is not lost.
            if (base != DeviceInterface::Unknown && device.isDeviceInterface(base)) {
                continue;
            }
        }
        const QMetaProperty property = metaObject->property(i);
        readings.append({ QString::fromLatin1(property.name()), property.read(iface), property });
    }
    return readings;
}

namespace
{
// A device without GenericInterface gives an empty map, so callers can loop over the result
// without a check.
QMap<QString, QVariant> rawProperties(Vorlix::Device &device)
{
    const auto *generic = device.as<Vorlix::GenericInterface>();
    return generic ? generic->allProperties() : QMap<QString, QVariant>();
}
}

// Needs nothing but a const device, as no interface object is fetched; deviceDetails starts from
// this object and adds the values of the interfaces.
QJsonObject deviceSummary(const Vorlix::Device &device)
{
    QJsonObject object;
    object.insert(QLatin1String("udi"), device.udi());
    object.insert(QLatin1String("valid"), device.isValid());
    object.insert(QLatin1String("parentUdi"), device.parentUdi());
    object.insert(QLatin1String("vendor"), device.vendor());
    object.insert(QLatin1String("product"), device.product());
    object.insert(QLatin1String("description"), device.description());
    object.insert(QLatin1String("displayName"), device.displayName());
    object.insert(QLatin1String("icon"), device.icon());
    object.insert(QLatin1String("emblems"), QJsonArray::fromStringList(device.emblems()));
    object.insert(QLatin1String("interfaces"), QJsonArray::fromStringList(interfaceNames(device)));
    return object;
}

QJsonObject deviceDetails(Vorlix::Device &device)
{
    QJsonObject object = deviceSummary(device);
    QJsonObject perInterface;
    const QList<DeviceInterface::Type> types = interfaceTypes();
    for (DeviceInterface::Type type : types) {
        // The properties of GenericInterface are a map of raw values with no classes behind them,
        // so they go under genericProperties below.
        if (type == DeviceInterface::GenericInterface || !device.isDeviceInterface(type)) {
            continue;
        }
        QJsonObject properties;
        const QList<PropertyReading> readings = interfaceProperties(device, type);
        for (const PropertyReading &reading : readings) {
            properties.insert(reading.name, jsonValue(reading.value, reading.property));
        }
        // An interface that yields no readings still appears, with an empty object, so the keys
        // match the interfaces the device offers.
        perInterface.insert(DeviceInterface::typeToString(type), properties);
    }
    object.insert(QLatin1String("properties"), perInterface);
    QJsonObject raw;
    const QMap<QString, QVariant> map = rawProperties(device);
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        // Raw values have no meta-property, so an enumeration among them can be named only through
        // its own type.
        raw.insert(it.key(), jsonValue(it.value()));
    }
    object.insert(QLatin1String("genericProperties"), raw);
    return object;
}

namespace
{
void appendSection(QString &text, const QString &title, const QList<QPair<QString, QString>> &rows)
{
    text += title + QLatin1Char('\n');
    // The longest label sets the width, so the values line up. With parent (6) and description
    // (11) the width is 11 and both labels are padded to 13: the colon takes one place and at
    // least one space follows.
    qsizetype width = 0;
    for (const auto &row : rows) {
        width = qMax(width, row.first.size());
    }
    for (const auto &row : rows) {
        const QString label = row.first + QLatin1Char(':');
        text += QStringLiteral("  ") + label.leftJustified(width + 2) + row.second
            + QLatin1Char('\n');
    }
}
}

QString displayValue(DeviceInterface::Type type, const QString &name, const QVariant &value,
    const QMetaProperty &property, const Style &style, bool bothSizes)
{
    // Raw style drops the unit, which sends the value down the same path as a property that has
    // none.
    const Unit unit = style.raw ? Unit::None : unitOf(type, name);
    if (unit == Unit::None) {
        return formatValue(value, property);
    }
    const QString text = withUnit(value, unit, style.bytes);
    // The exact count is added once a size reaches 1024: 2048 gets (2048 bytes) after its scaled
    // form, while 512 does not. With style.bytes it is left out, since the count itself was asked
    // for.
    if (unit == Unit::Bytes && bothSizes && !style.bytes && value.toULongLong() >= 1024) {
        return text + QStringLiteral(" (") + value.toString() + QStringLiteral(" bytes)");
    }
    return text;
}

// The text counterpart of deviceDetails: general fields first, then a section per interface, then
// the raw properties, with a blank line between sections.
QString detailsText(Vorlix::Device &device, const Style &style)
{
    QString text;
    const QString none = QStringLiteral("(none)");
    QStringList emblems = device.emblems();
    for (QString &emblem : emblems) {
        emblem = printable(emblem);
    }
    appendSection(text, printable(device.udi()),
        { { QStringLiteral("parent"), printable(device.parentUdi()) },
            { QStringLiteral("vendor"), printable(device.vendor()) },
            { QStringLiteral("product"), printable(device.product()) },
            { QStringLiteral("description"), printable(device.description()) },
            { QStringLiteral("icon"), printable(device.icon()) },
            { QStringLiteral("emblems"),
                emblems.isEmpty() ? none : emblems.join(QStringLiteral(", ")) },
            { QStringLiteral("interfaces"), interfaceNames(device).join(QStringLiteral(", ")) } });
    const QList<DeviceInterface::Type> types = interfaceTypes();
    for (DeviceInterface::Type type : types) {
        if (type == DeviceInterface::GenericInterface || !device.isDeviceInterface(type)) {
            continue;
        }
        QList<QPair<QString, QString>> rows;
        const QList<PropertyReading> readings = interfaceProperties(device, type);
        for (const PropertyReading &reading : readings) {
            // The last argument asks for both forms of a size. cellText leaves it out, so a table
            // cell and this view can show the same property differently.
            rows.append({ reading.name,
                displayValue(type, reading.name, reading.value, reading.property, style, true) });
        }
        text += QLatin1Char('\n');
        appendSection(text, DeviceInterface::typeToString(type), rows);
    }
    QList<QPair<QString, QString>> rows;
    const QMap<QString, QVariant> map = rawProperties(device);
    // The rows follow the key order of the map. No interface type goes with a raw key, so there is
    // no unit to look up and formatValue is used directly.
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        rows.append({ printable(it.key()), formatValue(it.value()) });
    }
    text += QLatin1Char('\n');
    // This heading is printed even when the device has no raw properties, unlike the interface
    // sections, which appear just for interfaces it offers.
    appendSection(text, QStringLiteral("GenericInterface (raw properties)"), rows);
    return text;
}
}
