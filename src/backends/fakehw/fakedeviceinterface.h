#ifndef VORLIX_FAKEDEVICEINTERFACE_H
#define VORLIX_FAKEDEVICEINTERFACE_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/private/fakehw/fakeconversions_p.h>
#include <Vorlix/private/ifaces/deviceinterface.h>

#include <QObject>
#include <QUrl>

namespace Vorlix
{
namespace Backends
{
namespace Fake
{
class FakeDevice;

/**
 * Base of every fake interface class: a child of the fake device it reads its
 * properties from. Subclasses keep no state of their own; they read every key through
 * the typed readers below, with the FakeKey entry they list in keys().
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

protected:
    QVariant value(const FakeKey &key) const;
    QString readText(const FakeKey &key) const;
    bool readBool(const FakeKey &key) const;
    int readInt(const FakeKey &key) const;
    qlonglong readLongLong(const FakeKey &key) const;
    qulonglong readULongLong(const FakeKey &key) const;
    double readDouble(const FakeKey &key) const;
    QDateTime readDateTime(const FakeKey &key) const;
    QUrl readUrl(const FakeKey &key) const;
    QStringList readTextList(const FakeKey &key) const;
    QList<int> readIntList(const FakeKey &key) const;

    /// The value @p words (a Words::Enumeration) gives the key's text, or its fallback.
    template<typename Enumeration>
    auto readEnum(const FakeKey &key, const Enumeration &words) const
    {
        Q_ASSERT(key.kind == FakeKey::Enum && key.texts == words.texts());
        return words.valueOf(Convert::toText(value(key)));
    }

    /// The OR of the values @p map gives the parts of the key's list.
    template<typename T, std::size_t N>
    int readFlags(const FakeKey &key, const Convert::TextMap<T, N> &map) const
    {
        Q_ASSERT(key.kind == FakeKey::Flags && key.texts == map.texts);
        return Convert::bits(Convert::toList(value(key), key.simplified), map);
    }

private:
    FakeDevice *m_device;
};
}
}
}

#endif
