#ifndef VORLIX_FAKEOPTICALDISC_H
#define VORLIX_FAKEOPTICALDISC_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/private/fakehw/fakevolume.h>
#include <Vorlix/private/ifaces/opticaldisc.h>

namespace Vorlix
{
namespace Backends
{
namespace Fake
{
/// An optical disc; also answers as its storage volume and block device.
class VORLIX_EXPORT FakeOpticalDisc : public FakeVolume, public virtual Vorlix::Ifaces::OpticalDisc
{
    Q_OBJECT
    Q_INTERFACES(Vorlix::Ifaces::OpticalDisc)
public:
    explicit FakeOpticalDisc(FakeDevice *device);
    ~FakeOpticalDisc() override;

    /// The keys this class reads itself (not those of the class it builds on).
    static QList<FakeKey> keys();

public Q_SLOTS:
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
