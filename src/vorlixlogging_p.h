#ifndef VORLIX_LOGGING_P_H
#define VORLIX_LOGGING_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <QLoggingCategory>

namespace Vorlix
{
// The library's message categories: "vorlix.core" (registry, handles, predicates),
// "vorlix.fakehw" (machine files), "vorlix.udev" (the live backend's readers and events),
// "vorlix.udisks" (storage actions over D-Bus), "vorlix.model" (item models and QML).
// Warnings are on by default; debug output is off unless enabled by the usual rules
// (QT_LOGGING_RULES="vorlix.*.debug=true"), except the machine-file reader's one debug
// message in "vorlix.fakehw", which has always been written.
Q_DECLARE_LOGGING_CATEGORY(lcCore)
Q_DECLARE_LOGGING_CATEGORY(lcFakeHw)
Q_DECLARE_LOGGING_CATEGORY(lcUdev)
Q_DECLARE_LOGGING_CATEGORY(lcUdisks)
Q_DECLARE_LOGGING_CATEGORY(lcModel)
}

#endif
