#ifndef VORLIX_UDEV_STORAGEACTIONS_P_H
#define VORLIX_UDEV_STORAGEACTIONS_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/vorlix_export.h>

#include <QtGlobal>

#include <functional>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
class DeviceRecord;

/**
 * What the actions need from the backend that makes them, given when they are made. Both
 * may be called after the backend is gone (a request outlives it): then isLive answers
 * false and refreshMountTable does nothing.
 */
struct StorageServices
{
    /// Whether the devices are this machine's, followed by events: a snapshot of another
    /// tree has nothing the daemon could act on.
    std::function<bool()> isLive;
    /// Reads the mount table now, so that what an action changed is announced before its
    /// answer.
    std::function<void()> refreshMountTable;
};

/**
 * Mounting, unmounting, checking, repairing and ejecting on behalf of the live backend's storage
 * accesses and optical drives: the backend itself only observes. An implementation announces its
 * requests and results through the record's signals (setupRequested, setupDone, ...,
 * ejectDone), which every interface object of the device relays; the mount itself shows
 * up through the mount table as accessibilityChanged.
 */
class VORLIX_EXPORT StorageActions
{
public:
    virtual ~StorageActions();

    /// Whether the request was accepted; completion is announced separately.
    virtual bool setup(DeviceRecord *record) = 0;
    virtual bool teardown(DeviceRecord *record) = 0;
    virtual bool eject(DeviceRecord *record) = 0;
    /// Whether check() and repair() can be asked for the device's file system.
    virtual bool canCheck(const DeviceRecord *record) const = 0;
    virtual bool canRepair(const DeviceRecord *record) const = 0;
    /// Waits for the answer: true only when the file system was found consistent.
    virtual bool check(DeviceRecord *record) = 0;
    /// Accepted like setup(); repairRequested and repairDone tell the rest.
    virtual bool repair(DeviceRecord *record) = 0;
    /// Ends what runs for a device that goes away, with OperationFailed completions, so
    /// that no request is left without an answer once the device's objects are gone.
    virtual void abandon(DeviceRecord *record) = 0;
};

/// The actions for one backend (in its thread), or null where none can be taken; then
/// setup, teardown and eject return false and emit nothing.
StorageActions *createStorageActions(const StorageServices &services);
}
}
}

#endif
