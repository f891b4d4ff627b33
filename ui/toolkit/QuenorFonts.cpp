/*
 * Turns a face, a height and a UILanguage value into a juce::Font: each getter lets pick choose
 * one of two typeface slots by language, and makeFont builds the font from that slot at the asked
 * height.
 */
#include "ui/toolkit/QuenorFonts.h"

#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/Typefaces.h"

namespace ambiro
{
namespace
{
juce::Font makeFont (TypefaceSlot slot, float height)
{
    juce::Font font (getTypeface (slot)); // the framework's default height of 14

    // Zero or a negative height skips this and keeps the default, so a caller can pass 0 for "no
    // preference".
    if (height > 0.0f)
        font.setHeight (height);

    return font;
}

TypefaceSlot pick (int language, TypefaceSlot japanese, TypefaceSlot latin)
{
    return language == UILanguages::japanese ? japanese : latin;
}
} // namespace

juce::Font getQuenorRegularFont (float height, int language)
{
    return makeFont (pick (language, TypefaceSlot::titilliumRegular, TypefaceSlot::gothamRegular), height);
}

juce::Font getQuenorMediumFont (float height, int language)
{
    // In Japanese this is the same slot as the regular font, so the two differ only in the other
    // languages.
    return makeFont (pick (language, TypefaceSlot::titilliumRegular, TypefaceSlot::gothamMedium), height);
}

juce::Font getQuenorBoldFont (float height, int language)
{
    return makeFont (pick (language, TypefaceSlot::titilliumSemiBold, TypefaceSlot::gothamBold), height);
}

juce::Font getQuenorTagLineFont (float height, int language)
{
    return makeFont (pick (language, TypefaceSlot::titilliumRegular, TypefaceSlot::fjallaOne), height);
}

juce::Font getQuenorFont (QuenorFace face, float height, int language)
{
    switch (face)
    {
        case QuenorFace::medium:
            return getQuenorMediumFont (height, language);
        case QuenorFace::bold:
            return getQuenorBoldFont (height, language);
        case QuenorFace::tagLine:
            return getQuenorTagLineFont (height, language);
        case QuenorFace::regular:
            // Leaves the switch for the return below, which also catches a value outside the enum.
            break;
    }

    return getQuenorRegularFont (height, language);
}

int getFontLanguage (const juce::ValueTree& tree)
{
    return tree.getProperty (StateKeys::UILanguage, UILanguages::english);
}

} // namespace ambiro
