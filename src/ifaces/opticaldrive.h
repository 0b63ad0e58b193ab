#ifndef VORLIX_IFACES_OPTICALDRIVE_H
#define VORLIX_IFACES_OPTICALDRIVE_H

//
//  W A R N I N G
//  -------------
//
// The backend contracts are private API: they may change from version to version
// without notice.
//

#include <Vorlix/opticaldrive.h>
#include <Vorlix/private/ifaces/storagedrive.h>
#include <Vorlix/vorlixglobal.h>

#include <QList>
#include <QVariant>

namespace Vorlix
{
namespace Ifaces
{
/// A storage drive for optical media. The notifications are signals of implementations.
class VORLIX_EXPORT OpticalDrive : public virtual StorageDrive
{
public:
    ~OpticalDrive() override;

    virtual Vorlix::OpticalDrive::MediumTypes supportedMedia() const = 0;
    virtual int readSpeed() const = 0;
    virtual int writeSpeed() const = 0;
    virtual QList<int> writeSpeeds() const = 0;
    /// Whether the request was accepted; completion is announced by ejectDone.
    virtual bool eject() = 0;

protected:
    virtual void ejectPressed(const QString &udi) = 0;
    virtual void ejectDone(Vorlix::ErrorType error, QVariant errorData, const QString &udi) = 0;
};
}
}

Q_DECLARE_INTERFACE(Vorlix::Ifaces::OpticalDrive, VORLIX_IFACES_IID(OpticalDrive, 0.1))

#endif
