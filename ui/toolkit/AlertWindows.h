#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro
{

/** Shows an asynchronous alert without icon, its title and message looked up
    by localisation key, with the single default button. Message thread only.
*/
void showLocalisedAlert (const juce::String& titleKey, const juce::String& messageKey);

} // namespace ambiro
