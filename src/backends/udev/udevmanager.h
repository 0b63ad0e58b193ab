#ifndef VORLIX_UDEVMANAGER_H
#define VORLIX_UDEVMANAGER_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "store/devicerecord_p.h"
#include "udevbackend.h"

#include <Vorlix/private/ifaces/devicemanager.h>

#include <QHash>
#include <QScopedPointer>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
class MountWatcher;
class Sysfs;
class UEventMonitor;
struct UEvent;

/**
 * The live Linux backend: the machine's devices from sysfs and the udev database, kept
 * current by kernel or udev events and by the mount table's changes. One per registry,
 * so per thread; everything it emits is emitted in its thread.
 */
class VORLIX_EXPORT UDevManager : public Vorlix::Ifaces::DeviceManager
{
    Q_OBJECT
public:
    /// Reads the machine as @p options say (by default, the thread's options).
    explicit UDevManager(QObject *parent = nullptr);
    UDevManager(const Options &options, QObject *parent = nullptr);
    ~UDevManager() override;

    QString udiPrefix() const override;
    QSet<Vorlix::DeviceInterface::Type> supportedInterfaces() const override;
    QStringList allDevices() override;
    QStringList devicesFromQuery(
        const QString &parentUdi, Vorlix::DeviceInterface::Type type) override;
    QObject *createDevice(const QString &udi) override;

    /// The record of @p udi, or null.
    RecordPointer record(const QString &udi) const;
    const Sysfs &sysfs() const;
    /// "udev" or "kernel" while events are followed, empty for a snapshot.
    QString eventSource() const;

Q_SIGNALS:
    /// Something the backend holds about the listed device @p udi changed: once per
    /// change found (an event, a poll, a re-read after lost events, the mount table),
    /// after the device's own signals; never for a re-read that found nothing new, nor for
    /// devices coming or going.
    void devicePropertiesChanged(const QString &udi);

public Q_SLOTS:
    /// Reads the mount table now; where the kernel cannot announce changes (a mocked
    /// table), this is how they are found.
    void refreshMountTable();

private:
    class Private;
    QScopedPointer<Private> d;
};
}
}
}

#endif
