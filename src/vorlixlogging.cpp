#include "vorlixlogging_p.h"

namespace Vorlix
{
Q_LOGGING_CATEGORY(lcCore, "vorlix.core", QtInfoMsg)
Q_LOGGING_CATEGORY(lcFakeHw, "vorlix.fakehw", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUdev, "vorlix.udev", QtInfoMsg)
Q_LOGGING_CATEGORY(lcUdisks, "vorlix.udisks", QtInfoMsg)
Q_LOGGING_CATEGORY(lcModel, "vorlix.model", QtInfoMsg)
}
