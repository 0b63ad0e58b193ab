// The device notifier: lists removable drives and network shares with mount, unmount and
// eject, their free space, and the batteries. Runs on this machine's devices, or on a
// machine file (--machine FILE, or VORLIX_FAKEHW).
#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickItemGrabResult>
#include <QQuickWindow>
#include <QTimer>

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    QGuiApplication::setApplicationName(QStringLiteral("devicenotifier"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Removable drives, network shares and batteries, with their actions."));
    parser.addHelpOption();
    const QCommandLineOption machine(QStringLiteral("machine"),
        QStringLiteral("Show the simulated machine described by <file> (as VORLIX_FAKEHW)."),
        QStringLiteral("file"));
    const QCommandLineOption screenshot(QStringLiteral("screenshot"),
        QStringLiteral("Save a picture of the window to <png> once shown, and quit."),
        QStringLiteral("png"));
    parser.addOption(machine);
    parser.addOption(screenshot);
    parser.process(app);

    // Read by the library when the QML module first uses it, which is after this.
    if (parser.isSet(machine)) {
        qputenv("VORLIX_FAKEHW", QDir().absoluteFilePath(parser.value(machine)).toLocal8Bit());
    }

    QQmlApplicationEngine engine;
    if (QDir(QStringLiteral(VORLIX_QML_BUILD_DIR)).exists()) {
        engine.addImportPath(QStringLiteral(VORLIX_QML_BUILD_DIR));
    }
    QObject::connect(
        &engine, &QQmlApplicationEngine::objectCreationFailed, &app,
        [] { QCoreApplication::exit(1); }, Qt::QueuedConnection);
    engine.load(QUrl(QStringLiteral("qrc:/devicenotifier/Main.qml")));
    if (engine.rootObjects().isEmpty()) {
        return 1;
    }

    if (parser.isSet(screenshot)) {
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().constFirst());
        const QString path = parser.value(screenshot);
        // Once the scene has been laid out and drawn.
        QObject::connect(
            window, &QQuickWindow::frameSwapped, &app,
            [window, path] {
                const auto grab = window->contentItem()->grabToImage();
                if (!grab) {
                    qWarning("devicenotifier: the window cannot be grabbed");
                    QCoreApplication::exit(1);
                    return;
                }
                QObject::connect(grab.data(), &QQuickItemGrabResult::ready, [grab, path] {
                    const bool saved = grab->saveToFile(path);
                    if (!saved) {
                        qWarning("devicenotifier: cannot write %s", qPrintable(path));
                    }
                    QCoreApplication::exit(saved ? 0 : 1);
                });
            },
            Qt::SingleShotConnection);
    }
    return app.exec();
}
