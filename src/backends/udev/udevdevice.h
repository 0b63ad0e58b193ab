#ifndef VORLIX_UDEVDEVICE_H
#define VORLIX_UDEVDEVICE_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "store/devicerecord_p.h"

#include <Vorlix/private/ifaces/device.h>

#include <QPointer>

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
class UDevManager;

/**
 * A device of the live backend. Every object handed out for one UDI shares its record,
 * which the manager keeps up to date; interface objects are children of this object.
 */
class VORLIX_EXPORT UDevDevice : public Vorlix::Ifaces::Device
{
    Q_OBJECT
public:
    UDevDevice(const RecordPointer &record, UDevManager *manager);
    ~UDevDevice() override;

    QString udi() const override;
    QString parentUdi() const override;
    QString vendor() const override;
    QString product() const override;
    QString icon() const override;
    QStringList emblems() const override;
    QString description() const override;
    bool queryDeviceInterface(const Vorlix::DeviceInterface::Type &type) const override;
    QObject *createDeviceInterface(const Vorlix::DeviceInterface::Type &type) override;

    DeviceRecord *record() const { return m_record.data(); }
    const DeviceData &data() const { return m_record->data; }
    /// The manager that made this device; null once it is gone.
    UDevManager *manager() const;

private:
    RecordPointer m_record;
    QPointer<UDevManager> m_manager;
};
}
}
}

#endif
