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
        Unknown = 0, ///< no interface, or any in a query
        GenericInterface = 1, ///< all properties by key: GenericInterface
        Processor = 2, ///< a processor: Processor
        Block = 3, ///< a block device file: Block
        StorageAccess = 4, ///< mountable storage: StorageAccess
        StorageDrive = 5, ///< a storage drive: StorageDrive
        OpticalDrive = 6, ///< an optical drive: OpticalDrive
        StorageVolume = 7, ///< a partition or volume: StorageVolume
        OpticalDisc = 8, ///< a disc in an optical drive: OpticalDisc
        Camera = 9, ///< a camera: Camera
        PortableMediaPlayer = 10, ///< a media player: PortableMediaPlayer
        Battery = 12, ///< a battery: Battery
        NetworkShare = 14, ///< a network file system: NetworkShare
        Last = 0xffff, ///< above every type; no interface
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
