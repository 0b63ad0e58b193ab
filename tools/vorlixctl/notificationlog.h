#ifndef VORLIXCTL_NOTIFICATIONLOG_H
#define VORLIXCTL_NOTIFICATIONLOG_H

#include <QList>
#include <QMetaMethod>
#include <QObject>
#include <QSet>
#include <QString>

namespace Vorlixctl
{
/**
 * Prints, as they happen, the notifications an application would receive: the notifier's
 * deviceAdded and deviceRemoved, and every signal of every interface of every device.
 * Interfaces of a device that comes back are followed again. Each line is indented by
 * @p indent.
 *
 * Signals are caught without knowing their classes: each one is connected to a slot index
 * of this object that qt_metacall maps back to the subscription.
 */
class NotificationLog : public QObject
{
public:
    explicit NotificationLog(const QString &indent = QString());

    /// Follows every device present now, and the notifier.
    void followAll();
    /// Notifications printed so far.
    int count() const { return m_count; }

    int qt_metacall(QMetaObject::Call call, int id, void **arguments) override;

private:
    void follow(const QString &udi);
    void print(const QString &line);

    struct Subscription
    {
        QString source; // "UDI Interface"
        QMetaMethod signal;
    };
    QList<Subscription> m_subscriptions;
    QSet<QObject *> m_followed;
    QString m_indent;
    int m_count = 0;
};
}

#endif
