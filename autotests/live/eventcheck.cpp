// The live backend's events as an application gets them, for run-event-tests.sh. Run as
// the user to test (root or not):
//   eventcheck FIFO
// prints "ready" once it has listed the devices, then every notification, one a line
// ("added UDI", "removed UDI", "changed UDI", "accessible 0|1 UDI"), and "overflow" for
// each of the library's warnings that events were lost. It obeys commands, one a line,
// written to FIFO:
//   show NAME   prints "show NAME valid=0|1 fs=TYPE label=LABEL prop=VALUE", the value being
//               the device's VORLIX_EVENTS_TEST property (set by the test's udev rule)
//   list NAME   prints "list NAME 0|1": whether Device::allDevices() lists it
//   shrink      makes this process's uevent sockets as small as the kernel allows and
//               prints "shrunk N" (N sockets)
//   busy MS     prints "busy", keeps the thread busy for MS milliseconds, prints "idle"
//   quit        ends
#include <Vorlix/Device>
#include <Vorlix/DeviceNotifier>
#include <Vorlix/GenericInterface>
#include <Vorlix/StorageAccess>
#include <Vorlix/StorageVolume>

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QSet>
#include <QSocketNotifier>
#include <QTextStream>

#include <chrono>
#include <fcntl.h>
#include <linux/netlink.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

using namespace Vorlix;

static const QString prefix = QStringLiteral("/org/vorlix/udev/");

static void print(const QString &line)
{
    static QTextStream out(stdout);
    out << line << Qt::endl;
}

static QtMessageHandler previousHandler = nullptr;

static void onMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && qstrcmp(context.category, "vorlix.udev") == 0
        && message.contains(QLatin1String("overflowed"))) {
        print(QStringLiteral("overflow"));
    }
    previousHandler(type, context, message);
}

// Every socket of this process that hears uevents, made as small as the kernel allows.
static int shrinkUeventSockets()
{
    int count = 0;
    const QStringList fds = QDir(QStringLiteral("/proc/self/fd"))
                                .entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);
    for (const QString &entry : fds) {
        const int fd = entry.toInt();
        int domain = 0;
        int protocol = 0;
        socklen_t length = sizeof domain;
        if (::getsockopt(fd, SOL_SOCKET, SO_DOMAIN, &domain, &length) != 0
            || domain != AF_NETLINK) {
            continue;
        }
        length = sizeof protocol;
        if (::getsockopt(fd, SOL_SOCKET, SO_PROTOCOL, &protocol, &length) != 0
            || protocol != NETLINK_KOBJECT_UEVENT) {
            continue;
        }
        const int size = 2048;
        if (::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &size, sizeof size) == 0) {
            ++count;
        }
    }
    return count;
}

class Check : public QObject
{
public:
    explicit Check(const QString &fifo)
    {
        auto *notifier = DeviceNotifier::instance();
        connect(notifier, &DeviceNotifier::deviceAdded, this, [this](const QString &udi) {
            print(QStringLiteral("added ") + udi);
            follow(udi);
        });
        connect(notifier, &DeviceNotifier::deviceRemoved, this, [this](const QString &udi) {
            print(QStringLiteral("removed ") + udi);
            m_devices.remove(udi);
            m_accesses.remove(udi);
        });
        for (const Device &device : Device::allDevices()) {
            follow(device.udi());
        }
        m_fd = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        // Held open, so that a writer closing it is no end of file.
        m_keep = ::open(QFile::encodeName(fifo).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (m_fd < 0 || m_keep < 0) {
            print(QStringLiteral("cannot open ") + fifo);
            QCoreApplication::exit(2);
            return;
        }
        m_commands = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
        connect(m_commands, &QSocketNotifier::activated, this, &Check::readCommands);
        print(QStringLiteral("ready"));
    }

private:
    void follow(const QString &udi)
    {
        Device device(udi);
        if (!m_devices.contains(udi)) {
            m_devices.insert(udi, device);
            if (auto *generic = device.as<GenericInterface>()) {
                connect(generic, &GenericInterface::propertyChanged, this, [this, udi] {
                    print(QStringLiteral("changed ") + udi);
                    follow(udi);
                });
            }
        }
        auto *access = device.as<StorageAccess>();
        if (access && !m_accesses.contains(udi)) {
            m_accesses.insert(udi);
            connect(access, &StorageAccess::accessibilityChanged, this,
                [](bool accessible, const QString &udi) {
                    print(QStringLiteral("accessible %1 %2").arg(accessible).arg(udi));
                });
        }
    }

    void readCommands()
    {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(m_fd, buffer, sizeof buffer)) > 0) {
            m_input.append(buffer, n);
        }
        qsizetype end;
        while ((end = m_input.indexOf('\n')) >= 0) {
            const QStringList words = QString::fromUtf8(m_input.left(end)).split(QLatin1Char(' '));
            m_input.remove(0, end + 1);
            run(words);
        }
    }

    void run(const QStringList &words)
    {
        const QString command = words.value(0);
        const QString name = words.value(1);
        if (command == QLatin1String("show")) {
            Device device(prefix + name);
            const auto *volume = device.as<StorageVolume>();
            const auto *generic = device.as<GenericInterface>();
            print(
                QStringLiteral("show %1 valid=%2 fs=%3 label=%4 prop=%5")
                    .arg(name)
                    .arg(int(device.isValid()))
                    .arg(volume ? volume->fsType() : QString(),
                        volume ? volume->label() : QString(),
                        generic ? generic->property(QStringLiteral("VORLIX_EVENTS_TEST")).toString()
                                : QString()));
        } else if (command == QLatin1String("list")) {
            bool listed = false;
            for (const Device &device : Device::allDevices()) {
                listed = listed || device.udi() == prefix + name;
            }
            print(QStringLiteral("list %1 %2").arg(name).arg(int(listed)));
        } else if (command == QLatin1String("shrink")) {
            print(QStringLiteral("shrunk %1").arg(shrinkUeventSockets()));
        } else if (command == QLatin1String("busy")) {
            print(QStringLiteral("busy"));
            std::this_thread::sleep_for(std::chrono::milliseconds(name.toInt()));
            print(QStringLiteral("idle"));
        } else if (command == QLatin1String("quit")) {
            QCoreApplication::quit();
        } else if (!command.isEmpty()) {
            print(QStringLiteral("unknown command ") + command);
        }
    }

    QHash<QString, Device> m_devices;
    QSet<QString> m_accesses;
    QSocketNotifier *m_commands = nullptr;
    QByteArray m_input;
    int m_fd = -1;
    int m_keep = -1;
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2) {
        QTextStream(stderr) << "usage: eventcheck FIFO\n";
        return 2;
    }
    previousHandler = qInstallMessageHandler(onMessage);
    Check check(app.arguments().at(1));
    return app.exec();
}
