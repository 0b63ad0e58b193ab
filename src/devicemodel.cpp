/*
 * Presents the devices that match a predicate and an interface type as a Qt item model, flat or as
 * a tree of parents and children. The first look at the model lists the devices and makes one node
 * for each under an invisible root. After that, device events go through a queue that handles them
 * one at a time and end in a row being inserted, removed, moved or reported as changed. Each such
 * step has to keep the child lists, the row numbers, the UDI index and the total in agreement.
 * Changes are heard from a backend's announcements or, for other devices, from per-device
 * watchers.
 */
#include <Vorlix/private/devicemodel_p.h>

#include <Vorlix/battery.h>
#include <Vorlix/block.h>
#include <Vorlix/camera.h>
#include <Vorlix/devicenotifier.h>
#include <Vorlix/genericinterface.h>
#include <Vorlix/networkshare.h>
#include <Vorlix/opticaldisc.h>
#include <Vorlix/opticaldrive.h>
#include <Vorlix/portablemediaplayer.h>
#include <Vorlix/private/devicemanager_p.h>
#include <Vorlix/private/ifaces/devicemanager.h>
#include "vorlixlogging_p.h"
#include <Vorlix/processor.h>
#include <Vorlix/storageaccess.h>
#include <Vorlix/storagedrive.h>
#include <Vorlix/storagevolume.h>

#include <QMetaEnum>
#include <QSet>

#include <algorithm>
#include <iterator>
#include <limits>
#include <utility>

namespace Vorlix
{
namespace
{
// Ties an interface type to its meta-object, so that roles, interface names and change signals are
// found by looping over one table instead of being written out per class.
struct InterfaceClass
{
    DeviceInterface::Type type;
    const QMetaObject *metaObject;
};

// In enumeration order: the order of the interface roles.
const InterfaceClass interfaceClasses[] = {
    { DeviceInterface::GenericInterface, &GenericInterface::staticMetaObject },
    { DeviceInterface::Processor, &Processor::staticMetaObject },
    { DeviceInterface::Block, &Block::staticMetaObject },
    { DeviceInterface::StorageAccess, &StorageAccess::staticMetaObject },
    { DeviceInterface::StorageDrive, &StorageDrive::staticMetaObject },
    { DeviceInterface::OpticalDrive, &OpticalDrive::staticMetaObject },
    { DeviceInterface::StorageVolume, &StorageVolume::staticMetaObject },
    { DeviceInterface::OpticalDisc, &OpticalDisc::staticMetaObject },
    { DeviceInterface::Camera, &Camera::staticMetaObject },
    { DeviceInterface::PortableMediaPlayer, &PortableMediaPlayer::staticMetaObject },
    { DeviceInterface::Battery, &Battery::staticMetaObject },
    { DeviceInterface::NetworkShare, &NetworkShare::staticMetaObject },
};

// Joins the type name and the property name in camel case: StorageAccess and bytesTotal give
// storageAccessBytesTotal. The prefix keeps equally named properties of two interfaces apart. Both
// names must be non-empty, since their first characters are overwritten.
QByteArray roleName(DeviceInterface::Type type, const QByteArray &property)
{
    QByteArray name = DeviceInterface::typeToString(type).toLatin1();
    // The cast to uchar keeps a character above 127 from being sign-extended into a huge code
    // point.
    name[0] = char(QChar::toLower(uchar(name[0])));
    QByteArray rest = property;
    rest[0] = char(QChar::toUpper(uchar(rest[0])));
    return name + rest;
}

// Builds the role table from the fixed general roles and the properties found in the meta-objects.
// Interface roles are numbered consecutively, so a new property or a new table entry shifts the
// numbers after it; code outside should find them by name, through DeviceModel::role().
QHash<int, DeviceModelRole> makeRoles()
{
    QHash<int, DeviceModelRole> roles;
    const std::pair<int, const char *> general[] = {
        { DeviceModel::UdiRole, "udi" },
        { DeviceModel::ParentUdiRole, "parentUdi" },
        { DeviceModel::VendorRole, "vendor" },
        { DeviceModel::ProductRole, "product" },
        { DeviceModel::DescriptionRole, "description" },
        { DeviceModel::DisplayNameRole, "displayName" },
        { DeviceModel::IconRole, "icon" },
        { DeviceModel::EmblemsRole, "emblems" },
        { DeviceModel::InterfacesRole, "interfaces" },
    };
    for (const auto &[role, name] : general) {
        DeviceModelRole entry;
        entry.name = name;
        roles.insert(role, entry);
    }
    int next = DeviceModel::FirstInterfaceRole;
    for (const InterfaceClass &iface : interfaceClasses) {
        const QMetaObject *mo = iface.metaObject;
        // Only the class's own properties: an optical drive's storage drive properties are
        // the storage drive's roles.
        for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
            const QMetaProperty property = mo->property(i);
            roles.insert(next++, { roleName(iface.type, property.name()), iface.type, property });
        }
        // These extra roles have no meta-object property behind them. They carry an empty
        // QMetaProperty and a special marker, on which readRole() calls the accessor directly.
        if (iface.type == DeviceInterface::GenericInterface) {
            roles.insert(next++,
                { roleName(iface.type, "properties"), iface.type, QMetaProperty(),
                    DeviceModelRole::GenericProperties });
        } else if (iface.type == DeviceInterface::StorageAccess) {
            const std::pair<const char *, DeviceModelRole::Special> space[] = {
                { "bytesTotal", DeviceModelRole::BytesTotal },
                { "bytesFree", DeviceModelRole::BytesFree },
                { "bytesAvailable", DeviceModelRole::BytesAvailable },
            };
            for (const auto &[name, special] : space) {
                roles.insert(
                    next++, { roleName(iface.type, name), iface.type, QMetaProperty(), special });
            }
        }
    }
    return roles;
}

QStringList interfaceNames(const Device &device)
{
    QStringList names;
    for (const InterfaceClass &iface : interfaceClasses) {
        if (device.isDeviceInterface(iface.type)) {
            names.append(DeviceInterface::typeToString(iface.type));
        }
    }
    return names;
}

// Tells whether a property change can alter which devices match. One property check anywhere in
// the tree of operands is enough: "is a battery and its charge is below 20" gives true, "is a
// battery or a camera" gives false. An invalid predicate filters nothing and gives false.
bool looksAtProperties(const Predicate &predicate)
{
    if (!predicate.isValid()) {
        return false;
    }
    switch (predicate.type()) {
    case Predicate::PropertyCheck:
        return true;
    case Predicate::Conjunction:
    case Predicate::Disjunction:
        return looksAtProperties(predicate.firstOperand())
            || looksAtProperties(predicate.secondOperand());
    case Predicate::InterfaceCheck:
        break;
    }
    return false;
}

// Computes the value of one role on each call; nothing is cached here. General roles are picked by
// number, interface roles by the type and property stored in the table entry.
QVariant readRole(Device &device, const DeviceModelRole &role, int number)
{
    switch (number) {
    case DeviceModel::UdiRole:
        return device.udi();
    case DeviceModel::ParentUdiRole:
        return device.parentUdi();
    case DeviceModel::VendorRole:
        return device.vendor();
    case DeviceModel::ProductRole:
        return device.product();
    case DeviceModel::DescriptionRole:
        return device.description();
    case DeviceModel::DisplayNameRole:
        return device.displayName();
    case DeviceModel::IconRole:
        return device.icon();
    case DeviceModel::EmblemsRole:
        return device.emblems();
    case DeviceModel::InterfacesRole:
        return interfaceNames(device);
    default:
        break;
    }
    // A device without the interface yields an invalid QVariant, so a row can be asked for the
    // roles of interfaces it does not have.
    if (role.type == DeviceInterface::Unknown || !device.isDeviceInterface(role.type)) {
        return QVariant();
    }
    DeviceInterface *iface = device.asDeviceInterface(role.type);
    if (!iface) {
        return QVariant();
    }
    // The static casts hold because makeRoles() sets each marker together with the interface type
    // that the cast names, and iface was fetched for that type.
    switch (role.special) {
    case DeviceModelRole::None:
        break;
    case DeviceModelRole::BytesTotal:
        return static_cast<StorageAccess *>(iface)->bytesTotal();
    case DeviceModelRole::BytesFree:
        return static_cast<StorageAccess *>(iface)->bytesFree();
    case DeviceModelRole::BytesAvailable:
        return static_cast<StorageAccess *>(iface)->bytesAvailable();
    case DeviceModelRole::GenericProperties:
        return static_cast<GenericInterface *>(iface)->allProperties();
    }
    const QVariant value = role.property.read(iface);
    if (role.property.isEnumType()) {
        // QML compares enumerations and flags as numbers.
        return value.toInt();
    }
    return value;
}
}

// --- DeviceModelWatcher -----------------------------------------------------------

void DeviceModelWatcher::changed()
{
    // By value: handling the change may retire this watcher.
    m_model->post(DeviceModelPrivate::Changed, QString(m_udi));
}

// The backend announces for all its devices, so the UDI may be one without a row. backendChanged()
// and deviceChanged() sort that out.
void DeviceModelBackendWatcher::devicePropertiesChanged(const QString &udi)
{
    m_model->backendChanged(udi);
}

// --- DeviceModelPrivate -----------------------------------------------------------

DeviceModelPrivate::DeviceModelPrivate(DeviceModel *q)
    : q(q)
{
}

// clear() moves the live watchers to the retired list, so that list has to be deleted after it,
// not before.
DeviceModelPrivate::~DeviceModelPrivate()
{
    clear();
    qDeleteAll(retired);
}

// The table is made on first use and shared by all models. Pointers and iterators into it stay
// good because it is not modified afterwards.
const QHash<int, DeviceModelRole> &DeviceModelPrivate::roles()
{
    static const QHash<int, DeviceModelRole> table = makeRoles();
    return table;
}

// Drops every row, watcher and index entry without sending a signal; a caller with views attached
// has to wrap it in a model reset. The nodes are walked before the pool is emptied, because the
// walk reads the pooled nodes and asks which ones the pool owns.
void DeviceModelPrivate::clear()
{
    for (DeviceModelWatcher *watcher : std::as_const(watchers)) {
        retire(watcher);
    }
    watchers.clear();
    deleteNodes(root.children);
    root.children.clear();
    rows.clear();
    indexed = false;
    total = 0;
    pool.clear();
}

// Goes depth first, so a node's child list is read before the node is freed. Pooled nodes are
// walked too, since nodes made on the heap can hang below them.
void DeviceModelPrivate::deleteNodes(const QList<Node *> &nodes) const
{
    for (Node *node : nodes) {
        deleteNodes(node->children);
        if (!isPooled(node)) {
            delete node;
        }
    }
}

// Expects a node that is already out of its parent's list and out of the index. A pooled node
// cannot be freed alone, so it just gives up its device handle and its strings and stays as an
// unused slot until clear().
void DeviceModelPrivate::dropNode(Node *node)
{
    if (isPooled(node)) {
        // The pool is as large as the first listing, whatever comes and goes later.
        node->device = Device();
        node->m_udi.clear();
        node->children.clear();
    } else {
        delete node;
    }
}

// Builds the UDI index by walking the tree with an explicit stack. Code that reads or changes rows
// has to call this first; from then on insertNode() and removeNode() keep the index current.
void DeviceModelPrivate::ensureIndexed() const
{
    if (indexed) {
        return;
    }
    // Made on first need: a model that is only listed never looks a device up.
    indexed = true;
    rows.reserve(total);
    QList<Node *> pending = root.children;
    while (!pending.isEmpty()) {
        Node *node = pending.takeLast();
        rows.insert(node->udi(), node);
        pending += node->children;
    }
}

// Merges the two filters. A type and a predicate are joined with "and", a type alone becomes an
// interface check, and with neither the result is an invalid predicate, which stands for every
// device.
void DeviceModelPrivate::updatePredicate()
{
    Predicate combined = predicate;
    if (type != DeviceInterface::Unknown) {
        combined = predicate.isValid() ? Predicate(type) & predicate : Predicate(type);
    }
    // The prepared form is dropped before the predicate it was made from is replaced, then made
    // again from the new one.
    prepared.reset();
    effective = combined;
    prepared.emplace(effective);
    propertyChecks = looksAtProperties(effective);
}

// Text that does not parse also leaves the predicate invalid, which here means no filter, so
// textInvalid has to be tested separately before relying on this.
bool DeviceModelPrivate::matches(const Device &device)
{
    return device.isValid() && (!effective.isValid() || prepared->matches(device));
}

void DeviceModelPrivate::ensureBuilt() const
{
    if (!built) {
        // Nobody has seen a row yet, so there is nothing to reset: settings made before the
        // first look (as QML makes them) cost no listing each.
        auto *self = const_cast<DeviceModelPrivate *>(this);
        // Set before filling, so that a call that comes back into the model meanwhile does not
        // start a second listing.
        self->built = true;
        self->fill();
    }
}

// Applies changed settings. Before the first look there is nothing to redo.
void DeviceModelPrivate::rebuild()
{
    if (!built) {
        return;
    }
    // A handler further up the stack may still hold node pointers, which a reset would leave
    // dangling. post() carries out the reset once that handler has returned.
    if (busy) {
        resetPending = true;
        return;
    }
    reset();
}

void DeviceModelPrivate::reset()
{
    // Taken before clear() sets the total to zero. Going from five devices to five others resets
    // the model but does not announce a new count.
    const int before = total;
    q->beginResetModel();
    clear();
    fill();
    q->endResetModel();
    if (before != total) {
        Q_EMIT q->countChanged();
    }
}

// Lists the devices into an empty model. It sends no model signals itself: reset() brackets it,
// and ensureBuilt() runs it before a row has been handed out. With text that did not parse the
// model stays empty.
void DeviceModelPrivate::fill()
{
    if (!textInvalid) {
        QList<Device> devices = Device::listFromQuery(effective);
        // A UDI that two backends report is shown once, where it first came.
        const bool severalBackends = DeviceManagerPrivate::instance()->managerBackends().size() > 1;
        QSet<QString> seen;
        // More than a saving: child lists and the index keep the addresses of pooled nodes, so the
        // pool must not reallocate while it is being filled. At most devices.size() nodes are
        // added to it.
        pool.reserve(devices.size());
        root.children.reserve(devices.size());
        for (Device &device : devices) {
            QString udi;
            // With a single backend the duplicate check is skipped, and the node starts with an
            // empty UDI string.
            if (severalBackends) {
                udi = device.udi();
                // An unchanged size after the insert means the UDI was there already, which finds
                // duplicates with one hash operation instead of two.
                const qsizetype before = seen.size();
                seen.insert(udi);
                if (seen.size() == before) {
                    continue;
                }
            }
            // Made in place: a default Node would first take a handle on no device.
            Node &node = pool.emplace_back(
                std::move(device), std::move(udi), &root, int(root.children.size()));
            root.children.append(&node);
        }
        total = int(root.children.size());
        if (tree) {
            // Attached in list order, so siblings keep the order of the query.
            ensureIndexed();
            // The index was made from the flat list just above, before that list is taken apart.
            // It has to be complete first, because a child can be listed ahead of its parent.
            const QList<Node *> all = root.children;
            root.children.clear();
            for (Node *node : all) {
                Node *parent = parentFor(node->device, node->udi());
                node->parent = parent;
                node->row = int(parent->children.size());
                parent->children.append(node);
            }
        }
        // Has to come before the watching below, since needsWatching() goes by the prefixes
        // collected here.
        listenToBackends();
        if (propertyChecks) {
            // A device of the types the predicate concerns may come to match.
            const QStringList order = candidateOrder();
            for (const QString &udi : order) {
                if (needsWatching(udi)) {
                    watch(Device(udi), udi);
                }
            }
        } else if (tree) {
            // Even without property checks a change can give a device another parent, so a tree
            // watches each row not covered by announcements. A flat list without property checks
            // starts with no watcher; data() adds them for the rows that are read.
            for (Node *node : std::as_const(rows)) {
                if (needsWatching(node->udi())) {
                    watch(node->device, node->udi());
                }
            }
        }
    }
    qCDebug(lcModel) << "device model" << q << "built:" << total << "devices for"
                     << (effective.isValid() ? effective.toString() : QStringLiteral("all"));
}

// Asks the backends for their lists afresh on every call, so callers compute the order once and
// pass it on through a whole insertion, removal or move.
QStringList DeviceModelPrivate::candidateOrder() const
{
    // As Device::listFromQuery gathers them: backends in load order; for a valid predicate the
    // devices of each used type the backend supports, types in ascending order, each device
    // where it first came.
    QStringList order;
    const bool valid = effective.isValid();
    const QSet<DeviceInterface::Type> used = effective.usedTypes();
    const QList<QObject *> backends = DeviceManagerPrivate::instance()->managerBackends();
    for (QObject *object : backends) {
        auto *backend = qobject_cast<Ifaces::DeviceManager *>(object);
        if (!backend) {
            continue;
        }
        if (!valid) {
            order += backend->allDevices();
            continue;
        }
        const QSet<DeviceInterface::Type> types = backend->supportedInterfaces().intersect(used);
        // A QSet has no defined order; without sorting, the sequence of devices could differ
        // between calls.
        QList<DeviceInterface::Type> sorted(types.cbegin(), types.cend());
        std::sort(sorted.begin(), sorted.end());
        if (sorted.size() == 1) {
            order += backend->devicesFromQuery(QString(), sorted.first());
            continue;
        }
        // A device with two of the types keeps its first place: if one type lists x and y and the
        // next lists y and z, the result is x, y, z.
        QSet<QString> seen;
        for (DeviceInterface::Type t : std::as_const(sorted)) {
            const QStringList udis = backend->devicesFromQuery(QString(), t);
            for (const QString &udi : udis) {
                if (!seen.contains(udi)) {
                    seen.insert(udi);
                    order.append(udi);
                }
            }
        }
    }
    return order;
}

// Turns the list into a lookup from UDI to place, so that position() does not search the list for
// each sibling: a, b, c becomes a 0, b 1, c 2.
DeviceModelPrivate::Rank DeviceModelPrivate::rank(const QStringList &order)
{
    Rank rank;
    rank.reserve(order.size());
    for (int i = 0; i < order.size(); ++i) {
        rank.insert(order.at(i), i);
    }
    return rank;
}

int DeviceModelPrivate::position(Node *parent, const QString &udi, const Rank &rank) const
{
    // Before the first sibling that comes later. A sibling the backends no longer list (a
    // removed parent whose children are moving out) is stepped over, not counted.
    const int mine = rank.value(udi, std::numeric_limits<int>::max());
    // With the order a, b, c, d and the siblings a and d, device c has rank 2: a with 0 is passed,
    // d with 3 is later, so c goes to row 1. A device missing from the order ranks highest and
    // goes to the end.
    for (int i = 0; i < parent->children.size(); ++i) {
        const Node *sibling = parent->children.at(i);
        if (sibling->udi() != udi && rank.value(sibling->udi(), -1) > mine) {
            return i;
        }
    }
    return int(parent->children.size());
}

// Finds the node a device belongs under. In a flat list, or when the parent device is not shown,
// that is the root.
DeviceModelPrivate::Node *DeviceModelPrivate::parentFor(
    const Device &device, const QString &udi) const
{
    if (!tree) {
        return const_cast<Node *>(&root);
    }
    Node *parent = rows.value(device.parentUdi());
    // Climbs from the parent to the root to refuse a loop. If A and B name each other as parent
    // and A already sits under B, then placing B climbs from A to B, meets itself, and B stays at
    // the top level.
    for (const Node *up = parent; up && up != &root; up = up->parent) {
        if (up->udi() == udi) {
            qCWarning(lcModel) << "the parents of" << udi
                               << "lead back to it; it is shown at the top level";
            return const_cast<Node *>(&root);
        }
    }
    return parent ? parent : const_cast<Node *>(&root);
}

// Null and the root both give the invalid index, Qt's way of naming the top. The index carries the
// node's address and its stored row, so the row number has to be current when this is called.
QModelIndex DeviceModelPrivate::indexOf(Node *node) const
{
    if (!node || node == &root) {
        return QModelIndex();
    }
    return q->createIndex(node->row, 0, node);
}

// The reverse of indexOf(). The pointer is cast without a check, so the index must come from this
// model and its node must still exist.
DeviceModelPrivate::Node *DeviceModelPrivate::nodeOf(const QModelIndex &index) const
{
    if (!index.isValid()) {
        return const_cast<Node *>(&root);
    }
    return static_cast<Node *>(index.internalPointer());
}

// To be called after each insertion or removal with the first row that shifted. Taking row 2 out
// of five rows leaves rows 0 and 1 alone and renumbers the two that followed.
void DeviceModelPrivate::renumber(Node *parent, int from)
{
    for (int i = from; i < parent->children.size(); ++i) {
        parent->children.at(i)->row = i;
    }
}

// Parent and row are worked out before beginInsertRows(), which needs both; the data changes
// strictly between the begin and end calls, as Qt demands.
void DeviceModelPrivate::insertNode(const Device &device, const QString &udi)
{
    const Rank order = rank(candidateOrder());
    Node *parent = parentFor(device, udi);
    const int row = position(parent, udi, order);
    q->beginInsertRows(indexOf(parent), row, row);
    // Later arrivals live on the heap. Growing the pool could move the nodes that others point to.
    auto *node = new Node(device, udi, parent, row);
    parent->children.insert(row, node);
    renumber(parent, row);
    rows.insert(udi, node);
    ++total;
    q->endInsertRows();
    // Adoption waits until the insertion has ended, because each move has its own begin and end
    // calls and these must not be nested in the insertion. The count is announced after that, when
    // the tree is settled.
    if (tree) {
        adoptChildren(node, order);
    }
    Q_EMIT q->countChanged();
}

void DeviceModelPrivate::adoptChildren(Node *node, const Rank &order)
{
    // Only top-level rows can have been waiting for this parent: any other has its parent.
    const QList<Node *> tops = root.children;
    // Runs over a copy, since moveNode() takes rows out of the root's list during the loop.
    for (Node *child : tops) {
        // Naming this node as parent is not enough: parentFor() also has to agree, which keeps a
        // child at the top level when adopting it would close a loop.
        if (child != node && child->device.parentUdi() == node->udi()
            && parentFor(child->device, child->udi()) == node) {
            moveNode(child, node, order);
        }
    }
}

void DeviceModelPrivate::moveNode(Node *node, Node *newParent, const Rank &order)
{
    Node *oldParent = node->parent;
    const int from = node->row;
    // beginMoveRows counts the destination in the list as it is before the move.
    const int destination = position(newParent, node->udi(), order);
    // Both destinations mean "stay here": for row 2, before row 2 and before row 3 are the same
    // place. Qt refuses such a move, so it is not attempted.
    if (oldParent == newParent && (destination == from || destination == from + 1)) {
        return;
    }
    // Qt also refuses to move a row below itself; the tree is then left as it was.
    if (!q->beginMoveRows(indexOf(oldParent), from, from, indexOf(newParent), destination)) {
        return;
    }
    // Taking the node out shifts the rows behind it. Moving row 1 to before row 4 of the same
    // parent therefore inserts at 3.
    const int to = oldParent == newParent && destination > from ? destination - 1 : destination;
    oldParent->children.removeAt(from);
    renumber(oldParent, from);
    newParent->children.insert(to, node);
    node->parent = newParent;
    // The second renumbering also gives the moved node its new row. Within one parent the first
    // call covers the rows from the old place on, this one the rows from the new place on.
    renumber(newParent, to);
    q->endMoveRows();
}

void DeviceModelPrivate::removeNode(Node *node)
{
    if (!node->children.isEmpty()) {
        // Its children stay, at the top level now, where a fresh model puts them.
        const Rank order = rank(candidateOrder());
        // A copy again, as each move shortens the node's own child list.
        const QList<Node *> children = node->children;
        for (Node *child : children) {
            moveNode(child, &root, order);
        }
    }
    Node *parent = node->parent;
    // Read after the children have moved out: if the node is itself a top-level row, children
    // placed ahead of it have changed its row.
    const int row = node->row;
    q->beginRemoveRows(indexOf(parent), row, row);
    parent->children.removeAt(row);
    renumber(parent, row);
    rows.remove(node->udi());
    --total;
    q->endRemoveRows();
    // Comes last, because receivers of the removal signals can still hold indexes with this
    // pointer, and because the UDI was needed to take the node out of the index.
    dropNode(node);
    Q_EMIT q->countChanged();
}

namespace
{
// The change signals of each interface class, found once.
struct ChangeSignals
{
    QMetaMethod slot;
    // Parallel to interfaceClasses: entry k holds the signals of the class at place k.
    QList<QMetaMethod> ofType[std::size(interfaceClasses)];
};

// Gathers the signals whose names end in "Changed". Counting starts after the methods of
// DeviceInterface, not at the class's own first method, so signals inherited from a class in
// between are included, unlike the properties in makeRoles().
const ChangeSignals &changeSignals()
{
    static const ChangeSignals table = [] {
        ChangeSignals t;
        const QMetaObject &watcher = DeviceModelWatcher::staticMetaObject;
        // The slot takes no arguments. Qt lets a slot ignore a signal's arguments, so signals of
        // different signatures can share this one.
        t.slot = watcher.method(watcher.indexOfSlot("changed()"));
        const int baseMethods = DeviceInterface::staticMetaObject.methodCount();
        for (std::size_t k = 0; k < std::size(interfaceClasses); ++k) {
            const QMetaObject *mo = interfaceClasses[k].metaObject;
            for (int i = baseMethods; i < mo->methodCount(); ++i) {
                const QMetaMethod method = mo->method(i);
                if (method.methodType() == QMetaMethod::Signal
                    && method.name().endsWith("Changed")) {
                    t.ofType[k].append(method);
                }
            }
        }
        return t;
    }();
    return table;
}
}

// Connects the change signals of each interface the device has to one watcher. A second call for
// the same UDI does nothing, so data() can call it on every read.
void DeviceModelPrivate::watch(const Device &device, const QString &udi) const
{
    if (watchers.contains(udi) || !device.isValid()) {
        return;
    }
    auto *watcher = new DeviceModelWatcher(const_cast<DeviceModelPrivate *>(this), udi);
    watchers.insert(udi, watcher);
    const ChangeSignals &table = changeSignals();
    Device handle = device;
    for (std::size_t k = 0; k < std::size(interfaceClasses); ++k) {
        const DeviceInterface::Type type = interfaceClasses[k].type;
        // The signal list is tested first, so no interface object is asked for when there is
        // nothing to connect.
        if (table.ofType[k].isEmpty() || !handle.isDeviceInterface(type)) {
            continue;
        }
        DeviceInterface *object = handle.asDeviceInterface(type);
        if (!object) {
            continue;
        }
        for (const QMetaMethod &method : table.ofType[k]) {
            QObject::connect(object, method, watcher, table.slot);
        }
    }
}

void DeviceModelPrivate::listenToBackends()
{
    announcingPrefixes.clear();
    const QList<QObject *> backends = DeviceManagerPrivate::instance()->managerBackends();
    for (QObject *object : backends) {
        auto *backend = qobject_cast<Ifaces::DeviceManager *>(object);
        // The signal is optional for a backend and is looked up by name at run time. Devices of a
        // backend without it get watchers of their own.
        if (!backend
            || backend->metaObject()->indexOfSignal("devicePropertiesChanged(QString)") < 0) {
            continue;
        }
        // Each reset comes through here again. Without the unique connection, one announcement
        // would arrive once per reset.
        QObject::connect(backend, SIGNAL(devicePropertiesChanged(QString)), &backendWatcher,
            SLOT(devicePropertiesChanged(QString)), Qt::UniqueConnection);
        announcingPrefixes.append(backend->udiPrefix());
    }
}

// False when an announcing backend covers the device. With the prefix /a/b, the UDI /a/b/disk0
// needs no watcher and /c/disk0 does.
bool DeviceModelPrivate::needsWatching(const QString &udi) const
{
    for (const QString &prefix : announcingPrefixes) {
        if (udi.startsWith(prefix)) {
            return false;
        }
    }
    return true;
}

// In a flat list without property checks the announcement is dropped: it matters there for rows
// that were read, and reading sets up a watcher.
void DeviceModelPrivate::backendChanged(const QString &udi)
{
    // A watched device has told the model already: its generic interface's propertyChanged
    // comes before the announcement.
    if (!built || textInvalid || !(propertyChecks || tree) || watchers.contains(udi)) {
        return;
    }
    post(Changed, udi);
}

void DeviceModelPrivate::unwatch(const QString &udi)
{
    if (DeviceModelWatcher *watcher = watchers.take(udi)) {
        retire(watcher);
    }
}

void DeviceModelPrivate::retire(DeviceModelWatcher *watcher)
{
    // Its slot may be running right now (a change handled in it ended the watching): cut it
    // off at once, delete it when nothing of it can be on the stack any more.
    QObject::disconnect(nullptr, nullptr, watcher, nullptr);
    // The next post() that finds no event being handled deletes it, or else the destructor does.
    retired.append(watcher);
}

// The entry point for all events. The outermost call works through the queue; a call made while an
// event is being handled just appends to it and returns.
void DeviceModelPrivate::post(Event kind, const QString &udi)
{
    // With no event in progress, no retired watcher's slot is on the stack. The watcher that may
    // be calling right now is still connected, so it is not in the retired list.
    if (!busy) {
        qDeleteAll(std::exchange(retired, {}));
    }
    // One change at a time: a receiver of the model's signals that plugs, unplugs or changes a
    // device, or sets the model up anew, has that handled after the change at hand.
    pending.append({ kind, udi });
    if (busy) {
        return;
    }
    busy = true;
    while (!pending.isEmpty()) {
        // Taken out by value before it is handled, since handling it can append to the queue.
        const auto [event, name] = pending.takeFirst();
        switch (event) {
        case Added:
            deviceAdded(name);
            break;
        case Removed:
            deviceRemoved(name);
            break;
        case Changed:
            deviceChanged(name);
            break;
        }
        // Done between two events, when no handler holds a node pointer. The busy flag stays set,
        // so events raised by the reset's own signals are queued as well.
        if (resetPending) {
            resetPending = false;
            pending.clear(); // the new listing sees them all
            reset();
        }
    }
    busy = false;
}

void DeviceModelPrivate::deviceAdded(const QString &udi)
{
    // Nothing is lost by ignoring the event before the first look, because the first listing asks
    // the backends anew.
    if (!built || textInvalid) {
        return;
    }
    ensureIndexed();
    if (rows.contains(udi)) {
        deviceChanged(udi); // announced again
        return;
    }
    const Device device(udi);
    if (matches(device)) {
        qCDebug(lcModel) << "device model" << q << "adds" << udi;
        insertNode(device, udi);
        if ((propertyChecks || tree) && needsWatching(udi)) {
            watch(device, udi);
        }
    } else if (propertyChecks && needsWatching(udi) && candidateOrder().contains(udi)) {
        watch(device, udi);
    }
}

void DeviceModelPrivate::deviceRemoved(const QString &udi)
{
    if (!built) {
        return;
    }
    ensureIndexed();
    // Done whether or not the device has a row, since candidates that do not match are watched
    // too.
    unwatch(udi);
    if (Node *node = rows.value(udi)) {
        qCDebug(lcModel) << "device model" << q << "removes" << udi;
        removeNode(node);
    }
}

// Re-evaluates one device. With property checks it may lose or gain its row; otherwise a tree
// checks its parent, and the row is reported as changed.
void DeviceModelPrivate::deviceChanged(const QString &udi)
{
    ensureIndexed();
    Node *node = rows.value(udi);
    if (propertyChecks) {
        const bool now = matches(node ? node->device : Device(udi));
        if (node && !now) {
            qCDebug(lcModel) << "device model" << q << udi << "no longer matches";
            removeNode(node);
            return;
        }
        // No watcher is set up here: the news came from an existing watcher or from a backend that
        // announces its changes.
        if (!node && now) {
            qCDebug(lcModel) << "device model" << q << udi << "matches now";
            insertNode(Device(udi), udi);
            return;
        }
    }
    if (!node) {
        return;
    }
    if (tree) {
        Node *parent = parentFor(node->device, udi);
        if (parent != node->parent) {
            const Rank order = rank(candidateOrder());
            moveNode(node, parent, order);
            // The move can free a row held back by a loop. With B on top and A below it, each
            // naming the other, A changing its parent to C moves away, and B can now go under A.
            adoptChildren(node, order);
        }
    }
    // The index is made after any move, so that it carries the new row. Sending no list of roles
    // tells views that every role may have changed.
    const QModelIndex index = indexOf(node);
    Q_EMIT q->dataChanged(index, index);
}

// --- DeviceModel --------------------------------------------------------------------

DeviceModel::DeviceModel(QObject *parent)
    : QAbstractItemModel(parent)
    , d(new DeviceModelPrivate(this))
{
    // The model is the context object of both connections, so they end with it. The handlers go
    // through post(), so that an event does not interrupt the handling of another.
    DeviceNotifier *notifier = DeviceNotifier::instance();
    connect(notifier, &DeviceNotifier::deviceAdded, this,
        [this](const QString &udi) { d->post(DeviceModelPrivate::Added, udi); });
    connect(notifier, &DeviceNotifier::deviceRemoved, this,
        [this](const QString &udi) { d->post(DeviceModelPrivate::Removed, udi); });
    d->updatePredicate();
}

DeviceModel::~DeviceModel() = default;

QString DeviceModel::predicateText() const
{
    return d->predicateText;
}

void DeviceModel::setPredicateText(const QString &text)
{
    if (text == d->predicateText) {
        return;
    }
    d->predicateText = text;
    d->predicate = text.trimmed().isEmpty() ? Predicate() : Predicate::fromString(text);
    // Three cases: blank text means no filter and lists every device, text that parses filters,
    // and text that does not parse empties the model. The flag tells the last case from the first,
    // as the predicate is invalid in both.
    d->textInvalid = !text.trimmed().isEmpty() && !d->predicate.isValid();
    if (d->textInvalid) {
        qCWarning(lcModel) << "DeviceModel: the predicate" << text
                           << "is not valid; the model lists no device";
    }
    d->updatePredicate();
    d->rebuild();
    Q_EMIT predicateChanged();
}

Predicate DeviceModel::predicate() const
{
    return d->predicate;
}

// Unlike the text setter, it does not compare with the old value, so each call rebuilds and
// signals. An invalid predicate removes the filter here instead of emptying the model.
void DeviceModel::setPredicate(const Predicate &predicate)
{
    d->predicateText = predicate.isValid() ? predicate.toString() : QString();
    d->predicate = predicate;
    d->textInvalid = false;
    d->updatePredicate();
    d->rebuild();
    Q_EMIT predicateChanged();
}

DeviceInterface::Type DeviceModel::interfaceType() const
{
    return d->type;
}

void DeviceModel::setInterfaceType(DeviceInterface::Type type)
{
    if (type == d->type) {
        return;
    }
    d->type = type;
    d->updatePredicate();
    d->rebuild();
    Q_EMIT interfaceTypeChanged();
}

bool DeviceModel::isTree() const
{
    return d->tree;
}

// The layout does not affect which devices match, so the combined predicate stays and the rows are
// just built again.
void DeviceModel::setTree(bool tree)
{
    if (tree == d->tree) {
        return;
    }
    d->tree = tree;
    d->rebuild();
    Q_EMIT treeChanged();
}

// Counts the devices on every level, whereas rowCount() counts one: two top-level rows with three
// below them give 5 here and 2 there.
int DeviceModel::count() const
{
    d->ensureBuilt();
    return d->total;
}

QString DeviceModel::udi(int row, const QModelIndex &parent) const
{
    d->ensureBuilt();
    const QModelIndex at = index(row, 0, parent);
    return at.isValid() ? d->nodeOf(at)->udi() : QString();
}

// Reads every role of the row, which makes it costly beside a single data() call. Roles of
// interfaces the device lacks are in the map with invalid values.
QVariantMap DeviceModel::get(int row, const QModelIndex &parent) const
{
    QVariantMap map;
    const QModelIndex at = index(row, 0, parent);
    if (!at.isValid()) {
        return map;
    }
    const QHash<int, DeviceModelRole> &roles = DeviceModelPrivate::roles();
    for (auto it = roles.cbegin(); it != roles.cend(); ++it) {
        map.insert(QString::fromLatin1(it->name), data(at, it.key()));
    }
    return map;
}

// A UDI without a row gives the invalid index, since the failed lookup yields a null node.
QModelIndex DeviceModel::indexOf(const QString &udi) const
{
    d->ensureBuilt();
    d->ensureIndexed();
    return d->indexOf(d->rows.value(udi));
}

// Searches the complete name table, so Qt's standard names such as display are found as well. An
// unknown name gives -1.
int DeviceModel::role(const QString &name) const
{
    const QHash<int, QByteArray> names = roleNames();
    const QByteArray wanted = name.toLatin1();
    for (auto it = names.cbegin(); it != names.cend(); ++it) {
        if (it.value() == wanted) {
            return it.key();
        }
    }
    return -1;
}

// checkIndex() turns away indexes of other models and rows out of range before the stored pointer
// is used.
Device DeviceModel::device(const QModelIndex &index) const
{
    return index.isValid() && checkIndex(index) ? d->nodeOf(index)->device : Device();
}

QModelIndex DeviceModel::index(int row, int column, const QModelIndex &parent) const
{
    d->ensureBuilt();
    if (column != 0 || row < 0 || (parent.isValid() && parent.column() != 0)) {
        return QModelIndex();
    }
    DeviceModelPrivate::Node *node = d->nodeOf(parent);
    if (row >= node->children.size()) {
        return QModelIndex();
    }
    return createIndex(row, 0, node->children.at(row));
}

// A top-level row has the root as its parent, for which indexOf() returns the invalid index that
// Qt expects.
QModelIndex DeviceModel::parent(const QModelIndex &child) const
{
    if (!child.isValid()) {
        return QModelIndex();
    }
    return d->indexOf(d->nodeOf(child)->parent);
}

int DeviceModel::rowCount(const QModelIndex &parent) const
{
    d->ensureBuilt();
    if (parent.isValid() && parent.column() != 0) {
        return 0;
    }
    return int(d->nodeOf(parent)->children.size());
}

int DeviceModel::columnCount(const QModelIndex &parent) const
{
    Q_UNUSED(parent)
    return 1;
}

bool DeviceModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

QVariant DeviceModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.column() != 0) {
        return QVariant();
    }
    DeviceModelPrivate::Node *node = d->nodeOf(index);
    // Someone looks: every change of the row matters from now on, also those no backend
    // announces (the free space a frontend reads again).
    d->watch(node->device, node->udi());
    // Plain views ask for the display role, so it is answered with the device's display name.
    if (role == Qt::DisplayRole) {
        role = DisplayNameRole;
    }
    const QHash<int, DeviceModelRole> &roles = DeviceModelPrivate::roles();
    const auto it = roles.constFind(role);
    if (it == roles.constEnd()) {
        return QVariant();
    }
    return readRole(node->device, *it, role);
}

// Adds to Qt's standard names instead of replacing them, so delegates can go on using those.
QHash<int, QByteArray> DeviceModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractItemModel::roleNames();
    const QHash<int, DeviceModelRole> &roles = DeviceModelPrivate::roles();
    for (auto it = roles.cbegin(); it != roles.cend(); ++it) {
        names.insert(it.key(), it->name);
    }
    return names;
}
}
