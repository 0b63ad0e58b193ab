#ifndef VORLIX_OPTICALDISC_P_H
#define VORLIX_OPTICALDISC_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include <Vorlix/private/storagevolume_p.h>

namespace Vorlix
{
class OpticalDiscPrivate : public StorageVolumePrivate
{
};
}

#endif
