#ifndef VORLIX_FAKEGENERICINTERFACE_H
#define VORLIX_FAKEGENERICINTERFACE_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/private/fakehw/fakedeviceinterface.h>
#include <Vorlix/private/ifaces/genericinterface.h>

namespace Vorlix
{
namespace Backends
{
namespace Fake
{
/// The fake device's property map as it is, with its change and condition signals.
class VORLIX_EXPORT FakeGenericInterface : public FakeDeviceInterface,
                                           public Vorlix::Ifaces::GenericInterface
{
    Q_OBJECT
    Q_INTERFACES(Vorlix::Ifaces::GenericInterface)
public:
    explicit FakeGenericInterface(FakeDevice *device);
    ~FakeGenericInterface() override;

    /// The keys this class reads itself (not those of the class it builds on).
    static QList<FakeKey> keys();

    QVariant property(const QString &key) const override;
    QMap<QString, QVariant> allProperties() const override;
    bool propertyExists(const QString &key) const override;

Q_SIGNALS:
    void propertyChanged(const QMap<QString, int> &changes) override;
    void conditionRaised(const QString &condition, const QString &reason) override;

protected:
    /// Relays the device's signal only once something connects to this object's.
    void connectNotify(const QMetaMethod &signal) override;
};
}
}
}

#endif
