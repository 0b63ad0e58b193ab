#include <Vorlix/private/fakehw/fakeconversions_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakestorageaccess.h>

#include <QMetaMethod>

namespace Vorlix::Backends::Fake
{
namespace
{
constexpr FakeKey isMountedKey { u"isMounted", FakeKey::Bool };
constexpr FakeKey mountPointKey { u"mountPoint", FakeKey::Text };
constexpr FakeKey isIgnoredKey { u"isIgnored", FakeKey::Bool };
constexpr FakeKey isEncryptedKey { u"isEncrypted", FakeKey::Bool };
constexpr FakeKey bytesTotalKey { u"bytesTotal", FakeKey::LongLong };
constexpr FakeKey bytesFreeKey { u"bytesFree", FakeKey::LongLong };
constexpr FakeKey bytesAvailableKey { u"bytesAvailable", FakeKey::LongLong };
}

QList<FakeKey> FakeStorageAccess::keys()
{
    return { isMountedKey, mountPointKey, isIgnoredKey, isEncryptedKey, bytesTotalKey, bytesFreeKey,
        bytesAvailableKey };
}

FakeStorageAccess::FakeStorageAccess(FakeDevice *device)
    : FakeDeviceInterface(device)
{
}

FakeStorageAccess::~FakeStorageAccess() = default;

void FakeStorageAccess::connectNotify(const QMetaMethod &signal)
{
    // The property changes matter only to accessibilityChanged, and it only to its receivers:
    // an object nobody listens to costs its device no connection.
    static const QMetaMethod accessibility
        = QMetaMethod::fromSignal(&FakeStorageAccess::accessibilityChanged);
    if (signal == accessibility) {
        connect(fakeDevice(), &FakeDevice::propertyChanged, this,
            &FakeStorageAccess::onPropertyChanged, Qt::UniqueConnection);
    }
    FakeDeviceInterface::connectNotify(signal);
}

bool FakeStorageAccess::isAccessible() const
{
    return readBool(isMountedKey);
}

QString FakeStorageAccess::filePath() const
{
    return readText(mountPointKey);
}

bool FakeStorageAccess::isIgnored() const
{
    return readBool(isIgnoredKey);
}

bool FakeStorageAccess::isEncrypted() const
{
    return readBool(isEncryptedKey);
}

Vorlix::Ifaces::FileSystemSpace FakeStorageAccess::fileSystemSpace() const
{
    if (!isAccessible()) {
        return {};
    }
    // Only what the machine file says: a simulated machine reads nothing of the host it runs on.
    const FakeDevice *device = fakeDevice();
    const auto figure = [this, device](const FakeKey &key) {
        return device->propertyExists(Convert::keyName(key)) ? qint64(readLongLong(key))
                                                             : qint64(-1);
    };
    return { figure(bytesTotalKey), figure(bytesFreeKey), figure(bytesAvailableKey) };
}

// Mounting completes inside the call: the property change is the whole effect, and
// accessibilityChanged reaches every receiver before setup() returns.
bool FakeStorageAccess::setup()
{
    if (fakeDevice()->isBroken() || isAccessible()) {
        return false;
    }
    fakeDevice()->setProperty(Convert::keyName(isMountedKey), QVariant(true));
    return true;
}

bool FakeStorageAccess::teardown()
{
    if (fakeDevice()->isBroken() || !isAccessible()) {
        return false;
    }
    fakeDevice()->setProperty(Convert::keyName(isMountedKey), QVariant(false));
    return true;
}

void FakeStorageAccess::onPropertyChanged(const QMap<QString, int> &changes)
{
    // Added, modified and removed alike: a removed key reads as not mounted.
    for (auto it = changes.keyBegin(); it != changes.keyEnd(); ++it) {
        if (*it == isMountedKey.name) {
            Q_EMIT accessibilityChanged(isAccessible(), fakeDevice()->udi());
        }
    }
}
}
