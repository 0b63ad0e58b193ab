/*
 * Turns a fake device's stored property values into the types the interface getters return. A
 * reader asserts the key's kind, fetches the raw value from the device through value() and hands
 * it to the matching Convert function. Nothing is cached here, so a property changed on the device
 * shows in the next read.
 */
#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakedeviceinterface.h>

namespace Vorlix::Backends::Fake
{
// The device is the parent as well as the data source, so Qt deletes this object together with it;
// giving the object another parent could leave m_device dangling.
FakeDeviceInterface::FakeDeviceInterface(FakeDevice *device)
    : QObject(device)
    , m_device(device)
{
}

FakeDeviceInterface::~FakeDeviceInterface() = default;

QVariant FakeDeviceInterface::value(const FakeKey &key) const
{
    // A key the device lacks comes back as an invalid QVariant, which the conversion then
    // receives.
    return m_device->property(Convert::keyName(key));
}

// Each reader checks, in debug builds, that the key is declared with its conversion, so
// the key tables cannot drift from what the getters do.
QString FakeDeviceInterface::readText(const FakeKey &key) const
{
    Q_ASSERT(key.kind == FakeKey::Text);
    return Convert::toText(value(key));
}

bool FakeDeviceInterface::readBool(const FakeKey &key) const
{
    Q_ASSERT(key.kind == FakeKey::Bool);
    return Convert::toBool(value(key));
}

int FakeDeviceInterface::readInt(const FakeKey &key) const
{
    Q_ASSERT(key.kind == FakeKey::Int);
    return Convert::toInt(value(key));
}

qlonglong FakeDeviceInterface::readLongLong(const FakeKey &key) const
{
    Q_ASSERT(key.kind == FakeKey::LongLong);
    return Convert::toLongLong(value(key));
}

qulonglong FakeDeviceInterface::readULongLong(const FakeKey &key) const
{
    Q_ASSERT(key.kind == FakeKey::ULongLong);
    return Convert::toULongLong(value(key));
}

double FakeDeviceInterface::readDouble(const FakeKey &key) const
{
    Q_ASSERT(key.kind == FakeKey::Double);
    return Convert::toDouble(value(key));
}

QDateTime FakeDeviceInterface::readDateTime(const FakeKey &key) const
{
    Q_ASSERT(key.kind == FakeKey::DateTime);
    return Convert::toDateTime(value(key));
}

QUrl FakeDeviceInterface::readUrl(const FakeKey &key) const
{
    Q_ASSERT(key.kind == FakeKey::Url);
    // Tolerant parsing encodes a stray space rather than rejecting the URL; FakeKey::accepts()
    // checks in the same mode.
    return QUrl(Convert::toText(value(key)), QUrl::TolerantMode);
}

QStringList FakeDeviceInterface::readTextList(const FakeKey &key) const
{
    Q_ASSERT(key.kind == FakeKey::TextList);
    return Convert::toList(value(key), key.simplified);
}

QList<int> FakeDeviceInterface::readIntList(const FakeKey &key) const
{
    // One element per part: an empty or unreadable part still counts, as 0.
    Q_ASSERT(key.kind == FakeKey::IntList);
    const QStringList parts = Convert::toList(value(key), key.simplified);
    QList<int> numbers;
    numbers.reserve(parts.size());
    for (const QString &part : parts) {
        // Wrapping the part in a QVariant gives it the same conversion as readInt(): "4,,7"
        // becomes 4, 0, 7, so list positions match the text.
        numbers.append(Convert::toInt(QVariant(part)));
    }
    return numbers;
}
}
