#include "blocksource_p.h"

#include "ueventmonitor_p.h"

#include <QSet>

namespace Vorlix::Backends::UDev
{
using Type = Vorlix::DeviceInterface::Type;

BlockSource::BlockSource(DeviceStore *store)
    : DeviceSource(store, { QStringLiteral("block") },
        { Type::GenericInterface, Type::Block, Type::StorageAccess, Type::StorageDrive,
            Type::OpticalDrive, Type::StorageVolume, Type::OpticalDisc })
    , m_reader(store->sysfs(), store->udiPrefix(), store->computerUdi())
{
    m_reader.setAllDevices(store->options().allBlockDevices);
}

BlockSource::~BlockSource() = default;

void BlockSource::enumerate()
{
    const QStringList disks = m_reader.diskNames();
    for (const QString &disk : disks) {
        store()->replaceGroup(disk, m_reader.readDisk(disk));
    }
}

void BlockSource::handleEvent(const UEvent &event)
{
    const QString disk = m_reader.diskOf(event.sysPath, event.devType);
    if (disk.isEmpty()) {
        return;
    }
    if (event.action == QLatin1String("remove")) {
        // The directory may still be there when the event is read: the event decides.
        if (disk != event.kernelName) {
            store()->removeDevice(m_reader.udiFor(event.kernelName));
        } else {
            store()->removeGroup(disk);
        }
        return;
    }
    if (event.action == QLatin1String("move")) {
        const QString old = event.properties.value(QStringLiteral("DEVPATH_OLD"));
        const QString oldName = old.mid(old.lastIndexOf(QLatin1Char('/')) + 1);
        if (!oldName.isEmpty() && oldName != event.kernelName) {
            store()->removeGroup(oldName);
            store()->removeDevice(m_reader.udiFor(oldName));
        }
    }
    readAgain(disk);
}

void BlockSource::handleEvents(const QList<UEvent> &events)
{
    QStringList disks;
    QSet<QString> waiting;
    const auto readWaiting = [&] {
        for (const QString &disk : std::as_const(disks)) {
            readAgain(disk);
        }
        disks.clear();
        waiting.clear();
    };
    for (const UEvent &event : events) {
        if (event.action == QLatin1String("remove") || event.action == QLatin1String("move")) {
            // What came before is told first, in the order it came.
            readWaiting();
            handleEvent(event);
            continue;
        }
        const QString disk = m_reader.diskOf(event.sysPath, event.devType);
        if (!disk.isEmpty() && !waiting.contains(disk)) {
            waiting.insert(disk);
            disks.append(disk);
        }
    }
    readWaiting();
}

void BlockSource::readAgain(const QString &disk)
{
    // add, change, move, online, offline: the disk as it is now says it all. A partition's
    // event re-reads its disk too, which adds the disk first should it be new.
    const BlockReader::Disk read = m_reader.readDiskAlone(disk);
    if (!read.devices.isEmpty() && !store()->hasGroup(disk)) {
        // A new disk is told of as soon as it is read, before its partitions are: the same
        // news in the same order, the first of it sooner. Nothing of the group was there
        // that would have to go first.
        store()->replaceGroup(disk, read.devices);
    }
    store()->replaceGroup(disk, m_reader.readPartitions(read));
}
}
