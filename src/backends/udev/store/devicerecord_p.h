#ifndef VORLIX_UDEV_DEVICERECORD_P_H
#define VORLIX_UDEV_DEVICERECORD_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "readers/devicedata_p.h"

#include <Vorlix/vorlixglobal.h>

#include <QObject>
#include <QSharedPointer>
#include <QVariant>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
/**
 * The live state of one device, shared by every device object handed out for it. Its
 * signals are the device's notifications; interface objects relay them.
 */
class VORLIX_EXPORT DeviceRecord : public QObject
{
    Q_OBJECT
public:
    explicit DeviceRecord(const DeviceData &data);
    ~DeviceRecord() override;

    /// What the device offers now.
    DeviceData data;
    /// What its reader found, before the mount table was applied to it.
    DeviceData base;
    /// Whether data.properties holds the sysfs attributes as well as the udev properties.
    /// They are read on first demand (a generic interface), as few ever need them.
    bool attributesLoaded = false;

Q_SIGNALS:
    void propertyChanged(const QMap<QString, int> &changes);
    void conditionRaised(const QString &condition, const QString &reason);
    void accessibilityChanged(bool accessible, const QString &udi);
    void setupDone(Vorlix::ErrorType error, QVariant errorData, const QString &udi);
    void teardownDone(Vorlix::ErrorType error, QVariant errorData, const QString &udi);
    void setupRequested(const QString &udi);
    void teardownRequested(const QString &udi);
    void repairRequested(const QString &udi);
    void repairDone(Vorlix::ErrorType error, QVariant errorData, const QString &udi);
    void ejectPressed(const QString &udi);
    void ejectDone(Vorlix::ErrorType error, QVariant errorData, const QString &udi);
    void ejectRequested(const QString &udi);
    /// A battery's figures changed (PowerSupply::Change bits, never 0), and data holds
    /// them; told to this device's battery objects alone.
    void batteryChanged(unsigned changes);
};

using RecordPointer = QSharedPointer<DeviceRecord>;
}
}
}

#endif
