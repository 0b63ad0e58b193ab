// Prints every device of the machine named by VORLIX_FAKEHW.
#include <Vorlix/Device>

#include <QCoreApplication>
#include <QTextStream>

// Fetches the device list once and writes one line per device, with a dash for an empty parent;
// the exit code is 1 when the list is empty.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const QList<Vorlix::Device> devices = Vorlix::Device::allDevices();
    for (const Vorlix::Device &device : devices) {
        out << device.udi() << " | " << device.product() << " | " << device.icon() << " | parent "
            << (device.parentUdi().isEmpty() ? QStringLiteral("-") : device.parentUdi()) << '\n';
    }
    return devices.isEmpty() ? 1 : 0;
}
