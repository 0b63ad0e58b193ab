/*
 * Gives QML one object per device interface, whose properties are stored copies of the interface's
 * values. bind() points a group at the interface of a device and connects its change signals to
 * refresh(). That asks readValue() for each notifying property by name, stores what differs and
 * emits the notify signal; the getters made by VORLIX_QML_GETTER only hand out the stored copy. A
 * property's name therefore has to agree in the Q_PROPERTY, in the getter and in what readValue()
 * can look up.
 */
#ifndef VORLIX_QML_INTERFACEGROUPS_H
#define VORLIX_QML_INTERFACEGROUPS_H

#include "propertycache.h"

#include <Vorlix/Battery>
#include <Vorlix/NetworkShare>
#include <Vorlix/OpticalDisc>
#include <Vorlix/OpticalDrive>
#include <Vorlix/Processor>
#include <Vorlix/StorageDrive>
#include <Vorlix/StorageVolume>

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqml.h>

namespace Vorlix
{
class Device;
}

// A getter that returns the value read at the last refresh.
#define VORLIX_QML_GETTER(Type, name)                                                              \
    Type name() const                                                                              \
    {                                                                                              \
        return cached<Type>(#name);                                                                \
    }

namespace Vorlix::Qml
{
/**
 * The properties of one interface of a device, as a grouped property of Device
 * (device.battery.chargePercent). The group exists whether or not the device offers the
 * interface; `available` says whether it does, and every other property then reads as its
 * type's default. Properties are named as the interface class names them.
 */
class InterfaceGroup : public Vorlix::Qml::PropertyCache
{
    Q_OBJECT
    QML_ANONYMOUS
    /// The device offers this interface.
    Q_PROPERTY(bool available READ isAvailable NOTIFY availableChanged)

public:
    // Only stores the type. Nothing is read here, because the virtual metaObject() and readValue()
    // don't reach the derived group while this constructor runs; the first values come with
    // bind().
    InterfaceGroup(DeviceInterface::Type type, QObject *parent);

    // As of the last refresh(), like the other getters, so that the value and availableChanged()
    // stay in step; interface() gives the pointer as it is now.
    bool isAvailable() const { return cached<bool>("available"); }
    DeviceInterface::Type type() const { return m_type; }
    /// Takes the interface of @p device (none when it lacks it or is gone) and reads again.
    void bind(Device &device);
    // Null before the first bind(), when the bound device lacks the interface and once the
    // interface has been deleted. The group doesn't own it.
    DeviceInterface *interface() const { return m_interface; }

Q_SIGNALS:
    // No code here emits it: PropertyCache::refresh() finds it through the property's NOTIFY entry
    // and invokes it. The same goes for the notify signals of the derived groups.
    void availableChanged();

protected:
    // Answers available itself and passes other names to QObject::property() of the interface. A
    // name the interface doesn't have gives an invalid QVariant, which refresh() turns into the
    // type's default, so a misspelt property raises no error and simply keeps that default.
    QVariant readValue(const char *name) const override;

private:
    // Tells bind() which interface to ask a device for. It is constant, so a group stays with one
    // kind of interface whatever device it is bound to.
    const DeviceInterface::Type m_type;
    // Becomes null by itself when the interface is deleted, before QObject emits destroyed(). The
    // refresh() that bind() connects to that signal therefore finds no interface and sets
    // available to false, instead of reading from an object in the middle of its destruction.
    QPointer<DeviceInterface> m_interface;
};

// Processor declares no signals of its own for these values, so a change in them arrives through
// QmlDevice::refreshAll() or a new bind(). The property types follow Processor's properties, not
// its getters: maxSpeed is a qulonglong here although Processor::maxSpeed() returns an int.
class ProcessorGroup : public Vorlix::Qml::InterfaceGroup
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int number READ number NOTIFY numberChanged)
    Q_PROPERTY(qulonglong maxSpeed READ maxSpeed NOTIFY maxSpeedChanged)
    Q_PROPERTY(bool canChangeFrequency READ canChangeFrequency NOTIFY canChangeFrequencyChanged)
    Q_PROPERTY(Vorlix::Processor::InstructionSets instructionSets READ instructionSets NOTIFY
            instructionSetsChanged)

public:
    explicit ProcessorGroup(QObject *parent)
        : InterfaceGroup(DeviceInterface::Processor, parent)
    {
    }
    // Processors are counted from 0, so 0 is the first processor as well as the default without
    // the interface; available tells the two apart. In the same way maxSpeed is 0 both for an
    // unknown speed and for no processor.
    VORLIX_QML_GETTER(int, number)
    VORLIX_QML_GETTER(qulonglong, maxSpeed)
    VORLIX_QML_GETTER(bool, canChangeFrequency)
    VORLIX_QML_GETTER(Vorlix::Processor::InstructionSets, instructionSets)

Q_SIGNALS:
    void numberChanged();
    void maxSpeedChanged();
    void canChangeFrequencyChanged();
    void instructionSetsChanged();
};

// Nothing is overridden here: the three values come by name from the properties of the block
// interface.
class BlockGroup : public Vorlix::Qml::InterfaceGroup
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(int major READ major NOTIFY majorChanged)
    Q_PROPERTY(int minor READ minor NOTIFY minorChanged)
    Q_PROPERTY(QString device READ device NOTIFY deviceChanged)

public:
    explicit BlockGroup(QObject *parent)
        : InterfaceGroup(DeviceInterface::Block, parent)
    {
    }
    // Both numbers read 0 and device reads as an empty string while the device has no block
    // interface.
    VORLIX_QML_GETTER(int, major)
    VORLIX_QML_GETTER(int, minor)
    VORLIX_QML_GETTER(QString, device)

Q_SIGNALS:
    void majorChanged();
    void minorChanged();
    void deviceChanged();
};

// Differs from the other groups in its own readValue(), which calls StorageAccess directly for
// canCheck, canRepair and the three sizes, and in refreshSpace(), which lets a script ask for new
// figures.
class StorageAccessGroup : public Vorlix::Qml::InterfaceGroup
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool accessible READ accessible NOTIFY accessibleChanged)
    Q_PROPERTY(QString filePath READ filePath NOTIFY filePathChanged)
    Q_PROPERTY(bool ignored READ ignored NOTIFY ignoredChanged)
    Q_PROPERTY(bool encrypted READ encrypted NOTIFY encryptedChanged)
    Q_PROPERTY(bool canCheck READ canCheck NOTIFY canCheckChanged)
    Q_PROPERTY(bool canRepair READ canRepair NOTIFY canRepairChanged)
    /// Size of the mounted file system in bytes; -1 when not mounted or not known.
    Q_PROPERTY(qint64 bytesTotal READ bytesTotal NOTIFY bytesTotalChanged)
    /// Free bytes, those reserved for the superuser included; -1 when unknown.
    Q_PROPERTY(qint64 bytesFree READ bytesFree NOTIFY bytesFreeChanged)
    /// Free bytes an unprivileged user may take; -1 when unknown.
    Q_PROPERTY(qint64 bytesAvailable READ bytesAvailable NOTIFY bytesAvailableChanged)

public:
    explicit StorageAccessGroup(QObject *parent)
        : InterfaceGroup(DeviceInterface::StorageAccess, parent)
    {
    }
    // Before the first bind() the sizes would give 0, the default of qint64, and not -1. QmlDevice
    // binds its groups in its constructor, so its users start with -1.
    VORLIX_QML_GETTER(bool, accessible)
    VORLIX_QML_GETTER(QString, filePath)
    VORLIX_QML_GETTER(bool, ignored)
    VORLIX_QML_GETTER(bool, encrypted)
    VORLIX_QML_GETTER(bool, canCheck)
    VORLIX_QML_GETTER(bool, canRepair)
    VORLIX_QML_GETTER(qint64, bytesTotal)
    VORLIX_QML_GETTER(qint64, bytesFree)
    VORLIX_QML_GETTER(qint64, bytesAvailable)

    /// Reads the free-space figures again (a file system fills without telling anyone);
    /// true when they are known.
    Q_INVOKABLE bool refreshSpace();

Q_SIGNALS:
    void accessibleChanged();
    void filePathChanged();
    void ignoredChanged();
    void encryptedChanged();
    void canCheckChanged();
    void canRepairChanged();
    // Each size has its own signal: if a refresh finds bytesFree gone from 500 to 400 and the
    // total as before, bytesFreeChanged() is emitted and this one is not.
    void bytesTotalChanged();
    void bytesFreeChanged();
    void bytesAvailableChanged();

protected:
    // Without the interface the three sizes become -1, where the base class would lead to 0.
    // canCheck and canRepair fall through to the base class then, and end up false.
    QVariant readValue(const char *name) const override;
};

// The enumerations and QDateTime values are kept in their own types, so that refresh() can compare
// them and QML can match them with the names registered for StorageDrive.
class StorageDriveGroup : public Vorlix::Qml::InterfaceGroup
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(Vorlix::StorageDrive::Bus bus READ bus NOTIFY busChanged)
    Q_PROPERTY(Vorlix::StorageDrive::DriveType driveType READ driveType NOTIFY driveTypeChanged)
    Q_PROPERTY(bool removable READ removable NOTIFY removableChanged)
    Q_PROPERTY(bool hotpluggable READ hotpluggable NOTIFY hotpluggableChanged)
    Q_PROPERTY(bool inUse READ inUse NOTIFY inUseChanged)
    Q_PROPERTY(qulonglong size READ size NOTIFY sizeChanged)
    Q_PROPERTY(QDateTime timeDetected READ timeDetected NOTIFY timeDetectedChanged)
    Q_PROPERTY(QDateTime timeMediaDetected READ timeMediaDetected NOTIFY timeMediaDetectedChanged)

public:
    explicit StorageDriveGroup(QObject *parent)
        : InterfaceGroup(DeviceInterface::StorageDrive, parent)
    {
    }
    // Without the interface the enumerations take the value 0, which may equal a real enumerator.
    // Look at available before drawing conclusions from bus or driveType.
    VORLIX_QML_GETTER(Vorlix::StorageDrive::Bus, bus)
    VORLIX_QML_GETTER(Vorlix::StorageDrive::DriveType, driveType)
    VORLIX_QML_GETTER(bool, removable)
    VORLIX_QML_GETTER(bool, hotpluggable)
    VORLIX_QML_GETTER(bool, inUse)
    VORLIX_QML_GETTER(qulonglong, size)
    VORLIX_QML_GETTER(QDateTime, timeDetected)
    VORLIX_QML_GETTER(QDateTime, timeMediaDetected)

Q_SIGNALS:
    void busChanged();
    void driveTypeChanged();
    void removableChanged();
    void hotpluggableChanged();
    void inUseChanged();
    void sizeChanged();
    // The default QDateTime is an invalid one, so a missing interface shows as an invalid date and
    // not as some early point in time.
    void timeDetectedChanged();
    void timeMediaDetectedChanged();
};

// supportedMedia is a set of flags, to be tested with & against the enumerators of OpticalDrive;
// it is empty when the device is no optical drive.
class OpticalDriveGroup : public Vorlix::Qml::InterfaceGroup
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(Vorlix::OpticalDrive::MediumTypes supportedMedia READ supportedMedia NOTIFY
            supportedMediaChanged)
    Q_PROPERTY(int readSpeed READ readSpeed NOTIFY readSpeedChanged)
    Q_PROPERTY(int writeSpeed READ writeSpeed NOTIFY writeSpeedChanged)
    Q_PROPERTY(QList<int> writeSpeeds READ writeSpeeds NOTIFY writeSpeedsChanged)

public:
    explicit OpticalDriveGroup(QObject *parent)
        : InterfaceGroup(DeviceInterface::OpticalDrive, parent)
    {
    }
    // The macro takes two arguments, so a type with a comma in it, such as QMap<int, int>, would
    // be split and needs an alias first. QList<int> has none and passes as it is.
    VORLIX_QML_GETTER(Vorlix::OpticalDrive::MediumTypes, supportedMedia)
    VORLIX_QML_GETTER(int, readSpeed)
    VORLIX_QML_GETTER(int, writeSpeed)
    VORLIX_QML_GETTER(QList<int>, writeSpeeds)

Q_SIGNALS:
    void supportedMediaChanged();
    void readSpeedChanged();
    void writeSpeedChanged();
    void writeSpeedsChanged();
};

// ignored and size are read from StorageVolume. StorageAccessGroup has an ignored and
// StorageDriveGroup a size of their own, each read from its own interface.
class StorageVolumeGroup : public Vorlix::Qml::InterfaceGroup
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool ignored READ ignored NOTIFY ignoredChanged)
    Q_PROPERTY(Vorlix::StorageVolume::UsageType usage READ usage NOTIFY usageChanged)
    Q_PROPERTY(QString fsType READ fsType NOTIFY fsTypeChanged)
    Q_PROPERTY(QString label READ label NOTIFY labelChanged)
    Q_PROPERTY(QString uuid READ uuid NOTIFY uuidChanged)
    Q_PROPERTY(qulonglong size READ size NOTIFY sizeChanged)

public:
    explicit StorageVolumeGroup(QObject *parent)
        : InterfaceGroup(DeviceInterface::StorageVolume, parent)
    {
    }
    // The texts are empty and size is 0 without the interface; an empty label alone doesn't tell
    // whether the volume has no label or the device is no volume.
    VORLIX_QML_GETTER(bool, ignored)
    VORLIX_QML_GETTER(Vorlix::StorageVolume::UsageType, usage)
    VORLIX_QML_GETTER(QString, fsType)
    VORLIX_QML_GETTER(QString, label)
    VORLIX_QML_GETTER(QString, uuid)
    VORLIX_QML_GETTER(qulonglong, size)

Q_SIGNALS:
    void ignoredChanged();
    void usageChanged();
    void fsTypeChanged();
    void labelChanged();
    void uuidChanged();
    void sizeChanged();
};

// Bound to the device that has the disc interface; the drive it sits in is described by
// OpticalDriveGroup.
class OpticalDiscGroup : public Vorlix::Qml::InterfaceGroup
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(Vorlix::OpticalDisc::ContentTypes availableContent READ availableContent NOTIFY
            availableContentChanged)
    Q_PROPERTY(Vorlix::OpticalDisc::DiscType discType READ discType NOTIFY discTypeChanged)
    Q_PROPERTY(bool appendable READ appendable NOTIFY appendableChanged)
    Q_PROPERTY(bool blank READ blank NOTIFY blankChanged)
    Q_PROPERTY(bool rewritable READ rewritable NOTIFY rewritableChanged)
    Q_PROPERTY(qulonglong capacity READ capacity NOTIFY capacityChanged)

public:
    explicit OpticalDiscGroup(QObject *parent)
        : InterfaceGroup(DeviceInterface::OpticalDisc, parent)
    {
    }
    // blank, appendable and rewritable are false without the interface too, so blank being false
    // means a written disc only while available is true.
    VORLIX_QML_GETTER(Vorlix::OpticalDisc::ContentTypes, availableContent)
    VORLIX_QML_GETTER(Vorlix::OpticalDisc::DiscType, discType)
    VORLIX_QML_GETTER(bool, appendable)
    VORLIX_QML_GETTER(bool, blank)
    VORLIX_QML_GETTER(bool, rewritable)
    VORLIX_QML_GETTER(qulonglong, capacity)

Q_SIGNALS:
    void availableContentChanged();
    void discTypeChanged();
    void appendableChanged();
    void blankChanged();
    void rewritableChanged();
    void capacityChanged();
};

// Camera and PortableMediaPlayer have the same two properties.
class ProtocolsGroup : public Vorlix::Qml::InterfaceGroup
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(
        QStringList supportedProtocols READ supportedProtocols NOTIFY supportedProtocolsChanged)
    Q_PROPERTY(QStringList supportedDrivers READ supportedDrivers NOTIFY supportedDriversChanged)

public:
    using InterfaceGroup::InterfaceGroup;
    // The inherited constructor leaves the type to the creator: QmlDevice makes one group for
    // Camera and one for PortableMediaPlayer. Both lists are empty when the device lacks that
    // interface.
    VORLIX_QML_GETTER(QStringList, supportedProtocols)
    VORLIX_QML_GETTER(QStringList, supportedDrivers)

Q_SIGNALS:
    void supportedProtocolsChanged();
    void supportedDriversChanged();
};

// The type property hides InterfaceGroup::type(): on a BatteryGroup type() gives the kind of
// battery, through an InterfaceGroup pointer it gives the interface type. The base method isn't
// virtual, so the pointer's type decides.
class BatteryGroup : public Vorlix::Qml::InterfaceGroup
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool present READ present NOTIFY presentChanged)
    Q_PROPERTY(Vorlix::Battery::BatteryType type READ type NOTIFY typeChanged)
    Q_PROPERTY(int chargePercent READ chargePercent NOTIFY chargePercentChanged)
    Q_PROPERTY(int capacity READ capacity NOTIFY capacityChanged)
    Q_PROPERTY(bool rechargeable READ rechargeable NOTIFY rechargeableChanged)
    Q_PROPERTY(bool powerSupply READ powerSupply NOTIFY powerSupplyChanged)
    Q_PROPERTY(Vorlix::Battery::ChargeState chargeState READ chargeState NOTIFY chargeStateChanged)
    Q_PROPERTY(qlonglong timeToEmpty READ timeToEmpty NOTIFY timeToEmptyChanged)
    Q_PROPERTY(qlonglong timeToFull READ timeToFull NOTIFY timeToFullChanged)
    Q_PROPERTY(double energy READ energy NOTIFY energyChanged)
    Q_PROPERTY(double energyFull READ energyFull NOTIFY energyFullChanged)
    Q_PROPERTY(double energyFullDesign READ energyFullDesign NOTIFY energyFullDesignChanged)
    Q_PROPERTY(double energyRate READ energyRate NOTIFY energyRateChanged)
    Q_PROPERTY(double voltage READ voltage NOTIFY voltageChanged)
    Q_PROPERTY(double temperature READ temperature NOTIFY temperatureChanged)
    Q_PROPERTY(Vorlix::Battery::Technology technology READ technology NOTIFY technologyChanged)
    Q_PROPERTY(QString serial READ serial NOTIFY serialChanged)
    Q_PROPERTY(qlonglong remainingTime READ remainingTime NOTIFY remainingTimeChanged)

public:
    explicit BatteryGroup(QObject *parent)
        : InterfaceGroup(DeviceInterface::Battery, parent)
    {
    }
    // Not the same as available: this is the battery's own property, while available says that the
    // device has a battery interface at all.
    VORLIX_QML_GETTER(bool, present)
    VORLIX_QML_GETTER(Vorlix::Battery::BatteryType, type)
    VORLIX_QML_GETTER(int, chargePercent)
    VORLIX_QML_GETTER(int, capacity)
    VORLIX_QML_GETTER(bool, rechargeable)
    VORLIX_QML_GETTER(bool, powerSupply)
    VORLIX_QML_GETTER(Vorlix::Battery::ChargeState, chargeState)
    VORLIX_QML_GETTER(qlonglong, timeToEmpty)
    VORLIX_QML_GETTER(qlonglong, timeToFull)
    VORLIX_QML_GETTER(double, energy)
    VORLIX_QML_GETTER(double, energyFull)
    VORLIX_QML_GETTER(double, energyFullDesign)
    VORLIX_QML_GETTER(double, energyRate)
    VORLIX_QML_GETTER(double, voltage)
    VORLIX_QML_GETTER(double, temperature)
    VORLIX_QML_GETTER(Vorlix::Battery::Technology, technology)
    VORLIX_QML_GETTER(QString, serial)
    VORLIX_QML_GETTER(qlonglong, remainingTime)

Q_SIGNALS:
    void presentChanged();
    void typeChanged();
    // refresh() stores and announces one property at a time, in the order of declaration. A
    // handler of this signal that reads chargeState, declared further down, still gets the value
    // of the refresh before.
    void chargePercentChanged();
    void capacityChanged();
    void rechargeableChanged();
    void powerSupplyChanged();
    void chargeStateChanged();
    void timeToEmptyChanged();
    void timeToFullChanged();
    void energyChanged();
    void energyFullChanged();
    void energyFullDesignChanged();
    void energyRateChanged();
    void voltageChanged();
    void temperatureChanged();
    void technologyChanged();
    void serialChanged();
    void remainingTimeChanged();
};

// As in BatteryGroup, the type property hides InterfaceGroup::type(), here with the kind of share.
class NetworkShareGroup : public Vorlix::Qml::InterfaceGroup
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(Vorlix::NetworkShare::ShareType type READ type NOTIFY typeChanged)
    Q_PROPERTY(QUrl url READ url NOTIFY urlChanged)

public:
    explicit NetworkShareGroup(QObject *parent)
        : InterfaceGroup(DeviceInterface::NetworkShare, parent)
    {
    }
    // Without the interface type has the value 0 and url is an empty QUrl.
    VORLIX_QML_GETTER(Vorlix::NetworkShare::ShareType, type)
    VORLIX_QML_GETTER(QUrl, url)

Q_SIGNALS:
    void typeChanged();
    void urlChanged();
};
}

#endif
