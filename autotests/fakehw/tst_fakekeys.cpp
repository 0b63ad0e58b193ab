/*
 * Keeps the key tables of the fake classes and the documentation of the machine file in step, by
 * turning both into lists of short strings and comparing them. The Markdown file is parsed once,
 * before the other slots run, into a map from section to sorted key descriptions. The code's side
 * comes from deviceKeys() and interfaceKeys() and goes through the same describe() function, so
 * the two can differ only in content. A second, independent table checks which texts a key
 * accepts.
 */
#include <Vorlix/DeviceInterface>
#include <Vorlix/private/fakehw/fakekeys_p.h>

#include <QtTest>

using Vorlix::DeviceInterface;
using Vorlix::Backends::Fake::FakeKey;

namespace
{
// One key as "name kind [simplified] [texts]", the form both sides are compared in.
QString describe(const QString &name, FakeKey::Kind kind, bool simplified, QStringList texts)
{
    // The list was passed by value, so sorting it leaves the caller's list alone. A key k of kind
    // Flags that is simplified and accepts b and a comes out as "k Flags simplified a/b".
    texts.sort();
    return name + QLatin1Char(' ')
        + QLatin1String(QMetaEnum::fromType<FakeKey::Kind>().valueToKey(kind))
        + (simplified ? QStringLiteral(" simplified") : QString())
        + (texts.isEmpty() ? QString() : QLatin1Char(' ') + texts.join(QLatin1Char('/')));
}

// Sorting makes the order of the tables irrelevant. Duplicates stay in the list, so a key that
// occurs twice on one side only is reported as a difference.
QStringList describe(const QList<FakeKey> &keys)
{
    QStringList list;
    for (const FakeKey &key : keys) {
        list.append(describe(key.name.toString(), key.kind, key.simplified, key.acceptedTexts()));
    }
    list.sort();
    return list;
}

QStringList backticked(const QString &text)
{
    QStringList words;
    // Static, so the expression is compiled once although this runs for each table row. An empty
    // pair of backticks gives an empty word and is not skipped.
    static const QRegularExpression code(QStringLiteral("`([^`]*)`"));
    for (const QRegularExpressionMatch &match : code.globalMatch(text)) {
        words.append(match.captured(1));
    }
    return words;
}

// The names come from the enumeration's meta data, so a new enumerator needs a section in the
// documentation without any change here. Unknown and Last are left out because they get no
// section.
QStringList typeNames()
{
    QStringList names;
    const QMetaEnum types = QMetaEnum::fromType<DeviceInterface::Type>();
    for (int i = 0; i < types.keyCount(); ++i) {
        if (types.value(i) != DeviceInterface::Unknown && types.value(i) != DeviceInterface::Last) {
            names.append(QLatin1String(types.key(i)));
        }
    }
    return names;
}

// The conversion column of the documentation, in the words it uses.
bool kindOf(const QString &conversion, FakeKey::Kind *kind, bool *simplified, QStringList *texts)
{
    // Maps one wording of the conversion column to the properties of a key that the comparison
    // looks at.
    struct Form
    {
        const char *prefix;
        FakeKey::Kind kind;
        bool simplified;
        bool listsTexts; // the accepted texts are the backticked words of the column
    };
    // The first prefix that matches wins, so a longer wording has to stand before a shorter one
    // that it starts with. Here this concerns "text, read as a URL", which would be taken for
    // plain text if the last two rows were swapped.
    static const Form forms[] = {
        { "mapped:", FakeKey::Enum, false, true },
        { "comma list (simplified):", FakeKey::Flags, true, true },
        { "comma list (not simplified):", FakeKey::Flags, false, true },
        { "comma list (simplified) of integers", FakeKey::IntList, true, false },
        { "comma list (simplified) of texts", FakeKey::TextList, true, false },
        { "comma list (simplified) of type names", FakeKey::Flags, true, false },
        { "unsigned 64-bit integer", FakeKey::ULongLong, false, false },
        { "64-bit integer", FakeKey::LongLong, false, false },
        { "integer", FakeKey::Int, false, false },
        { "real", FakeKey::Double, false, false },
        { "date and time", FakeKey::DateTime, false, false },
        { "boolean", FakeKey::Bool, false, false },
        { "text, read as a URL", FakeKey::Url, false, false },
        { "text", FakeKey::Text, false, false },
    };
    for (const Form &form : forms) {
        if (conversion.startsWith(QLatin1String(form.prefix))) {
            *kind = form.kind;
            *simplified = form.simplified;
            *texts = form.listsTexts ? backticked(conversion) : QStringList();
            // This wording names no texts in backticks but refers to the type names as a whole, so
            // the list is filled from the enumeration instead.
            if (conversion.contains(QLatin1String("of type names"))) {
                *texts = typeNames();
            }
            return true;
        }
    }
    // A wording outside the table leaves the three outputs as they were, and the caller turns the
    // false into a failure that shows the row.
    return false;
}
}

// The map of documented keys is filled in initTestCase() and only read afterwards. Qt Test skips
// the other slots when that one fails, so they never compare with a half-read file.
class TestFakeKeys : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void documented_data();
    void documented();
    void accepts_data();
    void accepts();

private:
    // Section ("device" or a type name) to its keys as described by the documentation.
    QHash<QString, QStringList> m_documented;
};

// Reads the file line by line with the current section as the only state. While the section is
// empty, table rows are passed over.
void TestFakeKeys::initTestCase()
{
    QFile file(QStringLiteral(VORLIX_DOCS_DIR "/machine-file.md"));
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QString section;
    const QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        // This heading also begins with the general second-level mark tested further down, so it
        // has to be recognised first or it would clear the section.
        if (line.startsWith(QLatin1String("## Keys of every device"))) {
            section = QStringLiteral("device");
        } else if (line.startsWith(QLatin1String("### "))) {
            section = line.mid(4).trimmed();
            m_documented[section]; // a section without a table reads no key
        } else if (line.startsWith(QLatin1String("## "))) {
            // Any other second-level heading ends the section, so tables of other chapters are not
            // taken for keys.
            section.clear();
        } else if (!section.isEmpty() && line.startsWith(QLatin1String("| `"))) {
            // The row's leading bar has no blank before it and stays in the first cell. A row for
            // a key k that is an integer gives a first cell with the bar and k in backticks, and
            // "integer" as the second.
            const QStringList cells = line.split(QLatin1String(" | "));
            QVERIFY2(cells.size() >= 2, qPrintable(line));
            FakeKey::Kind kind = FakeKey::Text;
            bool simplified = false;
            QStringList texts;
            QVERIFY2(kindOf(cells.at(1), &kind, &simplified, &texts), qPrintable(line));
            // One row may name several keys that share a conversion, and each gets an entry of its
            // own.
            for (const QString &key : backticked(cells.at(0))) {
                m_documented[section].append(describe(key, kind, simplified, texts));
            }
        }
    }
    // Sorted only now, when a section's rows have all been appended, to match the sorted lists
    // from the code.
    for (QStringList &keys : m_documented) {
        keys.sort();
    }
    QVERIFY(m_documented.contains(QStringLiteral("device")));
}

void TestFakeKeys::documented_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QStringList>("keys");
    QTest::addRow("device") << QStringLiteral("device")
                            << describe(Vorlix::Backends::Fake::deviceKeys());
    // Types whose fake reads no key get a row too, so their section must exist even though it has
    // no table.
    for (const QString &name : typeNames()) {
        const auto type = DeviceInterface::stringToType(name);
        QTest::addRow("%s", qPrintable(name))
            << name << describe(Vorlix::Backends::Fake::interfaceKeys(type));
    }
}

// Both ways: every key a fake reads is documented with its conversion and texts, and the
// documentation names no key that nothing reads.
void TestFakeKeys::documented()
{
    QFETCH(QString, section);
    QFETCH(QStringList, keys);
    // Has to come before the comparison: value() gives an empty list for an unknown section, which
    // would equal the list of a type that reads no key.
    QVERIFY2(m_documented.contains(section), "no section in docs/machine-file.md");
    QCOMPARE(m_documented.value(section), keys);
}

void TestFakeKeys::accepts_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");
    // The word device in the type column selects the keys of every device, and other names are
    // looked up as interface types.
    auto row = [](const char *name, const char *type, const char *key, const char *text, bool ok) {
        QTest::addRow("%s", name) << QString::fromLatin1(type) << QString::fromLatin1(key)
                                  << QString::fromLatin1(text) << ok;
    };
    row("bool word", "StorageDrive", "isRemovable", "TRUE", true);
    // The check is stricter than the reading: Convert::toBool() takes this word as true, yet it is
    // not an accepted text for the key.
    row("bool yes", "StorageDrive", "isRemovable", "yes", false);
    row("int", "Block", "major", "8", true);
    row("int too wide", "Block", "major", "99999999999", false);
    row("unsigned negative", "StorageDrive", "size", "-1", false);
    row("real", "Battery", "voltage", "11.4", true);
    row("date", "StorageDrive", "timeDetected", "2024-05-14T09:30:12", true);
    row("no date", "StorageDrive", "timeDetected", "yesterday", false);
    row("enum", "StorageVolume", "usage", "filesystem", true);
    // The accepted texts are the spellings used in machine files, not the enumerator names, and
    // their case matters.
    row("enum by enumerator", "StorageVolume", "usage", "FileSystem", false);
    row("flags", "OpticalDrive", "supportedMedia", "cdr,dvd", true);
    // The blank stays part of the second entry, which then matches no flag. An empty text, in the
    // next row, is accepted as a list without flags.
    row("flags blank", "OpticalDrive", "supportedMedia", "cdr, dvd", false);
    row("no flags", "OpticalDrive", "supportedMedia", "", true);
    row("int list", "OpticalDrive", "writeSpeeds", " 4,8 ", true);
    // Blanks around the whole list are fine, as the row above shows, but the gap makes an empty
    // entry that is no integer.
    row("int list gap", "OpticalDrive", "writeSpeeds", "4,,8", false);
    row("interfaces", "device", "interfaces", "Block,StorageVolume", true);
    row("interfaces lower", "device", "interfaces", "block", false);
}

void TestFakeKeys::accepts()
{
    QFETCH(QString, type);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(bool, accepted);
    const QList<FakeKey> keys = type == QLatin1String("device")
        ? Vorlix::Backends::Fake::deviceKeys()
        : Vorlix::Backends::Fake::interfaceKeys(DeviceInterface::stringToType(type));
    const auto it = std::find_if(
        keys.begin(), keys.end(), [&key](const FakeKey &k) { return k.name == key; });
    // A misspelt key in the table fails here, before the end iterator would be dereferenced below.
    QVERIFY(it != keys.end());
    QCOMPARE(it->accepts(text), accepted);
}

QTEST_GUILESS_MAIN(TestFakeKeys)
#include "tst_fakekeys.moc"
