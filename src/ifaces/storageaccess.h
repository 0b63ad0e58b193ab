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
/// Bytes of a mounted file system as statvfs counts them; -1 where unknown.
struct FileSystemSpace
{
    qint64 total = -1; ///< the file system's size
    qint64 free = -1; ///< free blocks, those reserved for the superuser included
    qint64 available = -1; ///< free blocks an unprivileged user may take

    bool operator==(const FileSystemSpace &other) const
    {
        return total == other.total && free == other.free && available == other.available;
    }
    bool operator!=(const FileSystemSpace &other) const { return !operator==(other); }
};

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
    /**
     * The figures of the file system while the storage is accessible. By default those of the
     * file system mounted exactly at filePath(), read now; unknown when nothing is mounted
     * there (a mount point that is a plain directory would report the file system above it).
     */
    virtual FileSystemSpace fileSystemSpace() const;
    /// The figures of the file system whose mount point is @p mountPoint, read now.
    static FileSystemSpace spaceOfMountPoint(const QString &mountPoint);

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
