#ifndef VORLIX_TESTHELPERS_H
#define VORLIX_TESTHELPERS_H

#include <QString>
#include <QThread>

#include <Vorlix/Device>
#include <Vorlix/private/backendaccess_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>

#include <QTest>

/// The fake device behind a handle (a copy sharing the device's state), or null.
inline Vorlix::Backends::Fake::FakeDevice *fakeDeviceOf(const Vorlix::Device &device)
{
    return qobject_cast<Vorlix::Backends::Fake::FakeDevice *>(
        Vorlix::BackendAccess::backendDevice(device));
}

/// Stores @p value under @p key, or removes the key when @p value is invalid ("absent").
inline void storeOrRemove(Vorlix::Backends::Fake::FakeDevice *device, const QString &key,
                          const QVariant &value)
{
    if (value.isValid()) {
        QVERIFY(device->setProperty(key, value));
    } else {
        device->removeProperty(key);
    }
}

#include <condition_variable>
#include <memory>
#include <mutex>

// Every thread gets its own registry, which reads VORLIX_FAKEHW when it is created:
// running a test body in a fresh thread gives it a fresh machine.

inline QString testData(const char *name)
{
    return QStringLiteral(VORLIX_TEST_DATA_DIR "/") + QLatin1String(name);
}

inline void setMachine(const QString &path)
{
    qputenv("VORLIX_FAKEHW", path.toLocal8Bit());
}

template<typename F>
void runInFreshThread(F &&body)
{
    std::unique_ptr<QThread> thread(QThread::create(std::forward<F>(body)));
    thread->start();
    thread->wait();
}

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

private:
    std::mutex m_mutex;
    std::condition_variable m_condition;
    int m_count = 0;
};

#endif
