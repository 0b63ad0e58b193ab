#include "udevbackend.h"

namespace Vorlix::Backends::UDev
{
// Per thread like the registries themselves, so a tool that reads a synthetic tree in one
// thread leaves the live view of every other thread alone.
static thread_local Options currentOptions;

void setThreadOptions(const Options &options)
{
    currentOptions = options;
}

Options threadOptions()
{
    return currentOptions;
}
}
