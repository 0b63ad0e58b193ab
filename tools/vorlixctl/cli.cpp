#include "cli.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace Vorlixctl
{
QTextStream &out()
{
    static QTextStream stream(stdout);
    return stream;
}

QTextStream &err()
{
    static QTextStream stream(stderr);
    return stream;
}

void complain(const QString &message)
{
    out().flush();
    err() << "vorlixctl: " << message << Qt::endl;
}

void printJson(const QJsonObject &object)
{
    out() << QJsonDocument(object).toJson(QJsonDocument::Indented);
}
}
