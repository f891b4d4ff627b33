/*
 * Maps each slot to a font compiled into the program and builds its typeface the first time it is
 * asked for. getFont goes through getTypeface; on a cache miss the bytes chosen by embeddedFaceFor
 * are loaded by loadEmbeddedFace and wrapped in a CompletingTypeface. The cache lasts for the life
 * of the process, and one mutex covers both lookup and loading, so two threads asking at once
 * share one face.
 */
#include "core/Typefaces.h"

#include "core/CompletingTypeface.h"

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

    // Reached only by a value outside the enum: debug builds assert, release builds draw with the
    // gothamRegular data.
    jassertfalse;
    return { BinaryData::Mplus2Regular_otf, BinaryData::Mplus2Regular_otfSize };
}

juce::Typeface::Ptr loadEmbeddedFace (TypefaceSlot slot)
{
    const auto embedded = embeddedFaceFor (slot);
    return juce::Typeface::createSystemTypefaceFor (embedded.data, (size_t) embedded.size);
}
} // namespace

juce::Typeface::Ptr getTypeface (TypefaceSlot slot)
{
    static std::mutex lock;
    // The slot's enum value is the index, so the size must grow with TypefaceSlot.
    static std::array<juce::Typeface::Ptr, 6> faces;

    const std::lock_guard<std::mutex> guard (lock);
    auto& face = faces[(size_t) slot];

    if (face == nullptr)
    {
        // The condensed display face is Latin only: Japanese comes from the
        // bold face of the same weight.
        const auto secondary = slot == TypefaceSlot::fjallaOne ? loadEmbeddedFace (TypefaceSlot::gothamBold) : nullptr;
        // Both faces come from loadEmbeddedFace, not getTypeface: the mutex is held here and is
        // not recursive.
        face = new CompletingTypeface (loadEmbeddedFace (slot), secondary);
    }

    return face;
}

juce::Font getFont (TypefaceSlot slot, float height)
{
    return juce::Font (getTypeface (slot)).withHeight (height);
}

} // namespace ambiro
