#include "core/StateKeys.h"
#include "tests/ui/toolkit/LookTestSupport.h"
#include "ui/toolkit/AlertLNF.h"
#include "ui/toolkit/QuenorPalette.h"

namespace ambiro
{
using namespace test;

namespace
{
using AlertButtonLooks = LooksTest;

juce::Rectangle<int> inkOf (const juce::Image& image)
{
    return boundsOfPixels (image, [] (juce::Colour c) { return c.getAlpha() > 0x80; });
}
} // namespace

TEST_F (AlertButtonLooks, BadgesShowOnlyOnceThemed)
{
    const juce::ValueTree tree (StateKeys::root);
    auto& small = *getQuenorAlertIconLNF (tree);
    auto& large = *getQuenorAlertIconLargeLNF (tree);
    EXPECT_NE (static_cast<QuenorAlertIconLNF*> (&large), &small);
    EXPECT_FLOAT_EQ (small.font.getHeight(), 24.0f);
    EXPECT_FLOAT_EQ (large.font.getHeight(), 45.0f);

    // The small badge is invisible until the theme gives it its colour.
    EXPECT_EQ (countOpaquePixels (paintTextButton (small, {}, 20, 30, normalState)), 0);
    applyQuenorAlertIconThemeColour (small, 2);
    EXPECT_EQ (countOpaquePixels (paintTextButton (small, {}, 20, 30, normalState)), 0);
    applyQuenorAlertIconThemeColour (small, 1);
    const auto badge = paintTextButton (small, "no caption", 20, 30, normalState);
    EXPECT_COLOUR_NEAR (strongestPixel (badge).withAlpha ((juce::uint8) 0xff), 0xff50f8f1);

    // "!" stands at the top, centred across.
    const auto ink = inkOf (badge);
    EXPECT_LT (ink.getY(), 8);
    EXPECT_NEAR (ink.getCentreX(), 10, 2);

    // The large badge: the accent, faded to alpha 76 while disabled.
    EXPECT_GT (strongestPixel (paintTextButton (large, {}, 40, 60, normalState)).getAlpha(), 0xf0);
    EXPECT_NEAR (strongestPixel (paintTextButton (large, {}, 40, 60, disabledState)).getAlpha(), 76, 2);
    EXPECT_EQ (countOpaquePixels (paintTextButton (large, {}, 0, 0, normalState)), 0);
}

TEST_F (AlertButtonLooks, PictureButtonStandsOnTheBottomAndShrinksWhilePressed)
{
    QuenorAlertButtonLNF look (makeFilledDrawable (juce::Colours::white));

    // 60 x 60: the picture fits (8, 8, 44, 44); pressed (9, 9, 42, 42).
    EXPECT_EQ (inkOf (paintTextButton (look, "no caption", 60, 60, normalState)), juce::Rectangle<int> (8, 8, 44, 44));
    EXPECT_EQ (inkOf (paintTextButton (look, {}, 60, 60, downState)), juce::Rectangle<int> (9, 9, 42, 42));

    // A wide button centres the picture across and sets it on the bottom of the margin.
    EXPECT_EQ (inkOf (paintTextButton (look, {}, 100, 40, normalState)), juce::Rectangle<int> (38, 8, 24, 24));
    auto tall = paintTextButton (look, {}, 40, 100, normalState);
    EXPECT_EQ (inkOf (tall), juce::Rectangle<int> (8, 68, 24, 24));

    // Too small for the margins, or without a picture: nothing.
    EXPECT_EQ (countOpaquePixels (paintTextButton (look, {}, 12, 12, normalState)), 0);
    QuenorAlertButtonLNF empty (nullptr);
    EXPECT_EQ (countOpaquePixels (paintTextButton (empty, {}, 60, 60, normalState)), 0);
}

TEST_F (AlertButtonLooks, FloatingCloseButtonDiscAndGlyph)
{
    QuenorFloatingCloseButtonLNF look (juce::Colour (0xff808080), juce::Colour (0xff000000), createCloseGlyph());

    // Not pressed: the disc fills the button, the glyph a square of half its side in the middle.
    const auto image = paintTextButton (look, "no caption", 40, 40, normalState);
    EXPECT_COLOUR_NEAR (image.getPixelAt (20, 2), 0xff000000);
    const auto glyph = boundsOfColour (image, juce::Colour (0xff808080), 40);
    EXPECT_TRUE (juce::Rectangle<int> (9, 9, 22, 22).contains (glyph)) << glyph.toString();
    EXPECT_GT (glyph.getWidth(), 17);

    // Hovered the glyph brightens (255 - (255 - c) / 1.3); pressed or disabled it fades to alpha 0x99.
    const auto glyphColour
        = [&look] (ButtonState state) { return paintTextButton (look, {}, 40, 40, state).getPixelAt (20, 20); };
    EXPECT_COLOUR_NEAR (glyphColour (normalState), 0xff808080);
    EXPECT_COLOUR_NEAR (glyphColour (overState), 0xff9d9d9d);
    EXPECT_COLOUR_NEAR (glyphColour (disabledState), 0xff4c4c4c); // 0x99808080 over the black disc

    // A wide button keeps the glyph square, centred; an empty glyph draws only the disc.
    const auto wide = boundsOfColour (paintTextButton (look, {}, 80, 40, normalState), juce::Colour (0xff808080), 40);
    EXPECT_NEAR (wide.getCentreX(), 40, 1);
    EXPECT_LE (wide.getWidth(), 21);

    QuenorFloatingCloseButtonLNF blank (juce::Colours::white, juce::Colours::black, {});
    EXPECT_EQ (
        countPixels (paintTextButton (blank, {}, 40, 40, overState), [] (juce::Colour c) { return c.getRed() > 0; }),
        0);
    EXPECT_EQ (countOpaquePixels (paintTextButton (blank, {}, 0, 0, downState)), 0);
}

TEST_F (AlertButtonLooks, ColourSwatchShowsItsBarOnlyWhenChosenHoveredOrPressed)
{
    QuenorColorButtonLNF look (juce::Colour (0xffff8000));

    // 40 x 40: the swatch fills the top half, the shadow the bottom half, the bar (0, 25, 40, 10) over it.
    struct Case
    {
        const char* name;
        ButtonState state;
        juce::uint32 bar;
    };

    const Case cases[] {
        { "neither: only the shadow", normalState, 0x66000000 },
        { "chosen", onState, 0xff50f8f1 },
        { "chosen and pressed", { true, true, true }, 0xff50f8f1 },
        { "pressed", downState, 0xff42cec8 },
        { "hovered", overState, 0xff48e1db },
    };

    for (const auto& c : cases)
    {
        const auto image = paintTextButton (look, "no caption", 40, 40, c.state);
        EXPECT_COLOUR_NEAR (image.getPixelAt (20, 10), 0xffff8000) << c.name;
        EXPECT_COLOUR_NEAR (image.getPixelAt (20, 22), 0x66000000) << c.name;
        EXPECT_COLOUR_NEAR (image.getPixelAt (20, 30), c.bar) << c.name;
    }

    // A low swatch has no room for the bar and does not fail.
    const auto low = paintTextButton (look, {}, 40, 8, onState);
    EXPECT_COLOUR_NEAR (low.getPixelAt (20, 1), 0xffff8000);
    EXPECT_COLOUR_NEAR (low.getPixelAt (20, 6), 0x66000000);
}

} // namespace ambiro
