#ifndef VORLIXCTL_NOTIFICATIONLOG_H
#define VORLIXCTL_NOTIFICATIONLOG_H

#include <QHash>
#include <QList>
#include <QMetaMethod>
#include <QObject>
#include <QSet>
#include <QString>

class QJsonObject;

namespace Vorlixctl
{
/**
 * Prints, as they happen, the notifications an application would receive: the notifier's
 * deviceAdded and deviceRemoved, and every signal of every interface of every device.
 * Interfaces of a device that comes back, or that a device gains when its properties
 * change, are followed too. Each text line is indented by @p indent; in JSON mode each
 * notification is one JSON object on a line of its own.
 *
 * Signals are caught without knowing their classes: each one is connected to a slot index
 * of this object that qt_metacall maps back to the subscription. The indexes of interfaces
 * that are gone are used again, so a long run of hotplug does not grow the table.
 */
class NotificationLog : public QObject
{
public:
    explicit NotificationLog(
        const QString &indent = QString(), bool json = false, bool compact = true);

    /// Follows every device present now, and the notifier.
    void followAll();
    /// Notifications printed so far.
    int count() const { return m_count; }

    int qt_metacall(QMetaObject::Call call, int id, void **arguments) override;

private:
    void follow(const QString &udi);
    void forget(QObject *iface);
    void print(const QString &text, const QJsonObject &object);

    struct Subscription
    {
        QString udi;
        QString interface;
        QMetaMethod signal;
    };
    QList<Subscription> m_subscriptions;
    QList<int> m_free; // subscription indexes of interfaces that are gone
    QHash<QObject *, QList<int>> m_slotsOf;
    QString m_indent;
    bool m_json;
    bool m_compact;
    int m_count = 0;
};
}

#endif
