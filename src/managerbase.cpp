#include <Vorlix/private/managerbase_p.h>

#include "backends/fakehw/fakemanager.h"

namespace Vorlix
{
ManagerBasePrivate::ManagerBasePrivate() = default;

ManagerBasePrivate::~ManagerBasePrivate()
{
    qDeleteAll(m_backends);
}

void ManagerBasePrivate::loadBackends()
{
    // Read afresh for every registry: a thread that starts using the library after the
    // variable changed gets the new machine.
    const QString machineFile = QString::fromLocal8Bit(qgetenv("VORLIX_FAKEHW"));
    if (!machineFile.isEmpty()) {
        m_backends.append(new Backends::Fake::FakeManager(nullptr, machineFile));
    }
}
}
