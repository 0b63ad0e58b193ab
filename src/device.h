#ifndef VORLIX_DEVICE_H
#define VORLIX_DEVICE_H

#include <Vorlix/deviceinterface.h>
#include <Vorlix/vorlix_export.h>

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace Vorlix
{
class DevicePrivate;
class Predicate;

/**
 * A handle on one device, named by its UDI. All handles on one UDI in one thread
 * share one record; a handle stays usable after its device is removed (it turns
 * invalid, and valid again if the device comes back).
 *
 * Handles are values and may be copied to other threads, but their properties and
 * interfaces are to be used in the thread that created them: a handle whose device was not
 * yet looked at there reads as invalid elsewhere (with one warning for that thread).
 */
class VORLIX_EXPORT Device
{
public:
    /// All devices of every backend, backends in load order.
    /// Every device of the calling thread's machine, in backend order.
    static QList<Device> allDevices();
    /// Devices offering @p type; only the children of @p parentUdi when it is not empty.
    /// The devices that offer @p type; with @p parentUdi, only the direct children of that device.
    static QList<Device> listFromType(
        const DeviceInterface::Type &type, const QString &parentUdi = QString());
    /// Devices that @p predicate matches. An invalid predicate (such as Predicate())
    /// restricts nothing: it lists every device of every backend, @p parentUdi ignored.
    /// The devices that satisfy @p predicate; with @p parentUdi, only the direct children of that
    /// device. Every device for an invalid predicate.
    static QList<Device> listFromQuery(
        const Predicate &predicate, const QString &parentUdi = QString());
    /// Devices that the predicate text matches; empty when the text does not read as a
    /// valid predicate (a syntax error, or an unknown interface as in "IS NoSuchType").
    /// As above, with the predicate in its text form (Predicate::fromString); no device for a text
    /// that does not read as a valid predicate.
    static QList<Device> listFromQuery(
        const QString &predicate, const QString &parentUdi = QString());
    /// The device whose storage access is mounted at the longest mount point holding @p path.
    /// The storage access whose mount point holds @p path (the deepest one); an invalid device when
    /// none does.
    static Device storageAccessFromPath(const QString &path);

    /// A handle on the device @p udi of the calling thread's registry; invalid while the machine
    /// has no such device.
    explicit Device(const QString &udi = QString());
    /// Another handle on the same device.
    Device(const Device &device);
    /// Takes over the record of @p other, which may then only be assigned to or destroyed.
    /// Takes the handle of @p other.
    Device(Device &&other) noexcept
        : d(std::exchange(other.d, nullptr))
    {
    }
    /// Releases the handle; the device itself stays.
    ~Device();
    /// Makes this a handle on the device of @p device.
    Device &operator=(const Device &device);
    /// Takes the handle of @p other.
    Device &operator=(Device &&other) noexcept
    {
        Device moved(std::move(other));
        swap(moved);
        return *this;
    }
    /// Exchanges the devices of this handle and @p other.
    void swap(Device &other) noexcept { std::swap(d, other.d); }

    /**
     * True when both handles share one record (the same UDI, in the same thread), or when
     * neither is valid: all invalid handles are alike, as their properties are. Validity
     * follows the device, so two handles can become equal or unequal as devices come and go.
     */
    /// Whether both handles name the same device (UDI).
    bool operator==(const Device &other) const;
    /// Whether the handles name different devices.
    bool operator!=(const Device &other) const { return !operator==(other); }

    /// Whether the machine has the device now; false once it is removed.
    bool isValid() const;
    /// The device's unique identifier, such as "/org/vorlix/udev/sda1".
    QString udi() const;
    /// The UDI of the device this one belongs to; empty for a root device.
    QString parentUdi() const;
    /// The device this one belongs to (invalid for a root device).
    Device parent() const;
    /// The maker, as the backend names it; may be empty.
    QString vendor() const;
    /// The product name, as the backend names it; may be empty.
    QString product() const;
    /// The name of an icon for the device, from the freedesktop.org icon naming specification.
    QString icon() const;
    /// Names of emblem icons for the device's state, such as "emblem-mounted".
    QStringList emblems() const;
    /// A name to show users: the description, or the product when there is none.
    QString displayName() const;
    /// A translated description of the device for users.
    QString description() const;

    /// Whether the device offers the interface @p type.
    bool isDeviceInterface(const DeviceInterface::Type &type) const;
    /// The interface of @p type, owned by the device record; null when the device lacks it.
    /// The device's interface @p type, owned by the device's record and shared by all its handles;
    /// null if the device does not offer it.
    DeviceInterface *asDeviceInterface(const DeviceInterface::Type &type);
    /// As above.
    const DeviceInterface *asDeviceInterface(const DeviceInterface::Type &type) const;

    /// The interface as its class (for instance as<Vorlix::Battery>()), or null.
    template<class DevIface>
    /// The device's interface DevIface (for instance as<StorageAccess>()), or null.
    DevIface *as()
    {
        return qobject_cast<DevIface *>(asDeviceInterface(DevIface::deviceInterfaceType()));
    }
    template<class DevIface>
    /// As above.
    const DevIface *as() const
    {
        return qobject_cast<const DevIface *>(asDeviceInterface(DevIface::deviceInterfaceType()));
    }

    template<class DevIface>
    /// Whether the device offers the interface DevIface.
    bool is() const
    {
        return isDeviceInterface(DevIface::deviceInterfaceType());
    }

private:
    /// Takes over a reference the registry took on @p record.
    explicit Device(DevicePrivate *record) noexcept
        : d(record)
    {
    }

    DevicePrivate *d; // shared, reference-counted record; never null
    friend class DeviceManagerPrivate;
    friend class DevicePrivate;
};

inline void swap(Device &first, Device &second) noexcept
{
    first.swap(second);
}
}

// A handle is one pointer: lists move it with memcpy instead of counting references.
Q_DECLARE_TYPEINFO(Vorlix::Device, Q_RELOCATABLE_TYPE);

#endif
