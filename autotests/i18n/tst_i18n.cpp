#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The system locale is read from the environment once per process, so every case runs a
// child process with its own locale and its own catalog tree. Which catalog answered is
// told apart by its description of the camera type, which differs in every catalog.

namespace
{
const QString sourceLanguage = QStringLiteral("source");

QString catalogAnswering(const QString &cameraDescription)
{
    static const QMap<QString, QString> catalogs = {
        { QStringLiteral("Camera"), sourceLanguage },
        { QStringLiteral("Kamera"), QStringLiteral("de") },
        { QStringLiteral("Caméra"), QStringLiteral("fr") },
        { QStringLiteral("Câmara"), QStringLiteral("pt") },
        { QStringLiteral("Câmera"), QStringLiteral("pt_BR") },
    };
    return catalogs.value(cameraDescription, QLatin1String("unexpected: ") + cameraDescription);
}

QString builtCatalog(const QString &language)
{
    return QStringLiteral(VORLIX_CATALOG_DIR "/locale/") + language
        + QLatin1String("/LC_MESSAGES/vorlix6_qt.qm");
}

bool placeFile(const QString &source, const QString &target)
{
    return QDir().mkpath(QFileInfo(target).absolutePath()) && QFile::copy(source, target);
}

// A data home and a data dir, filled from a layout such as "pt-BR=pt_BR home/de=de": each
// item puts the built catalog named after "=" in the locale directory named before it,
// below XDG_DATA_DIRS, or below XDG_DATA_HOME with "home/". "broken" is a file that is
// not a catalog.
class CatalogTree
{
public:
    bool fill(const QString &layout)
    {
        if (!m_dir.isValid() || !QDir().mkpath(home()) || !QDir().mkpath(dataDir()))
            return false;
        const QStringList items = layout.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (QString item : items) {
            QString root = dataDir();
            if (item.startsWith(QLatin1String("home/"))) {
                root = home();
                item.remove(0, 5);
            }
            const QString localeDir = item.section(QLatin1Char('='), 0, 0);
            const QString catalog = item.section(QLatin1Char('='), 1);
            const QString target = root + QLatin1String("/locale/") + localeDir
                + QLatin1String("/LC_MESSAGES/vorlix6_qt.qm");
            if (catalog == QLatin1String("broken")) {
                QFile file(target);
                if (!QDir().mkpath(QFileInfo(target).absolutePath())
                    || !file.open(QIODevice::WriteOnly) || file.write("not a catalog\n") < 0)
                    return false;
            } else if (!placeFile(builtCatalog(catalog), target)) {
                return false;
            }
        }
        return true;
    }

    QString path() const { return m_dir.path(); }
    QString home() const { return m_dir.filePath(QStringLiteral("home")); }
    QString dataDir() const { return m_dir.filePath(QStringLiteral("dirs")); }

    QProcessEnvironment environment(const QString &locale) const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : { "LANGUAGE", "LC_MESSAGES", "LC_ALL", "LANG" })
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("LC_ALL"), locale);
        env.insert(QStringLiteral("LANG"), locale);
        env.insert(QStringLiteral("XDG_DATA_HOME"), home());
        env.insert(QStringLiteral("XDG_DATA_DIRS"), dataDir());
        return env;
    }

private:
    QTemporaryDir m_dir;
};

struct ChildOutput
{
    bool finished = false;
    int exitCode = -1;
    QStringList lines;
    QByteArray errors;

    QString value(const QString &key) const
    {
        const QString prefix = key + QLatin1Char('=');
        for (const QString &line : lines) {
            if (line.startsWith(prefix))
                return line.mid(prefix.size());
        }
        return QString();
    }
};

ChildOutput run(
    const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
{
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    ChildOutput output;
    output.finished = process.waitForFinished(30000);
    output.exitCode = process.exitCode();
    output.lines = QString::fromUtf8(process.readAllStandardOutput())
                       .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    output.errors = process.readAllStandardError();
    return output;
}

ChildOutput runProbe(
    const CatalogTree &tree, const QString &locale, const QStringList &arguments = {})
{
    return run(QStringLiteral(VORLIX_I18N_PROBE), arguments, tree.environment(locale));
}

#define VERIFY_CHILD(output)                                                                       \
    do {                                                                                           \
        QVERIFY2((output).finished, "child process did not finish");                               \
        QVERIFY2((output).errors.isEmpty(), (output).errors.constData());                          \
        QCOMPARE((output).exitCode, 0);                                                            \
    } while (false)
}

class TestCatalogLoader : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void candidateOrder_data();
    void candidateOrder();
    void catalogTranslatesEveryType_data();
    void catalogTranslatesEveryType();
    void unchangedLanguageReloadsNothing();
    void installationDataDirFollowsTheLibrary();
    void loadFromOtherThreadWaitsForEventLoop();
};

void TestCatalogLoader::candidateOrder_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("answering");

    // clang-format off
    QTest::addRow("de_DE, de") << "de_DE.UTF-8" << "de=de fr=fr" << "de";
    QTest::addRow("de_DE, no catalog at all") << "de_DE.UTF-8" << "" << sourceLanguage;
    QTest::addRow("de_DE, no German catalog") << "de_DE.UTF-8" << "fr=fr pt=pt" << sourceLanguage;
    QTest::addRow("de_DE, underscore name before language")
        << "de_DE.UTF-8" << "de_DE=fr de=de" << "fr";
    QTest::addRow("fr_FR, fr") << "fr_FR.UTF-8" << "de=de fr=fr" << "fr";

    // A catalog under "en" is installed first whatever the locale, below the user's one.
    QTest::addRow("en_US, no en catalog") << "en_US.UTF-8" << "de=de fr=fr" << sourceLanguage;
    QTest::addRow("en_US, en catalog") << "en_US.UTF-8" << "en=fr de=de" << "fr";
    QTest::addRow("de_DE, en catalog alone") << "de_DE.UTF-8" << "en=fr" << "fr";
    QTest::addRow("de_DE, en catalog below de") << "de_DE.UTF-8" << "en=fr de=de" << "de";

    // A catalog installed after the first match would take precedence: the answer shows
    // both which candidate matched first and that the search stopped there.
    QTest::addRow("pt_BR, pt_BR present")
        << "pt_BR.UTF-8" << "pt_BR=pt_BR pt-BR=de pt=pt" << "pt_BR";
    QTest::addRow("pt_BR, pt_BR absent") << "pt_BR.UTF-8" << "pt-BR=pt_BR pt=pt" << "pt_BR";
    QTest::addRow("pt_BR, only pt-BR") << "pt_BR.UTF-8" << "pt-BR=pt_BR" << "pt_BR";
    QTest::addRow("pt_BR, only pt") << "pt_BR.UTF-8" << "pt=pt" << "pt";
    QTest::addRow("pt_BR, no Portuguese") << "pt_BR.UTF-8" << "de=de fr=fr" << sourceLanguage;
    QTest::addRow("pt_BR, broken pt_BR skipped") << "pt_BR.UTF-8" << "pt_BR=broken pt=pt" << "pt";
    QTest::addRow("pt_PT, pt_BR is no candidate") << "pt_PT.UTF-8" << "pt_BR=pt_BR pt=pt" << "pt";
    QTest::addRow("pt_PT, pt-PT before pt") << "pt_PT.UTF-8" << "pt-PT=de pt=pt" << "de";

    QTest::addRow("data home alone") << "de_DE.UTF-8" << "home/de=de" << "de";
    QTest::addRow("data home before data dirs") << "de_DE.UTF-8" << "home/de=de de=fr" << "de";
    // clang-format on
}

void TestCatalogLoader::candidateOrder()
{
    QFETCH(QString, locale);
    QFETCH(QString, layout);
    QFETCH(QString, answering);

    CatalogTree tree;
    QVERIFY(tree.fill(layout));
    const ChildOutput output = runProbe(tree, locale);
    // Missing or unreadable catalogs are skipped without a word.
    VERIFY_CHILD(output);
    QCOMPARE(catalogAnswering(output.value(QStringLiteral("Camera"))), answering);
}

void TestCatalogLoader::catalogTranslatesEveryType_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("catalog");

    QTest::addRow("de") << QStringLiteral("de_DE.UTF-8") << QStringLiteral("de");
    QTest::addRow("fr") << QStringLiteral("fr_FR.UTF-8") << QStringLiteral("fr");
    QTest::addRow("pt") << QStringLiteral("pt_PT.UTF-8") << QStringLiteral("pt");
    QTest::addRow("pt_BR") << QStringLiteral("pt_BR.UTF-8") << QStringLiteral("pt_BR");
}

// Every description must be found under its context and disambiguation; a mismatch would
// silently fall back to the source text.
void TestCatalogLoader::catalogTranslatesEveryType()
{
    QFETCH(QString, locale);
    QFETCH(QString, catalog);

    CatalogTree untranslated;
    QVERIFY(untranslated.fill(QString()));
    const ChildOutput source = runProbe(untranslated, locale);
    VERIFY_CHILD(source);
    QCOMPARE(source.value(QStringLiteral("StorageAccess")), QStringLiteral("Storage Access"));

    CatalogTree tree;
    QVERIFY(tree.fill(catalog + QLatin1Char('=') + catalog));
    const ChildOutput translated = runProbe(tree, locale);
    VERIFY_CHILD(translated);
    QCOMPARE(translated.lines.size(), source.lines.size());
    for (int i = 0; i < source.lines.size(); ++i) {
        const QString &line = source.lines.at(i);
        if (line.endsWith(QLatin1Char('='))) {
            QCOMPARE(translated.lines.at(i), line); // Last has no description
            continue;
        }
        QVERIFY2(translated.lines.at(i) != line, qPrintable(line));
        QVERIFY2(!translated.lines.at(i).endsWith(QLatin1Char('=')), qPrintable(line));
    }
}

// Installing a translator sends the application a language-change event; a watcher that
// reloaded on every such event would recurse or install the catalogs again.
void TestCatalogLoader::unchangedLanguageReloadsNothing()
{
    CatalogTree tree;
    QVERIFY(tree.fill(QStringLiteral("en=fr de=de")));
    const ChildOutput output
        = runProbe(tree, QStringLiteral("de_DE.UTF-8"), { QStringLiteral("--language-change") });
    VERIFY_CHILD(output);
    QCOMPARE(output.value(QStringLiteral("languageChangeEvents")), QStringLiteral("1"));
    QCOMPARE(output.lines.count(QStringLiteral("Camera=Kamera")), 2);
}

// An installation copied elsewhere finds the catalogs below its own data directory,
// without any data location pointing there.
void TestCatalogLoader::installationDataDirFollowsTheLibrary()
{
    if (QDir::isAbsolutePath(QStringLiteral(VORLIX_INSTALL_LIBDIR))
        || QDir::isAbsolutePath(QStringLiteral(VORLIX_INSTALL_DATADIR)))
        QSKIP("the installation layout is not relative to its prefix");

    CatalogTree tree;
    QVERIFY(tree.fill(QString()));
    const QString prefix = tree.path() + QLatin1String("/moved/prefix/");
    const QString library
        = prefix + QLatin1String(VORLIX_INSTALL_LIBDIR) + QLatin1String("/libVorlix6.so.6");
    QVERIFY(placeFile(QStringLiteral(VORLIX_LIBRARY_FILE), library));
    QVERIFY(placeFile(builtCatalog(QStringLiteral("de")),
        prefix + QLatin1String(VORLIX_INSTALL_DATADIR)
            + QLatin1String("/locale/de/LC_MESSAGES/vorlix6_qt.qm")));

    const ChildOutput output = run(QStringLiteral(VORLIX_I18N_LATELOAD),
        { library, QStringLiteral("main") }, tree.environment(QStringLiteral("de_DE.UTF-8")));
    VERIFY_CHILD(output);
    // Loaded in the application's thread after the application exists: installed at once.
    QCOMPARE(output.value(QStringLiteral("beforeEventLoop")), QStringLiteral("Kamera"));
}

void TestCatalogLoader::loadFromOtherThreadWaitsForEventLoop()
{
    CatalogTree tree;
    QVERIFY(tree.fill(QStringLiteral("de=de")));
    const ChildOutput output = run(QStringLiteral(VORLIX_I18N_LATELOAD),
        { QStringLiteral(VORLIX_LIBRARY_FILE), QStringLiteral("thread") },
        tree.environment(QStringLiteral("de_DE.UTF-8")));
    VERIFY_CHILD(output);
    QCOMPARE(output.value(QStringLiteral("beforeEventLoop")), QStringLiteral("Camera"));
    QCOMPARE(output.value(QStringLiteral("afterEventLoop")), QStringLiteral("Kamera"));
}

QTEST_GUILESS_MAIN(TestCatalogLoader)

#include "tst_i18n.moc"
