#ifndef VORLIXCTL_ADDRESS_H
#define VORLIXCTL_ADDRESS_H

#include <Vorlix/DeviceInterface>

#include <QString>

// How a device may be named on the command line: its UDI, its device node (/dev/sda1, or a
// link to it such as /dev/disk/by-label/...), a mount point where storage is meant, or its
// short name, the last component of its UDI (sda1), when no other device has the same.

namespace Vorlixctl
{
struct Resolution
{
    QString udi; ///< the device found; empty when none
    int code = 0; ///< Success, NoSuchDevice, or UsageError for an ambiguous name
    QString error;
};

/**
 * Finds the device @p text names. Where several match (a drive and its disc share a node),
 * those offering @p wanted are preferred, then the one the others descend from. Mount points
 * are tried only with @p mountPoints.
 */
Resolution resolveDevice(const QString &text,
    Vorlix::DeviceInterface::Type wanted = Vorlix::DeviceInterface::Unknown,
    bool mountPoints = false);

/// The last component of @p udi.
QString shortName(const QString &udi);
}

#endif
