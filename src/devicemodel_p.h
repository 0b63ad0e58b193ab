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
#include <vector>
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

/// Hears the backends that announce every change of their devices (see Ifaces::DeviceManager).
class DeviceModelBackendWatcher : public QObject
{
    Q_OBJECT
public:
    explicit DeviceModelBackendWatcher(DeviceModelPrivate *model)
        : m_model(model)
    {
    }

public Q_SLOTS:
    void devicePropertiesChanged(const QString &udi);

private:
    DeviceModelPrivate *m_model;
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
        Node() = default;
        Node(Device device, QString udi, Node *parent, int row)
            : device(std::move(device))
            , m_udi(std::move(udi))
            , parent(parent)
            , row(row)
        {
        }

        /// The device's UDI, taken from the handle on first use: most rows of a listing are
        /// never looked up.
        const QString &udi() const
        {
            if (m_udi.isNull()) {
                m_udi = device.udi();
            }
            return m_udi;
        }

        Device device;
        mutable QString m_udi;
        Node *parent = nullptr;
        QList<Node *> children;
        int row = 0; // in parent->children
    };

    explicit DeviceModelPrivate(DeviceModel *q);
    ~DeviceModelPrivate();

    /// Every role the model has, by number (the general ones and the interface ones).
    static const QHash<int, DeviceModelRole> &roles();

    /// Lists the devices if nobody has asked since the model was made.
    void ensureBuilt() const;
    /// Lists the devices again after a change of the settings (a reset), once built; after
    /// the device event being handled, if any.
    void rebuild();
    void reset();
    void fill();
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
    /// Listens to the backends that announce their changes; notes their UDI prefixes.
    void listenToBackends();
    /// Whether @p udi's changes reach the model only if it watches the device itself.
    bool needsWatching(const QString &udi) const;
    /// A backend announced a change of @p udi.
    void backendChanged(const QString &udi);
    void unwatch(const QString &udi);
    void retire(DeviceModelWatcher *watcher);

    enum Event { Added, Removed, Changed };
    /// Handles a device event now, or after the one being handled.
    void post(Event kind, const QString &udi);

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
    bool built = false;

    Node root;
    // The nodes of the first listing in one block; later ones on their own.
    std::vector<Node> pool;
    bool isPooled(const Node *node) const
    {
        return !pool.empty() && node >= pool.data() && node < pool.data() + pool.size();
    }
    void deleteNodes(const QList<Node *> &nodes) const;
    void dropNode(Node *node);
    /// Fills rows from the tree, once after each listing.
    void ensureIndexed() const;
    mutable QHash<QString, Node *> rows;
    mutable bool indexed = false;
    int total = 0; // nodes at every level
    // Devices watched for changes: rows, and candidates that may come to match.
    mutable QHash<QString, DeviceModelWatcher *> watchers;
    QList<DeviceModelWatcher *> retired; // cut off, deleted at the next event
    DeviceModelBackendWatcher backendWatcher { this };
    QStringList announcingPrefixes; // of the backends backendWatcher hears
    struct PendingEvent
    {
        Event kind;
        QString udi;
    };
    QList<PendingEvent> pending;
    bool busy = false;
    bool resetPending = false;
};
}

#endif
