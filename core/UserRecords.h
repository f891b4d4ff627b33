#pragma once

#include <juce_data_structures/juce_data_structures.h>

namespace ambiro
{

/* The user list (`UserArray`) and the current user's record: lookups and
   edits that touch nothing but the state tree. Message thread.
*/

/** Index of the first user record whose `user_id` equals the id exactly (letter
    case counts), or -1.
*/
int findUserIndexById (const juce::ValueTree& state, const juce::String& userId);

/** Stores the chosen headset's name in the current record; an empty name removes it. */
void setCurrentUserHeadphoneEq (juce::ValueTree state, const juce::String& headsetName);

/** Appends a message id to the current record's dismissed in-app messages. */
void addDismissedInAppMessage (juce::ValueTree state, const juce::String& messageId);

/** Adds a signed-in user's record to `UserArray` (creating the list when there is
    none). Existing users are always kept. Message thread; the change saves the
    state file.
*/
void appendUserRecord (juce::ValueTree state, const juce::var& record);

} // namespace ambiro
