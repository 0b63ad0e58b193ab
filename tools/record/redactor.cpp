#include "redactor_p.h"

#include <QUrl>

namespace Vorlix
{
namespace Record
{
static QString numbered(QMap<QString, QString> &map, const QString &original, const char *prefix)
{
    auto it = map.constFind(original);
    if (it != map.constEnd()) {
        return it.value();
    }
    const QString placeholder = QLatin1String(prefix) + QString::number(map.size() + 1);
    map.insert(original, placeholder);
    return placeholder;
}

// Keeps the shape of the original (length and separators) so that code parsing UUIDs of
// that file system still accepts it: 1b2c-8F9A becomes 0000-0001.
static QString uuidPlaceholder(QMap<QString, QString> &map, const QString &original)
{
    auto it = map.constFind(original);
    if (it != map.constEnd()) {
        return it.value();
    }
    QString shape = original;
    for (QChar &c : shape) {
        if (c.isLetterOrNumber()) {
            c = QLatin1Char('0');
        }
    }
    QString digits = QString::number(map.size() + 1);
    for (qsizetype i = shape.size() - 1; i >= 0 && !digits.isEmpty(); --i) {
        if (shape.at(i) == QLatin1Char('0')) {
            shape[i] = digits.back();
            digits.chop(1);
        }
    }
    if (!digits.isEmpty() || shape.isEmpty()) {
        shape = QStringLiteral("uuid") + QString::number(map.size() + 1);
    }
    map.insert(original, shape);
    return shape;
}

// Where the usual layouts put a user name: after "home" (/home/NAME, /export/home/NAME),
// and in /media/NAME/LABEL and /run/media/NAME/LABEL. A lone /media/NAME is a label or a
// fixed name such as cdrom.
static bool isUserPosition(const QStringList &parts, qsizetype at)
{
    if (at < 1 || parts.at(at).isEmpty()) {
        return false;
    }
    const QString &before = parts.at(at - 1);
    if (before == QLatin1String("home")) {
        return true;
    }
    const bool mediaRoot = (at == 2 && parts.at(0).isEmpty())
        || (at == 3 && parts.at(0).isEmpty() && parts.at(1) == QLatin1String("run"));
    return before == QLatin1String("media") && mediaRoot && at + 1 < parts.size()
        && !parts.at(at + 1).isEmpty();
}

static void collectUsers(QMap<QString, QString> &users, const QString &path)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        if (isUserPosition(parts, i)) {
            numbered(users, parts.at(i), "user");
        }
    }
}

void Redactor::apply(RecordedMachine &machine)
{
    const QString label = QStringLiteral("label");
    const QString uuid = QStringLiteral("uuid");
    const QString serial = QStringLiteral("serial");
    const QString mountPoint = QStringLiteral("mountPoint");
    const QString url = QStringLiteral("url");

    // Collect every original first: a mount point may spell the label of another volume.
    for (const RecordedDevice &device : std::as_const(machine.devices())) {
        if (device.has(label)) {
            numbered(m_labels, device.value(label), "label");
        }
        if (device.has(uuid)) {
            uuidPlaceholder(m_uuids, device.value(uuid));
        }
        if (device.has(serial)) {
            numbered(m_serials, device.value(serial), "serial");
        }
        if (device.has(mountPoint)) {
            collectUsers(m_users, device.value(mountPoint));
        }
        if (device.has(url)) {
            collectUsers(m_users, QUrl(device.value(url)).path());
        }
    }

    for (RecordedDevice &device : machine.devices()) {
        if (device.has(label)) {
            device.set(label, m_labels.value(device.value(label)));
        }
        if (device.has(uuid)) {
            device.set(uuid, m_uuids.value(device.value(uuid)));
        }
        if (device.has(serial)) {
            device.set(serial, m_serials.value(device.value(serial)));
        }
        if (device.has(mountPoint)) {
            device.set(mountPoint, redactPath(device.value(mountPoint)));
        }
        if (device.has(url)) {
            device.set(url, redactUrl(device.value(url)));
        }
    }
}

QString Redactor::redactPath(const QString &path) const
{
    QStringList parts = path.split(QLatin1Char('/'));
    for (qsizetype i = 0; i < parts.size(); ++i) {
        QString &part = parts[i];
        if (isUserPosition(parts, i) || (!m_labels.contains(part) && m_users.contains(part))) {
            part = m_users.value(part, part);
        } else if (m_labels.contains(part)) {
            part = m_labels.value(part);
        } else if (m_uuids.contains(part)) {
            part = m_uuids.value(part);
        }
    }
    return parts.join(QLatin1Char('/'));
}

QString Redactor::redactUrl(const QString &text) const
{
    QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) {
        return text;
    }
    QStringList parts = url.path().split(QLatin1Char('/'));
    for (QString &part : parts) {
        if (m_users.contains(part)) {
            part = m_users.value(part);
        }
    }
    url.setPath(parts.join(QLatin1Char('/')));
    if (m_users.contains(url.userName())) {
        url.setUserName(m_users.value(url.userName()));
    }
    return url.toString(QUrl::FullyEncoded);
}
}
}
