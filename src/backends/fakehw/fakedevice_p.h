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

#include <QStringList>

namespace Vorlix
{
namespace Backends
{
namespace Fake
{
/// The state all copies of one fake device share; its signals reach every copy.
class FakeDevice::Private : public QObject
{
    Q_OBJECT
public:
    Private(const QString &udi, const QMap<QString, QVariant> &propertyMap);

    bool offers(int type) const;
    QString parentUdi() const;

    QString udi;
    QMap<QString, QVariant> propertyMap;
    QStringList interfaceList;
    // interfaceList as bits of the type numbers it names (derived with it, never changed),
    // so answering a query costs no string work.
    quint32 offeredTypes = 0; // types 0 to 31
    QList<int> offeredOthers; // named types from 32 on (Last)
    bool offersUnnamed = false; // an empty entry: what a number that is no type spells
    bool locked = false;
    QString lockReason;
    bool broken = false;

Q_SIGNALS:
    void propertyChanged(const QMap<QString, int> &changes);
    void conditionRaised(const QString &condition, const QString &reason);
};
}
}
}

#endif
