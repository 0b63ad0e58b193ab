#include <Vorlix/deviceinterface.h>
#include <Vorlix/private/deviceinterface_p.h>

#include <QCoreApplication>
#include <QMetaEnum>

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

const TypeDescription typeDescriptions[] = {
    { DeviceInterface::Unknown,
        QT_TRANSLATE_NOOP3("Vorlix::DeviceInterface", "Unknown", "Unknown device type") },
    { DeviceInterface::GenericInterface,
        QT_TRANSLATE_NOOP3(
            "Vorlix::DeviceInterface", "Generic Interface", "Generic Interface device type") },
    { DeviceInterface::Processor,
        QT_TRANSLATE_NOOP3("Vorlix::DeviceInterface", "Processor", "Processor device type") },
    { DeviceInterface::Block,
        QT_TRANSLATE_NOOP3("Vorlix::DeviceInterface", "Block", "Block device type") },
    { DeviceInterface::StorageAccess,
        QT_TRANSLATE_NOOP3(
            "Vorlix::DeviceInterface", "Storage Access", "Storage Access device type") },
    { DeviceInterface::StorageDrive,
        QT_TRANSLATE_NOOP3(
            "Vorlix::DeviceInterface", "Storage Drive", "Storage Drive device type") },
    { DeviceInterface::OpticalDrive,
        QT_TRANSLATE_NOOP3(
            "Vorlix::DeviceInterface", "Optical Drive", "Optical Drive device type") },
    { DeviceInterface::StorageVolume,
        QT_TRANSLATE_NOOP3(
            "Vorlix::DeviceInterface", "Storage Volume", "Storage Volume device type") },
    { DeviceInterface::OpticalDisc,
        QT_TRANSLATE_NOOP3("Vorlix::DeviceInterface", "Optical Disc", "Optical Disc device type") },
    { DeviceInterface::Camera,
        QT_TRANSLATE_NOOP3("Vorlix::DeviceInterface", "Camera", "Camera device type") },
    { DeviceInterface::PortableMediaPlayer,
        QT_TRANSLATE_NOOP3("Vorlix::DeviceInterface", "Portable Media Player",
            "Portable Media Player device type") },
    { DeviceInterface::Battery,
        QT_TRANSLATE_NOOP3("Vorlix::DeviceInterface", "Battery", "Battery device type") },
    { DeviceInterface::NetworkShare,
        QT_TRANSLATE_NOOP3(
            "Vorlix::DeviceInterface", "Network Share", "Network Share device type") },
};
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
