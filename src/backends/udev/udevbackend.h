#ifndef VORLIX_UDEVBACKEND_H
#define VORLIX_UDEVBACKEND_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It is installed for Vorlix's own
// tools (vorlixctl record); it may change from version to version without notice.
//

#include <Vorlix/vorlix_export.h>

#include <QString>

#include <functional>

/// The UDI prefix of the live Linux backend.
#define VORLIX_UDEV_UDI_PREFIX "/org/vorlix/udev"

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
/**
 * How the live backends of one thread read the machine. The defaults read the running
 * system and follow its changes.
 */
struct Options
{
    /// A directory holding sys/, proc/, dev/ and run/ of a machine (a copy or a synthetic
    /// tree) to read instead of "/". A backend with a root of its own is a snapshot: it
    /// listens to no uevent and no mount change of the running system.
    QString systemRoot;
    /// Also list the block devices left out normally: RAM disks, compressed RAM and loop
    /// devices without a backing file.
    bool allBlockDevices = false;
    /// Called by a new backend once it listens to the machine's changes and before it reads
    /// anything: a test changes the machine here to play a change during start-up.
    std::function<void()> aboutToEnumerate;
};

/// Sets the options of the live backends that registries of the calling thread create from
/// now on; a registry that exists already keeps its backend as it is.
VORLIX_EXPORT void setThreadOptions(const Options &options);
VORLIX_EXPORT Options threadOptions();
}
}
}

#endif
