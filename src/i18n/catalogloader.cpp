#include <Vorlix/private/assetroot_p.h>
#include <Vorlix/private/catalogloader_p.h>

#include <QCoreApplication>
#include <QEvent>
#include <QFile>
#include <QLocale>
#include <QThread>
#include <QTimerEvent>
#include <QTranslator>

namespace Vorlix
{
namespace CatalogLoader
{
namespace
{
void load(bool reload);

// Consulted on every language change of the application: catalogs are only reinstalled
// when the system locale really changed, since every installed translator itself makes
// the application send another language-change event.
class LanguageChangeWatcher : public QObject
{
public:
    explicit LanguageChangeWatcher(QObject *parent)
        : QObject(parent)
        , loadedLanguage(QLocale::system().name())
    {
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::LanguageChange) {
            const QString language = QLocale::system().name();
            if (language != loadedLanguage) {
                loadedLanguage = language;
                load(true);
            }
        }
        return QObject::eventFilter(watched, event);
    }

    QString loadedLanguage;
};

// Carries the first load over to the application's thread when the library is loaded
// from another thread; translators must be created and installed there.
class Loader : public QObject
{
protected:
    void timerEvent(QTimerEvent *) override
    {
        load(false);
        deleteLater();
    }
};

bool loadTranslation(const QString &localeDirName)
{
    const QString path = sharedAssetPath(
        QLatin1String("locale/") + localeDirName + QLatin1String("/LC_MESSAGES/vorlix6_qt.qm"));
    if (path.isEmpty() || !QFile::exists(path))
        return false;

    QCoreApplication *app = QCoreApplication::instance();
    auto *translator = new QTranslator(app);
    if (!translator->load(path)) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    return true;
}

void load(bool reload)
{
    // The English catalog goes first whatever the locale: the application consults the most
    // recently installed translator first, so the user's language below takes precedence.
    loadTranslation(QStringLiteral("en"));

    const QString name = QLocale::system().name();
    if (name != QLatin1String("en")) {
        // The second candidate is the same name in BCP 47 form ("pt-BR"); QLocale's own
        // bcp47Name() drops a territory it considers implied ("pt" for pt_BR) and would
        // never find a catalog directory named that way.
        const QString bcp47Form = QString(name).replace(QLatin1Char('_'), QLatin1Char('-'));
        const qsizetype separator = name.indexOf(QLatin1Char('_'));
        if (!loadTranslation(name) && !loadTranslation(bcp47Form) && separator > 0)
            loadTranslation(name.left(separator));
    }

    if (!reload) {
        QCoreApplication *app = QCoreApplication::instance();
        app->installEventFilter(new LanguageChangeWatcher(app));
    }
}

void startupRoutine()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    if (QThread::currentThread() == app->thread()) {
        load(false);
        return;
    }
    auto *loader = new Loader;
    loader->moveToThread(app->thread());
    QCoreApplication::postEvent(loader, new QTimerEvent(0), Qt::HighEventPriority);
}
}

void addStartupRoutine()
{
    qAddPreRoutine(startupRoutine);
}
}
}
