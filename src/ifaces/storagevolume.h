#ifndef VORLIX_IFACES_STORAGEVOLUME_H
#define VORLIX_IFACES_STORAGEVOLUME_H

//
//  W A R N I N G
//  -------------
//
// The backend contracts are private API: they may change from version to version
// without notice.
//

#include <Vorlix/private/ifaces/block.h>
#include <Vorlix/storagevolume.h>

namespace Vorlix
{
namespace Ifaces
{
/// A volume on a drive: partition, file system, encrypted container.
class VORLIX_EXPORT StorageVolume : public virtual Block
{
public:
    ~StorageVolume() override;

    virtual bool isIgnored() const = 0;
    virtual Vorlix::StorageVolume::UsageType usage() const = 0;
    virtual QString fsType() const = 0;
    virtual QString label() const = 0;
    virtual QString uuid() const = 0;
    virtual qulonglong size() const = 0;
    /// UDI of the encrypted container this volume lives in; empty when none.
    virtual QString encryptedContainerUdi() const = 0;
};
}
}

Q_DECLARE_INTERFACE(Vorlix::Ifaces::StorageVolume, VORLIX_IFACES_IID(StorageVolume, 0.1))

#endif
