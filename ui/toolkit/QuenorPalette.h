#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ambiro
{

/** The skin's colours. Constants: nothing writes them at run time. Any thread. */
namespace QuenorPalette
{
inline const juce::Colour accent { 0xff50f8f1 };
inline const juce::Colour accentHover { 0xff39b1ac }; // the accent darkened by 1/1.4: a combo's arrow under the mouse
inline const juce::Colour modeAccent { 0xff269b96 };  // the listening-mode buttons' dim ring and glyph
inline const juce::Colour white { 0xffffffff };
inline const juce::Colour black { 0xff000000 };
inline const juce::Colour amber { 0xffffae00 };
inline const juce::Colour orange { 0xfff7b00b };
inline const juce::Colour teal { 0xff005266 };
inline const juce::Colour errorRed { 0xffb92036 };
inline const juce::Colour red { 0xffff0000 };
inline const juce::Colour yellow { 0xffffff00 };
inline const juce::Colour grey1A { 0xff1a1a1a };
inline const juce::Colour grey22 { 0xff222222 };
inline const juce::Colour grey3B { 0xff3b3b3b };
inline const juce::Colour grey43 { 0xff434343 };
inline const juce::Colour grey55 { 0xff555555 };
inline const juce::Colour grey66 { 0xff666666 };
inline const juce::Colour grey67 { 0xff676767 };
inline const juce::Colour grey68 { 0xff686868 };
inline const juce::Colour grey80 { 0xff808080 };
inline const juce::Colour grey97 { 0xff979797 };
inline const juce::Colour grey99 { 0xff999999 };
inline const juce::Colour greyA9 { 0xffa9a9a9 };
inline const juce::Colour greyAF { 0xffafafaf };
inline const juce::Colour greyD3 { 0xffd3d3d3 };
inline const juce::Colour greyD8 { 0xffd8d8d8 };
inline const juce::Colour transparentBlack { 0x00000000 };
inline const juce::Colour transparentWhite { 0x00ffffff };

/** Alpha of a pressed state's colour (fills, texts, outlines, a disabled glyph). */
inline constexpr juce::uint8 pressedAlpha = 0x99;

/** Alpha of a disabled fill. */
inline constexpr juce::uint8 disabledAlpha = 0x66;

/** The colour as a pressed state draws it: same red, green and blue, alpha 0x99. */
inline juce::Colour pressedVariant (juce::Colour colour)
{
    return colour.withAlpha (pressedAlpha);
}

/** The colour as a disabled fill draws it: same red, green and blue, alpha 0x66. */
inline juce::Colour disabledVariant (juce::Colour colour)
{
    return colour.withAlpha (disabledAlpha);
}

/** The colour with red, green and blue each multiplied by the factor and
    truncated, alpha kept (the looks' "darker by factor").
*/
inline juce::Colour scaledChannels (juce::Colour colour, float factor)
{
    const auto scale
        = [factor] (juce::uint8 c) { return (juce::uint8) juce::jlimit (0, 255, (int) ((float) c * factor)); };
    return juce::Colour (scale (colour.getRed()), scale (colour.getGreen()), scale (colour.getBlue()),
                         colour.getAlpha());
}
} // namespace QuenorPalette

} // namespace ambiro
