#ifndef VORLIX_IFACES_STORAGEDRIVE_H
#define VORLIX_IFACES_STORAGEDRIVE_H

//
//  W A R N I N G
//  -------------
//
// The backend contracts are private API: they may change from version to version
// without notice.
//

#include <Vorlix/private/ifaces/block.h>
#include <Vorlix/storagedrive.h>

#include <QDateTime>

namespace Vorlix
{
namespace Ifaces
{
/// A physical drive.
class VORLIX_EXPORT StorageDrive : public virtual Block
{
public:
    ~StorageDrive() override;

    virtual Vorlix::StorageDrive::Bus bus() const = 0;
    virtual Vorlix::StorageDrive::DriveType driveType() const = 0;
    virtual bool isRemovable() const = 0;
    virtual bool isHotpluggable() const = 0;
    virtual qulonglong size() const = 0;
    /// Invalid unless the backend knows when the drive appeared.
    virtual QDateTime timeDetected() const;
    virtual QDateTime timeMediaDetected() const;
};
}
}

Q_DECLARE_INTERFACE(Vorlix::Ifaces::StorageDrive, VORLIX_IFACES_IID(StorageDrive, 0.1))

#endif
