// Started by tst_i18n in a child process. Not linked to the library: it loads the library
// file given as first argument after the application object exists, either from the
// application's thread ("main") or from another thread ("thread"), and prints the
// translation of one type description before and after the event loop has run.

#include <QCoreApplication>
#include <QLibrary>
#include <QThread>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace
{
void printLine(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

QString camera()
{
    return QCoreApplication::translate("Vorlix::DeviceInterface", "Camera", "Camera device type");
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: i18nlateload LIBRARY main|thread\n");
        return 2;
    }

    // Never unloaded: the library leaves its start-up routine with the application.
    QLibrary library(args.at(1));
    if (args.at(2) == QLatin1String("thread")) {
        std::unique_ptr<QThread> thread(QThread::create([&library] { library.load(); }));
        thread->start();
        thread->wait();
    } else {
        library.load();
    }
    if (!library.isLoaded()) {
        std::fprintf(stderr, "%s\n", qPrintable(library.errorString()));
        return 1;
    }

    printLine(QLatin1String("beforeEventLoop=") + camera());
    QTimer::singleShot(0, &app, &QCoreApplication::quit);
    app.exec();
    printLine(QLatin1String("afterEventLoop=") + camera());
    std::fflush(stdout);
    return 0;
}
