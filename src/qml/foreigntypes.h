/*
 * Registers the library's classes with QML under their own names, without QML macros in the
 * library's headers. Each struct is an empty carrier: QML_FOREIGN names the class that QML gets in
 * its place. DeviceModel is the one class not marked uncreatable; the others lend their
 * enumerators to scripts that compare the values read from a device's groups.
 */
#ifndef VORLIX_QML_FOREIGNTYPES_H
#define VORLIX_QML_FOREIGNTYPES_H

#include <Vorlix/Battery>
#include <Vorlix/DeviceInterface>
#include <Vorlix/DeviceModel>
#include <Vorlix/NetworkShare>
#include <Vorlix/OpticalDisc>
#include <Vorlix/OpticalDrive>
#include <Vorlix/Processor>
#include <Vorlix/StorageDrive>
#include <Vorlix/StorageVolume>

#include <QtQml/qqml.h>

// The interface classes, for their enumerations only (Battery.Charging, StorageDrive.Usb):
// their objects reach QML through the grouped properties of Device.
namespace Vorlix::Qml
{
// The library's model, as it is.
struct DeviceModelForeign
{
    // Q_GADGET makes moc read the struct; without it the registration macros below would have no
    // effect.
    Q_GADGET
    QML_FOREIGN(Vorlix::DeviceModel)
    QML_NAMED_ELEMENT(DeviceModel)
};

struct DeviceInterfaceEnums
{
    Q_GADGET
    QML_FOREIGN(Vorlix::DeviceInterface)
    QML_NAMED_ELEMENT(DeviceInterface)
    QML_UNCREATABLE("Reached through Device; named for its enumerations")
};

// Needed to test device.processor.instructionSets in a script: with SSE and SSE2 the set is 0x2 |
// 0x4 = 6, and 6 & Processor.IntelSse2 gives 4, which is true.
struct ProcessorEnums
{
    Q_GADGET
    QML_FOREIGN(Vorlix::Processor)
    QML_NAMED_ELEMENT(Processor)
    QML_UNCREATABLE("Reached through Device; named for its enumerations")
};

struct StorageDriveEnums
{
    Q_GADGET
    QML_FOREIGN(Vorlix::StorageDrive)
    QML_NAMED_ELEMENT(StorageDrive)
    QML_UNCREATABLE("Reached through Device; named for its enumerations")
};

struct OpticalDriveEnums
{
    Q_GADGET
    QML_FOREIGN(Vorlix::OpticalDrive)
    QML_NAMED_ELEMENT(OpticalDrive)
    QML_UNCREATABLE("Reached through Device; named for its enumerations")
};

struct StorageVolumeEnums
{
    Q_GADGET
    QML_FOREIGN(Vorlix::StorageVolume)
    QML_NAMED_ELEMENT(StorageVolume)
    QML_UNCREATABLE("Reached through Device; named for its enumerations")
};

struct OpticalDiscEnums
{
    Q_GADGET
    QML_FOREIGN(Vorlix::OpticalDisc)
    QML_NAMED_ELEMENT(OpticalDisc)
    QML_UNCREATABLE("Reached through Device; named for its enumerations")
};

struct BatteryEnums
{
    Q_GADGET
    QML_FOREIGN(Vorlix::Battery)
    QML_NAMED_ELEMENT(Battery)
    QML_UNCREATABLE("Reached through Device; named for its enumerations")
};

struct NetworkShareEnums
{
    Q_GADGET
    QML_FOREIGN(Vorlix::NetworkShare)
    QML_NAMED_ELEMENT(NetworkShare)
    QML_UNCREATABLE("Reached through Device; named for its enumerations")
};
}

#endif
