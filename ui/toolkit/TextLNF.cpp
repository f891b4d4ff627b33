#include "ui/toolkit/TextLNF.h"

#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/QuenorFonts.h"
#include "ui/toolkit/QuenorPalette.h"

namespace ambiro
{

QuenorTextLNF::QuenorTextLNF (const juce::ValueTree& t, Face f, float h, juce::Colour colour)
    : tree (t), face (f), height (h), textColour (colour)
{
}

juce::Font QuenorTextLNF::getLabelFont (juce::Label&)
{
    const int language = getFontLanguage (tree);

    switch (face)
    {
        case Face::regular:
            return getQuenorRegularFont (height, language);
        case Face::medium:
            return getQuenorMediumFont (height, language);
        case Face::bold:
            return getQuenorBoldFont (height, language);
        case Face::tagLine:
            return getQuenorTagLineFont (height, language);
    }

    return getQuenorRegularFont (height, language);
}

void QuenorTextLNF::drawLabel (juce::Graphics& g, juce::Label& label)
{
    if (label.getWidth() <= 0 || label.getHeight() <= 0)
        return;

    // The framework's label drawing, with the text in this look's colour
    // rather than the label's own.
    g.fillAll (label.findColour (juce::Label::backgroundColourId));

    if (! label.isBeingEdited())
    {
        const auto alpha = label.isEnabled() ? 1.0f : 0.5f;
        const auto font = getLabelFont (label);
        const auto textArea = getLabelBorderSize (label).subtractedFrom (label.getLocalBounds());

        g.setColour (textColour.withMultipliedAlpha (alpha));
        g.setFont (font);

        if (! textArea.isEmpty())
            g.drawFittedText (label.getText(), textArea, label.getJustificationType(),
                              juce::jmax (1, (int) ((float) textArea.getHeight() / font.getHeight())),
                              label.getMinimumHorizontalScale());

        g.setColour (label.findColour (juce::Label::outlineColourId).withMultipliedAlpha (alpha));
    }
    else if (label.isEnabled())
    {
        g.setColour (label.findColour (juce::Label::outlineColourId));
    }

    g.drawRect (label.getLocalBounds());
}

QuenorTextLNFReg9::QuenorTextLNFReg9 (const juce::ValueTree& t)
    : QuenorTextLNF (t, Face::regular, 9.0f, QuenorPalette::white)
{
}
QuenorTextLNFReg14::QuenorTextLNFReg14 (const juce::ValueTree& t)
    : QuenorTextLNF (t, Face::regular, 14.0f, QuenorPalette::white)
{
}
QuenorTextLNFReg14grey::QuenorTextLNFReg14grey (const juce::ValueTree& t)
    : QuenorTextLNF (t, Face::regular, 14.0f, QuenorPalette::greyAF)
{
}
QuenorTextLNFReg14blue::QuenorTextLNFReg14blue (const juce::ValueTree& t)
    : QuenorTextLNF (t, Face::regular, 14.0f, QuenorPalette::accent)
{
}
QuenorTextLNFReg16::QuenorTextLNFReg16 (const juce::ValueTree& t)
    : QuenorTextLNF (t, Face::regular, 16.0f, QuenorPalette::white)
{
}
QuenorTextLNFReg20::QuenorTextLNFReg20 (const juce::ValueTree& t)
    : QuenorTextLNF (t, Face::regular, 20.0f, QuenorPalette::white)
{
}
QuenorTextLNFMed16::QuenorTextLNFMed16 (const juce::ValueTree& t)
    : QuenorTextLNF (t, Face::medium, 16.0f, QuenorPalette::white)
{
}
QuenorTextLNFMed26::QuenorTextLNFMed26 (const juce::ValueTree& t)
    : QuenorTextLNF (t, Face::medium, 26.0f, QuenorPalette::white)
{
}
QuenorTextLNFBold18::QuenorTextLNFBold18 (const juce::ValueTree& t)
    : QuenorTextLNF (t, Face::bold, 18.0f, QuenorPalette::white)
{
}
QuenorTextLNFBold28::QuenorTextLNFBold28 (const juce::ValueTree& t)
    : QuenorTextLNF (t, Face::bold, 28.0f, QuenorPalette::white)
{
}
QuenorTextLNFTagLine::QuenorTextLNFTagLine (const juce::ValueTree& t)
    : QuenorTextLNF (t, Face::tagLine, 42.0f, QuenorPalette::accent)
{
}

QuenorTextLNFReg9* getQuenorTextLNFReg9 (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<QuenorTextLNFReg9> (tree);
}
QuenorTextLNFReg14* getQuenorTextLNFReg14 (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<QuenorTextLNFReg14> (tree);
}
QuenorTextLNFReg14grey* getQuenorTextLNFReg14grey (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<QuenorTextLNFReg14grey> (tree);
}
QuenorTextLNFReg14blue* getQuenorTextLNFReg14blue (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<QuenorTextLNFReg14blue> (tree);
}
QuenorTextLNFReg16* getQuenorTextLNFReg16 (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<QuenorTextLNFReg16> (tree);
}
QuenorTextLNFReg20* getQuenorTextLNFReg20 (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<QuenorTextLNFReg20> (tree);
}
QuenorTextLNFMed16* getQuenorTextLNFMed16 (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<QuenorTextLNFMed16> (tree);
}
QuenorTextLNFMed26* getQuenorTextLNFMed26 (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<QuenorTextLNFMed26> (tree);
}
QuenorTextLNFBold18* getQuenorTextLNFBold18 (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<QuenorTextLNFBold18> (tree);
}
QuenorTextLNFBold28* getQuenorTextLNFBold28 (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<QuenorTextLNFBold28> (tree);
}
QuenorTextLNFTagLine* getQuenorTextLNFTagLine (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<QuenorTextLNFTagLine> (tree);
}

} // namespace ambiro
