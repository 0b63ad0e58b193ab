/*
 * Describes a camera by two independent properties, a protocol text and a switch for the one
 * driver it can offer. Neither is checked against the other.
 */
#include <Vorlix/private/fakehw/fakecamera.h>
#include <Vorlix/private/fakehw/fakeconversions_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>

namespace Vorlix::Backends::Fake
{
namespace
{
constexpr FakeKey accessMethodKey { u"accessMethod", FakeKey::Text };
constexpr FakeKey gphotoSupportKey { u"gphotoSupport", FakeKey::Bool };
}

QList<FakeKey> FakeCamera::keys()
{
    return { accessMethodKey, gphotoSupportKey };
}

FakeCamera::FakeCamera(FakeDevice *device)
    : FakeDeviceInterface(device)
{
}

FakeCamera::~FakeCamera() = default;

QStringList FakeCamera::supportedProtocols() const
{
    // Always one entry, empty when the property is missing.
    return { readText(accessMethodKey) };
}

QStringList FakeCamera::supportedDrivers(QString protocol) const
{
    // The driver list is the same for whatever protocol is asked about, even one that
    // supportedProtocols() does not return.
    Q_UNUSED(protocol)
    if (readBool(gphotoSupportKey)) {
        return { QStringLiteral("gphoto") };
    }
    return QStringList();
}

QVariant FakeCamera::driverHandle(const QString &driver) const
{
    // The handle is an invalid variant even for the driver that supportedDrivers() offers.
    Q_UNUSED(driver)
    return QVariant();
}
}
