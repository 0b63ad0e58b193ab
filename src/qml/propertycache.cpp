/*
 * Compares each notifying property with its stored copy and announces the differences; readValue()
 * of the derived class supplies the values.
 */
#include "propertycache.h"

#include <QMetaProperty>

namespace Vorlix::Qml
{
void PropertyCache::refresh()
{
    const QMetaObject *meta = metaObject();
    // Starts after QObject's own properties, so objectName is left out.
    for (int i = QObject::staticMetaObject.propertyCount(); i < meta->propertyCount(); ++i) {
        const QMetaProperty property = meta->property(i);
        if (!property.hasNotifySignal() || property.isConstant()) {
            continue;
        }
        QVariant value = readValue(property.name());
        if (!value.isValid()) {
            value = QVariant(property.metaType()); // the type's default: no such value now
        }
        QVariant &slot = m_values[property.name()];
        if (slot.isValid() && slot == value) {
            continue;
        }
        // Stored before the signal goes out, so handlers read the new value.
        slot = std::move(value);
        property.notifySignal().invoke(this);
    }
}
}
