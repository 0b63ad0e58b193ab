#ifndef VORLIX_IFACES_STORAGEACCESS_H
#define VORLIX_IFACES_STORAGEACCESS_H

//
//  W A R N I N G
//  -------------
//
// The backend contracts are private API: they may change from version to version
// without notice.
//

#include <Vorlix/private/ifaces/deviceinterface.h>
#include <Vorlix/vorlixglobal.h>

#include <QString>
#include <QVariant>

namespace Vorlix
{
namespace Ifaces
{
/**
 * Something that can be made accessible in the file system and inaccessible again.
 * The notifications are declared as signals by implementations; the frontend
 * connects to them by signature.
 */
class VORLIX_EXPORT StorageAccess : public virtual DeviceInterface
{
public:
    ~StorageAccess() override;

    virtual bool isAccessible() const = 0;
    /// Where the storage is accessible (its mount point).
    virtual QString filePath() const = 0;
    virtual bool isIgnored() const = 0;
    virtual bool isEncrypted() const = 0;
    /// Whether the request was accepted; completion is announced separately.
    virtual bool setup() = 0;
    virtual bool teardown() = 0;
    // A backend that cannot check or repair need not mention these at all.
    virtual bool canCheck() const;
    virtual bool check();
    virtual bool canRepair() const;
    virtual bool repair();

protected:
    virtual void accessibilityChanged(bool accessible, const QString &udi) = 0;
    virtual void setupDone(Vorlix::ErrorType error, QVariant errorData, const QString &udi) = 0;
    virtual void teardownDone(Vorlix::ErrorType error, QVariant errorData, const QString &udi) = 0;
    virtual void setupRequested(const QString &udi) = 0;
    virtual void teardownRequested(const QString &udi) = 0;
    virtual void repairRequested(const QString &udi);
    virtual void repairDone(Vorlix::ErrorType error, QVariant errorData, const QString &udi);
};
}
}

Q_DECLARE_INTERFACE(Vorlix::Ifaces::StorageAccess, VORLIX_IFACES_IID(StorageAccess, 0.1))

#endif
