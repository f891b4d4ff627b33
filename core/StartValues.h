#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace ambiro
{

/** Start value of one key: the loaded tree's value wins, a value already in the
    state tree stays, and only otherwise the default is written (keeping the
    loaded value's own type).
*/
void setLoadedOrDefault (juce::ValueTree state, const juce::ValueTree& loaded, const juce::Identifier& key,
                         const juce::var& defaultValue);

/** The default of a key of the first start-value group; void for other keys. */
juce::var getDefaultStartValue (const juce::Identifier& key);

/** Gives every start-up key its start value, in the documented order: the
    first group of settings, the head-tracking tutorial rule, the Sonar window
    and edge-panel positions computed from the main display's user area, the
    registration keys, the language and the equaliser, the service addresses
    that the file names, and `Visible`. The loaded tree holds only values
    within their keys' ranges (loadStateFile leaves the others out).
*/
void applyStartValues (juce::ValueTree state, const juce::ValueTree& loaded, juce::Rectangle<int> mainUserArea);

/** The side of the Sonar window for a `SonarWindowSize`: 125 for 0, 175 for
    1, 225 for 2; the medium 175 for any other value.
*/
int getSonarWindowSide (int sonarWindowSize);

/** Where the Sonar window goes when the user has not moved it: centred
    horizontally on the display's user area (with its 20-pixel margin) and 20
    pixels below its top. Start-up, the default settings and the Sonar toggle
    all place it by this one rule.
*/
juce::Point<int> getDefaultSonarWindowPosition (juce::Rectangle<int> userArea, int sonarWindowSize);

/** The Sonar window and edge-panel positions for a display's user area (the
    Sonar window's for the tree's `SonarWindowSize`). A saved value still wins.
*/
void applyDisplayPositions (juce::ValueTree state, const juce::ValueTree& loaded, juce::Rectangle<int> userArea);

/** How resolveStartView ended. */
enum class StartViewOutcome
{
    registeredUser,       // a saved user was restored and its HRTF selected
    hrtfNotSelected,      // a saved user was restored, but its HRTF could not be made current
    setupScreen,          // no saved user: a first-time setup screen (or home) by the last step reached
    registeredWithoutUser // registration was complete but no user could be restored
};

/** Makes an entry of the current user's HRTF catalogue current; true on success. */
using HrtfSelector = std::function<bool (juce::ValueTree state, int entryIndex)>;

/** Decides the first screen from the saved registration and user list, and
    restores the saved users. Never asks the program to quit: a user whose HRTF
    cannot be selected still gets the home screen (the caller tells the user),
    and a registration without any usable user starts the welcome screen.
*/
StartViewOutcome resolveStartView (juce::ValueTree state, const juce::ValueTree& loaded,
                                   const HrtfSelector& selectHrtf);

} // namespace ambiro
