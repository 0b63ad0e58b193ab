#ifndef VORLIX_RECORD_RECORDEDMACHINE_P_H
#define VORLIX_RECORD_RECORDEDMACHINE_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/DeviceInterface>

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace Vorlix
{
namespace Record
{
using Interface = DeviceInterface::Type;

/// The interface types a device can offer, in enumeration order.
constexpr Interface allInterfaces[] = { DeviceInterface::GenericInterface,
    DeviceInterface::Processor, DeviceInterface::Block, DeviceInterface::StorageAccess,
    DeviceInterface::StorageDrive, DeviceInterface::OpticalDrive, DeviceInterface::StorageVolume,
    DeviceInterface::OpticalDisc, DeviceInterface::Camera, DeviceInterface::PortableMediaPlayer,
    DeviceInterface::Battery, DeviceInterface::NetworkShare };

/**
 * One device entry of a machine file: a UDI, the interfaces it offers and its keys in
 * writing order.
 */
class RecordedDevice
{
public:
    explicit RecordedDevice(const QString &udi = QString());

    QString udi() const { return m_udi; }
    void setUdi(const QString &udi) { m_udi = udi; }

    /// Sets a key, keeping its place when it is set already.
    void set(const QString &key, const QString &value);
    /// Sets a key that @p interface reads, and offers the interface.
    void set(Interface interface, const QString &key, const QString &value);
    void offer(Interface interface);

    QString value(const QString &key) const;
    bool has(const QString &key) const;
    bool offers(Interface interface) const { return m_interfaces.contains(interface); }
    /// The "interfaces" text: the typed interfaces in enumeration order, or
    /// "GenericInterface" when that is all the device offers; empty when it offers nothing.
    QString interfaces() const;

    /// Every key in writing order: "parent", "name", "vendor", "interfaces", then the rest.
    QList<std::pair<QString, QString>> properties() const;
    /// The keys other than the device's own, for rewriting values in place.
    QList<std::pair<QString, QString>> &rawProperties() { return m_properties; }

private:
    QString m_udi;
    QList<std::pair<QString, QString>> m_properties;
    QList<Interface> m_interfaces;
};

/// The recorded devices, in the order they are written.
class RecordedMachine
{
public:
    /// Adds @p device under a UDI no other device has yet (a suffix settles clashes) and
    /// returns that UDI.
    QString add(RecordedDevice device);
    /// Adds @p device as it is; its UDI must be new.
    void append(const RecordedDevice &device) { m_devices.append(device); }
    QList<RecordedDevice> &devices() { return m_devices; }
    const QList<RecordedDevice> &devices() const { return m_devices; }

    /// The machine file. Texts that XML 1.0 cannot carry are made readable (see toXmlText).
    QString toXml() const;

private:
    QList<RecordedDevice> m_devices;
};

/// @p text with every character that XML 1.0 cannot carry, even escaped (most control
/// characters, lone surrogates, U+FFFE and U+FFFF), replaced by U+FFFD.
QString toXmlText(const QString &text);
}
}

#endif
