#ifndef VORLIX_FAKECDROM_H
#define VORLIX_FAKECDROM_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/private/fakehw/fakestorage.h>
#include <Vorlix/private/ifaces/opticaldrive.h>

namespace Vorlix
{
namespace Backends
{
namespace Fake
{
/**
 * An optical drive; also answers as its storage drive and block device. It cannot
 * eject and never emits: the signals exist so the frontend's relays connect.
 */
class VORLIX_EXPORT FakeCdrom : public FakeStorage, public virtual Vorlix::Ifaces::OpticalDrive
{
    Q_OBJECT
    Q_INTERFACES(Vorlix::Ifaces::OpticalDrive)
public:
    explicit FakeCdrom(FakeDevice *device);
    ~FakeCdrom() override;

    /// The keys this class reads itself (not those of the class it builds on).
    static QList<FakeKey> keys();

Q_SIGNALS:
    void ejectPressed(const QString &udi) override;
    void ejectDone(Vorlix::ErrorType error, QVariant errorData, const QString &udi) override;

public Q_SLOTS:
    Vorlix::OpticalDrive::MediumTypes supportedMedia() const override;
    int readSpeed() const override;
    int writeSpeed() const override;
    QList<int> writeSpeeds() const override;
    bool eject() override;
};
}
}
}

#endif
