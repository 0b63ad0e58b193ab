#include "vorlixlogging_p.h"

namespace Vorlix
{
Q_LOGGING_CATEGORY(lcCore, "vorlix.core", QtInfoMsg)
// Debug on: the machine-file reader's "Parsing fake computer XML: " is one of the messages the
// library has always written, and applications and tests expect it without any rule.
Q_LOGGING_CATEGORY(lcFakeHw, "vorlix.fakehw", QtDebugMsg)
Q_LOGGING_CATEGORY(lcUdev, "vorlix.udev", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUdisks, "vorlix.udisks", QtInfoMsg)
Q_LOGGING_CATEGORY(lcModel, "vorlix.model", QtInfoMsg)
}
