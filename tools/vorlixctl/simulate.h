#ifndef VORLIXCTL_SIMULATE_H
#define VORLIXCTL_SIMULATE_H

#include <QList>
#include <QString>
#include <QStringList>

// Scenario scripts: one event or action a line, run in order against the machine.

namespace Vorlixctl
{
struct ScriptStep
{
    int line = 0;
    QString text; ///< the line as written, trimmed
    QString verb;
    QStringList arguments;
    QString error; ///< why the line cannot be read; empty when it can
};

/// Reads a script. Blank lines and lines starting with '#' give no step.
QList<ScriptStep> parseScript(const QString &script);
}

#endif
