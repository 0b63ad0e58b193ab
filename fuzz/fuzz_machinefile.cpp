// Any bytes as a machine file: a fresh registry reads them, then every device is listed, and
// for the first few every interface is created and every interface property read through the
// meta-object system, and some are unplugged, changed and plugged again. (The fuzzer trims and
// reorders inputs, so every device gets its turn among the first; a bound on the work per
// input keeps the target at thousands of inputs a second.)

#include "fuzzcommon.h"

#include <Vorlix/Device>
#include <Vorlix/DeviceInterface>
#include <Vorlix/DeviceNotifier>
#include <Vorlix/private/backendaccess_p.h>
#include <Vorlix/private/fakehw/fakedevice.h>
#include <Vorlix/private/fakehw/fakemanager.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QMetaProperty>
#include <QPointer>
#include <QTemporaryDir>

using Vorlix::Device;
using Vorlix::DeviceInterface;
using Vorlix::Backends::Fake::FakeDevice;
using Vorlix::Backends::Fake::FakeManager;

namespace
{
QString machinePath;

// Devices read in full per input.
constexpr qsizetype examined = 8;

const QList<DeviceInterface::Type> &allTypes()
{
    static const QList<DeviceInterface::Type> all = [] {
        QList<DeviceInterface::Type> types;
        const QMetaEnum types_ = QMetaEnum::fromType<DeviceInterface::Type>();
        for (int i = 0; i < types_.keyCount(); ++i) {
            types.append(DeviceInterface::Type(types_.value(i)));
        }
        // Numbers that are no type at all (within the enumeration's range of values).
        for (int other : { 11, 13, 20, 0x7fff }) {
            types.append(DeviceInterface::Type(other));
        }
        return types;
    }();
    return all;
}

bool resolvable(const QString &udi)
{
    return !udi.isEmpty() && udi.startsWith(QLatin1String(VORLIX_FAKE_UDI_PREFIX));
}

void readEverything(Device &device, QList<QPointer<DeviceInterface>> *interfaces)
{
    (void)device.udi();
    (void)device.parentUdi();
    (void)device.parent().isValid();
    (void)device.vendor();
    (void)device.product();
    (void)device.icon();
    (void)device.emblems();
    (void)device.displayName();
    (void)device.description();
    for (DeviceInterface::Type type : allTypes()) {
        const bool offered = device.isDeviceInterface(type);
        DeviceInterface *iface = device.asDeviceInterface(type);
        if (!iface) {
            continue;
        }
        FUZZ_CHECK(offered);
        FUZZ_CHECK(iface->isValid());
        FUZZ_CHECK(std::as_const(device).asDeviceInterface(type) == iface);
        const QMetaObject *meta = iface->metaObject();
        for (int i = 0; i < meta->propertyCount(); ++i) {
            (void)meta->property(i).read(iface);
        }
        interfaces->append(iface);
    }
}

void exercise()
{
    const QList<Device> listed = Device::allDevices();
    FakeManager *manager = FakeManager::threadManager();
    FUZZ_CHECK(manager);
    FUZZ_CHECK(listed.size() == manager->allDevices().size());

    QList<Device> devices;
    for (const Device &device : listed) {
        FUZZ_CHECK(device.isValid() == resolvable(device.udi()));
        if (devices.size() < examined) {
            devices.append(Device(device.udi()));
        }
    }
    QHash<QString, QList<QPointer<DeviceInterface>>> interfaces;
    for (Device &device : devices) {
        readEverything(device, &interfaces[device.udi()]);
    }
    for (DeviceInterface::Type type : allTypes()) {
        for (const Device &device : Device::listFromType(type)) {
            FUZZ_CHECK(!device.isValid() || device.isDeviceInterface(type));
        }
    }

    // Unplug a few devices, change them and bring them back.
    for (int i = 0; i < devices.size() && i < 3; ++i) {
        Device &device = devices[i];
        const QString udi = device.udi();
        if (!resolvable(udi)) {
            continue;
        }
        if (auto *fake = qobject_cast<FakeDevice *>(Vorlix::BackendAccess::backendDevice(device))) {
            const QMap<QString, QVariant> properties = fake->allProperties();
            const QString key = properties.isEmpty() ? QString() : properties.lastKey();
            const QString changed = properties.value(key).toString() + udi;
            FUZZ_CHECK(fake->setProperty(key, changed));
            FUZZ_CHECK(fake->property(key).toString() == changed);
            fake->setProperty(properties.isEmpty() ? udi : properties.firstKey(), true);
            fake->setProperty(QStringLiteral("size"), 1);
            fake->removeProperty(QStringLiteral("interfaces"));
            readEverything(device, &interfaces[udi]);
        }
        FUZZ_CHECK(QMetaObject::invokeMethod(manager, "unplug", Q_ARG(QString, udi)));
        FUZZ_CHECK(!device.isValid());
        FUZZ_CHECK(!device.asDeviceInterface(DeviceInterface::GenericInterface));
        for (const QPointer<DeviceInterface> &iface : std::as_const(interfaces[udi])) {
            FUZZ_CHECK(!iface);
        }
        FUZZ_CHECK(QMetaObject::invokeMethod(manager, "plug", Q_ARG(QString, udi)));
        FUZZ_CHECK(device.isValid());
        interfaces[udi].clear();
        readEverything(device, &interfaces[udi]);
    }

    // Reading the file again replaces and announces every device in it.
    FUZZ_CHECK(QMetaObject::invokeMethod(manager, "parseMachineFile"));
    for (Device &device : devices) {
        readEverything(device, &interfaces[device.udi()]);
    }
}
}

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    FuzzCommon::initialize(argc, argv);
    // In memory where there is a file system for it: writing every input to a disk costs
    // more than the rest of the run.
    static QTemporaryDir dir(QFileInfo(QStringLiteral("/dev/shm")).isWritable()
            ? QStringLiteral("/dev/shm/vorlix-fuzz-XXXXXX")
            : QDir::tempPath() + QStringLiteral("/vorlix-fuzz-XXXXXX"));
    FUZZ_CHECK(dir.isValid());
    machinePath = dir.filePath(QStringLiteral("machine.xml"));
    qputenv("VORLIX_FAKEHW", QFile::encodeName(machinePath));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    {
        QFile file(machinePath);
        FUZZ_CHECK(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        FUZZ_CHECK(file.write(reinterpret_cast<const char *>(data), qint64(size)) == qint64(size));
    }
    // A fresh registry reads the file; ending it is what the end of a thread does.
    exercise();
    Vorlix::BackendAccess::releaseThreadRegistry();
    return 0;
}
