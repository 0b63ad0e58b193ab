#ifndef VORLIX_BENCHSUPPORT_H
#define VORLIX_BENCHSUPPORT_H

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QThread>

#include <chrono>
#include <memory>

// Shared by the benchmark programs: generated machine files, timing and memory readings.

namespace VorlixBench
{
/// Devices per block of the mixed machine, and how a block is made up.
struct MixedShare
{
    static constexpr int blockSize = 50;
    static constexpr int controllers = 4;
    static constexpr int processors = 2;
    static constexpr int batteries = 1;
    static constexpr int drives = 4;
    static constexpr int volumes = 8; // one in eight is a partition table, the rest file systems
    static constexpr int opticalDrives = 1;
    static constexpr int mediaDevices = 1; // cameras and media players in turn
    static constexpr int shares = 1;
    // the rest of a block: plain devices (USB, PCI, input, ...) with no typed interface
};

/// One device entry of a machine file, properties in file order.
struct DeviceEntry
{
    QString udi;
    QList<QPair<QString, QString>> properties;
};

/// Exactly @p devices devices of mixed kinds: a computer, then blocks of controllers,
/// processors, a battery, drives with their volumes, an optical drive, a camera or media
/// player, a network share and plain devices; about ten properties each.
QList<DeviceEntry> mixedDevices(int devices);

/// @p volumes mounted file-system volumes (/media/vol00000, ...) on drives of eight volumes
/// each, under one controller of one computer.
QList<DeviceEntry> volumeDevices(int volumes);

/// The machine file that describes @p devices.
QByteArray machineFile(const QList<DeviceEntry> &devices);

/// The mount point of volume @p index of volumeDevices().
QString volumeMountPoint(int index);

/// Writes @p contents to a file in a directory that lives as long as the process, and
/// returns its path. The same @p name gives the same file.
QString writeMachineFile(const QString &name, const QByteArray &contents);

/// Points the registries of threads created from now on at @p path.
void useMachine(const QString &path);

/// Runs @p body in a new thread and waits for it (that thread gets its own registry).
template<typename F>
void runInFreshThread(F &&body)
{
    std::unique_ptr<QThread> thread(QThread::create(std::forward<F>(body)));
    thread->start();
    thread->wait();
}

using Clock = std::chrono::steady_clock;

inline double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Seconds per call of @p body, repeated until a few milliseconds have passed.
template<typename F>
double perCall(F body)
{
    qsizetype calls = 0;
    const auto start = Clock::now();
    double elapsed = 0;
    do {
        body();
        ++calls;
        elapsed = secondsSince(start);
    } while (elapsed < 0.02);
    return elapsed / double(calls);
}

/// Resident set size of this process in bytes, after returning free heap pages to the system.
qint64 residentBytes();
}

#endif
