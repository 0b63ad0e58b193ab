#include <Vorlix/opticaldrive.h>
#include <Vorlix/private/ifaces/opticaldrive.h>
#include <Vorlix/private/opticaldrive_p.h>

namespace Vorlix
{
OpticalDrive::OpticalDrive(QObject *backendObject)
    : Vorlix::StorageDrive(*new OpticalDrivePrivate, backendObject)
{
    // ejectRequested is no part of the contract: backends that lack it lose only that relay.
    // Signatures stay as written: the object system quotes them in its warnings.
    const auto relay = &DeviceInterfacePrivate::relay;
    // clang-format off
    relay(backendObject, SIGNAL(ejectPressed(QString)),
          this, SIGNAL(ejectPressed(QString)));
    relay(backendObject, SIGNAL(ejectDone(Vorlix::ErrorType,QVariant,QString)),
          this, SIGNAL(ejectDone(Vorlix::ErrorType,QVariant,QString)));
    relay(backendObject, SIGNAL(ejectRequested(QString)),
          this, SIGNAL(ejectRequested(QString)));
    // clang-format on
}

OpticalDrive::MediumTypes OpticalDrive::supportedMedia() const
{
    Q_D(const OpticalDrive);
    return forwardTo(d, MediumTypes(), &Ifaces::OpticalDrive::supportedMedia);
}

int OpticalDrive::readSpeed() const
{
    Q_D(const OpticalDrive);
    return forwardTo(d, 0, &Ifaces::OpticalDrive::readSpeed);
}

int OpticalDrive::writeSpeed() const
{
    Q_D(const OpticalDrive);
    return forwardTo(d, 0, &Ifaces::OpticalDrive::writeSpeed);
}

QList<int> OpticalDrive::writeSpeeds() const
{
    Q_D(const OpticalDrive);
    return forwardTo(d, QList<int>(), &Ifaces::OpticalDrive::writeSpeeds);
}

bool OpticalDrive::eject()
{
    Q_D(OpticalDrive);
    return forwardTo(d, false, &Ifaces::OpticalDrive::eject);
}
}
