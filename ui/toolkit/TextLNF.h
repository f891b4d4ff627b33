#pragma once

#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/QuenorTypeStyles.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro
{

/** A label look: one row of the type-style table. The face follows the state
    key UILanguage, read through the tree at each draw, so a language change
    shows at the next repaint. The text is drawn in the style's colour
    whatever colour the label was given; the label's own colours are left
    untouched (drawing never changes a component). Message thread only.
*/
class QuenorTextLNF : public juce::LookAndFeel_V4
{
public:
    QuenorTextLNF (const juce::ValueTree& tree, const TypeStyle& style);

    juce::Font getLabelFont (juce::Label&) override;
    void drawLabel (juce::Graphics&, juce::Label&) override;

    /** The colour the label's text is drawn in. */
    juce::Colour getTextColour() const { return style.colour; }

    juce::ValueTree tree;

private:
    const TypeStyle style;
};

/** One label look: a distinct type per style, so that each has its own process-wide instance. */
template <TextStyle rowId>
class QuenorStyledTextLNF final : public QuenorTextLNF
{
public:
    explicit QuenorStyledTextLNF (const juce::ValueTree& t) : QuenorTextLNF (t, getTypeStyle (rowId)) { }
};

// The eleven label looks, by the names the screens use.
using QuenorTextLNFReg9 = QuenorStyledTextLNF<TextStyle::reg9>;
using QuenorTextLNFReg14 = QuenorStyledTextLNF<TextStyle::reg14>;
using QuenorTextLNFReg14grey = QuenorStyledTextLNF<TextStyle::reg14grey>;
using QuenorTextLNFReg14blue = QuenorStyledTextLNF<TextStyle::reg14blue>;
using QuenorTextLNFReg16 = QuenorStyledTextLNF<TextStyle::reg16>;
using QuenorTextLNFReg20 = QuenorStyledTextLNF<TextStyle::reg20>;
using QuenorTextLNFMed16 = QuenorStyledTextLNF<TextStyle::med16>;
using QuenorTextLNFMed26 = QuenorStyledTextLNF<TextStyle::med26>;
using QuenorTextLNFBold18 = QuenorStyledTextLNF<TextStyle::bold18>;
using QuenorTextLNFBold28 = QuenorStyledTextLNF<TextStyle::bold28>;
using QuenorTextLNFTagLine = QuenorStyledTextLNF<TextStyle::tagLine>;

/** The process-wide instance of a style's look, made on first use with the given tree. Message thread. */
template <TextStyle rowId>
QuenorStyledTextLNF<rowId>* getQuenorStyledTextLNF (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<QuenorStyledTextLNF<rowId>> (tree);
}

// The getters by the names the screens use. Message thread.
// clang-format off
inline QuenorTextLNFReg9* getQuenorTextLNFReg9 (const juce::ValueTree& t) { return getQuenorStyledTextLNF<TextStyle::reg9> (t); }
inline QuenorTextLNFReg14* getQuenorTextLNFReg14 (const juce::ValueTree& t) { return getQuenorStyledTextLNF<TextStyle::reg14> (t); }
inline QuenorTextLNFReg14grey* getQuenorTextLNFReg14grey (const juce::ValueTree& t) { return getQuenorStyledTextLNF<TextStyle::reg14grey> (t); }
inline QuenorTextLNFReg14blue* getQuenorTextLNFReg14blue (const juce::ValueTree& t) { return getQuenorStyledTextLNF<TextStyle::reg14blue> (t); }
inline QuenorTextLNFReg16* getQuenorTextLNFReg16 (const juce::ValueTree& t) { return getQuenorStyledTextLNF<TextStyle::reg16> (t); }
inline QuenorTextLNFReg20* getQuenorTextLNFReg20 (const juce::ValueTree& t) { return getQuenorStyledTextLNF<TextStyle::reg20> (t); }
inline QuenorTextLNFMed16* getQuenorTextLNFMed16 (const juce::ValueTree& t) { return getQuenorStyledTextLNF<TextStyle::med16> (t); }
inline QuenorTextLNFMed26* getQuenorTextLNFMed26 (const juce::ValueTree& t) { return getQuenorStyledTextLNF<TextStyle::med26> (t); }
inline QuenorTextLNFBold18* getQuenorTextLNFBold18 (const juce::ValueTree& t) { return getQuenorStyledTextLNF<TextStyle::bold18> (t); }
inline QuenorTextLNFBold28* getQuenorTextLNFBold28 (const juce::ValueTree& t) { return getQuenorStyledTextLNF<TextStyle::bold28> (t); }
/** Made by the welcome page on its first construction. */
inline QuenorTextLNFTagLine* getQuenorTextLNFTagLine (const juce::ValueTree& t) { return getQuenorStyledTextLNF<TextStyle::tagLine> (t); }
// clang-format on

} // namespace ambiro
