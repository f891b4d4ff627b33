#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

namespace ambiro
{

/** A setting that each user keeps for themselves: the tree key the running
    program reads and the field of the user record that keeps the user's value.
*/
struct UserSettingKey
{
    const juce::Identifier& treeKey;
    const juce::Identifier& userKey;
};

/** Every per-user setting, in a fixed order. */
const std::vector<UserSettingKey>& getUserSettingKeys();

/** The per-user defaults: the start values, with the window and panel
    positions computed from the given display user area.
*/
juce::var getUserSettingDefault (const UserSettingKey& setting, juce::Rectangle<int> userArea);

/** Completes every user record: a field the record lacks takes the tree's value,
    else the default. Fields a record holds keep their value.
*/
void initUserSettings (juce::ValueTree state, juce::Rectangle<int> userArea);

/** Copies the current user's settings into the tree; nothing without a current
    user. A record value outside its setting's range (SavedValueRanges) is not
    copied: the tree keeps its value, which the record takes over, and the log
    gets one line for it.
*/
void applyCurrentUserSettings (juce::ValueTree state);

/** Resets the settings to their defaults in the tree and in the current user's record. */
void applyDefaultSettings (juce::ValueTree state, juce::Rectangle<int> userArea);

} // namespace ambiro
