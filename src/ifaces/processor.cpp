/*
 * Holds only the destructor, since the processor queries have no defaults.
 */
#include <Vorlix/private/ifaces/processor.h>

Vorlix::Ifaces::Processor::~Processor() = default;
