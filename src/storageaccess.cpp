/*
 * Forwards the questions and requests about a mountable storage to its backend object, passing
 * with each one the answer to give when there is no backend, and relays the backend's signals as
 * its own. The free-space figures are the exception: they are cached in the private part. The
 * getters go through readSpace(), which calls fetchSpace() only when the cache is missing or was
 * read under another accessibility, while refreshSpace() always reads and is the one place that
 * emits spaceChanged().
 */
#include <Vorlix/private/ifaces/storageaccess.h>
#include <Vorlix/private/storageaccess_p.h>
#include <Vorlix/storageaccess.h>

#include <Vorlix/private/device_p.h>

namespace Vorlix
{
StorageAccess::StorageAccess(QObject *backendObject)
    : DeviceInterface(*new StorageAccessPrivate, backendObject)
{
    // By signature, so a backend that lacks a notification only loses that one relay.
    // Signatures stay as written: the object system quotes them in its warnings.
    const auto relay = &DeviceInterfacePrivate::relay;
    // clang-format off
    relay(backendObject, SIGNAL(setupDone(Vorlix::ErrorType,QVariant,QString)),
          this, SIGNAL(setupDone(Vorlix::ErrorType,QVariant,QString)));
    relay(backendObject, SIGNAL(teardownDone(Vorlix::ErrorType,QVariant,QString)),
          this, SIGNAL(teardownDone(Vorlix::ErrorType,QVariant,QString)));
    relay(backendObject, SIGNAL(setupRequested(QString)),
          this, SIGNAL(setupRequested(QString)));
    relay(backendObject, SIGNAL(teardownRequested(QString)),
          this, SIGNAL(teardownRequested(QString)));
    // Also drives the free-space figures, since fetchSpace() connects to this relayed signal. With
    // a backend that lacks it, spaceChanged() comes only from explicit refreshSpace() calls.
    relay(backendObject, SIGNAL(accessibilityChanged(bool,QString)),
          this, SIGNAL(accessibilityChanged(bool,QString)));
    relay(backendObject, SIGNAL(repairRequested(QString)),
          this, SIGNAL(repairRequested(QString)));
    relay(backendObject, SIGNAL(repairDone(Vorlix::ErrorType,QVariant,QString)),
          this, SIGNAL(repairDone(Vorlix::ErrorType,QVariant,QString)));
    // clang-format on
}

bool StorageAccess::isAccessible() const
{
    Q_D(const StorageAccess);
    return forwardTo(d, false, &Ifaces::StorageAccess::isAccessible);
}

QString StorageAccess::filePath() const
{
    Q_D(const StorageAccess);
    return forwardTo(d, QString(), &Ifaces::StorageAccess::filePath);
}

bool StorageAccess::setup()
{
    Q_D(StorageAccess);
    return forwardTo(d, false, &Ifaces::StorageAccess::setup);
}

bool StorageAccess::teardown()
{
    Q_D(StorageAccess);
    return forwardTo(d, false, &Ifaces::StorageAccess::teardown);
}

bool StorageAccess::isIgnored() const
{
    Q_D(const StorageAccess);
    return forwardTo(d, true, &Ifaces::StorageAccess::isIgnored);
}

bool StorageAccess::isEncrypted() const
{
    Q_D(const StorageAccess);
    return forwardTo(d, false, &Ifaces::StorageAccess::isEncrypted);
}

bool StorageAccess::canCheck() const
{
    Q_D(const StorageAccess);
    return forwardTo(d, false, &Ifaces::StorageAccess::canCheck);
}

// No signal is relayed for the end of a check, so the return value is all the caller gets.
bool StorageAccess::check()
{
    Q_D(StorageAccess);
    return forwardTo(d, false, &Ifaces::StorageAccess::check);
}

bool StorageAccess::canRepair() const
{
    Q_D(const StorageAccess);
    return forwardTo(d, false, &Ifaces::StorageAccess::canRepair);
}

bool StorageAccess::repair()
{
    Q_D(StorageAccess);
    return forwardTo(d, false, &Ifaces::StorageAccess::repair);
}

void StorageAccess::readSpace() const
{
    Q_D(const StorageAccess);
    if (!d->spaceRead || d->spaceReadAccessible != isAccessible()) {
        fetchSpace();
    }
}

void StorageAccess::fetchSpace() const
{
    auto *d = const_cast<StorageAccessPrivate *>(d_func());
    const bool first = !d->spaceRead;
    if (first) {
        // From the first reading on, each change of accessibility reads them again. A receiver
        // of accessibilityChanged connected before this one gets the new figures as well: the
        // getters read again when accessibility is not what it was at the last reading.
        auto *self = const_cast<StorageAccess *>(this);
        // Connected once, as spaceRead stays true from here on; a second connection would read the
        // figures twice per change.
        connect(self, &StorageAccess::accessibilityChanged, self, [self] { self->refreshSpace(); });
    }
    d->spaceRead = true;
    // Noted before the figures are read: if accessibility flips in between, the next getter sees
    // the mismatch and reads again.
    d->spaceReadAccessible = isAccessible();
    d->space = forwardTo(static_cast<const DeviceInterfacePrivate *>(d), Ifaces::FileSystemSpace(),
        &Ifaces::StorageAccess::fileSystemSpace);
    if (first) {
        d->announced = d->space;
    }
}

qint64 StorageAccess::bytesTotal() const
{
    readSpace();
    return d_func()->space.total;
}

qint64 StorageAccess::bytesFree() const
{
    readSpace();
    return d_func()->space.free;
}

qint64 StorageAccess::bytesAvailable() const
{
    readSpace();
    return d_func()->space.available;
}

bool StorageAccess::refreshSpace()
{
    Q_D(StorageAccess);
    fetchSpace();
    // Compared with what was last announced, not last read, because a getter may have updated the
    // cache silently. With 500 bytes free announced and 400 since read by a getter, a refresh that
    // finds 400 still emits.
    if (d->space != d->announced) {
        // Stored before emitting, so a slot that calls refreshSpace() does not announce the same
        // figures again.
        d->announced = d->space;
        const DevicePrivate *record = d->devicePrivate();
        Q_EMIT spaceChanged(record ? record->udi() : QString());
    }
    // Tells whether the size is known, not whether anything changed; a size of 0 counts as known,
    // -1 does not.
    return d->space.total >= 0;
}
}
