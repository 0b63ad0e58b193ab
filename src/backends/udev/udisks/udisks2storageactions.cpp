#include "udisks/udisks2storageactions_p.h"

#include "store/devicerecord_p.h"
#include "vorlixlogging_p.h"

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
namespace
{
void announceDone(DeviceRecord *record, UDisks2ActionKind kind, Vorlix::ErrorType error,
    const QVariant &errorData, const QString &udi)
{
    switch (kind) {
    case UDisks2ActionKind::Mount:
        Q_EMIT record->setupDone(error, errorData, udi);
        break;
    case UDisks2ActionKind::Unmount:
        Q_EMIT record->teardownDone(error, errorData, udi);
        break;
    case UDisks2ActionKind::Eject:
        Q_EMIT record->ejectDone(error, errorData, udi);
        break;
    case UDisks2ActionKind::Repair:
        Q_EMIT record->repairDone(error, errorData, udi);
        break;
    case UDisks2ActionKind::Check: // answered by check() itself
        break;
    }
}
}

UDisks2StorageActions::UDisks2StorageActions(const StorageServices &services)
    : m_services(services)
{
}

UDisks2StorageActions::~UDisks2StorageActions() = default;

bool UDisks2StorageActions::setup(DeviceRecord *record)
{
    return record && !record->data.isMounted() && start(UDisks2ActionKind::Mount, record);
}

bool UDisks2StorageActions::teardown(DeviceRecord *record)
{
    // An encrypted container is never mounted itself: what it holds may be.
    return record && (record->data.isMounted() || record->data.access.encrypted)
        && start(UDisks2ActionKind::Unmount, record);
}

bool UDisks2StorageActions::eject(DeviceRecord *record)
{
    return record && start(UDisks2ActionKind::Eject, record);
}

bool UDisks2StorageActions::isLive() const
{
    // A snapshot of another machine's tree has nothing the daemon could act on.
    return m_services.isLive && m_services.isLive();
}

QString UDisks2StorageActions::nodeOf(const DeviceRecord *record)
{
    // Shares are mounted by other means than the daemon's; an empty node says so.
    return record->data.offers(Vorlix::DeviceInterface::NetworkShare) ? QString()
                                                                      : record->data.block.node;
}

bool UDisks2StorageActions::daemonCanFor(UDisks2ActionKind kind, const DeviceRecord *record) const
{
    if (!record || !isLive() || nodeOf(record).isEmpty())
        return false;
    return daemonCan(kind, record->data.volume.fsType);
}

bool UDisks2StorageActions::canCheck(const DeviceRecord *record) const
{
    return daemonCanFor(UDisks2ActionKind::Check, record);
}

bool UDisks2StorageActions::canRepair(const DeviceRecord *record) const
{
    return daemonCanFor(UDisks2ActionKind::Repair, record);
}

bool UDisks2StorageActions::check(DeviceRecord *record)
{
    if (!record || !isLive())
        return false;
    const QString node = nodeOf(record);
    const UDisks2Answer answer = checkFilesystem(node);
    if (answer.error != Vorlix::NoError) {
        qCWarning(lcUdisks).noquote()
            << QStringLiteral("Checking %1 failed: %2 (error %3)")
                   .arg(node.isEmpty() ? record->data.udi : node, answer.errorData.toString(),
                       QString::number(uint(answer.error)));
        return false;
    }
    return answer.value;
}

bool UDisks2StorageActions::repair(DeviceRecord *record)
{
    return record && start(UDisks2ActionKind::Repair, record);
}

void UDisks2StorageActions::abandon(DeviceRecord *record)
{
    const auto running = record->findChildren<UDisks2Action *>(Qt::FindDirectChildrenOnly);
    for (UDisks2Action *action : running) {
        if (action->isFinished())
            continue;
        const UDisks2ActionKind kind = action->kind();
        // Its call may still be answered; nobody is left to hear it.
        delete action;
        announceDone(record, kind, Vorlix::OperationFailed,
            QStringLiteral("The device was removed before the action ended"), record->data.udi);
    }
}

bool UDisks2StorageActions::start(UDisks2ActionKind kind, DeviceRecord *record)
{
    if (!isLive())
        return false;
    const QString node = nodeOf(record);
    // A child of the record: it ends with the device, answered by abandon().
    UDisks2Action *action = UDisks2Action::start(kind, node, record);
    if (!action)
        return false;
    const QString udi = record->data.udi;
    // The record may outlive this object and its backend: the call is the backend's own,
    // safe then.
    const std::function<void()> refresh = m_services.refreshMountTable;
    QObject::connect(action, &UDisks2Action::finished, record,
        [refresh, kind, record, udi](Vorlix::ErrorType error, const QVariant &errorData) {
            // The daemon answers once the kernel's table has changed: read it now, so the
            // change is announced before the result, and from the table alone.
            if (refresh)
                refresh();
            announceDone(record, kind, error, errorData, udi);
        });
    switch (kind) {
    case UDisks2ActionKind::Mount:
        Q_EMIT record->setupRequested(udi);
        break;
    case UDisks2ActionKind::Unmount:
        Q_EMIT record->teardownRequested(udi);
        break;
    case UDisks2ActionKind::Eject:
        Q_EMIT record->ejectRequested(udi);
        break;
    case UDisks2ActionKind::Repair:
        Q_EMIT record->repairRequested(udi);
        break;
    case UDisks2ActionKind::Check:
        break;
    }
    return true;
}
}
}
}
