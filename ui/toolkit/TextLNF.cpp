/*
 * Draws labels in a fixed type style. The font is looked up afresh through the tree for each draw,
 * while background and outline colours still come from the label.
 */
#include "ui/toolkit/TextLNF.h"

namespace ambiro
{

QuenorTextLNF::QuenorTextLNF (const juce::ValueTree& t, const TypeStyle& s) : tree (t), style (s) { }

juce::Font QuenorTextLNF::getLabelFont (juce::Label&)
{
    return getQuenorFont (style.face, style.height, getFontLanguage (tree));
}

void QuenorTextLNF::drawLabel (juce::Graphics& g, juce::Label& label)
{
    if (label.getWidth() <= 0 || label.getHeight() <= 0)
        return;

    // The framework's label drawing, with the text in this look's colour
    // rather than the label's own.
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    // During editing the text is left to the label's editor, so it isn't drawn twice.
    if (! label.isBeingEdited())
    {
        const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
        const auto font = getLabelFont (label);
        const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());

        g.setColour (style.colour.withMultipliedAlpha (alpha));
        g.setFont (font);

        // The line limit is the number of whole font heights that fit: 40 over 16 gives 2. A box
        // shorter than the font gives 0, raised to 1 so the text still appears.
        if (! textArea.isEmpty())
            g.drawFittedText (label.getText(), textArea, label.getJustificationType(),
                              juce::jmax (1, (int) ((float) textArea.getHeight() / font.getHeight())),
                              label.getMinimumHorizontalScale());

        // Replaces the text colour for the outline drawn last.
        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    g.drawRect (label.getLocalBounds());
}

} // namespace ambiro
