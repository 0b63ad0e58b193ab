#include "machinekeys.h"

namespace Vorlixctl
{
QList<KeyProblem> keyProblems(
    const QList<Vorlix::DeviceInterface::Type> &interfaces, const QMap<QString, QString> &values)
{
    Q_UNUSED(interfaces)
    Q_UNUSED(values)
    return {};
}
}
