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

    /** False for the HRTF catalogue in use and its day counter: they are
        facts about the user, not preferences, so no default fills or resets them.
    */
    bool hasDefault = true;
};

/** Every per-user setting, in the order applyCurrentUserSettings writes them
    (each write notifies its listeners at once, so the order is behaviour).
    `GameMode` and `GameModeSonar` share the field `game_mode`.
*/
const std::vector<UserSettingKey>& getUserSettingKeys();

/** The per-user default of a setting that has one: its start value, with the
    window and panel positions computed for the given display user area (the
    Sonar window's for the given `SonarWindowSize`). Void for the others.
*/
juce::var getUserSettingDefault (const UserSettingKey& setting, juce::Rectangle<int> userArea,
                                 int sonarWindowSize = 1);

/** True when another display's user area shares this one's left edge, or ends
    (its bottom edge) where this one begins. A user area with the same centre
    counts as this display itself.
*/
bool isPanelDisplayEdgeCommon (juce::Rectangle<int> userArea, const juce::Array<juce::Rectangle<int>>& allUserAreas);

/** Completes every user record: a field the record lacks takes the tree's value,
    else the default for the main display's user area. Fields a record holds
    keep their value; settings without a default are left out. Message thread.
*/
void initUserSettings (juce::ValueTree state, juce::Rectangle<int> mainUserArea);

/** Copies the current user's settings into the tree; nothing without a current
    user. A field the record lacks leaves its tree key alone (it is not cleared).
    A record value outside its setting's range (SavedValueRanges) is not
    copied: the tree keeps its value, which the record takes over, and the log
    gets one line for it. Message thread.
*/
void applyCurrentUserSettings (juce::ValueTree state);

/** Resets the settings to their defaults in the tree and in the current user's
    record, with the positions for the display under the main window
    (`userArea`; `allUserAreas` are every display's, for
    PanelDisplayEdgeIsCommon). The edge panel's bottom, left and right
    positions, the HRTF catalogue in use and its day counter stay; a few
    run-time choices (surround type, camera, scaling, tutorial) are reset in
    the tree only. The listening mode goes back to mode 0 when the HRTF in use
    offers it, else to mode 2. Message thread.
*/
void applyDefaultSettings (juce::ValueTree state, juce::Rectangle<int> userArea,
                           const juce::Array<juce::Rectangle<int>>& allUserAreas);

} // namespace ambiro
