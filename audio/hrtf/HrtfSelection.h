#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ambiro
{

/** Makes entry n of the current user's HRTF catalogue current: records the
    entry in the user record (`curr_hrtf`, `curr_hrtf_id`, `curr_img_id`,
    `curr_ambiro_id`) and asks the HRTF manager to load it. The catalogue is
    `generic_hrtfs` when the record's `using_generic_hrtf` is true, else `hrtfs`.

    Returns true when `CurrentHRTF` and `CurrentHRTFimageID` then name that
    entry. A negative number, one beyond the catalogue, or no current record
    changes nothing and returns false.
*/
bool selectUserHrtf (juce::ValueTree state, int entryIndex);

/** Asks the HRTF manager to select, fetch if needed and load an HRTF. */
void requestHrtfLoad (const juce::String& hrtfId, const juce::String& imageId);

/** Makes another user current and loads that user's HRTF. Nothing happens for a
    negative index, the current index or one outside `UserArray`. Message thread.
*/
void switchCurrentUser (juce::ValueTree state, int index);

} // namespace ambiro
