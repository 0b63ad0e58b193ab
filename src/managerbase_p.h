#ifndef VORLIX_MANAGERBASE_P_H
#define VORLIX_MANAGERBASE_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/vorlix_export.h>

#include <QList>
#include <QObject>

namespace Vorlix
{
/// Loads and owns the backend managers of one registry, in load order.
class VORLIX_EXPORT ManagerBasePrivate
{
public:
    ManagerBasePrivate();
    virtual ~ManagerBasePrivate();

    /// Creates the backends the environment asks for ("VORLIX_FAKEHW").
    void loadBackends();
    QList<QObject *> managerBackends() const { return m_backends; }

private:
    QList<QObject *> m_backends;
};

/// Makes @p machineFile the simulated machine of the calling thread's next registries,
/// whatever VORLIX_FAKEHW says (Testing::FakeMachine::load()).
void setThreadMachineFile(const QString &machineFile);
}

#endif
