#ifndef VORLIX_RECORD_RECORDEDMACHINE_P_H
#define VORLIX_RECORD_RECORDEDMACHINE_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace Vorlix
{
namespace Record
{
/// The typed interfaces a recorded device can offer, in the order "interfaces" lists them.
enum class Interface {
    Block,
    StorageDrive,
    OpticalDrive,
    StorageVolume,
    OpticalDisc,
    StorageAccess,
    Processor,
    Battery,
    NetworkShare,
};

QString interfaceName(Interface interface);

/**
 * One device entry of a machine file. Keys that a typed interface reads are set
 * through that interface, so "interfaces" names exactly the interfaces that have keys.
 */
class RecordedDevice
{
public:
    explicit RecordedDevice(const QString &udi = QString());

    QString udi() const { return m_udi; }
    void setUdi(const QString &udi) { m_udi = udi; }

    /// A key of the device itself ("parent", "name", "vendor") or one no interface reads.
    void set(const QString &key, const QString &value);
    void set(Interface interface, const QString &key, const QString &value);

    QString value(const QString &key) const;
    bool has(const QString &key) const;
    bool offers(Interface interface) const { return m_interfaces.contains(interface); }
    /// The "interfaces" text, empty when no typed interface has a key.
    QString interfaces() const;

    /// Every key in writing order: the device's own keys first, then "interfaces", then the rest.
    QList<std::pair<QString, QString>> properties() const;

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
    QList<RecordedDevice> &devices() { return m_devices; }
    const QList<RecordedDevice> &devices() const { return m_devices; }

    QString toXml() const;

private:
    QList<RecordedDevice> m_devices;
};
}
}

#endif
