#ifndef VORLIX_DEVICEMODEL_H
#define VORLIX_DEVICEMODEL_H

#include <Vorlix/deviceinterface.h>
#include <Vorlix/vorlix_export.h>

#include <QAbstractItemModel>
#include <QScopedPointer>
#include <QVariantMap>

namespace Vorlix
{
class Device;
class DeviceModelPrivate;
class Predicate;

/**
 * The devices of the calling thread's backends as an item model: a flat list, or a tree in
 * which a device is a child of its parent device when that one is in the model too. The
 * devices can be restricted to those a predicate matches and/or to those of one interface
 * type; the order is that of Device::listFromQuery() with the same restriction (backends in
 * load order, each in its own order), among siblings in tree mode.
 *
 * The model stays live: devices come and go with the notifier's deviceAdded and
 * deviceRemoved, rows change (dataChanged) when an interface of the device announces a change
 * (every signal of an interface class whose name ends in "Changed", the generic interface's
 * propertyChanged included), and a device that starts or stops matching the predicate after
 * such a change moves in or out. One change costs a few rows' work; only a change of the
 * restriction or of the mode resets the model.
 *
 * A device is watched for changes from the first read of its row's data on. When the
 * predicate looks at properties or the model is a tree (membership or place may change then),
 * the changes of the devices nobody read are heard too: through one connection to a backend
 * that announces every change of its devices (the fake backend), else by watching each of
 * them at once (the live backend).
 *
 * Every row has one column; its data are given by role. The roles and their names (for QML
 * delegates) are listed in docs/model.md: the general properties of a device (udi, vendor,
 * displayName, ...) and one role per property of each interface the device offers, named
 * after the interface and the property (storageAccessFilePath, batteryChargePercent, ...),
 * undefined (an invalid QVariant) for a device that lacks the interface. Enumerations and
 * flags are given as integers.
 *
 * Like Device, the model belongs to the thread that creates it and follows that thread's
 * backends.
 */
class VORLIX_EXPORT DeviceModel : public QAbstractItemModel
{
    Q_OBJECT
    /// The text form of the predicate; empty for none. Text that does not read as a valid
    /// predicate leaves the model empty (as listFromQuery(text) does), with a warning.
    Q_PROPERTY(QString predicate READ predicateText WRITE setPredicateText NOTIFY predicateChanged)
    /// Only devices offering this interface type; Unknown for any.
    Q_PROPERTY(Vorlix::DeviceInterface::Type interfaceType READ interfaceType WRITE setInterfaceType
            NOTIFY interfaceTypeChanged)
    /// A tree by parent device (true) or a flat list (false, the default).
    Q_PROPERTY(bool tree READ isTree WRITE setTree NOTIFY treeChanged)
    /// The number of devices in the model, at every level.
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    /// The roles of the general device properties. The interface roles follow from
    /// FirstInterfaceRole on, in the order of docs/model.md; find them by name (roleNames(),
    /// role()) rather than by number.
    enum Role {
        UdiRole = Qt::UserRole + 1, ///< "udi": QString
        ParentUdiRole, ///< "parentUdi": QString
        VendorRole, ///< "vendor": QString
        ProductRole, ///< "product": QString
        DescriptionRole, ///< "description": QString
        DisplayNameRole, ///< "displayName": QString, also Qt::DisplayRole
        IconRole, ///< "icon": QString, an icon name
        EmblemsRole, ///< "emblems": QStringList of icon names
        InterfacesRole, ///< "interfaces": QStringList, the names of the types offered
        FirstInterfaceRole = Qt::UserRole + 256 ///< the first role of an interface property
    };
    Q_ENUM(Role)

    /// An unrestricted flat model of every device of the calling thread's backends.
    explicit DeviceModel(QObject *parent = nullptr);
    /// Ends the model and the handles it holds on its devices.
    ~DeviceModel() override;

    /// The predicate text as it was set (or written by setPredicate()).
    QString predicateText() const;
    /// Restricts the model to the devices the text's predicate matches; resets the model.
    void setPredicateText(const QString &text);
    /// The predicate in effect; invalid when there is none.
    Predicate predicate() const;
    /// Restricts the model to the devices @p predicate matches; an invalid one restricts
    /// nothing. Resets the model.
    void setPredicate(const Predicate &predicate);

    /// The interface type every device of the model offers; Unknown for any.
    DeviceInterface::Type interfaceType() const;
    /// Restricts the model to the devices offering @p type (with the predicate, if any).
    void setInterfaceType(DeviceInterface::Type type);

    /// Whether the model is a tree by parent device.
    bool isTree() const;
    /// Makes the model a tree (true) or a flat list (false); resets the model.
    void setTree(bool tree);

    /// The number of devices in the model, at every level.
    int count() const;

    /// The UDI of the device at @p row under @p parent; empty for no such row.
    Q_INVOKABLE QString udi(int row, const QModelIndex &parent = QModelIndex()) const;
    /// Every role of the device at @p row under @p parent, by role name; empty for no row.
    Q_INVOKABLE QVariantMap get(int row, const QModelIndex &parent = QModelIndex()) const;
    /// The index of the device named @p udi; invalid when it is not in the model.
    Q_INVOKABLE QModelIndex indexOf(const QString &udi) const;
    /// The role named @p name (as roleNames() gives it), or -1.
    Q_INVOKABLE int role(const QString &name) const;
    /// A handle on the device at @p index; an invalid handle for an invalid index.
    Device device(const QModelIndex &index) const;

    /// The row of @p parent's children at @p row (column 0 only).
    QModelIndex index(
        int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    /// The index of the parent device's row in tree mode; invalid for top-level rows.
    QModelIndex parent(const QModelIndex &child) const override;
    /// The number of devices directly under @p parent.
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    /// Always 1 for valid parents and the root.
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    /// Whether @p parent has child rows.
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    /// The value of @p role for the device at @p index, read from the device now.
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    /// Qt's default names, plus one name per role of docs/model.md.
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    /// The predicate text changed.
    void predicateChanged();
    /// The interface type changed.
    void interfaceTypeChanged();
    /// The model became a tree or a flat list.
    void treeChanged();
    /// The number of devices in the model changed.
    void countChanged();

private:
    QScopedPointer<DeviceModelPrivate> d;
    friend class DeviceModelPrivate;
};
}

#endif
