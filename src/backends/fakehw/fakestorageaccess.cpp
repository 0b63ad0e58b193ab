#include <Vorlix/private/fakehw/fakeconversions_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakestorageaccess.h>

namespace Vorlix::Backends::Fake
{
namespace
{
constexpr FakeKey isMountedKey { u"isMounted", FakeKey::Bool };
constexpr FakeKey mountPointKey { u"mountPoint", FakeKey::Text };
constexpr FakeKey isIgnoredKey { u"isIgnored", FakeKey::Bool };
constexpr FakeKey isEncryptedKey { u"isEncrypted", FakeKey::Bool };
}

QList<FakeKey> FakeStorageAccess::keys()
{
    return { isMountedKey, mountPointKey, isIgnoredKey, isEncryptedKey };
}

FakeStorageAccess::FakeStorageAccess(FakeDevice *device)
    : FakeDeviceInterface(device)
{
    connect(device, &FakeDevice::propertyChanged, this, &FakeStorageAccess::onPropertyChanged);
}

FakeStorageAccess::~FakeStorageAccess() = default;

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
