#ifndef VORLIX_QML_QMLDEVICE_H
#define VORLIX_QML_QMLDEVICE_H

#include "interfacegroups.h"

#include <Vorlix/Device>
#include <Vorlix/vorlixglobal.h>

#include <QMetaObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqml.h>

namespace Vorlix
{
class GenericInterface;
}

namespace Vorlix::Qml
{
/**
 * One device for QML, named by its UDI: its general properties, a grouped property per
 * interface, and the storage actions. Everything notifies; the object follows its device
 * through unplug and plug (valid turns false and true again).
 */
class QmlDevice : public Vorlix::Qml::PropertyCache
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Device)

    Q_PROPERTY(QString udi READ udi WRITE setUdi NOTIFY udiChanged)
    Q_PROPERTY(bool valid READ valid NOTIFY validChanged)
    Q_PROPERTY(QString parentUdi READ parentUdi NOTIFY parentUdiChanged)
    Q_PROPERTY(QString vendor READ vendor NOTIFY vendorChanged)
    Q_PROPERTY(QString product READ product NOTIFY productChanged)
    Q_PROPERTY(QString description READ description NOTIFY descriptionChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY displayNameChanged)
    Q_PROPERTY(QString icon READ icon NOTIFY iconChanged)
    Q_PROPERTY(QStringList emblems READ emblems NOTIFY emblemsChanged)
    /// The names of the interfaces the device offers ("Block", "StorageAccess", ...).
    Q_PROPERTY(QStringList interfaces READ interfaces NOTIFY interfacesChanged)
    /// eject() has an optical drive to act on: the device's own, or the one it sits in.
    Q_PROPERTY(bool canEject READ canEject NOTIFY canEjectChanged)
    /// An action waits for the backend's answer.
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)

    Q_PROPERTY(Vorlix::Qml::ProcessorGroup *processor READ processor CONSTANT)
    Q_PROPERTY(Vorlix::Qml::BlockGroup *block READ block CONSTANT)
    Q_PROPERTY(Vorlix::Qml::StorageAccessGroup *storageAccess READ storageAccess CONSTANT)
    Q_PROPERTY(Vorlix::Qml::StorageDriveGroup *storageDrive READ storageDrive CONSTANT)
    Q_PROPERTY(Vorlix::Qml::OpticalDriveGroup *opticalDrive READ opticalDrive CONSTANT)
    Q_PROPERTY(Vorlix::Qml::StorageVolumeGroup *storageVolume READ storageVolume CONSTANT)
    Q_PROPERTY(Vorlix::Qml::OpticalDiscGroup *opticalDisc READ opticalDisc CONSTANT)
    Q_PROPERTY(Vorlix::Qml::ProtocolsGroup *camera READ camera CONSTANT)
    Q_PROPERTY(Vorlix::Qml::ProtocolsGroup *portableMediaPlayer READ portableMediaPlayer CONSTANT)
    Q_PROPERTY(Vorlix::Qml::BatteryGroup *battery READ battery CONSTANT)
    Q_PROPERTY(Vorlix::Qml::NetworkShareGroup *networkShare READ networkShare CONSTANT)

public:
    explicit QmlDevice(QObject *parent = nullptr);
    ~QmlDevice() override;

    QString udi() const { return m_udi; }
    void setUdi(const QString &udi);

    VORLIX_QML_GETTER(bool, valid)
    VORLIX_QML_GETTER(QString, parentUdi)
    VORLIX_QML_GETTER(QString, vendor)
    VORLIX_QML_GETTER(QString, product)
    VORLIX_QML_GETTER(QString, description)
    VORLIX_QML_GETTER(QString, displayName)
    VORLIX_QML_GETTER(QString, icon)
    VORLIX_QML_GETTER(QStringList, emblems)
    VORLIX_QML_GETTER(QStringList, interfaces)
    VORLIX_QML_GETTER(bool, canEject)
    bool busy() const { return !m_pending.isEmpty(); }

    ProcessorGroup *processor() const { return m_processor; }
    BlockGroup *block() const { return m_block; }
    StorageAccessGroup *storageAccess() const { return m_storageAccess; }
    StorageDriveGroup *storageDrive() const { return m_storageDrive; }
    OpticalDriveGroup *opticalDrive() const { return m_opticalDrive; }
    StorageVolumeGroup *storageVolume() const { return m_storageVolume; }
    OpticalDiscGroup *opticalDisc() const { return m_opticalDisc; }
    ProtocolsGroup *camera() const { return m_camera; }
    ProtocolsGroup *portableMediaPlayer() const { return m_portableMediaPlayer; }
    BatteryGroup *battery() const { return m_battery; }
    NetworkShareGroup *networkShare() const { return m_networkShare; }

    /**
     * Mounts the device's storage access. False when the request was not taken; setupDone
     * follows in every case, after the call has returned.
     */
    Q_INVOKABLE bool setup();
    /// Unmounts; teardownDone follows in every case.
    Q_INVOKABLE bool teardown();
    /// Ejects the optical drive (see canEject); ejectDone follows in every case.
    Q_INVOKABLE bool eject();

    /// The enumerator name of an error code ("NotAuthorized"); empty for an unknown code.
    static QString errorName(ErrorType error);
    /// A sentence saying what an error code means, for when the backend gave no text.
    static QString errorDescription(ErrorType error);

Q_SIGNALS:
    void udiChanged();
    void validChanged();
    void parentUdiChanged();
    void vendorChanged();
    void productChanged();
    void descriptionChanged();
    void displayNameChanged();
    void iconChanged();
    void emblemsChanged();
    void interfacesChanged();
    void canEjectChanged();
    void busyChanged();

    /**
     * Completion of setup(): @p error is 0 (NoError) on success; @p errorName is the code's
     * enumerator name and @p errorText what went wrong (the backend's text where it gave one).
     */
    void setupDone(int error, const QString &errorName, const QString &errorText);
    /// Completion of teardown(), as setupDone.
    void teardownDone(int error, const QString &errorName, const QString &errorText);
    /// Completion of eject(), as setupDone.
    void ejectDone(int error, const QString &errorName, const QString &errorText);

protected:
    QVariant readValue(const char *name) const override;

private:
    enum class Action { Setup, Teardown, Eject };

    void rebind();
    void refreshAll();
    Device ejectTarget() const;
    bool start(Action action);
    void finish(Action action, ErrorType error, const QString &text);
    void finishLater(Action action, ErrorType error, const QString &text);
    void emitDone(Action action, ErrorType error, const QString &text);
    void onDeviceAdded(const QString &udi);
    void onDeviceRemoved(const QString &udi);

    QString m_udi;
    Device m_device;
    QPointer<GenericInterface> m_generic;
    QList<InterfaceGroup *> m_groups;
    ProcessorGroup *m_processor;
    BlockGroup *m_block;
    StorageAccessGroup *m_storageAccess;
    StorageDriveGroup *m_storageDrive;
    OpticalDriveGroup *m_opticalDrive;
    StorageVolumeGroup *m_storageVolume;
    OpticalDiscGroup *m_opticalDisc;
    ProtocolsGroup *m_camera;
    ProtocolsGroup *m_portableMediaPlayer;
    BatteryGroup *m_battery;
    NetworkShareGroup *m_networkShare;
    // Actions waiting for the backend's answer, with the connection that brings it.
    QHash<int, QMetaObject::Connection> m_pending;
};
}

#endif
