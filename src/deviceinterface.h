#ifndef VORLIX_DEVICEINTERFACE_H
#define VORLIX_DEVICEINTERFACE_H

#include <Vorlix/vorlix_export.h>

#include <QObject>

namespace Vorlix
{
class Device;
class DevicePrivate;
class DeviceInterfacePrivate;

/**
 * Base of the twelve interface classes a Device hands out. Objects are created and
 * owned by the device record; callers never construct or delete them. Once the
 * backend object behind an interface is gone, isValid() is false and every getter
 * answers its documented default.
 */
class VORLIX_EXPORT DeviceInterface : public QObject
{
    Q_OBJECT
public:
    // A fixed underlying type: stringToType answers -1, which is no enumerator.
    /// The interface types a device may offer; each has its class of the same name.
    enum Type : int {
        Unknown = 0,
        GenericInterface = 1,
        Processor = 2,
        Block = 3,
        StorageAccess = 4,
        StorageDrive = 5,
        OpticalDrive = 6,
        StorageVolume = 7,
        OpticalDisc = 8,
        Camera = 9,
        PortableMediaPlayer = 10,
        Battery = 12,
        NetworkShare = 14,
        Last = 0xffff
    };
    Q_ENUM(Type)

    /// Destroys the interface; the device's record owns it.
    ~DeviceInterface() override;

    /// True while the backend interface object exists.
    /// Whether the backend object behind the interface still exists.
    bool isValid() const;

    /// The enumerator name of @p type ("Battery"); empty for a number that is no enumerator.
    /// The name of @p type ("StorageAccess", ...); empty for a value that is no type.
    static QString typeToString(Type type);
    /// The type named exactly (case-sensitively) @p type, or -1 for no type name.
    /// The type named @p type, or -1 for a name that is none.
    static Type stringToType(const QString &type);
    /// The translated description of @p type ("Storage Access"); empty for Last and
    /// non-enumerators.
    /// A translated description of @p type for users.
    static QString typeDescription(Type type);

protected:
    /// For derived classes: @p dd is their private part, @p backendObject the backend
    /// object they read.
    DeviceInterface(DeviceInterfacePrivate &dd, QObject *backendObject);

    /// Relays the backend's notification from the first connection to it on.
    void connectNotify(const QMetaMethod &signal) override;

    /// The private part, shared with the derived classes.
    DeviceInterfacePrivate *d_ptr;
    Q_DECLARE_PRIVATE(DeviceInterface)

private:
    Q_DISABLE_COPY(DeviceInterface)
    friend class DevicePrivate;
};
}

#endif
