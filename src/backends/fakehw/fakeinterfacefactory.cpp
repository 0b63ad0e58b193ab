/*
 * Ties interface types to the classes that implement them for fake devices. FakeClass is a
 * compile-time table from type to class, and VORLIX_INTERFACE_TYPES is expanded three times: into
 * the switch that creates an object, the switch that returns a class's keys, and the set of
 * supported types. A type added to that list reaches all three, provided it gets a FakeClass
 * specialization here.
 */
#include "fakebattery.h"
#include "fakeblock.h"
#include "fakecamera.h"
#include "fakecdrom.h"
#include "fakedevice.h"
#include "fakegenericinterface.h"
#include "fakekeys_p.h"
#include "fakemanager.h"
#include "fakenetworkshare.h"
#include "fakeopticaldisc.h"
#include "fakeportablemediaplayer.h"
#include "fakeprocessor.h"
#include "fakestorage.h"
#include "fakestorageaccess.h"
#include "fakevolume.h"

#include <Vorlix/private/deviceinterfacetypes_p.h>

namespace Vorlix::Backends::Fake
{
namespace
{
using T = Vorlix::DeviceInterface;

// The fake class of each interface type. A type of the list without a line here does not
// compile.
template<T::Type>
struct FakeClass;
template<>
struct FakeClass<T::GenericInterface>
{
    using Type = FakeGenericInterface;
};
template<>
struct FakeClass<T::Processor>
{
    using Type = FakeProcessor;
};
template<>
struct FakeClass<T::Block>
{
    using Type = FakeBlock;
};
template<>
struct FakeClass<T::StorageAccess>
{
    using Type = FakeStorageAccess;
};
template<>
struct FakeClass<T::StorageDrive>
{
    using Type = FakeStorage;
};
template<>
struct FakeClass<T::OpticalDrive>
{
    using Type = FakeCdrom;
};
template<>
struct FakeClass<T::StorageVolume>
{
    using Type = FakeVolume;
};
template<>
struct FakeClass<T::OpticalDisc>
{
    using Type = FakeOpticalDisc;
};
template<>
struct FakeClass<T::Camera>
{
    using Type = FakeCamera;
};
template<>
struct FakeClass<T::PortableMediaPlayer>
{
    using Type = FakePortableMediaPlayer;
};
template<>
struct FakeClass<T::Battery>
{
    using Type = FakeBattery;
};
template<>
struct FakeClass<T::NetworkShare>
{
    using Type = FakeNetworkShare;
};
}

// Expands to one case per listed type. It uses "this" as the parent, so it works only inside a
// FakeDevice member function.
#define VORLIX_FAKE_CREATE(Name, Description)                                                      \
    case T::Name:                                                                                  \
        return new FakeClass<T::Name>::Type(this);

// Makes a new object on each successful call and keeps no record of it beyond the parent link, so
// repeated calls add children until they or the device are deleted.
QObject *FakeDevice::createDeviceInterface(const Vorlix::DeviceInterface::Type &type)
{
    if (!queryDeviceInterface(type)) {
        return nullptr;
    }
    // Every object is a child of this fake device.
    switch (type) {
        VORLIX_INTERFACE_TYPES(VORLIX_FAKE_CREATE)
    default:
        // A value without a case ends here even if the device claims to offer it: an empty entry
        // in its interface list, as in "Block,,Camera", makes any number that is no enumerator
        // count as offered.
        break;
    }
    return nullptr;
}

#define VORLIX_FAKE_KEYS(Name, Description)                                                        \
    case T::Name:                                                                                  \
        return FakeClass<T::Name>::Type::keys();

// keys() is static in the fake classes, so the lists can be had without a device.
QList<FakeKey> interfaceKeys(Vorlix::DeviceInterface::Type type)
{
    switch (type) {
        VORLIX_INTERFACE_TYPES(VORLIX_FAKE_KEYS)
    default:
        break;
    }
    return {};
}

QSet<Vorlix::DeviceInterface::Type> FakeManager::supportedInterfaces() const
{
#define VORLIX_FAKE_TYPE(Name, Description) T::Name,
    // Built on the first call; later calls return cheap, implicitly shared copies.
    static const QSet<T::Type> types { VORLIX_INTERFACE_TYPES(VORLIX_FAKE_TYPE) };
#undef VORLIX_FAKE_TYPE
    return types;
}
}
