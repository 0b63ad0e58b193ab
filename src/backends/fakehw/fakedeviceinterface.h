#ifndef VORLIX_FAKEDEVICEINTERFACE_H
#define VORLIX_FAKEDEVICEINTERFACE_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/private/ifaces/deviceinterface.h>

#include <QObject>

namespace Vorlix
{
namespace Backends
{
namespace Fake
{
class FakeDevice;

/**
 * Base of every fake interface class: a child of the fake device it reads its
 * properties from. Subclasses keep no state of their own.
 */
class VORLIX_EXPORT FakeDeviceInterface : public QObject,
                                          public virtual Vorlix::Ifaces::DeviceInterface
{
    Q_OBJECT
    Q_INTERFACES(Vorlix::Ifaces::DeviceInterface)
public:
    explicit FakeDeviceInterface(FakeDevice *device);
    ~FakeDeviceInterface() override;

    FakeDevice *fakeDevice() const { return m_device; }

private:
    FakeDevice *m_device;
};
}
}
}

#endif
