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
}

QList<FakeKey> FakeStorageAccess::keys()
{
    return { isMountedKey, mountPointKey, isIgnoredKey, isEncryptedKey };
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
