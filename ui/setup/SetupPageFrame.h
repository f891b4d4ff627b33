#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro
{

/** The frame every first-time setup page shares. Message thread. */

/** The setup background (the skin's 620 x 617 picture) at the origin, then the logo. */
void paintSetupPage (juce::Graphics& g, juce::Rectangle<int> viewBounds);

/** The skin's logo, fitted and centred in (118, 90, 384, 180). */
void paintSetupLogo (juce::Graphics& g);

/** The size every setup page asks for. */
inline juce::Rectangle<int> getSetupPageBounds()
{
    return { 0, 0, 620, 617 };
}

/** The red of an entry that holds an error. */
inline const juce::Colour setupEntryErrorColour { 0xffb92036 };

/** Paints the editor's outline and focused outline in the error red. */
void showSetupEntryError (juce::TextEditor& editor);

} // namespace ambiro
