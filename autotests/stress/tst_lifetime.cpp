/*
 * Runs a long pseudo-random sequence of device operations against the fake backend and compares
 * the library with a hand-kept model after each one. The test reads the UDIs from the machine file
 * and passes them to Churn, whose run() draws an operation, performs it and then verifies the
 * whole model. Signals that arrive and signals the model predicts are gathered in two lists that
 * must be equal before the next step starts. What links the steps is the state kept per UDI:
 * whether the device is loaded, whether interfaces are cached and how often it was removed. One
 * seeded generator makes every draw, so a failing seed can be run again with the same draws.
 */
#include <Vorlix/Device>
#include <Vorlix/DeviceInterface>
#include <Vorlix/DeviceNotifier>
#include <Vorlix/Predicate>
#include <Vorlix/StorageAccess>
#include <Vorlix/private/backendaccess_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakemanager.h>

#include "testhelpers.h"

#include <QDomDocument>
#include <QFile>
#include <QMetaEnum>
#include <QtTest>

#include <array>
#include <optional>
#include <random>

using Vorlix::Device;
using Vorlix::DeviceInterface;
using Vorlix::DeviceNotifier;
using Vorlix::BackendAccess::backendDevice;
using Vorlix::Backends::Fake::FakeDevice;
using Vorlix::Backends::Fake::FakeManager;

// A macro rather than a constant, so that it joins the literal after it at compile time, inside
// QStringLiteral too.
#define P VORLIX_FAKE_UDI_PREFIX

namespace
{
// A random walk over handles, interfaces, hotplug and property changes in one registry,
// checked after every step against a small model of what must be alive:
// - a handle is valid exactly when its device is loaded (and its UDI has the fake prefix);
// - interfaces obtained before a removal are deleted by it, and only by it;
// - the notifier reports exactly the plugs and unplugs that changed something;
// - a record, and so its backend device object, is gone once no handle and no cached
//   interface holds it.
class Churn
{
public:
    // Builds the fixed set of UDIs the walk draws from: those of the file, each once, plus one
    // with the fake prefix that is absent from the file's model and the empty one. The last two
    // let handles on devices that do not exist take part in every operation.
    Churn(quint32 seed, const QStringList &fileUdis)
        : m_random(seed)
        , m_fileUdis(fileUdis)
    {
        m_udis = fileUdis;
        m_udis.removeDuplicates();
        m_udis << QStringLiteral(P "/nothing") << QString();
        // Sized once and never resized afterwards, so references returned by state() stay good for
        // a whole step. m_udis, m_index and m_states share the same positions.
        m_states.resize(m_udis.size());
        for (int i = 0; i < m_udis.size(); ++i) {
            m_index.insert(m_udis.at(i), i);
            m_states[i].loaded = fileUdis.contains(m_udis.at(i));
        }
        const QMetaEnum types = QMetaEnum::fromType<DeviceInterface::Type>();
        for (int i = 0; i < types.keyCount(); ++i) {
            m_types.append(DeviceInterface::Type(types.value(i)));
        }
        // Raw values added beside the enum's own keys. Interface expects a null object for any
        // type that typeToString() gives no name, and Query skips such a type.
        for (int other : { 11, 13, 0x7fff }) {
            m_types.append(DeviceInterface::Type(other));
        }
    }

    bool run(int steps);
    QString failure() const { return m_failure; }
    QList<int> counts() const { return m_counts; }
    int interfacesObtained() const { return m_interfacesObtained; }
    int setupsAndTeardowns() const { return m_setupsAndTeardowns; }

private:
    // What the model believes about one UDI. loaded and hidden are not opposites: both are false
    // for a UDI that was never in the file, and both are true after a reread brings back an
    // unplugged device.
    struct UdiState
    {
        const Device *held = nullptr; // some handle on it, during verify()
        bool loaded = false;
        bool hidden = false;
        bool cached = false; // the record caches interfaces
        int generation = 0; // bumped by every removal
        QPointer<QObject> backend; // last backend device object seen through a handle
        QHash<int, bool> offers; // whether asDeviceInterface(type) gives an object
    };
    // An interface handed out earlier, with the removal count of its device at that moment. The
    // QPointer turns null when the object is deleted, so verify() can ask whether it still lives
    // without touching it.
    struct Obtained
    {
        int udi;
        int generation;
        QPointer<DeviceInterface> iface;
    };
    // The order must match the weights in pickOp(), which are looked up by these values. OpCount
    // sizes both the weights and the counters, so it has to stay last.
    enum Op {
        Create,
        Copy,
        Assign,
        Destroy,
        Interface,
        Unplug,
        Plug,
        SetProperty,
        RemoveProperty,
        AllDevices,
        ListFromType,
        Reparse,
        DeferredDeletes,
        SetupTeardown,
        Query,
        OpCount
    };

    // Needs n above zero. The slight bias of the remainder does not matter here; what matters is
    // that a seed gives the same draws each time, so adding or removing a call shifts everything
    // drawn after it.
    int pick(int n) { return int(m_random() % quint32(n)); }
    static bool resolvable(const QString &udi)
    {
        return !udi.isEmpty() && udi.startsWith(QLatin1String(P));
    }
    // The UDI must be one of m_udis: an unknown one would look up as index 0 and silently give the
    // state of the first device.
    UdiState &state(const QString &udi) { return m_states[m_index.value(udi)]; }
    std::optional<Device> &someSlot() { return m_slots[pick(int(m_slots.size()))]; }
    std::optional<Device> *someHandle();
    Op pickOp();
    bool step(Op op);
    bool verify();
    // Predicts one notifier signal for the current step. Order counts, since verify() compares the
    // lists element by element.
    void expect(bool added, const QString &udi) { m_expected.append({ added, udi }); }
    void unplug(const QString &udi);
    void plug(const QString &udi);
    bool obtained(Device &device, DeviceInterface::Type type, DeviceInterface *iface);

    std::mt19937 m_random;
    QStringList m_fileUdis; // in document order, as a reread announces them
    QStringList m_udis;
    QList<DeviceInterface::Type> m_types;
    QHash<QString, int> m_index; // into m_udis and m_states
    QList<UdiState> m_states;
    // The only handles that live from one step to the next. An empty slot holds nothing, so
    // resetting the last slot on a UDI can end its record.
    std::array<std::optional<Device>, 24> m_slots;
    QList<Obtained> m_obtained;
    QList<QPair<bool, QString>> m_expected;
    QList<QPair<bool, QString>> m_seen;
    QList<int> m_counts = QList<int>(OpCount, 0);
    int m_interfacesObtained = 0;
    int m_setupsAndTeardowns = 0;
    int m_step = 0;
    QString m_failure;
};

// Notes the step and the text of the condition, then returns false from the calling method, so it
// fits only Churn methods that return bool. The condition is evaluated exactly once, which lets
// callers put calls with effects inside it.
#define MODEL_CHECK(condition)                                                                     \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            m_failure = QStringLiteral("step %1: %2").arg(m_step).arg(QLatin1String(#condition));  \
            return false;                                                                          \
        }                                                                                          \
    } while (false)

// Starts at a random slot and scans onward with wrap-around, for example 22, 23, 0, 1, until it
// finds one in use. Null means that all slots are empty, and callers then skip the operation,
// which still counts as a step taken.
std::optional<Device> *Churn::someHandle()
{
    const int start = pick(int(m_slots.size()));
    for (size_t i = 0; i < m_slots.size(); ++i) {
        std::optional<Device> &slot = m_slots[(start + i) % m_slots.size()];
        if (slot) {
            return &slot;
        }
    }
    return nullptr;
}

Churn::Op Churn::pickOp()
{
    // Rereading the file is by far the slowest step, so it is the rarest.
    static const int weights[OpCount] = { 60, 32, 32, 60, 80, 24, 24, 24, 12, 8, 8, 1, 12, 16, 6 };
    int total = 0;
    for (int w : weights) {
        total += w;
    }
    // Subtracts weights until the rest falls inside one. With r = 70, Create (60) leaves 10, which
    // is below the 32 of Copy, so Copy is chosen. The weights add up to 399, so Reparse comes
    // about once in 399 steps.
    int r = pick(total);
    for (int op = 0; op < OpCount; ++op) {
        if (r < weights[op]) {
            return Op(op);
        }
        r -= weights[op];
    }
    return Create;
}

bool Churn::run(int steps)
{
    // Ties both connections to this call: they end when it returns, so no later signal reaches the
    // lambdas through a Churn that is gone.
    QObject context;
    DeviceNotifier *notifier = DeviceNotifier::instance();
    QObject::connect(notifier, &DeviceNotifier::deviceAdded, &context, [this](const QString &udi) {
        m_seen.append({ true, udi });
        // A slot that looks the new device up finds it attached.
        if (Device(udi).isValid() != resolvable(udi)) {
            m_seen.append({ true, QStringLiteral("not attached in the slot") });
        }
    });
    // A lookup that disagrees inside the slot adds an extra entry to m_seen. No prediction matches
    // it, so verify() fails at this very step and the entry's text tells why.
    QObject::connect(
        notifier, &DeviceNotifier::deviceRemoved, &context, [this](const QString &udi) {
            m_seen.append({ false, udi });
            if (Device(udi).isValid()) {
                m_seen.append({ false, QStringLiteral("still valid in the slot") });
            }
        });
    // The counter is a member so that MODEL_CHECK can name the step. After the loop it equals
    // steps, which marks a failure of the closing checks.
    for (m_step = 0; m_step < steps; ++m_step) {
        const Op op = pickOp();
        ++m_counts[op];
        if (!step(op) || !verify()) {
            m_failure += QStringLiteral(" (operation %1)").arg(int(op));
            return false;
        }
    }
    // Nothing held: every record goes, and its backend object with it.
    m_slots = {};
    m_obtained.clear();
    // With all slots empty, a loaded device whose interfaces are cached must still have its
    // backend object, because the cache alone keeps the record.
    for (const UdiState &state : std::as_const(m_states)) {
        if (state.loaded && state.cached) {
            MODEL_CHECK(state.backend);
        }
    }
    return true;
}

// Changes the model only; the caller then makes the real call. Unplugging something not loaded
// predicts no signal and leaves the generation alone. offers is kept, so a device plugged in again
// must offer the same types as before.
void Churn::unplug(const QString &udi)
{
    UdiState &state = this->state(udi);
    if (!state.loaded) {
        return;
    }
    expect(false, udi);
    state.loaded = false;
    state.hidden = true;
    state.cached = false;
    ++state.generation;
}

// Only a device that was unplugged before can come back, so the UDI absent from the file never
// loads. The generation stays as it is: interfaces from before the removal remain dead after the
// device returns.
void Churn::plug(const QString &udi)
{
    UdiState &state = this->state(udi);
    if (!state.hidden) {
        return;
    }
    expect(true, udi);
    state.hidden = false;
    state.loaded = true;
}

bool Churn::step(Op op)
{
    FakeManager *manager = FakeManager::threadManager();
    switch (op) {
    case Create:
        someSlot() = Device(m_udis.at(pick(int(m_udis.size()))));
        break;
    case Copy:
        if (std::optional<Device> *from = someHandle()) {
            // Copied to a local first because emplace() destroys the old content of its slot
            // before it builds the new one, and the chosen slot may be the source itself.
            const Device copy(**from);
            someSlot().emplace(copy);
        }
        break;
    case Assign:
        if (std::optional<Device> *from = someHandle()) {
            std::optional<Device> &to = pick(4) ? someSlot() : *from; // now and then onto itself
            // A filled slot goes through the assignment operator of Device, an empty one through
            // its copy constructor.
            if (to) {
                *to = **from;
            } else {
                to = **from;
            }
        }
        break;
    case Destroy:
        someSlot().reset();
        break;
    case Interface:
        if (std::optional<Device> *handle = someHandle()) {
            const DeviceInterface::Type type = m_types.at(pick(int(m_types.size())));
            Device &device = **handle;
            const QString udi = device.udi();
            UdiState &state = this->state(udi);
            // Takes the const and the non-const overload at random; both have to agree with the
            // same recorded answer.
            DeviceInterface *iface = pick(2)
                ? device.asDeviceInterface(type)
                : const_cast<DeviceInterface *>(std::as_const(device).asDeviceInterface(type));
            if (!device.isValid() || DeviceInterface::typeToString(type).isEmpty()
                || type == DeviceInterface::Unknown || type == DeviceInterface::Last) {
                MODEL_CHECK(!iface);
                break;
            }
            // Whether a type gives an object is fixed per device; the first answer is the model.
            const auto known = state.offers.constFind(int(type));
            if (known == state.offers.constEnd()) {
                state.offers.insert(int(type), iface != nullptr);
            } else {
                MODEL_CHECK(known.value() == (iface != nullptr));
            }
            if (!iface) {
                break;
            }
            MODEL_CHECK(obtained(device, type, iface));
        }
        break;
    case Unplug: {
        // Any UDI may be drawn, including ones already unplugged or never loaded, so calls that
        // must stay silent are tested as well. The direct call and the call by name through the
        // meta-object are expected to act alike, and their signals must have arrived by the time
        // verify() runs, since no event loop turns in between.
        const QString udi = m_udis.at(pick(int(m_udis.size())));
        unplug(udi);
        if (pick(2)) {
            MODEL_CHECK(QMetaObject::invokeMethod(manager, "unplug", Q_ARG(QString, udi)));
        } else {
            manager->unplug(udi);
        }
        break;
    }
    case Plug: {
        const QString udi = m_udis.at(pick(int(m_udis.size())));
        plug(udi);
        if (pick(2)) {
            MODEL_CHECK(QMetaObject::invokeMethod(manager, "plug", Q_ARG(QString, udi)));
        } else {
            manager->plug(udi);
        }
        break;
    }
    case SetProperty:
    case RemoveProperty:
        if (std::optional<Device> *handle = someHandle()) {
            auto *fake = qobject_cast<FakeDevice *>(backendDevice(**handle));
            // Without a backend object the handle has to be invalid; a valid one that ends up here
            // is a failure.
            if (!fake) {
                MODEL_CHECK(!(*handle)->isValid());
                break;
            }
            // Never "interfaces": a device's interface list stays what the file says.
            static const char *const keys[]
                = { "name", "vendor", "label", "isMounted", "mountPoint", "size", "stress" };
            const QString key = QLatin1String(keys[pick(7)]);
            if (op == SetProperty) {
                // One third each of a bool, a number from 0 to 999 and a string from "0" to "8".
                // Setting must succeed and read back equal even when the value is the one already
                // stored.
                const QVariant value = pick(3) == 0 ? QVariant(pick(2) == 1)
                    : pick(2)                       ? QVariant(pick(1000))
                                                    : QVariant(QString::number(pick(9)));
                MODEL_CHECK(fake->setProperty(key, value));
                MODEL_CHECK(fake->property(key) == value);
            } else {
                // Asked beforehand because removeProperty() must report whether there was anything
                // to remove.
                const bool existed = fake->propertyExists(key);
                MODEL_CHECK(fake->removeProperty(key) == existed);
                MODEL_CHECK(!fake->propertyExists(key));
            }
        }
        break;
    case AllDevices: {
        QStringList expected;
        for (int i = 0; i < m_udis.size(); ++i) {
            if (m_states.at(i).loaded) {
                expected.append(m_udis.at(i));
            }
        }
        // Only the expected list is sorted. The comparison therefore also requires allDevices() to
        // return UDIs in ascending order and without repeats. Devices with a foreign prefix are
        // listed too, though their handles are invalid.
        std::sort(expected.begin(), expected.end());
        QStringList listed;
        for (const Device &device : Device::allDevices()) {
            MODEL_CHECK(device.isValid() == resolvable(device.udi()));
            listed.append(device.udi());
        }
        MODEL_CHECK(listed == expected);
        break;
    }
    // Checks each device that is listed: it must be loaded, offer the type if its UDI has the fake
    // prefix, and sit under the parent when one was given. Whether a lookup by type misses a
    // device is left to Query.
    case ListFromType: {
        const DeviceInterface::Type type = m_types.at(pick(int(m_types.size())));
        const QString parent = pick(2) ? QString() : QStringLiteral(P "/computer");
        for (const Device &device : Device::listFromType(type, parent)) {
            MODEL_CHECK(state(device.udi()).loaded);
            MODEL_CHECK(device.isDeviceInterface(type) == resolvable(device.udi()));
            MODEL_CHECK(parent.isEmpty() || device.parentUdi() == parent);
        }
        break;
    }
    // A UDI that occurs twice in the file is expected to be announced twice, which is why
    // m_fileUdis keeps duplicates. hidden is left untouched, so a device unplugged before the
    // reread is still announced by a later plug.
    case Reparse:
        // Every device of the file comes back and is announced, in file order; nothing is
        // removed, and attached records keep their backend objects.
        for (const QString &udi : std::as_const(m_fileUdis)) {
            expect(true, udi);
            state(udi).loaded = true;
        }
        MODEL_CHECK(QMetaObject::invokeMethod(manager, "parseMachineFile"));
        break;
    case DeferredDeletes:
        // Carries out pending deleteLater() calls at a random point of the walk. They need an
        // event loop or this call to take effect, so deletions may stay pending across many steps.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        break;
    case SetupTeardown:
        if (std::optional<Device> *handle = someHandle()) {
            Device &device = **handle;
            DeviceInterface *iface = device.asDeviceInterface(DeviceInterface::StorageAccess);
            auto *access = qobject_cast<Vorlix::StorageAccess *>(iface);
            if (!access) {
                MODEL_CHECK(
                    !device.isValid() || !device.isDeviceInterface(DeviceInterface::StorageAccess));
                break;
            }
            MODEL_CHECK(obtained(device, DeviceInterface::StorageAccess, iface));
            // The lambda below writes to this local, while the interface is cached and outlives
            // the step. The disconnect at the end keeps a later change from reaching a dead
            // variable.
            int changes = 0;
            QObject::connect(access, &Vorlix::StorageAccess::accessibilityChanged, access,
                [&changes] { ++changes; });
            const bool wasAccessible = access->isAccessible();
            const bool setup = pick(2);
            const bool accepted = setup ? access->setup() : access->teardown();
            // Mounting is the "isMounted" property; a request that changes nothing is refused.
            MODEL_CHECK(accepted == (setup != wasAccessible));
            // If the storage was accessible, setup() must be refused, leave it accessible and emit
            // nothing; teardown() must be accepted, make it inaccessible and emit exactly one
            // change.
            MODEL_CHECK(access->isAccessible() == (accepted ? setup : wasAccessible));
            MODEL_CHECK(changes == (accepted ? 1 : 0));
            QObject::disconnect(
                access, &Vorlix::StorageAccess::accessibilityChanged, access, nullptr);
            m_setupsAndTeardowns += accepted;
        }
        break;
    case Query: {
        // A query finds exactly the loaded devices that offer the type.
        const DeviceInterface::Type type = m_types.at(pick(int(m_types.size())));
        const QString name = DeviceInterface::typeToString(type);
        // A type without a name cannot be written as an "IS" predicate.
        if (name.isEmpty()) {
            break;
        }
        QStringList expected;
        for (int i = 0; i < m_udis.size(); ++i) {
            if (m_states.at(i).loaded && resolvable(m_udis.at(i))
                && Device(m_udis.at(i)).isDeviceInterface(type)) {
                expected.append(m_udis.at(i));
            }
        }
        std::sort(expected.begin(), expected.end());
        QStringList found;
        for (const Device &device : Device::listFromQuery(QStringLiteral("IS ") + name)) {
            found.append(device.udi());
        }
        // Both sides are sorted here, so the order of query results is not checked, only the set
        // and the absence of repeats.
        std::sort(found.begin(), found.end());
        MODEL_CHECK(found == expected);
        for (const Device &device : Device::listFromQuery(Vorlix::Predicate::fromString(
                 QStringLiteral("StorageAccess.accessible == true")))) {
            const auto *access = device.as<Vorlix::StorageAccess>();
            MODEL_CHECK(access && access->isAccessible());
        }
        // Reading a property made every storage access cache its interface.
        for (int i = 0; i < m_udis.size(); ++i) {
            if (!m_states.at(i).loaded || !resolvable(m_udis.at(i))) {
                continue;
            }
            Device device(m_udis.at(i));
            if (DeviceInterface *iface = device.asDeviceInterface(DeviceInterface::StorageAccess)) {
                MODEL_CHECK(obtained(device, DeviceInterface::StorageAccess, iface));
                // This handle is a temporary that no slot holds, so verify() could not learn the
                // backend object by itself. It would find a cached record with a null pointer and
                // fail.
                m_states[i].backend = backendDevice(device);
            }
        }
        break;
    }
    case OpCount:
        break;
    }
    return true;
}

// Shared bookkeeping for each interface the walk obtains. A second request must return the same
// object, which shows that the record caches it; from then on the model expects the record to live
// without handles until the device is removed.
bool Churn::obtained(Device &device, DeviceInterface::Type type, DeviceInterface *iface)
{
    const QString udi = device.udi();
    UdiState &state = this->state(udi);
    MODEL_CHECK(device.isDeviceInterface(type));
    MODEL_CHECK(iface->isValid());
    MODEL_CHECK(device.asDeviceInterface(type) == iface);
    state.cached = true;
    ++m_interfacesObtained;
    const Obtained entry { m_index.value(udi), state.generation, iface };
    // Keeps at most 64 entries and then overwrites a random one, so old interfaces stay under
    // watch for a long time while the cost of verify() remains bounded.
    if (m_obtained.size() < 64) {
        m_obtained.append(entry);
    } else {
        m_obtained[pick(int(m_obtained.size()))] = entry;
    }
    return true;
}

// Compares the library with the model in three passes: the handles in the slots, the remembered
// interfaces, then the backend object of each UDI. The signals come first and both lists are
// emptied, so each step accounts only for its own.
bool Churn::verify()
{
    MODEL_CHECK(m_seen == m_expected);
    m_seen.clear();
    m_expected.clear();

    // These pointers lead into m_slots and hold only for this call, since the next step may refill
    // or empty any slot.
    for (UdiState &state : m_states) {
        state.held = nullptr;
    }
    for (const std::optional<Device> &slot : m_slots) {
        if (slot) {
            const QString udi = slot->udi();
            UdiState &state = this->state(udi);
            // Validity follows the device, not the handle: one made before an unplug turns invalid
            // and must be valid again once the device returns.
            MODEL_CHECK(slot->isValid() == (state.loaded && resolvable(udi)));
            state.held = &*slot;
        }
    }
    for (const Obtained &obtained : std::as_const(m_obtained)) {
        // An interface obtained at generation 2 must be alive while the count is 2, even with no
        // handle left. An unplug makes it 3 and the pointer must be null, also after the device is
        // plugged in again.
        const bool current = m_states.at(obtained.udi).generation == obtained.generation;
        MODEL_CHECK(bool(obtained.iface) == current);
        MODEL_CHECK(!obtained.iface || obtained.iface->isValid());
    }
    for (int i = 0; i < m_udis.size(); ++i) {
        UdiState &state = m_states[i];
        if (!resolvable(m_udis.at(i))) {
            continue;
        }
        const Device *handle = state.held;
        // The order of these cases matters. No holder at all and not loaded both demand a null
        // pointer; a loaded record held by its cache alone demands a live one. Only what remains
        // has a handle through which the backend object can be read.
        if (!handle && !state.cached) {
            MODEL_CHECK(!state.backend); // the record went, and its backend object with it
            continue;
        }
        if (!state.loaded) {
            MODEL_CHECK(!state.backend); // removal deletes the backend object
            continue;
        }
        if (!handle) {
            MODEL_CHECK(state.backend); // held by its cached interfaces alone
            continue;
        }
        QObject *backend = backendDevice(*handle);
        MODEL_CHECK(backend);
        // While a record lives, its backend object is replaced only by a removal.
        MODEL_CHECK(!state.backend || state.backend == backend);
        // Remembered through a QPointer, so later steps can tell a deleted object from a living
        // one after the last handle is gone.
        state.backend = backend;
    }
    return true;
}

// Reads the UDIs of the device elements directly below the root, in document order and with
// duplicates. A file that cannot be opened or parsed gives an empty list, which the size check in
// modelledChurn() turns into a failure.
QStringList udisInFileOrder(const QString &path)
{
    QFile file(path);
    QDomDocument document;
    if (!file.open(QIODevice::ReadOnly) || !document.setContent(&file)) {
        return {};
    }
    QStringList udis;
    const QString tag = QStringLiteral("device");
    for (QDomElement device = document.documentElement().firstChildElement(tag); !device.isNull();
         device = device.nextSiblingElement(tag)) {
        udis.append(device.attribute(QStringLiteral("udi")));
    }
    return udis;
}
}

class TestLifetime : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void modelledChurn_data();
    void modelledChurn();
};

void TestLifetime::initTestCase()
{
    // Every reread of the file logs that it parses it, and every new storage access warns
    // that the fake backend has no repair signals to relay; neither is counted here.
    QLoggingCategory::setFilterRules(
        QStringLiteral("default.debug=false\nqt.core.qobject.connect.warning=false"));
}

// Both walks must be long enough for the rarest operation to occur, because the test fails if any
// was never drawn. With a share of 1 in 399, 20000 steps give about 50 rereads.
void TestLifetime::modelledChurn_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<int>("steps");
    QTest::addRow("seed 1") << quint32(1) << 100000;
    QTest::addRow("seed 20240611") << quint32(20240611) << 20000;
}

void TestLifetime::modelledChurn()
{
    QFETCH(quint32, seed);
    QFETCH(int, steps);
    const QString machine = testData("stress-machine.xml");
    const QStringList fileUdis = udisInFileOrder(machine);
    QVERIFY(fileUdis.size() > 10);
    setMachine(machine);
    runInFreshThread([&] {
        // Created inside the callable, so that the handles, the notifier connections and the
        // manager that step() fetches are all used in the thread that runs it, and the handles are
        // destroyed there too.
        Churn churn(seed, fileUdis);
        const bool passed = churn.run(steps);
        QVERIFY2(passed, qPrintable(churn.failure()));
        // Every kind of step was taken.
        QVERIFY(!churn.counts().contains(0));
        // Guards against a walk that passes because nothing happened: operations are counted even
        // when no handle was available, whereas these two counters grow only when an interface was
        // obtained or a mount request accepted.
        QVERIFY(churn.interfacesObtained() > 0);
        QVERIFY(churn.setupsAndTeardowns() > 0);
    });
}

QTEST_GUILESS_MAIN(TestLifetime)
#include "tst_lifetime.moc"
