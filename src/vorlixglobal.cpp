#include <Vorlix/vorlixglobal.h>

namespace
{
// Registered at load time so completion signals can be queued and connected by
// signature before any caller code runs. The catalog loader's start-up routine
// is added after this one (see i18n/).
const int errorTypeId = qRegisterMetaType<Vorlix::ErrorType>("Vorlix::ErrorType");
}
