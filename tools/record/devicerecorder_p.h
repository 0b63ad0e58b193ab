#ifndef VORLIX_RECORD_DEVICERECORDER_P_H
#define VORLIX_RECORD_DEVICERECORDER_P_H

//
//  W A R N I N G
//  -------------
//
// This file is not part of the Vorlix public API. It may change from version to
// version without notice, or even be removed.
//

#include "recordedmachine_p.h"

namespace Vorlix
{
namespace Record
{
struct RecordingOptions
{
    /// Keep the text of a device's own generic property for a key the fake backend reads,
    /// when it reads back as the same value as the recorder's word; a machine file then
    /// records as itself. Off, every key gets the recorder's word.
    bool keepOwnTexts = true;
};

/**
 * Writes down every device of the calling thread's registry, whatever its backend, as
 * machine-file devices: the general properties, every value that the getters of each
 * offered interface return, in the words the fake backend reads back as the same
 * values, and the generic properties. UDIs move below the fake prefix, each keeping
 * what follows its backend's prefix. Devices the registry cannot resolve are left out.
 */
RecordedMachine recordDevices(const RecordingOptions &options = RecordingOptions());
}
}

#endif
