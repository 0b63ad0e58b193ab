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
    /// The media the drive reads or writes (supportedMedia()).
    Q_PROPERTY(MediumTypes supportedMedia READ supportedMedia)
    /// The read speed in kB/s (readSpeed()).
    Q_PROPERTY(int readSpeed READ readSpeed)
    /// The write speed in kB/s (writeSpeed()).
    Q_PROPERTY(int writeSpeed READ writeSpeed)
    /// The write speeds the drive offers, in kB/s (writeSpeeds()).
    Q_PROPERTY(QList<int> writeSpeeds READ writeSpeeds)
    Q_DECLARE_PRIVATE(OpticalDrive)

public:
    /// A kind of medium a drive can read or write.
    enum MediumType {
        UnknownMediumType = 0x00000, ///< none known
        Cdr = 0x00001, ///< CD-R
        Cdrw = 0x00002, ///< CD-RW
        Dvd = 0x00004, ///< DVD-ROM
        Dvdr = 0x00008, ///< DVD-R
        Dvdrw = 0x00010, ///< DVD-RW
        Dvdram = 0x00020, ///< DVD-RAM
        Dvdplusr = 0x00040, ///< DVD+R
        Dvdplusrw = 0x00080, ///< DVD+RW
        Dvdplusdl = 0x00100, ///< DVD+R dual layer
        Dvdplusdlrw = 0x00200, ///< DVD+RW dual layer
        Bd = 0x00400, ///< BD-ROM
        Bdr = 0x00800, ///< BD-R
        Bdre = 0x01000, ///< BD-RE
        HdDvd = 0x02000, ///< HD DVD-ROM
        HdDvdr = 0x04000, ///< HD DVD-R
        HdDvdrw = 0x08000, ///< HD DVD-RW
    };
    Q_ENUM(MediumType)
    /// A set of MediumType values.
    Q_DECLARE_FLAGS(MediumTypes, MediumType)
    Q_FLAG(MediumTypes)

    /// DeviceInterface::OpticalDrive.
    static DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::OpticalDrive; }

    /// The media the drive reads or writes.
    MediumTypes supportedMedia() const;
    /// The read speed in kB/s.
    int readSpeed() const;
    /// The current write speed in kB/s.
    int writeSpeed() const;
    /// The write speeds the drive offers, in kB/s.
    QList<int> writeSpeeds() const;
    /// Whether the backend took the request; completion is announced by ejectDone().
    bool eject();

Q_SIGNALS:
    /// The eject button of drive @p udi was pressed.
    void ejectPressed(const QString &udi);
    /// An eject of @p udi ended: NoError, or the @p error with the cause in @p errorData.
    void ejectDone(Vorlix::ErrorType error, QVariant errorData, const QString &udi);
    /// An eject of @p udi was asked for.
    void ejectRequested(const QString &udi);

private:
    explicit OpticalDrive(QObject *backendObject);
    friend class DevicePrivate;
};
}

Q_DECLARE_OPERATORS_FOR_FLAGS(Vorlix::OpticalDrive::MediumTypes)

#endif
