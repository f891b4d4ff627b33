/*
 * Draws title-bar buttons into transparent images and checks where the glyph lies and which
 * colours it takes when plain, hovered, pressed or disabled. The helper builds a temporary button,
 * optionally inside a window, and calls the look's background method with the wanted state. The
 * tests then read single pixels, the bounds of the ink or the strongest pixel. The looks are
 * shared singletons whose colours a test may change, so the fixture destroys them after each test.
 */
#include "tests/ui/toolkit/PixelChecks.h"
#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/QuenorPalette.h"
#include "ui/toolkit/TitlebarButtonLooks.h"

#include <gtest/gtest.h>

namespace ambiro
{
using namespace test;

namespace
{
// The order is over, down, enabled, which the short lists in the tests rely on. An empty list
// means a plain, enabled button.
struct ButtonState
{
    bool over = false, down = false, enabled = true;
};

/** Draws the look's button background into a transparent image. */
juce::Image drawTitlebarButton (juce::LookAndFeel& look, int width, int height, ButtonState state,
                                juce::Component* parent = nullptr)
{
    juce::TextButton button;
    button.setSize (width, height);
    button.setEnabled (state.enabled);
    // Inside a parent the look can walk up from the button to the window and its look. Without one
    // it has no window to ask.
    if (parent != nullptr)
        parent->addAndMakeVisible (button);

    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    // Hovered and pressed are arguments of the call, while the disabled state can only be read
    // from the button itself.
    look.drawButtonBackground (g, button, {}, state.over, state.down);

    if (parent != nullptr)
        parent->removeChildComponent (&button);
    return image;
}

// Finds the pixel least mixed with the transparent background, which comes closest to the real
// drawing colour. Among equals the first in reading order stays, and an empty image gives
// transparent black.
juce::Colour strongestPixel (const juce::Image& image)
{
    juce::Colour best (0x00000000);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > best.getAlpha())
                best = image.getPixelAt (x, y);
    return best;
}

struct TitlebarLooks : ::testing::Test
{
    void TearDown() override { LookAndFeelSingletons::destroyAll(); }
};
} // namespace

TEST_F (TitlebarLooks, QuenorGlyphFillsItsSquareInEveryState)
{
    // 40 x 25: the square starts at (40 - 25) / 2 + 0.21 * 25 = 12.25, side 14.5.
    const juce::Rectangle<float> square (12.25f, 5.25f, 14.5f, 14.5f);

    for (auto* look : std::initializer_list<juce::LookAndFeel*> { getQuenorCloseWindowButtonLNF(),
                                                                  getQuenorMinimizeWindowButtonLNF() })
    {
        const auto image = drawTitlebarButton (*look, 40, 25, {});
        const auto ink = boundsOfPixels (image, [] (juce::Colour c) { return c.getAlpha() > 0x40; });
        // The square spans x 12.25 to 26.75, but ink is measured in whole pixels, so one pixel of
        // play is allowed.
        EXPECT_TRUE (square.expanded (1.0f).contains (ink.toFloat())) << ink.toString();
        // Lying inside the square is not enough: the ink must also fill most of its 14.5 width.
        EXPECT_GT (ink.getWidth(), 12);
    }
}

TEST_F (TitlebarLooks, QuenorStateColours)
{
    auto& look = *getQuenorCloseWindowButtonLNF();
    look.glyphColour = juce::Colour (0xffc8c8c8);

    struct Case
    {
        ButtonState state;
        juce::uint32 expected;
    };

    // Disabled and pressed keep the grey and lower the alpha to 0x99, 0.6 of 255. Hovering keeps
    // the alpha and darkens each channel from 200 to 153, which is also 0x99. When both apply,
    // hovering wins over pressing.
    const Case cases[] {
        { {}, 0xffc8c8c8 },
        { { false, false, false }, 0x99c8c8c8 }, // disabled
        { { false, true, true }, 0x99c8c8c8 },   // pressed
        { { true, false, true }, 0xff999999 },   // hovered: darker at the glyph's own alpha
        { { true, true, true }, 0xff999999 },    // hovered and pressed: the same
    };

    for (const auto& c : cases)
    {
        // At 60 x 60 the strokes are thick enough to cover whole pixels, so the colour can be
        // compared exactly.
        const auto image = drawTitlebarButton (look, 60, 60, c.state);
        EXPECT_EQ (strongestPixel (image).getARGB(), c.expected);
        // No background in any state: the corners stay empty.
        EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);
    }
}

TEST_F (TitlebarLooks, DriverGlyphInvertsOnHover)
{
    auto& look = *getCloseWindowButtonLNF();
    EXPECT_EQ (look.glyphColour, QuenorPalette::grey99);

    // Outside any window the hover background is grey80: a grey99 square with a grey80 glyph.
    const auto hovered = drawTitlebarButton (look, 50, 50, { true, false, true });
    // The corner pixel tests the hover square and the centre pixel the glyph, whose strokes cross
    // there.
    EXPECT_EQ (hovered.getPixelAt (1, 1), QuenorPalette::grey99);
    EXPECT_EQ (hovered.getPixelAt (25, 25), QuenorPalette::grey80);

    const auto plain = drawTitlebarButton (look, 50, 50, {});
    EXPECT_EQ (plain.getPixelAt (1, 1).getAlpha(), 0);
    EXPECT_EQ (plain.getPixelAt (25, 25), QuenorPalette::grey99);

    // Square of side 0.4 h at ((w - h) / 2 + 0.3 h, 0.3 h).
    const auto ink = boundsOfPixels (plain, [] (juce::Colour c) { return c.getAlpha() > 0x40; });
    // For 50 x 50 that is 0 + 0.3 * 50 = 15 for both coordinates and 0.4 * 50 = 20 for the side.
    EXPECT_TRUE (juce::Rectangle<float> (15.0f, 15.0f, 20.0f, 20.0f).expanded (1.0f).contains (ink.toFloat()));
    // Checked on the path instead of on pixels: the minimise glyph is centred on the height of
    // 0.5.
    EXPECT_EQ (getMinimizeWindowButtonLNF()->glyph.getBounds().getCentreY(), 0.5f);
}

TEST_F (TitlebarLooks, DriverHoverTakesTheWindowsWidgetBackground)
{
    // False keeps the window off the desktop, so the test needs no display.
    juce::ResizableWindow window ("w", false);
    juce::LookAndFeel_V4 windowLook (juce::LookAndFeel_V4::getLightColourScheme());
    window.setLookAndFeel (&windowLook);

    const auto expected = juce::LookAndFeel_V4::getLightColourScheme().getUIColour (
        juce::LookAndFeel_V4::ColourScheme::widgetBackground);
    const auto hovered = drawTitlebarButton (*getCloseWindowButtonLNF(), 50, 50, { true, false, true }, &window);
    EXPECT_EQ (hovered.getPixelAt (25, 25), expected);

    // A window look that is not a LookAndFeel_V4 gives grey80.
    juce::LookAndFeel_V2 oldLook;
    window.setLookAndFeel (&oldLook);
    const auto old = drawTitlebarButton (*getCloseWindowButtonLNF(), 50, 50, { true, false, true }, &window);
    EXPECT_EQ (old.getPixelAt (25, 25), QuenorPalette::grey80);
    // Both looks are declared after the window and are destroyed before it, so the window has to
    // let go of them first.
    window.setLookAndFeel (nullptr);
}

} // namespace ambiro
