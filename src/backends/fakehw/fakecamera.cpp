#include <Vorlix/private/fakehw/fakecamera.h>
#include <Vorlix/private/fakehw/fakeconversions_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>

namespace Vorlix::Backends::Fake
{
FakeCamera::FakeCamera(FakeDevice *device)
    : FakeDeviceInterface(device)
{
}

FakeCamera::~FakeCamera() = default;

QStringList FakeCamera::supportedProtocols() const
{
    // Always one entry, empty when the property is missing.
    return { Convert::toText(fakeDevice()->property(QStringLiteral("accessMethod"))) };
}

QStringList FakeCamera::supportedDrivers(QString protocol) const
{
    Q_UNUSED(protocol)
    if (Convert::toBool(fakeDevice()->property(QStringLiteral("gphotoSupport")))) {
        return { QStringLiteral("gphoto") };
    }
    return QStringList();
}

QVariant FakeCamera::driverHandle(const QString &driver) const
{
    Q_UNUSED(driver)
    return QVariant();
}
}
