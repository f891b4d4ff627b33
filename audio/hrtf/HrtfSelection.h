#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <optional>

namespace ambiro
{

/** The ids of one catalogue entry. */
struct HrtfChoice
{
    juce::String hrtfId, imageId, ambiroId;
};

/** Records entry n of the current user's catalogue as the current one
    (`curr_hrtf`, `curr_hrtf_id`, `curr_img_id`, `curr_ambiro_id`, all from
    that entry) and returns its ids. The catalogue is `generic_hrtfs` when the
    record's `using_generic_hrtf` is true, else `hrtfs`. Nothing without a
    current record or for an index outside the catalogue. Message thread.
*/
std::optional<HrtfChoice> recordHrtfSelection (juce::ValueTree state, int entryIndex);

/** The index of the newest (last) entry of the current user's catalogue in
    use, or -1. Message thread.
*/
int getNewestHrtfIndex (const juce::ValueTree& state);

/** Makes entry n of the current user's HRTF catalogue current: records it
    (recordHrtfSelection, on the message thread) and asks the HRTF manager to
    load it. Returns true when the manager then holds that entry's set. On the
    message thread a file that must first be downloaded is fetched on a
    worker, and this returns false at once (the manager's whenSelectionSettles
    tells the outcome). A negative number, one beyond the catalogue, or no
    current record changes nothing and returns false. Any thread.
*/
bool selectUserHrtf (juce::ValueTree state, int entryIndex);

/** Asks the HRTF manager to select, fetch if needed and load an HRTF. */
void requestHrtfLoad (const juce::String& hrtfId, const juce::String& imageId);

/** Makes another user current and loads that user's HRTF. Nothing happens for a
    negative index, the current index or one outside `UserArray`. Message thread.
*/
void switchCurrentUser (juce::ValueTree state, int index);

} // namespace ambiro
