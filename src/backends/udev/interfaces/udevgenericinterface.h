#ifndef VORLIX_UDEVGENERICINTERFACE_H
#define VORLIX_UDEVGENERICINTERFACE_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "interfaces/udevdeviceinterface.h"

#include <Vorlix/private/ifaces/genericinterface.h>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
/// The device's udev properties and sysfs attributes, under their own names.
class VORLIX_EXPORT UDevGenericInterface : public UDevDeviceInterface,
                                           public Vorlix::Ifaces::GenericInterface
{
    Q_OBJECT
    Q_INTERFACES(Vorlix::Ifaces::GenericInterface)
public:
    explicit UDevGenericInterface(UDevDevice *device);
    ~UDevGenericInterface() override;

    QVariant property(const QString &key) const override;
    QMap<QString, QVariant> allProperties() const override;
    bool propertyExists(const QString &key) const override;

Q_SIGNALS:
    void propertyChanged(const QMap<QString, int> &changes) override;
    void conditionRaised(const QString &condition, const QString &reason) override;
};
}
}
}

#endif
