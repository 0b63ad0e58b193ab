#ifndef VORLIX_BLOCK_H
#define VORLIX_BLOCK_H

#include <Vorlix/deviceinterface.h>
#include <Vorlix/vorlix_export.h>

#include <QString>

namespace Vorlix
{
class BlockPrivate;

/// A block device node: its major and minor numbers and its device file.
class VORLIX_EXPORT Block : public DeviceInterface
{
    Q_OBJECT
    /// The major number of the device file (deviceMajor()).
    Q_PROPERTY(int major READ deviceMajor)
    /// The minor number of the device file (deviceMinor()).
    Q_PROPERTY(int minor READ deviceMinor)
    /// The device file (device()).
    Q_PROPERTY(QString device READ device)
    Q_DECLARE_PRIVATE(Block)

public:
    /// DeviceInterface::Block.
    static DeviceInterface::Type deviceInterfaceType() { return DeviceInterface::Block; }

    /// The major number of the device file.
    int deviceMajor() const;
    /// The minor number of the device file.
    int deviceMinor() const;
    /// The device file, for instance "/dev/sda".
    QString device() const;

private:
    explicit Block(QObject *backendObject);
    friend class DevicePrivate;
};
}

#endif
