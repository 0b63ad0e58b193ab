#ifndef VORLIX_TESTHELPERS_H
#define VORLIX_TESTHELPERS_H

#include <Vorlix/Device>
#include <Vorlix/private/backendaccess_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>

#include <QString>
#include <QTest>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <utility>

/// The fake device behind a handle (a copy sharing the device's state), or null.
inline Vorlix::Backends::Fake::FakeDevice *fakeDeviceOf(const Vorlix::Device &device)
{
    return qobject_cast<Vorlix::Backends::Fake::FakeDevice *>(
        Vorlix::BackendAccess::backendDevice(device));
}

/// Stores @p value under @p key, or removes the key when @p value is invalid ("absent").
inline void storeOrRemove(
    Vorlix::Backends::Fake::FakeDevice *device, const QString &key, const QVariant &value)
{
    if (value.isValid()) {
        QVERIFY(device->setProperty(key, value));
    } else {
        device->removeProperty(key);
    }
}

// Every thread gets its own registry, which reads VORLIX_FAKEHW when it is created:
// running a test body in a fresh thread gives it a fresh machine.
//
// Test threads are std::threads, not QThreads: ThreadSanitizer sees pthread_join, but not the
// futex-based wait inside the uninstrumented QThread::wait. Qt adopts such a thread on its first
// use of the library and still ends the thread's registry when the thread exits.

inline QString testData(const char *name)
{
    return QStringLiteral(VORLIX_TEST_DATA_DIR "/") + QLatin1String(name);
}

inline void setMachine(const QString &path)
{
    qputenv("VORLIX_FAKEHW", path.toLocal8Bit());
}

// A receiver living in a thread of its own with a running event loop, so that signals
// reach it queued, as they reach an application's worker objects.
class ReceiverThread
{
public:
    ReceiverThread()
    {
        m_receiver.moveToThread(&m_thread);
        m_thread.start();
    }
    ~ReceiverThread()
    {
        m_thread.quit();
        m_thread.wait();
    }
    QObject *receiver() { return &m_receiver; }
    QThread *thread() { return &m_thread; }

private:
    QThread m_thread;
    QObject m_receiver;
};

// A counting semaphore on std primitives: ThreadSanitizer sees through these, while Qt's own
// synchronisation lives in an uninstrumented library.
class Semaphore
{
public:
    void release()
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            ++m_count;
        }
        m_condition.notify_all();
    }
    void acquire()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_condition.wait(lock, [this] { return m_count > 0; });
        --m_count;
    }
    bool tryAcquire(int timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_condition.wait_for(
                lock, std::chrono::milliseconds(timeoutMs), [this] { return m_count > 0; })) {
            return false;
        }
        --m_count;
        return true;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    int m_count = 0;
};

// A thread that starts at construction. wait() is true once the thread has ended, its
// thread-local registry included; the destructor waits without a limit.
class TestThread
{
public:
    template<typename F>
    explicit TestThread(F &&body)
        : m_thread([this, body = std::forward<F>(body)]() mutable {
            body();
            m_returned.release();
        })
    {
    }
    ~TestThread()
    {
        if (m_thread.joinable()) {
            m_thread.join();
        }
    }
    TestThread(const TestThread &) = delete;
    TestThread &operator=(const TestThread &) = delete;

    bool wait(int timeoutMs)
    {
        if (!m_thread.joinable()) {
            return true;
        }
        if (!m_returned.tryAcquire(timeoutMs)) {
            return false;
        }
        m_thread.join(); // thread-local destructors run before this returns
        return true;
    }

private:
    Semaphore m_returned; // constructed before the thread starts
    std::thread m_thread;
};

template<typename F>
void runInFreshThread(F &&body)
{
    std::thread(std::forward<F>(body)).join();
}

#endif
