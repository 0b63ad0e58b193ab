#ifndef VORLIXCTL_GENERATE_H
#define VORLIXCTL_GENERATE_H

#include <QString>

// The texts that describe the tool: the help's parts, and the manual page and the shell
// completions made from the same command table, so that none of them can fall behind.

namespace Vorlixctl
{
QString topLevelDescription();
/// One line per command: name, synopsis.
QString commandList();
QString exitCodeText();

/// The manual page ("man"), or the completion for "bash" or "zsh"; false for anything else.
bool generatedFile(const QString &what, QString &text);
}

#endif
