#ifndef VORLIXCTL_DEVICEVIEW_H
#define VORLIXCTL_DEVICEVIEW_H

#include "cli.h"

#include <Vorlix/Device>
#include <Vorlix/vorlixglobal.h>

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMetaProperty>
#include <QString>
#include <QVariant>

// How vorlixctl shows devices and values: one text form for people, one JSON form for
// scripts. Interface properties are read through the meta-object system, so every
// property a frontend declares is shown without the tool knowing the class.

namespace Vorlixctl
{
/// The interface types in enumeration order, without Unknown and Last.
QList<Vorlix::DeviceInterface::Type> interfaceTypes();
/// The interface type named exactly @p name (Unknown for no name, never an invalid value).
Vorlix::DeviceInterface::Type interfaceType(const QString &name);
/// The names of the types @p device offers, in enumeration order.
QStringList interfaceNames(const Vorlix::Device &device);
/// The meta-object of the frontend class of @p type; null for Unknown and GenericInterface.
const QMetaObject *frontendMetaObject(Vorlix::DeviceInterface::Type type);
/// The properties a frontend declares itself and through its bases, DeviceInterface's excluded.
QStringList frontendProperties(Vorlix::DeviceInterface::Type type);

/// A value as text: enumerators and flags by key, lists in braces, dates in ISO 8601;
/// texts with control characters escaped.
QString formatValue(const QVariant &value, const QMetaProperty &property = QMetaProperty());
/// formatValue with the unit of the property @p name of @p type, as @p style asks; sizes
/// in details show both forms ("931.5G (1000204886016 bytes)") with @p bothSizes.
QString displayValue(Vorlix::DeviceInterface::Type type, const QString &name, const QVariant &value,
    const QMetaProperty &property, const Style &style, bool bothSizes = false);
QJsonValue jsonValue(const QVariant &value, const QMetaProperty &property = QMetaProperty());
/// The library's name of an error code (NotAuthorized, ...), as docs/actions.md lists them.
QString errorName(Vorlix::ErrorType error);
/// The enumeration property whose change @p signal notifies (its first argument is the
/// new value, as a plain number); invalid when there is none.
QMetaProperty notifiedEnumeration(const QMetaMethod &signal);
/// Formats the arguments of a signal emission, given as the raw argument pointers;
/// the new value of an enumeration property by its enumerator's name.
QString formatArguments(const QMetaMethod &signal, void **arguments);

struct PropertyReading
{
    QString name;
    QVariant value;
    QMetaProperty property;
};

/**
 * The meta-object properties of @p device's interface of @p type. Properties a frontend
 * inherits from another interface type that the device offers too are left to that type.
 */
QList<PropertyReading> interfaceProperties(
    Vorlix::Device &device, Vorlix::DeviceInterface::Type type);

/// The general fields every JSON device object carries.
QJsonObject deviceSummary(const Vorlix::Device &device);
/// deviceSummary plus every interface's properties and the raw generic properties.
QJsonObject deviceDetails(Vorlix::Device &device);
/// The general fields, each interface with its properties, then the raw properties.
QString detailsText(Vorlix::Device &device, const Style &style);
}

#endif
