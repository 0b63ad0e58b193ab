#include <Vorlix/vorlixglobal.h>
#include <Vorlix/private/catalogloader_p.h>

#include <atomic>

namespace
{
// Both load-time registrations live in one initialiser because their order matters and the
// order of static initialisation across files is unspecified. The error-code meta-type comes
// first, so completion signals can be queued and connected by signature before any of our
// code runs: adding the catalog loader's routine runs it at once when the application
// object already exists, and its translators make the application deliver events.
struct LoadTimeRegistration
{
    LoadTimeRegistration()
    {
        qRegisterMetaType<Vorlix::ErrorType>("Vorlix::ErrorType");
        Vorlix::CatalogLoader::addStartupRoutine();
    }
};

const LoadTimeRegistration loadTimeRegistration;
}

namespace Vorlix
{
namespace
{
std::atomic<bool> interactiveAuthorization { true };
}

void setInteractiveAuthorizationAllowed(bool allowed)
{
    interactiveAuthorization.store(allowed, std::memory_order_relaxed);
}

bool isInteractiveAuthorizationAllowed()
{
    return interactiveAuthorization.load(std::memory_order_relaxed);
}
}
