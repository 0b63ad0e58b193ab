/*
 * Adds the answers about the medium, such as its type, content and whether it is blank, to those
 * inherited from the storage volume. They come from the disc part of the device's record at each
 * call, so nothing is cached here.
 */
#include "interfaces/udevopticaldisc.h"

namespace Vorlix::Backends::UDev
{
UDevOpticalDisc::UDevOpticalDisc(UDevDevice *device)
    : UDevStorageVolume(device)
{
}

UDevOpticalDisc::~UDevOpticalDisc() = default;

Vorlix::OpticalDisc::ContentTypes UDevOpticalDisc::availableContent() const
{
    return data().disc.content;
}

Vorlix::OpticalDisc::DiscType UDevOpticalDisc::discType() const
{
    return data().disc.type;
}

bool UDevOpticalDisc::isAppendable() const
{
    return data().disc.appendable;
}

bool UDevOpticalDisc::isBlank() const
{
    return data().disc.blank;
}

bool UDevOpticalDisc::isRewritable() const
{
    return data().disc.rewritable;
}

qulonglong UDevOpticalDisc::capacity() const
{
    return data().disc.capacity;
}
}
