// vorlixctl: explore a machine file from the shell.
#include <Vorlix/Device>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("vorlixctl"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Explore the devices of a Vorlix machine file."));
    parser.addHelpOption();
    const QCommandLineOption machine(QStringLiteral("machine"),
                                     QStringLiteral("Machine file (default: $VORLIX_FAKEHW)."),
                                     QStringLiteral("FILE"));
    parser.addOption(machine);
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("tree"));
    parser.process(app);
    if (parser.isSet(machine)) {
        qputenv("VORLIX_FAKEHW", parser.value(machine).toLocal8Bit());
    }
    QTextStream out(stdout);
    const QList<Vorlix::Device> devices = Vorlix::Device::allDevices();
    for (const Vorlix::Device &device : devices) {
        out << device.udi() << "  " << device.product() << '\n';
    }
    return 0;
}
