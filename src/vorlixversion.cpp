#include <Vorlix/vorlixversion.h>

namespace Vorlix
{
QString versionString()
{
    // The value of the header this file was compiled with: the library's own version.
    return QStringLiteral(VORLIX_VERSION_STRING);
}
}
