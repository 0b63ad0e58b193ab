#ifndef VORLIX_FAKEDEVICE_P_H
#define VORLIX_FAKEDEVICE_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "fakedevice.h"
#include "fakeproperties_p.h"

#include <QAtomicPointer>
#include <QSharedData>

namespace Vorlix
{
namespace Backends
{
namespace Fake
{
class FakeManager;

/// The signals of one device's shared state, which every listened-to copy relays.
class FakeDeviceSignals : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void propertyChanged(const QMap<QString, int> &changes);
    void conditionRaised(const QString &condition, const QString &reason);
};

/// What few devices use: a source for their signals, which copies relay, and a lock.
struct FakeDeviceExtras
{
    FakeDeviceSignals source;
    QString lockReason;
    bool locked = false;
};

/**
 * The manager a loaded device belongs to, shared by all of that manager's device states: the
 * manager clears it when it ends, so a state that outlives it (a copy still held) reaches
 * nobody.
 */
struct FakeDeviceOwner : public QSharedData
{
    FakeManager *manager = nullptr;
};

/// What a device's interface list says, derived once per distinct list and shared.
struct OfferedTypes
{
    quint32 small = 0; // types 0 to 31
    QList<int> others; // named types from 32 on (Last)
    bool unnamed = false; // an empty entry: what a number that is no type spells
};

/**
 * The state all copies of one fake device share. Every loaded device of every thread has
 * one, and most are never listened to nor locked: the object their signals come from, and
 * the lock, are made when a first copy is connected to or locked, so such a device costs
 * neither.
 */
class FakeDevice::Private : public QSharedData
{
public:
    Private(const QString &udi, const FakePropertyList &properties);
    ~Private();
    Q_DISABLE_COPY(Private)

    bool offers(int type) const;
    QString parentUdi() const;
    /// Tells the owning manager, if any, that a property of this device changed.
    void announceChange();

    /// The source of this state's signals and its lock, made on first use (from any thread).
    FakeDeviceExtras *extras();
    /// Null until some copy is listened to or locked: then nobody can hear a change.
    FakeDeviceExtras *existingExtras() const { return m_extras.loadAcquire(); }
    bool isLocked() const
    {
        const FakeDeviceExtras *extras = existingExtras();
        return extras && extras->locked;
    }
    FakeDeviceSignals *signalSource() { return &extras()->source; }
    FakeDeviceSignals *existingSignalSource() const
    {
        FakeDeviceExtras *extras = existingExtras();
        return extras ? &extras->source : nullptr;
    }

    bool broken = false; // first: it fills the space after the reference count
    QString udi;
    FakePropertyList properties;
    // The interface list as bits of the type numbers it names (derived with it, never
    // changed), so answering a query costs no string work.
    QSharedPointer<const OfferedTypes> offered;
    // Set for the manager's loaded devices only: told of every change, for all of them at once.
    QExplicitlySharedDataPointer<FakeDeviceOwner> owner;

private:
    QAtomicPointer<FakeDeviceExtras> m_extras;
};
}
}
}

#endif
