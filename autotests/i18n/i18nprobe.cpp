// Started by tst_i18n in a child process, since the system locale is read from the
// environment once per process. Prints "TypeName=description" for every interface type.
// With --language-change it then sends the application one language-change event and
// prints how many the application received, and the descriptions again.

#include <Vorlix/DeviceInterface>

#include <QCoreApplication>
#include <QEvent>
#include <QMetaEnum>

#include <cstdio>

namespace
{
class LanguageChangeCounter : public QObject
{
public:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == QCoreApplication::instance() && event->type() == QEvent::LanguageChange)
            ++count;
        return QObject::eventFilter(watched, event);
    }

    int count = 0;
};

void printLine(const QString &line)
{
    const QByteArray bytes = line.toUtf8() + '\n';
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
}

void printDescriptions()
{
    const QMetaObject &mo = Vorlix::DeviceInterface::staticMetaObject;
    const QMetaEnum types = mo.enumerator(mo.indexOfEnumerator("Type"));
    for (int i = 0; i < types.keyCount(); ++i) {
        const auto type = static_cast<Vorlix::DeviceInterface::Type>(types.value(i));
        printLine(QLatin1String(types.key(i)) + QLatin1Char('=')
            + Vorlix::DeviceInterface::typeDescription(type));
    }
}
}

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    printDescriptions();

    if (app.arguments().contains(QLatin1String("--language-change"))) {
        LanguageChangeCounter counter;
        app.installEventFilter(&counter);
        QEvent languageChange(QEvent::LanguageChange);
        QCoreApplication::sendEvent(&app, &languageChange);
        printLine(QLatin1String("languageChangeEvents=") + QString::number(counter.count));
        printDescriptions();
    }
    std::fflush(stdout);
    return 0;
}
