#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro
{

/** A label look: one face, size and text colour. The face follows the state
    key UILanguage, read through the tree at each draw, so a language change
    shows at the next repaint. The text is drawn in the class's colour
    whatever colour the label was given; the label's own colours are left
    untouched (drawing never changes a component). Message thread only.
*/
class QuenorTextLNF : public juce::LookAndFeel_V4
{
public:
    enum class Face
    {
        regular,
        medium,
        bold,
        tagLine,
    };

    QuenorTextLNF (const juce::ValueTree& tree, Face face, float height, juce::Colour textColour);

    juce::Font getLabelFont (juce::Label&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;

    /** The colour the label's text is drawn in. */
    juce::Colour getTextColour() const { return textColour; }

    juce::ValueTree tree;

private:
    const Face face;
    const float height;
    const juce::Colour textColour;
};

// The eleven label looks. Each is a process-wide instance made by its getter.
struct QuenorTextLNFReg9 final : QuenorTextLNF
{
    explicit QuenorTextLNFReg9 (const juce::ValueTree&);
};
struct QuenorTextLNFReg14 final : QuenorTextLNF
{
    explicit QuenorTextLNFReg14 (const juce::ValueTree&);
};
struct QuenorTextLNFReg14grey final : QuenorTextLNF
{
    explicit QuenorTextLNFReg14grey (const juce::ValueTree&);
};
struct QuenorTextLNFReg14blue final : QuenorTextLNF
{
    explicit QuenorTextLNFReg14blue (const juce::ValueTree&);
};
struct QuenorTextLNFReg16 final : QuenorTextLNF
{
    explicit QuenorTextLNFReg16 (const juce::ValueTree&);
};
struct QuenorTextLNFReg20 final : QuenorTextLNF
{
    explicit QuenorTextLNFReg20 (const juce::ValueTree&);
};
struct QuenorTextLNFMed16 final : QuenorTextLNF
{
    explicit QuenorTextLNFMed16 (const juce::ValueTree&);
};
struct QuenorTextLNFMed26 final : QuenorTextLNF
{
    explicit QuenorTextLNFMed26 (const juce::ValueTree&);
};
struct QuenorTextLNFBold18 final : QuenorTextLNF
{
    explicit QuenorTextLNFBold18 (const juce::ValueTree&);
};
struct QuenorTextLNFBold28 final : QuenorTextLNF
{
    explicit QuenorTextLNFBold28 (const juce::ValueTree&);
};
/** The welcome page's tag line: the display face at 42 in the accent. */
struct QuenorTextLNFTagLine final : QuenorTextLNF
{
    explicit QuenorTextLNFTagLine (const juce::ValueTree&);
};

/** The process-wide instances, made on first use with the given tree. Message thread. */
QuenorTextLNFReg9* getQuenorTextLNFReg9 (const juce::ValueTree& tree);
QuenorTextLNFReg14* getQuenorTextLNFReg14 (const juce::ValueTree& tree);
QuenorTextLNFReg14grey* getQuenorTextLNFReg14grey (const juce::ValueTree& tree);
QuenorTextLNFReg14blue* getQuenorTextLNFReg14blue (const juce::ValueTree& tree);
QuenorTextLNFReg16* getQuenorTextLNFReg16 (const juce::ValueTree& tree);
QuenorTextLNFReg20* getQuenorTextLNFReg20 (const juce::ValueTree& tree);
QuenorTextLNFMed16* getQuenorTextLNFMed16 (const juce::ValueTree& tree);
QuenorTextLNFMed26* getQuenorTextLNFMed26 (const juce::ValueTree& tree);
QuenorTextLNFBold18* getQuenorTextLNFBold18 (const juce::ValueTree& tree);
QuenorTextLNFBold28* getQuenorTextLNFBold28 (const juce::ValueTree& tree);
/** Made by the welcome page on its first construction. */
QuenorTextLNFTagLine* getQuenorTextLNFTagLine (const juce::ValueTree& tree);

} // namespace ambiro
