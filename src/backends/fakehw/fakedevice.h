#ifndef VORLIX_FAKEDEVICE_H
#define VORLIX_FAKEDEVICE_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It is installed so that tests of
// applications can drive fake devices; it may change without notice.
//

#include <Vorlix/private/ifaces/device.h>

#include <QMap>
#include <QSharedPointer>
#include <QVariant>

namespace Vorlix
{
namespace Backends
{
namespace Fake
{
/**
 * A device of the fake backend: a UDI and a property map. Every copy shares one
 * state record, so a change through any copy is seen, and announced, by all of them.
 * The slots are the hooks through which tests change the device at run time.
 */
class VORLIX_EXPORT FakeDevice : public Vorlix::Ifaces::Device
{
    Q_OBJECT
public:
    FakeDevice(const QString &udi, const QMap<QString, QVariant> &propertyMap);
    FakeDevice(const FakeDevice &other);
    ~FakeDevice() override;

public Q_SLOTS:
    QString udi() const override;
    QString parentUdi() const override;
    QString vendor() const override;
    QString product() const override;
    QString icon() const override;
    QStringList emblems() const override;
    QString description() const override;

public:
    bool queryDeviceInterface(const Vorlix::DeviceInterface::Type &type) const override;
    QObject *createDeviceInterface(const Vorlix::DeviceInterface::Type &type) override;

public Q_SLOTS:
    virtual QVariant property(const QString &key) const;
    virtual QMap<QString, QVariant> allProperties() const;
    virtual bool propertyExists(const QString &key) const;
    virtual bool setProperty(const QString &key, const QVariant &value);
    virtual bool removeProperty(const QString &key);
    virtual bool lock(const QString &reason);
    virtual bool unlock();
    virtual bool isLocked() const;
    virtual QString lockReason() const;
    void setBroken(bool broken);
    bool isBroken();
    void raiseCondition(const QString &condition, const QString &reason);

Q_SIGNALS:
    void propertyChanged(const QMap<QString, int> &changes);
    void conditionRaised(const QString &condition, const QString &reason);

public:
    class Private;

protected:
    /// Relays the shared state's signal only once something connects to this copy's.
    void connectNotify(const QMetaMethod &signal) override;

private:
    friend class FakeManager;
    /// A copy of the device whose state is @p state.
    explicit FakeDevice(const QSharedPointer<Private> &state);

    QSharedPointer<Private> d;
};
}
}
}

Q_DECLARE_METATYPE(Vorlix::Backends::Fake::FakeDevice *)

#endif
