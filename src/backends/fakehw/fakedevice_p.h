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

#include <QAtomicPointer>

namespace Vorlix
{
namespace Backends
{
namespace Fake
{
/// The signals of one device's shared state, which every listened-to copy relays.
class FakeDeviceSignals : public QObject
{
    Q_OBJECT
Q_SIGNALS:
    void propertyChanged(const QMap<QString, int> &changes);
    void conditionRaised(const QString &condition, const QString &reason);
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
 * one, and most are never listened to: the object their signals come from is made when a
 * first copy is connected to, so an unheard device costs no object of its own.
 */
class FakeDevice::Private
{
public:
    Private(const QString &udi, const QMap<QString, QVariant> &propertyMap);
    ~Private();
    Q_DISABLE_COPY(Private)

    bool offers(int type) const;
    QString parentUdi() const;

    /// The source of this state's signals, made on first use (from any thread).
    FakeDeviceSignals *signalSource();
    /// Null until some copy is listened to: then nobody can hear a change.
    FakeDeviceSignals *existingSignalSource() const { return m_signals.loadAcquire(); }

    QString udi;
    QMap<QString, QVariant> propertyMap;
    // The interface list as bits of the type numbers it names (derived with it, never
    // changed), so answering a query costs no string work.
    QSharedPointer<const OfferedTypes> offered;
    bool locked = false;
    bool broken = false;
    QString lockReason;

private:
    QAtomicPointer<FakeDeviceSignals> m_signals;
};
}
}
}

#endif
