#include "core/Typefaces.h"
#include "tests/core/GlyphChecks.h"

#include <gtest/gtest.h>

namespace ambiro
{
using namespace test;

namespace
{
const auto japanese = juce::String::fromUTF8 ("日本語のテキスト、ヘッドセット設定");

} // namespace

TEST (Typefaces, EverySlotLoadsAnEmbeddedFace)
{
    for (const auto slot : { TypefaceSlot::gothamRegular, TypefaceSlot::gothamMedium, TypefaceSlot::gothamBold,
                             TypefaceSlot::titilliumRegular, TypefaceSlot::titilliumSemiBold, TypefaceSlot::fjallaOne })
    {
        const auto face = getTypeface (slot);
        ASSERT_NE (face, nullptr);
        EXPECT_TRUE (drawsRealGlyphs (getFont (slot, 20.0f), "Spatial Audio 7.1"));
        EXPECT_EQ (getTypeface (slot), face); // loaded once
    }
}

TEST (Typefaces, JapaneseIsDrawnWithRealGlyphs)
{
    for (const auto slot : { TypefaceSlot::gothamRegular, TypefaceSlot::gothamMedium, TypefaceSlot::gothamBold,
                             TypefaceSlot::titilliumRegular, TypefaceSlot::titilliumSemiBold })
    {
        EXPECT_TRUE (drawsRealGlyphs (getFont (slot, 20.0f), japanese));
        EXPECT_GT (countInk (getFont (slot, 24.0f), japanese), 500);
    }
}

TEST (Typefaces, CondensedSlotFallsBackForJapaneseOnly)
{
    EXPECT_FALSE (drawsRealGlyphs (getFont (TypefaceSlot::fjallaOne, 20.0f), juce::String::fromUTF8 ("日")));

    const auto latin = getFontForText (TypefaceSlot::fjallaOne, "GAME ON", 20.0f);
    EXPECT_EQ (latin.getTypefacePtr(), getTypeface (TypefaceSlot::fjallaOne));

    const auto mixed = getFontForText (TypefaceSlot::fjallaOne, "HEAD NODRA " + japanese, 20.0f);
    EXPECT_EQ (mixed.getTypefacePtr(), getTypeface (TypefaceSlot::gothamBold));
    EXPECT_TRUE (drawsRealGlyphs (mixed, japanese));
}

} // namespace ambiro
