/*
 * Puts a front end on a storage backend: queries and requests go down to the backend object, and
 * its notifications come back up as signals of this object. The constructor connects the relays,
 * so they are in place before a caller can make a request through this object. Each call goes
 * straight to the backend, and nothing is cached here.
 */
#include <Vorlix/private/ifaces/storageaccess.h>
#include <Vorlix/private/storageaccess_p.h>
#include <Vorlix/storageaccess.h>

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
    // SIGNAL() turns a signature into a string, so a parameter changed in the header must be
    // changed here as well: a mismatch still compiles and shows up only at run time.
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
    // False covers both a refused request and a missing backend, so the return value can't tell
    // the two apart.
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

bool StorageAccess::check()
{
    Q_D(StorageAccess);
    // No signal of this class reports the end of a check, unlike setup, teardown and repair.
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
    // canRepair() is not consulted first; refusing is left to the backend.
    return forwardTo(d, false, &Ifaces::StorageAccess::repair);
}
}
