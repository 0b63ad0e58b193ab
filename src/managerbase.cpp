#include <Vorlix/private/ifaces/devicemanager.h>
#include <Vorlix/private/managerbase_p.h>

#if VORLIX_BACKEND_FAKEHW
#include "backends/fakehw/fakemanager.h"
#endif
#if VORLIX_BACKEND_UDEV
#include "backends/udev/udevmanager.h"
#endif

namespace Vorlix
{
namespace
{
// One row per backend built into the library, in load order: the order decides which
// backend a UDI belongs to when prefixes overlap. A backend is one folder under backends/
// (named in the backend list of src/CMakeLists.txt), one build option VORLIX_BACKEND_<NAME>
// (seen here as a define of that name) and one row.
struct BackendFactory
{
    const char *name;
    bool (*loads)(); // asked once per registry, when it is created
    Ifaces::DeviceManager *(*create)(); // a new manager, owned by the registry; null if none
};

// The machine a test chose for its thread (setThreadMachineFile()); it overrides the
// environment, which is the whole process's.
thread_local bool threadMachineSet = false;
thread_local QString threadMachineFile;

// Read afresh for every registry: a thread that starts using the library after the
// variable changed gets the new machine.
[[maybe_unused]] QString fakeMachineFile()
{
    if (threadMachineSet) {
        return threadMachineFile;
    }
    return QString::fromLocal8Bit(qgetenv("VORLIX_FAKEHW"));
}

// A set VORLIX_FAKEHW, even an empty one, reserves the registry for the simulated machine:
// backends of real hardware load only when it is not set at all.
[[maybe_unused]] bool realHardwareAllowed()
{
    return !threadMachineSet && !qEnvironmentVariableIsSet("VORLIX_FAKEHW");
}

constexpr BackendFactory backendFactories[] = {
#if VORLIX_BACKEND_FAKEHW
    { "fakehw", [] { return !fakeMachineFile().isEmpty(); },
        []() -> Ifaces::DeviceManager * {
            return Backends::Fake::FakeManager::createThreadManager(fakeMachineFile());
        } },
#endif
#if VORLIX_BACKEND_UDEV
    { "udev", realHardwareAllowed,
        []() -> Ifaces::DeviceManager * { return new Backends::UDev::UDevManager(); } },
#endif
    { nullptr, nullptr, nullptr }, // keeps the table well-formed with no backend built
};
}

void setThreadMachineFile(const QString &machineFile)
{
    threadMachineSet = true;
    threadMachineFile = machineFile;
}

ManagerBasePrivate::ManagerBasePrivate() = default;

ManagerBasePrivate::~ManagerBasePrivate()
{
    qDeleteAll(m_backends);
}

void ManagerBasePrivate::loadBackends()
{
    for (const BackendFactory &factory : backendFactories) {
        if (!factory.name || !factory.loads()) {
            continue;
        }
        if (Ifaces::DeviceManager *backend = factory.create()) {
            m_backends.append(backend);
        }
    }
}
}
