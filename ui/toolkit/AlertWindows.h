#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro
{

/** The text of a localisation key in the current table (the key itself when
    the table has no text for it).
*/
juce::String localiseKey (const juce::String& key);

/** Shows an asynchronous alert without icon, its title and message looked up
    by localisation key, with the single default button. Message thread only.
*/
void showLocalisedAlert (const juce::String& titleKey, const juce::String& messageKey);

} // namespace ambiro
