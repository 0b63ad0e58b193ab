/*
 * Declares the public view of an optical drive: getters and eject() go to the backend, and the
 * constructor relays the backend's eject signals to the ones declared here. A caller of eject()
 * gets an immediate answer and later learns the outcome from ejectDone().
 */
#ifndef VORLIX_OPTICALDRIVE_H
#define VORLIX_OPTICALDRIVE_H

#include <Vorlix/storagedrive.h>
#include <Vorlix/vorlix_export.h>
#include <Vorlix/vorlixglobal.h>

#include <QList>
#include <QVariant>

namespace Vorlix
{
class OpticalDrivePrivate;

/// A storage drive for optical media, which can be asked to eject.
class VORLIX_EXPORT OpticalDrive : public StorageDrive
{
    Q_OBJECT
    Q_PROPERTY(MediumTypes supportedMedia READ supportedMedia)
    Q_PROPERTY(int readSpeed READ readSpeed)
    Q_PROPERTY(int writeSpeed READ writeSpeed)
    Q_PROPERTY(QList<int> writeSpeeds READ writeSpeeds)
    Q_DECLARE_PRIVATE(OpticalDrive)

public:
    // One bit per medium, so a drive's abilities combine: Cdr | Cdrw is 0x00003.
    enum MediumType {
        UnknownMediumType = 0x00000,
        Cdr = 0x00001,
        Cdrw = 0x00002,
        Dvd = 0x00004,
        Dvdr = 0x00008,
        Dvdrw = 0x00010,
        Dvdram = 0x00020,
        Dvdplusr = 0x00040,
        Dvdplusrw = 0x00080,
        Dvdplusdl = 0x00100,
        Dvdplusdlrw = 0x00200,
        Bd = 0x00400,
        Bdr = 0x00800,
        Bdre = 0x01000,
        HdDvd = 0x02000,
        HdDvdr = 0x04000,
        HdDvdrw = 0x08000
    };
    Q_ENUM(MediumType)
    Q_DECLARE_FLAGS(MediumTypes, MediumType)
    Q_FLAG(MediumTypes)

    static DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::OpticalDrive; }

    MediumTypes supportedMedia() const;
    int readSpeed() const;
    int writeSpeed() const;
    QList<int> writeSpeeds() const;
    /// Whether the backend took the request; completion is announced by ejectDone().
    bool eject();

Q_SIGNALS:
    void ejectPressed(const QString &udi);
    // The constructor names this signal by its signature text, so a changed parameter type must be
    // changed there too; the compiler does not check it.
    void ejectDone(Vorlix::ErrorType error, QVariant errorData, const QString &udi);
    // Optional for backends: one without this signal loses only this relay.
    void ejectRequested(const QString &udi);

private:
    explicit OpticalDrive(QObject *backendObject);
    friend class DevicePrivate;
};
}

Q_DECLARE_OPERATORS_FOR_FLAGS(Vorlix::OpticalDrive::MediumTypes)

#endif
