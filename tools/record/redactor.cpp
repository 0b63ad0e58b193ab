/*
 * Replaces texts that identify a person, a machine or a volume with numbered placeholders, the
 * same one wherever a secret turns up. apply() works in three steps: collect() registers secrets
 * found by key, by place in a path or URL, or by pattern; buildReplacements() derives other
 * spellings of each; the redact functions then rewrite UDIs, parents and values. The steps share
 * m_placeholders, one table per kind, and m_replacements, a list sorted longest first. Their order
 * matters, because rewriting a text or URL relies on secrets registered earlier.
 */
#include "redactor_p.h"

#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <algorithm>
#include <optional>

namespace Vorlix
{
namespace Record
{
namespace
{
// Partition and partition table types are GUIDs everybody knows.
bool isWellKnown(const QString &key)
{
    // collect() and redactValue() ask this before secretKind(), so the suffix wins over anything
    // else in the key and the value is kept as it is.
    return key.endsWith(QLatin1String("_TYPE"));
}

// What a key holds, when it holds a secret as a whole.
std::optional<Redactor::Kind> secretKind(const QString &key)
{
    // Upper-casing lets one test serve udev names such as ID_FS_UUID and lower-case keys such as
    // uuid. The first test that matches decides the kind; without a match the callers search
    // inside the value instead.
    const QString name = key.toUpper();
    if (name.contains(QLatin1String("UUID"))) {
        return Redactor::Uuid;
    }
    if (name.contains(QLatin1String("SERIAL")) || name.contains(QLatin1String("WWN"))
        || name.contains(QLatin1String("WWID")) || name.contains(QLatin1String("ASSET_TAG"))
        || name.startsWith(QLatin1String("SCSI_IDENT_")) || name == QLatin1String("EUI")
        || name == QLatin1String("NGUID") || name.startsWith(QLatin1String("VPD_PG8"))) {
        return Redactor::Serial;
    }
    if (name.contains(QLatin1String("LABEL")) || name == QLatin1String("ID_PART_ENTRY_NAME")
        || name == QLatin1String("PARTNAME")) {
        return Redactor::Label;
    }
    return std::nullopt;
}

// udev writes some values and the names of device links with \xNN for unsafe bytes.
QString decodeUdev(const QString &text)
{
    if (!text.contains(QLatin1String("\\x"))) {
        return text;
    }
    QByteArray bytes;
    const QByteArray utf8 = text.toUtf8();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        bool ok = false;
        if (utf8.at(i) == '\\' && i + 3 < utf8.size() && utf8.at(i + 1) == 'x') {
            const char byte = char(utf8.mid(i + 2, 2).toInt(&ok, 16));
            if (ok) {
                bytes.append(byte);
                i += 3;
                continue;
            }
        }
        bytes.append(utf8.at(i));
    }
    return QString::fromUtf8(bytes);
}

QString encodeUdev(const QString &text)
{
    // The reverse of decodeUdev(), which lets buildReplacements() cover the escaped spelling of a
    // secret: "My Disk" becomes My\x20Disk. Bytes from 0x80 up pass unescaped, which keeps UTF-8
    // letters whole.
    QByteArray result;
    const QByteArray utf8 = text.toUtf8();
    for (const char c : utf8) {
        const auto u = uchar(c);
        if (u >= 0x80 || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z')
            || QByteArrayView("#+-.:=@_").contains(c)) {
            result.append(c);
        } else {
            result.append("\\x");
            result.append(QByteArray::number(u, 16).rightJustified(2, '0'));
        }
    }
    return QString::fromUtf8(result);
}

// Keeps the shape of the original (length and separators), so code that parses UUIDs of
// that file system still accepts it: 1B2C-8F9A becomes 0000-0001.
QString uuidShape(const QString &original, int number)
{
    QString shape = original;
    for (QChar &c : shape) {
        if (c.isLetterOrNumber()) {
            c = QLatin1Char('0');
        }
    }
    QString digits = QString::number(number);
    // Fills the number in from the right and passes over separators: number 12 in the shape of
    // 1B2C-8F9A gives 0000-0012.
    for (qsizetype i = shape.size() - 1; i >= 0 && !digits.isEmpty(); --i) {
        if (shape.at(i) == QLatin1Char('0')) {
            shape[i] = digits.back();
            digits.chop(1);
        }
    }
    // Digits are left over when the original has fewer letters and digits than the number. The
    // shape is then given up for a text such as uuid12, since a number cut short could repeat
    // another placeholder.
    if (!digits.isEmpty()) {
        return QStringLiteral("uuid") + QString::number(number);
    }
    return shape;
}

// Where the usual layouts put a user name: after "home" (/home/NAME, /var/home/NAME,
// /export/home/NAME) and "Users", and in /media/NAME/LABEL and /run/media/NAME/LABEL. A
// lone /media/NAME is a label or a fixed name such as cdrom.
bool isUserPosition(const QStringList &parts, qsizetype at)
{
    if (at < 1 || parts.at(at).isEmpty()) {
        return false;
    }
    const QString &before = parts.at(at - 1);
    if (before == QLatin1String("home") || before == QLatin1String("Users")) {
        return true;
    }
    // Splitting an absolute path leaves an empty first part, so the name in /media/alice/USB is
    // part 2 and in /run/media/alice/USB part 3. A non-empty part must follow it, which leaves
    // /media/cdrom alone.
    const bool mediaRoot = (at == 2 && parts.at(0).isEmpty())
        || (at == 3 && parts.at(0).isEmpty() && parts.at(1) == QLatin1String("run"));
    return before == QLatin1String("media") && mediaRoot && at + 1 < parts.size()
        && !parts.at(at + 1).isEmpty();
}

const QRegularExpression &macPattern()
{
    // The checks on either side keep the pattern from picking six pairs out of a longer run of
    // colon-separated hex bytes.
    static const QRegularExpression pattern(
        QStringLiteral("(?<![0-9A-Fa-f:])(?:[0-9A-Fa-f]{2}[:-]){5}[0-9A-Fa-f]{2}(?![0-9A-Fa-f:])"));
    return pattern;
}

const QRegularExpression &uuidPattern()
{
    static const QRegularExpression pattern(QStringLiteral(
        "(?<![0-9A-Fa-f])[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-"
        "[0-9A-Fa-f]{12}(?![0-9A-Fa-f])"));
    return pattern;
}

bool looksLikeUrl(const QString &text)
{
    return text.contains(QLatin1String("://")) && !text.contains(QLatin1Char(' '));
}

bool isBoundary(const QString &text, qsizetype at)
{
    return at <= 0 || at >= text.size() || !text.at(at).isLetterOrNumber();
}
}

void Redactor::addHostName(const QString &name)
{
    if (!name.isEmpty() && name != QLatin1String("localhost")) {
        m_hostNames.append(name);
    }
}

QString Redactor::placeholder(Kind kind, const QString &original)
{
    // UUIDs and addresses are the same in either case.
    const QString secret = kind == Uuid || kind == Mac ? original.toLower() : original;
    // The secret is looked up first, so repeated calls give the same answer. That lets collect()
    // call this just to register a secret, and redactValue() call it later for the text to write.
    QHash<QString, QString> &known = m_placeholders[kind];
    const auto it = known.constFind(secret);
    if (it != known.constEnd()) {
        return it.value();
    }
    // Numbers count from 1 within each kind, and entries are not removed here, so none is given
    // twice. In an address the number fills the last two bytes: 300 is 1 * 256 + 44, so the
    // address ends in 01:2c.
    const int number = int(known.size()) + 1;
    QString result;
    switch (kind) {
    case Label:
        result = QStringLiteral("label%1").arg(number);
        break;
    case Uuid:
        result = uuidShape(secret, number);
        break;
    case Serial:
        result = QStringLiteral("serial%1").arg(number);
        break;
    case User:
        result = QStringLiteral("user%1").arg(number);
        break;
    case Host:
        result = QStringLiteral("host%1").arg(number);
        break;
    case Mac:
        // A locally administered unicast address, which no card is given at the factory.
        result = QStringLiteral("02:00:00:00:%1:%2")
                     .arg(number / 256 % 256, 2, 16, QLatin1Char('0'))
                     .arg(number % 256, 2, 16, QLatin1Char('0'));
        break;
    }
    known.insert(secret, result);
    return result;
}

void Redactor::collectPath(const QString &text)
{
    // One value may hold several paths with spaces between them, as udev's DEVLINKS does, so each
    // word is judged as a path of its own.
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &word : words) {
        const QStringList parts = word.split(QLatin1Char('/'));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (isUserPosition(parts, i)) {
                placeholder(User, parts.at(i));
            }
            if (i >= 1 && parts.at(i - 1).startsWith(QLatin1String("by-")) && !parts.at(i).isEmpty()
                && i >= 2 && parts.at(i - 2) == QLatin1String("disk")) {
                // Device links name disks and volumes by what identifies them.
                const QString &by = parts.at(i - 1);
                // Link names are escaped, so by-label/My\x20Disk registers "My Disk", the same
                // secret that a label key holds in plain form. Links of other sorts, such as
                // by-path, register nothing here.
                const QString name = decodeUdev(parts.at(i));
                if (by == QLatin1String("by-uuid") || by == QLatin1String("by-partuuid")) {
                    placeholder(Uuid, name);
                } else if (by == QLatin1String("by-label") || by == QLatin1String("by-partlabel")) {
                    placeholder(Label, name);
                } else if (by == QLatin1String("by-id")) {
                    placeholder(Serial, name);
                }
            }
        }
    }
}

void Redactor::collectUrl(const QString &text)
{
    const QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid()) {
        return;
    }
    if (!url.userName().isEmpty()) {
        placeholder(User, url.userName());
    }
    if (!url.host().isEmpty()) {
        placeholder(Host, url.host());
    }
    collectPath(url.path());
}

void Redactor::collect(const QString &key, const QString &value)
{
    if (value.isEmpty() || isWellKnown(key)) {
        return;
    }
    if (const auto kind = secretKind(key)) {
        // Decoding an _ENC value makes ID_FS_LABEL_ENC and ID_FS_LABEL share one placeholder. A
        // value that is secret as a whole is not searched any further.
        placeholder(*kind, key.endsWith(QLatin1String("_ENC")) ? decodeUdev(value) : value);
        return;
    }
    if (key == QLatin1String("MD_NAME") && value.contains(QLatin1Char(':'))) {
        placeholder(Host, value.section(QLatin1Char(':'), 0, 0)); // the set's home host
    }
    if (looksLikeUrl(value)) {
        collectUrl(value);
    } else if (value.contains(QLatin1Char('/'))) {
        collectPath(value);
    }
    for (const QRegularExpression *pattern : { &macPattern(), &uuidPattern() }) {
        QRegularExpressionMatchIterator it = pattern->globalMatch(value);
        while (it.hasNext()) {
            placeholder(pattern == &macPattern() ? Mac : Uuid, it.next().captured());
        }
    }
}

void Redactor::buildReplacements()
{
    QMap<QString, QString> replacements;
    auto add = [&](const QString &secret, const QString &replacement) {
        // A short secret would match inside unrelated words; only its own key hides it.
        if (secret.size() >= 3 && secret != replacement && !replacements.contains(secret)) {
            replacements.insert(secret, replacement);
        }
    };
    // add() keeps the first entry for a spelling, so a text that is a secret of two kinds gets the
    // placeholder of the kind this loop reaches first.
    for (int kind = Label; kind <= Mac; ++kind) {
        for (auto it = m_placeholders[kind].cbegin(); it != m_placeholders[kind].cend(); ++it) {
            const QString &secret = it.key();
            add(secret, it.value());
            add(encodeUdev(secret), it.value());
            add(QString::fromLatin1(QUrl::toPercentEncoding(secret)), it.value());
            if (kind == Host || kind == Label || kind == User) {
                // Device-mapper names double every hyphen of a volume group's name.
                add(QString(secret).replace(QLatin1Char('-'), QLatin1String("--")), it.value());
            }
            // These secrets are stored in lower case while redactText() compares exactly, so the
            // upper-case spelling needs an entry of its own. The last entry covers spellings
            // without separators, where the placeholder loses them too: 02:00:00:00:00:01 becomes
            // 020000000001.
            if (kind == Uuid || kind == Mac) {
                add(secret.toLower(), it.value());
                add(secret.toUpper(), it.value());
                add(QString(secret).remove(QLatin1Char(':')).remove(QLatin1Char('-')),
                    QString(it.value()).remove(QLatin1Char(':')).remove(QLatin1Char('-')));
            }
            if (kind == User) {
                // A share or a folder named after its owner: Alice, ALICE.
                add(secret.left(1).toUpper() + secret.mid(1), it.value());
                add(secret.toUpper(), it.value());
            }
            // The short name stands for the same host: nas.example.org and nas both become host1.
            if (kind == Host && secret.contains(QLatin1Char('.'))) {
                add(secret.section(QLatin1Char('.'), 0, 0), it.value());
            }
        }
    }
    m_replacements.clear();
    for (auto it = replacements.cbegin(); it != replacements.cend(); ++it) {
        m_replacements.append({ it.key(), it.value() });
    }
    // redactText() takes the first entry that fits, so the longest must come first: with nas ahead
    // of nas.example.org the result would be host1.example.org.
    std::stable_sort(m_replacements.begin(), m_replacements.end(),
        [](const auto &a, const auto &b) { return a.first.size() > b.first.size(); });
}

QString Redactor::redactText(const QString &text) const
{
    // User names by their place in paths first, whatever their length.
    QStringList words = text.split(QLatin1Char(' '));
    // Reads the table of users directly, so a name too short for m_replacements is still replaced
    // here: /home/al becomes /home/user1. The split keeps empty words, so joining restores the
    // spacing exactly.
    for (QString &word : words) {
        if (!word.contains(QLatin1Char('/'))) {
            continue;
        }
        QStringList parts = word.split(QLatin1Char('/'));
        for (qsizetype i = 0; i < parts.size(); ++i) {
            if (isUserPosition(parts, i)) {
                parts[i] = m_placeholders[User].value(parts.at(i), parts.at(i));
            }
        }
        word = parts.join(QLatin1Char('/'));
    }
    const QString positioned = words.join(QLatin1Char(' '));

    QString result;
    result.reserve(positioned.size());
    qsizetype i = 0;
    while (i < positioned.size()) {
        bool replaced = false;
        if (isBoundary(positioned, i - 1)) {
            for (const auto &[secret, replacement] : m_replacements) {
                const qsizetype end = i + secret.size();
                if (end <= positioned.size() && isBoundary(positioned, end)
                    && QStringView(positioned).mid(i, secret.size()) == secret) {
                    result += replacement;
                    // Goes on behind the secret, so the placeholder just written is not searched
                    // again.
                    i = end;
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced) {
            result += positioned.at(i++);
        }
    }
    return result;
}

QString Redactor::redactUrl(const QString &text) const
{
    QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid()) {
        return redactText(text);
    }
    if (!url.userName().isEmpty()) {
        // A user name that was not collected becomes plain "user" rather than staying.
        url.setUserName(m_placeholders[User].value(url.userName(), QStringLiteral("user")));
    }
    url.setPassword(QString());
    if (!url.host().isEmpty()) {
        url.setHost(m_placeholders[Host].value(url.host(), url.host()));
    }
    url.setPath(redactText(url.path()));
    return url.toString(QUrl::FullyEncoded);
}

QString Redactor::redactValue(const QString &key, const QString &value)
{
    if (value.isEmpty() || isWellKnown(key)) {
        return value;
    }
    // Makes the same choice as collect(), down to decoding _ENC values, so placeholder() finds the
    // entry made there instead of adding a new one.
    if (const auto kind = secretKind(key)) {
        return placeholder(*kind, key.endsWith(QLatin1String("_ENC")) ? decodeUdev(value) : value);
    }
    if (looksLikeUrl(value)) {
        return redactUrl(value);
    }
    return redactText(value);
}

void Redactor::apply(RecordedMachine &machine)
{
    // Collect every secret first: a mount point may spell the label of another volume.
    for (const QString &host : std::as_const(m_hostNames)) {
        placeholder(Host, host);
    }
    for (const RecordedDevice &device : std::as_const(machine.devices())) {
        collect(QString(), device.udi());
        for (const auto &[key, value] : device.properties()) {
            collect(key, value);
        }
    }
    buildReplacements();

    // The new UDIs are all worked out before any device changes, because a parent may come later
    // in the list and is looked up by its old UDI.
    QHash<QString, QString> udis;
    QSet<QString> taken;
    for (const RecordedDevice &device : std::as_const(machine.devices())) {
        const QString wanted = redactText(device.udi());
        QString udi = wanted;
        // Two UDIs can become equal once their secrets are replaced; a suffix from _2 on keeps
        // them apart, as in RecordedMachine::add().
        for (int n = 2; taken.contains(udi); ++n) {
            udi = wanted + QLatin1Char('_') + QString::number(n);
        }
        taken.insert(udi);
        udis.insert(device.udi(), udi);
    }
    for (RecordedDevice &device : machine.devices()) {
        device.setUdi(udis.value(device.udi()));
        const QString parent = QStringLiteral("parent");
        if (device.has(parent)) {
            const QString old = device.value(parent);
            // A parent that is not among the recorded devices has no entry in udis and is redacted
            // as text.
            device.set(parent, udis.value(old, redactText(old)));
        }
        for (auto &[key, value] : device.rawProperties()) {
            // The list includes "parent", which already holds its final UDI; rewriting it again
            // could break the match with that device.
            if (key != parent && key != QLatin1String("interfaces")) {
                value = redactValue(key, value);
            }
        }
    }
}
}
}
