#include "udisks2storageactions_p.h"

#include "udevmanager.h"

namespace Vorlix
{
namespace Backends
{
namespace UDev
{
UDisks2StorageActions::UDisks2StorageActions(UDevManager *manager)
    : m_manager(manager)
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

bool UDisks2StorageActions::start(UDisks2ActionKind kind, DeviceRecord *record)
{
    // A snapshot of another machine's tree has nothing the daemon could act on.
    if (!m_manager || m_manager->eventSource().isEmpty())
        return false;
    // Shares are mounted by other means than the daemon's; an empty node says so.
    const QString node = record->data.offers(Vorlix::DeviceInterface::NetworkShare)
        ? QString()
        : record->data.block.node;
    // A child of the record: an action whose device object went away ends with it.
    UDisks2Action *action = UDisks2Action::start(kind, node, record);
    if (!action)
        return false;
    const QString udi = record->data.udi;
    // The record may outlive this object and its manager.
    const QPointer<UDevManager> manager = m_manager;
    QObject::connect(action, &UDisks2Action::finished, record,
        [manager, kind, record, udi](Vorlix::ErrorType error, const QVariant &errorData) {
            // The daemon answers once the kernel's table has changed: read it now, so the
            // change is announced before the result, and from the table alone.
            if (manager)
                manager->refreshMountTable();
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
            }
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
    }
    return true;
}
}
}
}
