#ifndef VORLIX_CATALOGLOADER_P_H
#define VORLIX_CATALOGLOADER_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

namespace Vorlix
{
namespace CatalogLoader
{
// Adds the routine that installs the "vorlix6_qt" catalogs when the application object
// starts (or at once, when it already exists). Called once, when the library is loaded.
void addStartupRoutine();
}
}

#endif
