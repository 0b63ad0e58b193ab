#include <Vorlix/deviceinterface.h>
#include <Vorlix/private/deviceinterface_p.h>
#include <Vorlix/private/deviceinterfacetypes_p.h>

#include <QCoreApplication>
#include <QMetaEnum>
#include <QMetaMethod>

namespace Vorlix
{
DeviceInterfacePrivate::DeviceInterfacePrivate() = default;
DeviceInterfacePrivate::~DeviceInterfacePrivate() = default;

DeviceInterface::DeviceInterface(DeviceInterfacePrivate &dd, QObject *backendObject)
    : QObject(nullptr)
    , d_ptr(&dd)
{
    d_ptr->setBackendObject(backendObject);
}

DeviceInterface::~DeviceInterface()
{
    // The frontend owns its backend interface object, unless someone else deleted it first.
    delete d_ptr->backendObject();
    delete d_ptr;
}

void DeviceInterfacePrivate::relay(
    QObject *backend, const char *signal, QObject *frontend, const char *method)
{
    if (backend) {
        // SIGNAL() text: a code digit, then the signature (normalised as written here).
        const QMetaObject *meta = backend->metaObject();
        if (meta->indexOfSignal(signal + 1) >= 0
            || meta->indexOfSignal(QMetaObject::normalizedSignature(signal + 1).constData()) >= 0) {
            return;
        }
    }
    // Fails, and the object system says why in its words, naming the place of the relay.
    QObject::connect(backend, signal, frontend, method);
}

void DeviceInterface::connectNotify(const QMetaMethod &signal)
{
    QObject::connectNotify(signal);
    // Every signal the interface classes declare relays the backend's of the same signature.
    if (signal.methodIndex() < DeviceInterface::staticMetaObject.methodCount()) {
        return;
    }
    // May run in the thread of whoever connects: it reads only what construction fixed, and
    // connect() is safe from any thread.
    QObject *backend = d_ptr->backendObject();
    if (!backend) {
        return;
    }
    // A form without its defaulted arguments arrives here as the full signal.
    const QMetaObject *meta = backend->metaObject();
    const int source = meta->indexOfSignal(signal.methodSignature().constData());
    if (source >= 0) { // else the backend lacks it, as was said when this was made
        connect(backend, meta->method(source), this, signal, Qt::UniqueConnection);
    }
}

bool DeviceInterface::isValid() const
{
    return d_ptr->backendObject() != nullptr;
}

static QMetaEnum typeEnum()
{
    // Found once: the lookup by name walks the enumerators of the class.
    static const QMetaEnum types = [] {
        const QMetaObject &mo = DeviceInterface::staticMetaObject;
        return mo.enumerator(mo.indexOfEnumerator("Type"));
    }();
    return types;
}

QString DeviceInterface::typeToString(Type type)
{
    return QString::fromLatin1(typeEnum().valueToKey(type));
}

DeviceInterface::Type DeviceInterface::stringToType(const QString &type)
{
    return static_cast<Type>(typeEnum().keyToValue(type.toUtf8().constData()));
}

namespace
{
struct TypeDescription
{
    DeviceInterface::Type type;
    struct
    {
        const char *source;
        const char *comment; // the disambiguation the catalogs translate under
    } text;
};

#define VORLIX_TYPE_DESCRIPTION(Name, Description) { DeviceInterface::Name, Description },
const TypeDescription typeDescriptions[]
    = { { DeviceInterface::Unknown,
            QT_TRANSLATE_NOOP3("Vorlix::DeviceInterface", "Unknown", "Unknown device type") },
          VORLIX_INTERFACE_TYPES(VORLIX_TYPE_DESCRIPTION) };
}

QString DeviceInterface::typeDescription(Type type)
{
    for (const TypeDescription &entry : typeDescriptions) {
        if (entry.type == type) {
            return QCoreApplication::translate(
                "Vorlix::DeviceInterface", entry.text.source, entry.text.comment);
        }
    }
    return QString();
}
}
