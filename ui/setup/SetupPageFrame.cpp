/*
 * Gives the setup pages one common frame: the painted background and logo, the title bar, the
 * styles of the entry field and its status line, and the column for the content. These are free
 * functions without state of their own, and the components passed in stay with their owner.
 * Painting also works without the skin's pictures, with a plain grey background and no logo.
 */
#include "ui/setup/SetupPageFrame.h"

#include "ui/toolkit/EditorLNF.h"
#include "ui/toolkit/PushButtonLNF.h"
#include "ui/toolkit/QuenorPalette.h"
#include "ui/toolkit/QuenorSkinDrawables.h"
#include "ui/toolkit/TitlebarButtonLooks.h"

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
    // Both colours change, so that the error shows whether or not the field has the focus.
    editor.setColour (juce::TextEditor::outlineColourId, setupEntryErrorColour);
    editor.setColour (juce::TextEditor::focusedOutlineColourId, setupEntryErrorColour);
    editor.repaint();
}

void styleSetupTitleBar (juce::Button& close, juce::Button& minimise, juce::Button& back, const juce::ValueTree& tree)
{
    close.setLookAndFeel (getQuenorCloseWindowButtonLNF());
    minimise.setLookAndFeel (getQuenorMinimizeWindowButtonLNF());
    back.setLookAndFeel (getQuenorBackButtonLNF (tree));
}

void placeSetupTitleBar (juce::Component& close, juce::Component& minimise, juce::Component& back, int pageWidth)
{
    close.setBounds (pageWidth - 36, 12, 20, 25);
    minimise.setBounds (pageWidth - 72, 12, 20, 25);
    // Back keeps to the left whatever the width, while the other two follow the right edge: close
    // at 584 and minimise at 548 on a page 620 wide.
    back.setBounds (39, 12, 116, 36);
}

void styleSetupStatusLine (juce::TextEditor& status, const juce::ValueTree& tree)
{
    status.setLookAndFeel (getQuenorTextEditorLNF (tree));
    status.setMultiLine (true);
    styleQuenorCentredAccentEditor (status, tree);
}

void restyleSetupEntryAndStatus (juce::TextEditor& entry, juce::TextEditor& status, int entrySize,
                                 const juce::ValueTree& tree)
{
    styleQuenorSearchEditor (entry, entrySize, tree);
    // The hint's text and colour can only be set together, so its own text is passed back in to
    // turn it white.
    entry.setTextToShowWhenEmpty (entry.getTextToShowWhenEmpty(), juce::Colour (0xffffffff));
    styleQuenorInfoEditorWhite16 (entry, tree);
    styleQuenorInfoEditor14 (status, tree);
    status.setText (status.getText(), false);
}

juce::FlexBox makeSetupColumn()
{
    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::column;
    box.flexWrap = juce::FlexBox::Wrap::noWrap;
    box.alignContent = juce::FlexBox::AlignContent::stretch;
    // An item keeps its own width in the middle of the column; the default, stretch, would widen
    // an item that sets none.
    box.alignItems = juce::FlexBox::AlignItems::center;
    box.justifyContent = juce::FlexBox::JustifyContent::flexStart;
    return box;
}

} // namespace ambiro
