#include "ui/setup/SetupPageFrame.h"

#include "ui/toolkit/QuenorPalette.h"
#include "ui/toolkit/QuenorSkinDrawables.h"

namespace ambiro
{

void paintSetupPage (juce::Graphics& g, juce::Rectangle<int> viewBounds)
{
    if (auto* background = getQuenorSkinDrawable (QuenorSkinDrawable::skinViewBackground))
        background->draw (g, 1.0f);
    else
        g.fillAll (QuenorPalette::grey22);

    juce::ignoreUnused (viewBounds);
    paintSetupLogo (g);
}

void paintSetupLogo (juce::Graphics& g)
{
    if (auto* logo = getQuenorSkinDrawable (QuenorSkinDrawable::skinLogo))
        logo->drawWithin (g, { 118.0f, 90.0f, 384.0f, 180.0f }, juce::RectanglePlacement::centred, 1.0f);
}

void showSetupEntryError (juce::TextEditor& editor)
{
    editor.setColour (juce::TextEditor::outlineColourId, setupEntryErrorColour);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, setupEntryErrorColour);
    editor.repaint();
}

} // namespace ambiro
