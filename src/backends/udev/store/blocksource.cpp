#include "store/blocksource_p.h"

#include "events/ueventmonitor_p.h"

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
        keepDependents(disk, event.kernelName);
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
    if (isEjectRequest(event)) {
        pressEject(disk);
    }
}

void BlockSource::handleEvents(const QList<UEvent> &events)
{
    QStringList disks;
    QSet<QString> waiting;
    QStringList ejects; // pressed after their disk is read, as a single event has it
    const auto readWaiting = [&] {
        for (const QString &disk : std::as_const(disks)) {
            readAgain(disk);
        }
        for (const QString &disk : std::as_const(ejects)) {
            pressEject(disk);
        }
        disks.clear();
        waiting.clear();
        ejects.clear();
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
        if (!disk.isEmpty() && isEjectRequest(event)) {
            ejects.append(disk);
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

bool BlockSource::isEjectRequest(const UEvent &event)
{
    // The drive's eject button: udev turns the kernel's request into a change event.
    return event.action == QLatin1String("change")
        && event.properties.value(QStringLiteral("DISK_EJECT_REQUEST")) == QLatin1String("1");
}

void BlockSource::pressEject(const QString &disk)
{
    const RecordPointer drive = store()->record(m_reader.udiFor(disk));
    if (drive && drive->data.offers(Type::OpticalDrive)) {
        Q_EMIT drive->ejectPressed(drive->data.udi);
    }
}

void BlockSource::keepDependents(const QString &disk, const QString &kernelName)
{
    // An array or mapping built on the device going away runs on while the kernel lists it:
    // it is read again first, as if the member had left already, so that it names another
    // parent and does not go with this one.
    const bool wholeDisk = disk == kernelName;
    const RecordPointer gone = store()->record(m_reader.udiFor(kernelName));
    if (!gone) {
        return;
    }
    const QString goneUdi = gone->data.udi;
    const QString goneBelow = gone->data.sysPath + QLatin1Char('/');
    QSet<QString> departed { kernelName };
    const QStringList disks = m_reader.diskNames();
    for (const QString &name : disks) {
        if (name == disk || !m_reader.isVirtual(name)) {
            continue;
        }
        const RecordPointer dependent = store()->record(m_reader.udiFor(name));
        if (!dependent) {
            continue;
        }
        const RecordPointer parent = store()->record(dependent->data.parentUdi);
        const bool onIt = dependent->data.parentUdi == goneUdi
            || (wholeDisk && parent && parent->data.sysPath.startsWith(goneBelow));
        if (!onIt) {
            continue;
        }
        store()->replaceGroup(name, m_reader.readDiskWithout(name, departed));
    }
}
}
