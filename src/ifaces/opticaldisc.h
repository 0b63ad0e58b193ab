#ifndef VORLIX_IFACES_OPTICALDISC_H
#define VORLIX_IFACES_OPTICALDISC_H

//
//  W A R N I N G
//  -------------
//
// The backend contracts are private API: they may change from version to version
// without notice.
//

#include <Vorlix/opticaldisc.h>
#include <Vorlix/private/ifaces/storagevolume.h>

namespace Vorlix
{
namespace Ifaces
{
/// A storage volume on optical media.
class VORLIX_EXPORT OpticalDisc : public virtual StorageVolume
{
public:
    ~OpticalDisc() override;

    virtual Vorlix::OpticalDisc::ContentTypes availableContent() const = 0;
    virtual Vorlix::OpticalDisc::DiscType discType() const = 0;
    virtual bool isAppendable() const = 0;
    virtual bool isBlank() const = 0;
    virtual bool isRewritable() const = 0;
    virtual qulonglong capacity() const = 0;
};
}
}

Q_DECLARE_INTERFACE(Vorlix::Ifaces::OpticalDisc, VORLIX_IFACES_IID(OpticalDisc, 0.1))

#endif
