/*
 * Answers for a block device's numbers and node from the block part of its device's record, read
 * at each call.
 */
#include "interfaces/udevblock.h"

namespace Vorlix::Backends::UDev
{
UDevBlock::UDevBlock(UDevDevice *device)
    : UDevDeviceInterface(device)
{
}

UDevBlock::~UDevBlock() = default;

int UDevBlock::deviceMajor() const
{
    return data().block.major;
}

int UDevBlock::deviceMinor() const
{
    return data().block.minor;
}

QString UDevBlock::device() const
{
    return data().block.node;
}
}
