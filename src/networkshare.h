/*
 * Declares the public, read-only view of a share; both properties read through getters that ask
 * the backend object.
 */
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
    Q_PROPERTY(ShareType type READ type)
    Q_PROPERTY(QUrl url READ url)
    Q_DECLARE_PRIVATE(NetworkShare)

public:
    enum ShareType { Unknown = 0, Nfs = 1, Cifs = 2, Smb3 = 3 };
    Q_ENUM(ShareType)

    ~NetworkShare() override;

    // Static, so the type is known without an instance.
    static DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::NetworkShare; }

    ShareType type() const;
    QUrl url() const;

private:
    // Private: outside this class, only the befriended DevicePrivate can construct one.
    explicit NetworkShare(QObject *backendObject);
    friend class DevicePrivate;
};
}

#endif
