#include <Vorlix/private/fakehw/fakeconversions_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakestorageaccess.h>

namespace Vorlix::Backends::Fake
{
namespace
{
QString mountedKey()
{
    return QStringLiteral("isMounted");
}
}

FakeStorageAccess::FakeStorageAccess(FakeDevice *device)
    : FakeDeviceInterface(device)
{
    // Signatures stay as written: the object system quotes them in its warnings.
    // clang-format off
    connect(device, SIGNAL(propertyChanged(QMap<QString,int>)), this,
            SLOT(onPropertyChanged(QMap<QString,int>)));
    // clang-format on
}

FakeStorageAccess::~FakeStorageAccess() = default;

bool FakeStorageAccess::isAccessible() const
{
    return Convert::toBool(fakeDevice()->property(mountedKey()));
}

QString FakeStorageAccess::filePath() const
{
    return Convert::toText(fakeDevice()->property(QStringLiteral("mountPoint")));
}

bool FakeStorageAccess::isIgnored() const
{
    return Convert::toBool(fakeDevice()->property(QStringLiteral("isIgnored")));
}

bool FakeStorageAccess::isEncrypted() const
{
    return Convert::toBool(fakeDevice()->property(QStringLiteral("isEncrypted")));
}

// Mounting completes inside the call: the property change is the whole effect, and
// accessibilityChanged reaches every receiver before setup() returns.
bool FakeStorageAccess::setup()
{
    if (fakeDevice()->isBroken() || isAccessible()) {
        return false;
    }
    fakeDevice()->setProperty(mountedKey(), QVariant(true));
    return true;
}

bool FakeStorageAccess::teardown()
{
    if (fakeDevice()->isBroken() || !isAccessible()) {
        return false;
    }
    fakeDevice()->setProperty(mountedKey(), QVariant(false));
    return true;
}

void FakeStorageAccess::onPropertyChanged(const QMap<QString, int> &changes)
{
    // Added, modified and removed alike: a removed key reads as not mounted.
    for (auto it = changes.keyBegin(); it != changes.keyEnd(); ++it) {
        if (*it == mountedKey()) {
            Q_EMIT accessibilityChanged(isAccessible(), fakeDevice()->udi());
        }
    }
}
}
