#ifndef VORLIX_FAKECAMERA_H
#define VORLIX_FAKECAMERA_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/private/fakehw/fakedeviceinterface.h>
#include <Vorlix/private/ifaces/camera.h>

namespace Vorlix
{
namespace Backends
{
namespace Fake
{
/// A camera reached by the protocol in "accessMethod"; "gphotoSupport" offers the gphoto driver.
class VORLIX_EXPORT FakeCamera : public FakeDeviceInterface, virtual public Vorlix::Ifaces::Camera
{
    Q_OBJECT
    Q_INTERFACES(Vorlix::Ifaces::Camera)
public:
    explicit FakeCamera(FakeDevice *device);
    ~FakeCamera() override;

    /// The keys this class reads itself (not those of the class it builds on).
    static QList<FakeKey> keys();

public Q_SLOTS:
    QStringList supportedProtocols() const override;
    QStringList supportedDrivers(QString protocol) const override;
    QVariant driverHandle(const QString &driver) const override;
};
}
}
}

#endif
