#ifndef VORLIX_TESTHELPERS_H
#define VORLIX_TESTHELPERS_H

#include <QString>
#include <QThread>

#include <memory>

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

#endif
