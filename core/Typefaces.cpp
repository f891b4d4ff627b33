#include "core/Typefaces.h"

#include <BinaryData.h>

#include <array>
#include <mutex>

namespace ambiro
{
namespace
{
struct EmbeddedFace
{
    const char* data;
    int size;
};

EmbeddedFace embeddedFaceFor (TypefaceSlot slot)
{
    switch (slot)
    {
        case TypefaceSlot::gothamRegular:
            return { BinaryData::Mplus2Regular_otf, BinaryData::Mplus2Regular_otfSize };
        case TypefaceSlot::gothamMedium:
            return { BinaryData::Mplus2Medium_otf, BinaryData::Mplus2Medium_otfSize };
        case TypefaceSlot::gothamBold:
            return { BinaryData::Mplus2Bold_otf, BinaryData::Mplus2Bold_otfSize };
        case TypefaceSlot::titilliumRegular:
            return { BinaryData::Mplus1Regular_otf, BinaryData::Mplus1Regular_otfSize };
        case TypefaceSlot::titilliumSemiBold:
            return { BinaryData::Mplus1SemiBold_otf, BinaryData::Mplus1SemiBold_otfSize };
        case TypefaceSlot::fjallaOne:
            return { BinaryData::RobotoCondensedBold_ttf, BinaryData::RobotoCondensedBold_ttfSize };
    }

    jassertfalse;
    return { BinaryData::Mplus2Regular_otf, BinaryData::Mplus2Regular_otfSize };
}

/** The face that draws what the slot's own face cannot: Japanese text in the
    condensed display face goes to the bold face of the same weight.
*/
TypefaceSlot fallbackFor (TypefaceSlot slot)
{
    return slot == TypefaceSlot::fjallaOne ? TypefaceSlot::gothamBold : slot;
}

/** The outline the face draws for a character, as text; a character the face
    lacks draws as its "notdef" glyph (a box or nothing).
*/
juce::String outlineOf (juce::Typeface& typeface, juce::juce_wchar c)
{
    juce::Path path;
    typeface.getOutlineForGlyph ((int) c, path);
    return path.toString();
}

bool typefaceCoversText (juce::Typeface& typeface, const juce::String& text)
{
    // A private-use code point no face maps: it shows what "missing" looks like.
    const auto missing = outlineOf (typeface, (juce::juce_wchar) 0x10fffd);

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        const auto c = p.getAndAdvance();
        if (! juce::CharacterFunctions::isWhitespace (c) && outlineOf (typeface, c) == missing)
            return false;
    }

    return true;
}
} // namespace

juce::Typeface::Ptr getTypeface (TypefaceSlot slot)
{
    static std::mutex lock;
    static std::array<juce::Typeface::Ptr, 6> faces;

    const std::lock_guard<std::mutex> guard (lock);
    auto& face = faces[(size_t) slot];

    if (face == nullptr)
    {
        const auto embedded = embeddedFaceFor (slot);
        face = juce::Typeface::createSystemTypefaceFor (embedded.data, (size_t) embedded.size);
    }

    return face;
}

juce::Font getFont (TypefaceSlot slot, float height)
{
    return juce::Font (getTypeface (slot)).withHeight (height);
}

juce::Font getFontForText (TypefaceSlot slot, const juce::String& text, float height)
{
    const auto face = getTypeface (slot);

    if (face != nullptr && typefaceCoversText (*face, text))
        return getFont (slot, height);

    return getFont (fallbackFor (slot), height);
}

} // namespace ambiro
