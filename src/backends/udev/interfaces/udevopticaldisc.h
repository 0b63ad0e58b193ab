#ifndef VORLIX_UDEVOPTICALDISC_H
#define VORLIX_UDEVOPTICALDISC_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "interfaces/udevstoragevolume.h"

#include <Vorlix/private/ifaces/opticaldisc.h>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
/// The disc in an optical drive, from udev's probe of the medium (ID_CDROM_MEDIA_*).
class VORLIX_EXPORT UDevOpticalDisc : public UDevStorageVolume,
                                      public virtual Vorlix::Ifaces::OpticalDisc
{
    Q_OBJECT
    Q_INTERFACES(Vorlix::Ifaces::OpticalDisc)
public:
    explicit UDevOpticalDisc(UDevDevice *device);
    ~UDevOpticalDisc() override;

    Vorlix::OpticalDisc::ContentTypes availableContent() const override;
    Vorlix::OpticalDisc::DiscType discType() const override;
    bool isAppendable() const override;
    bool isBlank() const override;
    bool isRewritable() const override;
    qulonglong capacity() const override;
};
}
}
}

#endif
