#ifndef VORLIX_DEVICEMODEL_P_H
#define VORLIX_DEVICEMODEL_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/device.h>
#include <Vorlix/devicemodel.h>
#include <Vorlix/predicate.h>
#include <Vorlix/private/predicate_p.h>

#include <QHash>
#include <QList>
#include <QMetaProperty>
#include <QObject>

#include <memory>
#include <optional>

namespace Vorlix
{
class DeviceModelPrivate;

/// Turns the change signals of one device's interfaces into one call of the model.
class DeviceModelWatcher : public QObject
{
    Q_OBJECT
public:
    DeviceModelWatcher(DeviceModelPrivate *model, const QString &udi)
        : m_model(model)
        , m_udi(udi)
    {
    }

public Q_SLOTS:
    void changed();

private:
    DeviceModelPrivate *m_model;
    QString m_udi;
};

/// What a role reads: a general property, or a property of one interface.
struct DeviceModelRole
{
    QByteArray name;
    DeviceInterface::Type type = DeviceInterface::Unknown; ///< Unknown: a general property
    QMetaProperty property; ///< invalid for the roles that are no meta-property
    enum Special { None, BytesTotal, BytesFree, BytesAvailable, GenericProperties } special = None;
};

class DeviceModelPrivate
{
public:
    struct Node
    {
        Device device;
        QString udi;
        Node *parent = nullptr;
        QList<Node *> children;
        int row = 0; // in parent->children
    };

    explicit DeviceModelPrivate(DeviceModel *q);
    ~DeviceModelPrivate();

    /// Every role the model has, by number (the general ones and the interface ones).
    static const QHash<int, DeviceModelRole> &roles();

    void rebuild();
    void clear();
    void updatePredicate();

    bool matches(const Device &device);
    /// The UDIs listFromQuery would look at, in its order, whether they match or not.
    QStringList candidateOrder() const;
    /// Each candidate's place in candidateOrder().
    using Rank = QHash<QString, int>;
    static Rank rank(const QStringList &order);
    /// Where @p udi goes among the children of @p parent (in the list as it is now), which
    /// are in candidate order.
    int position(Node *parent, const QString &udi, const Rank &rank) const;
    /// The node @p udi's row belongs under: its parent device's in tree mode (unless that
    /// makes a cycle), else the root.
    Node *parentFor(const Device &device, const QString &udi) const;
    QModelIndex indexOf(Node *node) const;
    Node *nodeOf(const QModelIndex &index) const;

    void insertNode(const Device &device, const QString &udi);
    void removeNode(Node *node);
    void moveNode(Node *node, Node *newParent, const Rank &order);
    /// The top-level rows whose parent device is @p node's, moved under it.
    void adoptChildren(Node *node, const Rank &order);
    static void renumber(Node *parent, int from);

    void watch(const Device &device, const QString &udi) const;
    void unwatch(const QString &udi);

    void deviceAdded(const QString &udi);
    void deviceRemoved(const QString &udi);
    void deviceChanged(const QString &udi);

    DeviceModel *q;
    QString predicateText;
    bool textInvalid = false;
    Predicate predicate; // as given
    Predicate effective; // with the interface type
    std::optional<PreparedPredicate> prepared; // of effective
    bool propertyChecks = false; // effective looks at properties: membership may change
    DeviceInterface::Type type = DeviceInterface::Unknown;
    bool tree = false;

    Node root;
    QHash<QString, Node *> rows;
    // Devices watched for changes: rows, and candidates that may come to match.
    mutable QHash<QString, DeviceModelWatcher *> watchers;
};
}

#endif
