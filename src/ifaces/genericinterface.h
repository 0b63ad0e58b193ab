#ifndef VORLIX_IFACES_GENERICINTERFACE_H
#define VORLIX_IFACES_GENERICINTERFACE_H

//
//  W A R N I N G
//  -------------
//
// The backend contracts are private API: they may change from version to version
// without notice.
//

#include <Vorlix/private/ifaces/deviceinterface.h>

#include <QMap>
#include <QVariant>

namespace Vorlix
{
namespace Ifaces
{
/**
 * Backend contract of Vorlix::GenericInterface. Unlike the other contracts it has no
 * root base: an implementation gets DeviceInterface through its other bases.
 */
class VORLIX_EXPORT GenericInterface
{
public:
    virtual ~GenericInterface();

    virtual QVariant property(const QString &key) const = 0;
    virtual QMap<QString, QVariant> allProperties() const = 0;
    virtual bool propertyExists(const QString &key) const = 0;

protected:
    // Signals of the implementing object.
    virtual void propertyChanged(const QMap<QString, int> &changes) = 0;
    virtual void conditionRaised(const QString &condition, const QString &reason) = 0;
};
}
}

Q_DECLARE_INTERFACE(Vorlix::Ifaces::GenericInterface, VORLIX_IFACES_IID(GenericInterface, 0.1))

#endif
