/*
 * Starts a record with data and base as equal copies.
 */
#include "store/devicerecord_p.h"

namespace Vorlix::Backends::UDev
{
DeviceRecord::DeviceRecord(const DeviceData &data)
    : data(data)
    , base(data)
{
}

DeviceRecord::~DeviceRecord() = default;
}
