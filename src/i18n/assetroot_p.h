#ifndef VORLIX_ASSETROOT_P_H
#define VORLIX_ASSETROOT_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <QString>

namespace Vorlix
{
// Where to read the shared data file @p relativePath ("locale/de/LC_MESSAGES/vorlix6_qt.qm").
// On Android it lies below the package's "assets:/share/". Elsewhere the first data
// directory that has the file wins: the installation's own (found next to this library),
// then the generic data locations (XDG_DATA_HOME, XDG_DATA_DIRS); the result is empty when
// none has it. The returned path may still name no file, so callers check it.
QString sharedAssetPath(const QString &relativePath);
}

#endif
