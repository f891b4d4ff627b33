#pragma once

#include <juce_graphics/juce_graphics.h>

namespace ambiro
{

/** The typeface slots of the interface. Every face is embedded in the
    program and draws every character of both languages' texts (see
    CompletingTypeface): fjallaOne's own face is Latin only, so its slot draws
    what that face lacks with the gothamBold face.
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

} // namespace ambiro
