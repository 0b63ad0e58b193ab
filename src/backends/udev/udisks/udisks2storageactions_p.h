#ifndef VORLIX_UDISKS2STORAGEACTIONS_P_H
#define VORLIX_UDISKS2STORAGEACTIONS_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "udisks/storageactions_p.h"
#include "udisks/udisks2client_p.h"

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
/**
 * The live backend's actions, asked of the UDisks2 daemon on the system bus, which
 * mounts for ordinary users under the system's polkit rules.
 *
 * A request returns at once: true when it was sent, after its *Requested signal; false,
 * with no signal, when there is nothing to do (mounting what is mounted, unmounting what
 * is not) or while another action runs for the device. The *Done signal follows from the
 * event loop with the result. A successful action re-reads the mount table first, so
 * accessibilityChanged comes from the mount table, before setupDone or teardownDone.
 *
 * check() is the exception: it waits for the daemon's answer (up to UDisks2Timeout::Check)
 * and returns it, true only for a file system found consistent; an error of the daemon,
 * which is how it reports a type it cannot check, a mounted file system or a caller it
 * does not authorize, is false and logged with the daemon's error name. canCheck() and
 * canRepair() are the daemon's own answers for the file system type.
 *
 * An encrypted container stands for the file system inside: set up, it mounts the clear
 * text of a container unlocked elsewhere; torn down, it unmounts that and leaves the
 * container unlocked.
 */
class VORLIX_EXPORT UDisks2StorageActions : public StorageActions
{
public:
    explicit UDisks2StorageActions(const StorageServices &services);
    ~UDisks2StorageActions() override;

    bool setup(DeviceRecord *record) override;
    bool teardown(DeviceRecord *record) override;
    bool eject(DeviceRecord *record) override;
    bool canCheck(const DeviceRecord *record) const override;
    bool canRepair(const DeviceRecord *record) const override;
    bool check(DeviceRecord *record) override;
    bool repair(DeviceRecord *record) override;
    void abandon(DeviceRecord *record) override;

private:
    bool start(UDisks2ActionKind kind, DeviceRecord *record);
    bool isLive() const;
    /// The node the daemon knows the device by; empty for a share.
    static QString nodeOf(const DeviceRecord *record);
    bool daemonCanFor(UDisks2ActionKind kind, const DeviceRecord *record) const;

    StorageServices m_services;
};
}
}
}

#endif
