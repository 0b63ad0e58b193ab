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
    static QList<Device> allDevices();
    /// Devices offering @p type; only the children of @p parentUdi when it is not empty.
    static QList<Device> listFromType(
        const DeviceInterface::Type &type, const QString &parentUdi = QString());
    /// Devices that @p predicate matches. An invalid predicate (such as Predicate())
    /// restricts nothing: it lists every device of every backend, @p parentUdi ignored.
    static QList<Device> listFromQuery(
        const Predicate &predicate, const QString &parentUdi = QString());
    /// Devices that the predicate text matches; empty when the text does not read as a
    /// valid predicate (a syntax error, or an unknown interface as in "IS NoSuchType").
    static QList<Device> listFromQuery(
        const QString &predicate, const QString &parentUdi = QString());
    /// The device whose storage access is mounted at the longest mount point holding @p path.
    static Device storageAccessFromPath(const QString &path);

    explicit Device(const QString &udi = QString());
    Device(const Device &device);
    /// Takes over the record of @p other, which may then only be assigned to or destroyed.
    Device(Device &&other) noexcept
        : d(std::exchange(other.d, nullptr))
    {
    }
    ~Device();
    Device &operator=(const Device &device);
    Device &operator=(Device &&other) noexcept
    {
        Device moved(std::move(other));
        swap(moved);
        return *this;
    }
    void swap(Device &other) noexcept { std::swap(d, other.d); }

    /**
     * True when both handles share one record (the same UDI, in the same thread), or when
     * neither is valid: all invalid handles are alike, as their properties are. Validity
     * follows the device, so two handles can become equal or unequal as devices come and go.
     */
    bool operator==(const Device &other) const;
    bool operator!=(const Device &other) const { return !operator==(other); }

    bool isValid() const;
    QString udi() const;
    QString parentUdi() const;
    Device parent() const;
    QString vendor() const;
    QString product() const;
    QString icon() const;
    QStringList emblems() const;
    QString displayName() const;
    QString description() const;

    bool isDeviceInterface(const DeviceInterface::Type &type) const;
    /// The interface of @p type, owned by the device record; null when the device lacks it.
    DeviceInterface *asDeviceInterface(const DeviceInterface::Type &type);
    const DeviceInterface *asDeviceInterface(const DeviceInterface::Type &type) const;

    /// The interface as its class (for instance as<Vorlix::Battery>()), or null.
    template<class DevIface>
    DevIface *as()
    {
        return qobject_cast<DevIface *>(asDeviceInterface(DevIface::deviceInterfaceType()));
    }
    template<class DevIface>
    const DevIface *as() const
    {
        return qobject_cast<const DevIface *>(asDeviceInterface(DevIface::deviceInterfaceType()));
    }

    template<class DevIface>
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
