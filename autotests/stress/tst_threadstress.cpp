#include <Vorlix/Device>
#include <Vorlix/DeviceInterface>
#include <Vorlix/DeviceNotifier>
#include <Vorlix/Predicate>
#include <Vorlix/private/backendaccess_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakemanager.h>

#include "testhelpers.h"

#include <QtTest>

#include <array>
#include <atomic>
#include <deque>
#include <memory>
#include <optional>
#include <random>

using Vorlix::Device;
using Vorlix::DeviceInterface;
using Vorlix::DeviceNotifier;
using Vorlix::BackendAccess::backendDevice;
using Vorlix::Backends::Fake::FakeDevice;
using Vorlix::Backends::Fake::FakeManager;

#define P VORLIX_FAKE_UDI_PREFIX

namespace
{
const char *const udis[] = { P "/computer", P "/cpu0", P "/sda", P "/sda1", P "/sdb1", P "/cdrom",
    P "/disc", P "/battery", P "/camera", P "/player", P "/share", P "/nothing" };
constexpr int udiCount = int(sizeof(udis) / sizeof(udis[0]));

// Handles travel between threads through this; whoever takes one destroys it.
class Mailbox
{
public:
    void post(const Device &device)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_handles.push_back(std::make_unique<Device>(device));
    }
    std::unique_ptr<Device> take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_handles.empty()) {
            return nullptr;
        }
        std::unique_ptr<Device> handle = std::move(m_handles.front());
        m_handles.pop_front();
        return handle;
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_handles.clear();
    }

private:
    std::mutex m_mutex;
    std::deque<std::unique_ptr<Device>> m_handles;
};

// A reusable barrier on std primitives, which ThreadSanitizer sees through.
class Barrier
{
public:
    explicit Barrier(int count)
        : m_count(count)
    {
    }
    void arriveAndWait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const int round = m_round;
        if (++m_arrived == m_count) {
            m_arrived = 0;
            ++m_round;
            m_condition.notify_all();
            return;
        }
        m_condition.wait(lock, [&] { return m_round != round; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    const int m_count;
    int m_arrived = 0;
    int m_round = 0;
};

// What one thread saw; checked by the test's thread once all have ended.
struct Outcome
{
    QString failure;
    int removals = 0; // deviceRemoved signals its notifier gave
    int ownUnplugs = 0; // unplugs of loaded devices it made itself
    int takenHandles = 0; // handles it took from the mailbox and destroyed
};

#define THREAD_CHECK(condition)                                                                    \
    do {                                                                                           \
        if (!(condition)) {                                                                        \
            outcome->failure                                                                       \
                = QStringLiteral("step %1: %2").arg(step).arg(QLatin1String(#condition));          \
            return false;                                                                          \
        }                                                                                          \
    } while (false)

class Churn
{
public:
    Churn(quint32 seed, bool pin, Mailbox *mailbox, Outcome *outcome)
        : m_random(seed)
        , m_pin(pin)
        , m_mailbox(mailbox)
        , outcome(outcome)
    {
        m_loaded.fill(true);
        m_loaded[udiCount - 1] = false; // the UDI no machine has
    }

    bool run(int steps, Barrier *barrier);

private:
    int pick(int n) { return int(m_random() % quint32(n)); }
    bool churn(int steps);
    bool handOverLastHandles();
    bool takeAll();
    bool verifyHeld(int step);
    static int indexOf(const QString &udi)
    {
        const QByteArray latin1 = udi.toLatin1();
        int index = 0;
        while (index < udiCount - 1 && latin1 != udis[index]) {
            ++index;
        }
        return index;
    }

    std::mt19937 m_random;
    bool m_pin;
    Mailbox *m_mailbox;
    Outcome *outcome;
    std::array<bool, udiCount> m_loaded;
    std::array<std::optional<Device>, 16> m_slots;
    // A handle of ours on every record whose handles went to the mailbox, so that while we
    // churn, a handle destroyed in another thread is never the record's last.
    std::array<std::optional<Device>, udiCount> m_pinned;
};

bool Churn::run(int steps, Barrier *barrier)
{
    QObject context;
    QObject::connect(DeviceNotifier::instance(), &DeviceNotifier::deviceRemoved, &context,
        [this] { ++outcome->removals; });
    barrier->arriveAndWait(); // start together, so the churns overlap
    bool ok = churn(steps);
    barrier->arriveAndWait();
    // Records whose last handles now sit in the mailbox are destroyed by whichever thread
    // takes them, while their own thread waits.
    ok = ok && handOverLastHandles();
    barrier->arriveAndWait();
    ok = ok && takeAll();
    barrier->arriveAndWait();
    // Their removal from this registry arrives late, through its event queue; new records
    // of the same UDIs must not be disturbed by it.
    int step = -1;
    if (ok) {
        std::array<std::optional<Device>, udiCount> fresh;
        for (int i = 0; i < udiCount; ++i) {
            fresh[i].emplace(QLatin1String(udis[i]));
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (int i = 0; i < udiCount && ok; ++i) {
            const Device again { QLatin1String(udis[i]) };
            ok = again.isValid() == m_loaded[i] && backendDevice(again) == backendDevice(*fresh[i]);
        }
        THREAD_CHECK(ok);
        ok = churn(steps / 10);
    }
    barrier->arriveAndWait(); // nobody hands anything over while a registry ends
    return ok;
}

bool Churn::churn(int steps)
{
    FakeManager *manager = FakeManager::threadManager();
    for (int step = 0; step < steps; ++step) {
        const int u = pick(udiCount);
        const QString udi = QLatin1String(udis[u]);
        std::optional<Device> &slot = m_slots[pick(int(m_slots.size()))];
        switch (pick(11)) {
        case 0:
        case 1:
            slot = Device(udi);
            THREAD_CHECK(slot->isValid() == m_loaded[u]);
            break;
        case 2:
            slot.reset();
            break;
        case 3:
            if (slot) {
                const int held = indexOf(slot->udi());
                if (m_pin && !m_pinned[held]) {
                    m_pinned[held] = *slot;
                }
                m_mailbox->post(*slot);
                if (!m_pin && pick(2)) {
                    slot.reset(); // the other thread's copy may well be the last one
                }
            }
            break;
        case 4:
            if (std::unique_ptr<Device> taken = m_mailbox->take()) {
                const Device copy = *taken; // copied and destroyed here, never used
                THREAD_CHECK(!copy.udi().isEmpty());
                ++outcome->takenHandles;
            }
            break;
        case 5:
            outcome->ownUnplugs += m_loaded[u];
            manager->unplug(udi);
            m_loaded[u] = false;
            break;
        case 6:
            manager->plug(udi);
            m_loaded[u] = u != udiCount - 1;
            break;
        case 7:
            if (slot) {
                const DeviceInterface::Type type = DeviceInterface::Type(1 + pick(14));
                if (DeviceInterface *iface = slot->asDeviceInterface(type)) {
                    THREAD_CHECK(iface->isValid());
                    const QMetaObject *meta = iface->metaObject();
                    for (int i = 0; i < meta->propertyCount(); ++i) {
                        (void)meta->property(i).read(iface);
                    }
                }
            }
            break;
        case 8:
            if (slot) {
                if (auto *fake = qobject_cast<FakeDevice *>(backendDevice(*slot))) {
                    THREAD_CHECK(fake->setProperty(QStringLiteral("label"), step));
                    THREAD_CHECK(fake->property(QStringLiteral("label")).toInt() == step);
                }
            }
            break;
        case 9: {
            int count = 0;
            for (const Device &device : Device::allDevices()) {
                const bool fake = device.udi().startsWith(QLatin1String(P));
                THREAD_CHECK(device.isValid() == fake); // the machine's foreign device never is
                count += fake;
            }
            THREAD_CHECK(count == int(std::count(m_loaded.begin(), m_loaded.end(), true)));
            break;
        }
        case 10: {
            // Parsing in every thread at once, then a query with the result.
            static const char *const texts[] = {
                "[ IS StorageDrive AND StorageDrive.removable == false ]",
                "[ [ IS Camera OR IS PortableMediaPlayer ] AND Block.major == 8 ]",
                "StorageVolume.usage == 'FileSystem'",
                "OpticalDrive.supportedMedia & 'Dvd|Cdr'",
                "StorageAccess.accessible == true",
                "IS NoSuchType",
            };
            const int t = pick(6);
            const Vorlix::Predicate predicate
                = Vorlix::Predicate::fromString(QLatin1String(texts[t]));
            THREAD_CHECK(predicate.isValid() == (t != 5));
            if (!predicate.isValid()) {
                break;
            }
            THREAD_CHECK(Vorlix::Predicate::fromString(predicate.toString()).toString()
                == predicate.toString());
            for (const Device &device : Device::listFromQuery(predicate)) {
                THREAD_CHECK(device.isValid() && predicate.matches(device));
            }
            break;
        }
        }
        if (!verifyHeld(step)) {
            return false;
        }
    }
    return true;
}

bool Churn::verifyHeld(int step)
{
    for (const std::optional<Device> &held : m_slots) {
        THREAD_CHECK(!held || held->isValid() == m_loaded[indexOf(held->udi())]);
    }
    return true;
}

bool Churn::handOverLastHandles()
{
    for (std::optional<Device> &slot : m_slots) {
        if (slot) {
            m_mailbox->post(*slot);
        }
    }
    m_slots = {};
    m_pinned = {};
    return true;
}

bool Churn::takeAll()
{
    while (std::unique_ptr<Device> taken = m_mailbox->take()) {
        ++outcome->takenHandles;
    }
    return true;
}
}

class TestThreadStress : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void registriesChurnAtOnce_data();
    void registriesChurnAtOnce();
};

void TestThreadStress::initTestCase()
{
    // Rereads log that they parse the file, and every new storage access or optical drive
    // warns that the fake backend lacks some signals to relay; neither is counted here.
    QLoggingCategory::setFilterRules(
        QStringLiteral("default.debug=false\nqt.core.qobject.connect.warning=false"));
    setMachine(testData("stress-machine.xml"));
}

void TestThreadStress::registriesChurnAtOnce_data()
{
    QTest::addColumn<bool>("pin");
    QTest::addRow("handles die elsewhere, never the last one while their thread runs") << true;
    QTest::addRow("the last handle dies elsewhere while its thread runs") << false;
}

void TestThreadStress::registriesChurnAtOnce()
{
    // Each thread has its own registry and machine: unplugs in one are never heard in another,
    // while handles cross between them and are destroyed in threads that did not create them.
    QFETCH(bool, pin);
    constexpr int threads = 4;
    constexpr int steps = 20000;
    Mailbox mailbox;
    Barrier barrier(threads);
    std::array<Outcome, threads> outcomes;
    {
        std::array<std::unique_ptr<TestThread>, threads> running;
        for (int i = 0; i < threads; ++i) {
            running[i] = std::make_unique<TestThread>([&, i] {
                Churn(quint32(1000 + i), pin, &mailbox, &outcomes[i]).run(steps, &barrier);
            });
        }
        for (auto &thread : running) {
            QVERIFY(thread->wait(120000));
        }
    }
    // Handles left over outlive the registries that made them.
    mailbox.clear();
    int taken = 0;
    for (const Outcome &outcome : outcomes) {
        QVERIFY2(outcome.failure.isEmpty(), qPrintable(outcome.failure));
        QCOMPARE(outcome.removals, outcome.ownUnplugs);
        taken += outcome.takenHandles;
    }
    QVERIFY(taken > 0);
}

QTEST_GUILESS_MAIN(TestThreadStress)
#include "tst_threadstress.moc"
