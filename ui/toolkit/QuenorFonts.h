#pragma once

#include <juce_data_structures/juce_data_structures.h>
#include <juce_graphics/juce_graphics.h>

namespace ambiro
{

/** The skin's four fonts. Each takes the height (14 unless greater than 0)
    and the UILanguage value: 2 selects the Japanese design's faces, every
    other value the Latin design's. Every face draws Japanese and Latin text.
    Any thread; the typefaces are made once, on first use.
*/
juce::Font getQuenorRegularFont (float height, int language);
juce::Font getQuenorMediumFont (float height, int language);
juce::Font getQuenorBoldFont (float height, int language);
juce::Font getQuenorTagLineFont (float height, int language);

/** The skin's faces, as the looks name them. */
enum class QuenorFace
{
    regular,
    medium,
    bold,
    tagLine,
};

/** The face's font, as the getter of that face gives it. */
juce::Font getQuenorFont (QuenorFace face, float height, int language);

/** UILanguage as the fonts read it: 1 when the key is absent. */
int getFontLanguage (const juce::ValueTree& tree);

} // namespace ambiro
