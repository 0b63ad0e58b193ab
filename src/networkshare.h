#ifndef VORLIX_NETWORKSHARE_H
#define VORLIX_NETWORKSHARE_H

#include <Vorlix/deviceinterface.h>
#include <Vorlix/vorlix_export.h>

#include <QUrl>

namespace Vorlix
{
class NetworkSharePrivate;

/// A mounted network share: its kind and its address.
class VORLIX_EXPORT NetworkShare : public DeviceInterface
{
    Q_OBJECT
    /// The protocol of the share (type()).
    Q_PROPERTY(ShareType type READ type)
    /// Where the share is (url()).
    Q_PROPERTY(QUrl url READ url)
    Q_DECLARE_PRIVATE(NetworkShare)

public:
    /// The protocol of a network share.
    enum ShareType {
        Unknown = 0, ///< not known
        Nfs = 1, ///< NFS
        Cifs = 2, ///< CIFS (SMB 1 and 2)
        Smb3 = 3, ///< SMB 3
    };
    Q_ENUM(ShareType)

    ~NetworkShare() override;

    /// DeviceInterface::NetworkShare.
    static DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::NetworkShare; }

    /// The protocol of the share.
    ShareType type() const;
    /// Where the share is, such as "nfs://server/export".
    QUrl url() const;

private:
    // Private: outside this class, only the befriended DevicePrivate can construct one.
    explicit NetworkShare(QObject *backendObject);
    friend class DevicePrivate;
};
}

#endif
