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
                             TypefaceSlot::titilliumRegular, TypefaceSlot::titilliumSemiBold, TypefaceSlot::fjallaOne })
    {
        EXPECT_TRUE (drawsRealGlyphs (getFont (slot, 20.0f), japanese));
        EXPECT_GT (countInk (getFont (slot, 24.0f), japanese), 500);
    }
}

TEST (Typefaces, CondensedSlotDrawsLatinCondensedAndJapaneseWithTheBoldFace)
{
    const auto condensed = getFont (TypefaceSlot::fjallaOne, 20.0f);
    const auto bold = getFont (TypefaceSlot::gothamBold, 20.0f);

    // Latin keeps the display face ...
    EXPECT_TRUE (drawsRealGlyphs (condensed, "GAME ON"));
    EXPECT_FALSE (sameImages (render (condensed, "GAME ON"), render (bold, "GAME ON")));

    // ... and Japanese, which it lacks, is drawn exactly as the bold face draws it,
    // also in the middle of Latin text.
    const auto word = juce::String::fromUTF8 ("日本語");
    EXPECT_TRUE (sameImages (render (condensed, word), render (bold, word)));
    EXPECT_NEAR (condensed.getStringWidthFloat (word), bold.getStringWidthFloat (word), 0.01f);
    EXPECT_TRUE (drawsRealGlyphs (condensed, "GAME " + word + " ON"));
    EXPECT_NEAR (condensed.getStringWidthFloat ("GAME " + word),
                 condensed.getStringWidthFloat ("GAME ") + bold.getStringWidthFloat (word), 0.01f);
}

TEST (Typefaces, FullWidthFormsAndArrowsThatTheFacesLackAreDrawnAnyway)
{
    // The Japanese table uses these; the embedded faces have no glyph for them.
    const auto marks = juce::String::fromUTF8 ("［設定］→＋／←↑↓");

    for (const auto slot : { TypefaceSlot::gothamRegular, TypefaceSlot::titilliumSemiBold, TypefaceSlot::fjallaOne })
    {
        const auto font = getFont (slot, 24.0f);
        EXPECT_TRUE (drawsRealGlyphs (font, marks));

        // A full-width form is its ASCII character in a cell as wide as a kana.
        const auto kana = font.getStringWidthFloat (juce::String::fromUTF8 ("あ"));
        EXPECT_NEAR (font.getStringWidthFloat (juce::String::fromUTF8 ("＋")), kana, 0.01f);
        EXPECT_NEAR (font.getStringWidthFloat (juce::String::fromUTF8 ("→")), kana, 0.01f);
        EXPECT_NEAR (countInk (font, juce::String::fromUTF8 ("＋")), countInk (font, "+"), countInk (font, "+") / 2);
    }
}

} // namespace ambiro
