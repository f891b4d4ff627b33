#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ambiro
{

/** The typeface slots of the interface. Every face is embedded in the
    program and covers Japanese, except fjallaOne, whose Japanese text is drawn
    with a fallback face (see getFontForText).
*/
enum class TypefaceSlot
{
    gothamRegular,
    gothamMedium,
    gothamBold,
    titilliumRegular,
    titilliumSemiBold,
    fjallaOne,
};

/** The slot's typeface, loaded from the embedded data on first use. */
juce::Typeface::Ptr getTypeface (TypefaceSlot slot);

/** A font of the slot's typeface at the given height. */
juce::Font getFont (TypefaceSlot slot, float height);

/** A font for drawing the given text in the slot: the slot's own face, or its
    Japanese-capable fallback when the face lacks a character of the text.
*/
juce::Font getFontForText (TypefaceSlot slot, const juce::String& text, float height);

} // namespace ambiro
