#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro
{

/** The line that the skin's head-tracking screens (the settings page and the
    setup step) show in the camera preview's place, saying why there is no
    picture, and the frame drawn round it. Message thread only.
*/

/** Styles the line for what it says: a warning reads white, a quiet notice
    grey; on the light theme's grey ground every notice is white, or it could
    hardly be read. The styling reaches text already shown as well.
*/
void styleQuenorCameraInfoLine (juce::TextEditor& line, const juce::ValueTree& tree, bool warning);

/** Where the frame round the line goes: the area, or empty while the line is
    hidden or reports a failed stream (that warning stands unframed).
*/
juce::Rectangle<float> getQuenorCameraInfoOutline (const juce::TextEditor& line, bool streamFailed,
                                                   juce::Rectangle<float> area);

/** Draws the frame: yellow when a virtual camera is chosen, grey otherwise,
    as faded as the line itself. Nothing for an empty outline.
*/
void paintQuenorCameraInfoOutline (juce::Graphics& g, juce::Rectangle<float> outline, bool virtualCamera, float alpha);

} // namespace ambiro
