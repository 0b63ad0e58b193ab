#ifndef VORLIX_UDEVSTORAGEACCESS_H
#define VORLIX_UDEVSTORAGEACCESS_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "interfaces/udevdeviceinterface.h"

#include <Vorlix/private/ifaces/storageaccess.h>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
/**
 * A volume or share as the mount table shows it. Mounting, unmounting, checking and
 * repairing go through the manager's storage actions; accessibilityChanged follows the
 * mount table, whoever mounted.
 */
class VORLIX_EXPORT UDevStorageAccess : public UDevDeviceInterface,
                                        public virtual Vorlix::Ifaces::StorageAccess
{
    Q_OBJECT
    Q_INTERFACES(Vorlix::Ifaces::StorageAccess)
public:
    explicit UDevStorageAccess(UDevDevice *device);
    ~UDevStorageAccess() override;

    bool isAccessible() const override;
    QString filePath() const override;
    bool isIgnored() const override;
    bool isEncrypted() const override;
    bool setup() override;
    bool teardown() override;
    bool canCheck() const override;
    bool check() override;
    bool canRepair() const override;
    bool repair() override;

Q_SIGNALS:
    void accessibilityChanged(bool accessible, const QString &udi) override;
    void setupDone(Vorlix::ErrorType error, QVariant errorData, const QString &udi) override;
    void teardownDone(Vorlix::ErrorType error, QVariant errorData, const QString &udi) override;
    void setupRequested(const QString &udi) override;
    void teardownRequested(const QString &udi) override;
    void repairRequested(const QString &udi) override;
    void repairDone(Vorlix::ErrorType error, QVariant errorData, const QString &udi) override;
};
}
}
}

#endif
