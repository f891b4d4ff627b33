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

/** The looks of a setup page's title bar: its close and minimise buttons and the back button. */
void styleSetupTitleBar (juce::Button& close, juce::Button& minimise, juce::Button& back, const juce::ValueTree& tree);

/** Places those three along the top of a page of that width. */
void placeSetupTitleBar (juce::Component& close, juce::Component& minimise, juce::Component& back, int pageWidth);

/** The look of the status line under an entry page's field: several centred lines in the accent colour. */
void styleSetupStatusLine (juce::TextEditor& status, const juce::ValueTree& tree);

/** Restyles an entry page's field (an address or the PIN, entrySize as the
    search field takes it) and its status line for the current theme and
    language; the status line's text is set again so that it takes the style.
*/
void restyleSetupEntryAndStatus (juce::TextEditor& entry, juce::TextEditor& status, int entrySize,
                                 const juce::ValueTree& tree);

/** The column an entry page lays its content out in: items centred, from the top down. */
juce::FlexBox makeSetupColumn();

} // namespace ambiro
