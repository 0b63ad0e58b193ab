#ifndef VORLIX_QML_PROPERTYCACHE_H
#define VORLIX_QML_PROPERTYCACHE_H

#include <QHash>
#include <QObject>
#include <QVariant>
#include <QtQml/qqml.h>

namespace Vorlix::Qml
{
/**
 * Base of the module's objects whose properties mirror a device: each notifying property
 * keeps the value last read, and refresh() reads them all again, emitting the notify signal
 * of exactly those that changed. QML bindings then see changes however the library learnt
 * of them (an interface's own signal, a generic property change, a plug or an unplug),
 * without a property of their own for each source.
 */
class PropertyCache : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    using QObject::QObject;

public Q_SLOTS:
    /// Reads every notifying property again; emits the notify signals of those that changed.
    void refresh();

protected:
    /// The current value of property @p name, as the device has it now.
    virtual QVariant readValue(const char *name) const = 0;

    template<typename T>
    T cached(const char *name) const
    {
        return m_values.value(name).template value<T>();
    }

private:
    QHash<QByteArray, QVariant> m_values;
};
}

#endif
