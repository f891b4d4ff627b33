#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ambiro
{

/** The listening modes (`GameMode`, `GameModeSonar`) and the filter set each
    renders with.
*/
namespace ListeningModes
{
inline constexpr int ambiro = 0;      // the HRTF file's extra set (TEMP_HRTFhasCFIR)
inline constexpr int closeCombat = 1; // its near-field set (TEMP_HRTFhasNFIR)
inline constexpr int awaken = 2;      // its main set, always present
} // namespace ListeningModes

/** True when the HRTF in use offers the mode: mode 0 needs the extra set,
    mode 1 the near-field set, mode 2 is always there. Any other value is no
    mode. The home screen, the Sonar screen and the mode cycle all ask here.
    Reads the tree: message thread.
*/
bool isListeningModeAvailable (const juce::ValueTree& state, int mode);

/** The mode that follows `mode` in the cycle 1, 0, 2, 1, ... skipping modes
    the HRTF in use does not offer. A mode outside 0 to 2 stays as it is, and
    so does a mode when no other one is offered. Message thread.
*/
int getNextListeningMode (const juce::ValueTree& state, int mode);

} // namespace ambiro
