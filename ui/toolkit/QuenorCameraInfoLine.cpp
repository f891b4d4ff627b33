/*
 * Decides how the notice in the camera preview's place is styled and framed, from the caller's
 * flags and the global theme; an empty rectangle from getQuenorCameraInfoOutline tells
 * paintQuenorCameraInfoOutline to draw nothing.
 */
#include "ui/toolkit/QuenorCameraInfoLine.h"

#include "ui/toolkit/EditorLNF.h"
#include "ui/toolkit/QuenorTheme.h"

namespace ambiro
{

void styleQuenorCameraInfoLine (juce::TextEditor& line, const juce::ValueTree& tree, bool warning)
{
    // The theme is read only at this call, so a theme switch needs the line styled again.
    if (warning || currentUITheme.load() == UIThemes::light)
        styleQuenorInfoEditor12 (line, tree);
    else
        styleQuenorInfoEditor12b (line, tree);

    // An editor's font and text colour otherwise apply only to text inserted later.
    line.applyFontToAllText (line.getFont());
    line.applyColourToAllText (line.findColour (juce::TextEditor::textColourId));
    line.setJustification (juce::Justification::centred);
}

juce::Rectangle<float> getQuenorCameraInfoOutline (const juce::TextEditor& line, bool streamFailed,
                                                   juce::Rectangle<float> area)
{
    if (! line.isVisible() || streamFailed)
        return {};

    return area;
}

void paintQuenorCameraInfoOutline (juce::Graphics& g, juce::Rectangle<float> outline, bool virtualCamera, float alpha)
{
    if (outline.isEmpty())
        return;

    g.setColour ((virtualCamera ? juce::Colour (0xffffe321) : juce::Colour (0xffafafaf)).withMultipliedAlpha (alpha));
    g.drawRoundedRectangle (outline, 5.0f, 0.8f);
}

} // namespace ambiro
