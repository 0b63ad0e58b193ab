#ifndef VORLIX_DEVICEINTERFACETYPES_P_H
#define VORLIX_DEVICEINTERFACETYPES_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <QtGlobal>

/**
 * The one list of interface types that have a frontend, in enumerator order. Every per-type
 * table of the library is made from it: X(Name, Description) is called once per type.
 *
 * - Name is the enumerator of DeviceInterface::Type, the frontend class Vorlix::Name and the
 *   backend contract Vorlix::Ifaces::Name.
 * - Description is the (source, comment) pair of DeviceInterface::typeDescription(), written
 *   out here so that the catalog tools find it.
 *
 * A new type is one line here, plus its enumerator, frontend, contract and the backends'
 * implementations; a backend that lacks one fails to compile, and tst_devicetypes checks
 * that no enumerator was left out of this list.
 */
// clang-format off
#define VORLIX_INTERFACE_TYPES(X) \
    X(GenericInterface, QT_TRANSLATE_NOOP3("Vorlix::DeviceInterface", "Generic Interface", \
                                           "Generic Interface device type")) \
    X(Processor, QT_TRANSLATE_NOOP3("Vorlix::DeviceInterface", "Processor", \
                                    "Processor device type")) \
    X(Block, QT_TRANSLATE_NOOP3("Vorlix::DeviceInterface", "Block", "Block device type")) \
    X(StorageAccess, QT_TRANSLATE_NOOP3("Vorlix::DeviceInterface", "Storage Access", \
                                        "Storage Access device type")) \
    X(StorageDrive, QT_TRANSLATE_NOOP3("Vorlix::DeviceInterface", "Storage Drive", \
                                       "Storage Drive device type")) \
    X(OpticalDrive, QT_TRANSLATE_NOOP3("Vorlix::DeviceInterface", "Optical Drive", \
                                       "Optical Drive device type")) \
    X(StorageVolume, QT_TRANSLATE_NOOP3("Vorlix::DeviceInterface", "Storage Volume", \
                                        "Storage Volume device type")) \
    X(OpticalDisc, QT_TRANSLATE_NOOP3("Vorlix::DeviceInterface", "Optical Disc", \
                                      "Optical Disc device type")) \
    X(Camera, QT_TRANSLATE_NOOP3("Vorlix::DeviceInterface", "Camera", "Camera device type")) \
    X(PortableMediaPlayer, QT_TRANSLATE_NOOP3("Vorlix::DeviceInterface", "Portable Media Player", \
                                              "Portable Media Player device type")) \
    X(Battery, QT_TRANSLATE_NOOP3("Vorlix::DeviceInterface", "Battery", "Battery device type")) \
    X(NetworkShare, QT_TRANSLATE_NOOP3("Vorlix::DeviceInterface", "Network Share", \
                                       "Network Share device type"))
// clang-format on

#endif
