/*
 * Checks switch and head-tracking button looks by drawing them into cleared images and measuring
 * pixels, and an animated button by running its slide. The drawing tests fetch a look for the
 * tree, size a plain TextButton, set its toggle state and search the picture for palette colours.
 * Expected positions follow from the layout sums in the tests, with a small tolerance for smoothed
 * edges. The looks and the theme number are shared between tests, so the fixture resets both.
 */
#include "core/StateKeys.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/toolkit/PixelChecks.h"
#include "ui/toolkit/AnimatedTextButton.h"
#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/QuenorPalette.h"
#include "ui/toolkit/QuenorSkin.h"
#include "ui/toolkit/QuenorSkinDrawables.h"
#include "ui/toolkit/QuenorTheme.h"
#include "ui/toolkit/ToggleSwitchLooks.h"

#include <gtest/gtest.h>

namespace ambiro
{
namespace Keys = StateKeys;
using namespace test;

namespace
{
// The image is exactly as large as the button, so anything a look draws outside the button is cut
// off.
juce::Image drawButton (juce::LookAndFeel& look, juce::Button& button, bool over = false, bool down = false)
{
    juce::Image image (juce::Image::ARGB, button.getWidth(), button.getHeight(), true);
    {
        // The inner scope ends the Graphics object before the image is handed out, so the drawing
        // is complete.
        juce::Graphics g (image);
        look.drawButtonBackground (g, button, {}, over, down);
    }
    return image;
}

bool isColour (juce::Colour c, juce::Colour wanted)
{
    // Only fully opaque pixels count, and a channel may be off by at most 2. Blended edge pixels
    // mostly drop out, which is why measured sizes get a tolerance.
    return c.getAlpha() == 255 && std::abs (c.getRed() - wanted.getRed()) < 3
           && std::abs (c.getGreen() - wanted.getGreen()) < 3 && std::abs (c.getBlue() - wanted.getBlue()) < 3;
}

/** Bounds of the pixels of that colour inside the area. */
juce::Rectangle<int> boundsOf (const juce::Image& image, juce::Colour wanted, juce::Rectangle<int> area = {})
{
    // An empty area, the default, means the whole image.
    if (area.isEmpty())
        area = image.getBounds();

    // The clipped image counts from its own corner, so the area's position is added back. With an
    // area starting at x 53, a match at 28 becomes 81.
    return boundsOfPixels (image.getClippedImage (area), [wanted] (juce::Colour c) { return isColour (c, wanted); })
           + area.getPosition();
}

// One test paints look colours red and changes the theme number; both would otherwise carry over
// to the next test.
struct Switches : ::testing::Test
{
    ~Switches() override
    {
        LookAndFeelSingletons::destroyAll();
        currentUITheme = UIThemes::dark;
    }

    juce::ValueTree tree { Keys::root };
};
} // namespace

TEST_F (Switches, MainSwitchBodyAndKnob)
{
    auto& look = *getQuenorToggleSwitchMainLNF (tree);
    juce::TextButton button;
    button.setSize (102, 40);

    // W = 100, caption band 10, gap 8: the rectangle is (26, 20, 50, 20) and the
    // body (27, 21, 48, 18); the 12-pixel knob starts at 30 (off) or 60 (on).
    const auto inside = juce::Rectangle<int> (29, 28, 44, 5); // the middle rows, inside the outline
    const auto off = drawButton (look, button);
    // The outline of a switch that is off has the accent colour too, so the search is limited to
    // the inner rows, where only the knob has it.
    const auto offKnob = boundsOf (off, QuenorPalette::accent, inside);
    button.setToggleState (true, juce::dontSendNotification);
    const auto on = drawButton (look, button);
    // The on knob starts at 27 + 48 - 3 - 12 = 60, three pixels short of the body's right end,
    // which puts its centre at 66. The off knob starts at 27 + 3 = 30 and has its centre at 36.
    const auto onKnob = boundsOf (on, QuenorPalette::white, inside);

    const auto outline = boundsOfPixels (on, [] (juce::Colour c) { return c.getAlpha() > 0x80; });
    EXPECT_NEAR (outline.getX(), 26, 1);
    EXPECT_NEAR (outline.getRight(), 76, 1);
    EXPECT_NEAR (onKnob.getWidth(), 12, 2);
    EXPECT_NEAR (onKnob.getCentreX(), 66, 1);
    EXPECT_NEAR (offKnob.getCentreX(), 36, 1);
    EXPECT_NEAR (offKnob.getWidth(), 12, 2);
    EXPECT_GT (countPixels (on, [] (juce::Colour c) { return isColour (c, QuenorPalette::teal); }), 100);
}

TEST_F (Switches, MainSwitchTenPixelsHighKeepsItsSize)
{
    auto& look = *getQuenorToggleSwitchMainLNF (tree);
    juce::TextButton button;
    button.setSize (102, 10);
    // Taller than the button on purpose: the switch extends below the button's 10 pixels, and
    // drawButton would cut that part off.
    juce::Image image (juce::Image::ARGB, 102, 40, true);
    juce::Graphics g (image);
    look.drawButtonBackground (g, button, {}, false, false);

    // Caption band min(8, 10) = 8 and no room below: the 50 x 20 rectangle still draws below it.
    const auto outline = boundsOfPixels (image, [] (juce::Colour c) { return isColour (c, QuenorPalette::accent); });
    EXPECT_NEAR (outline.getWidth(), 50, 2);
    EXPECT_NEAR (outline.getHeight(), 20, 2);
}

TEST_F (Switches, RightSwitchGeometry)
{
    auto& look = *getQuenorPrimaryToggleSwitchRightLNF (tree);
    juce::TextButton button;
    button.setButtonText ("Launch on start");
    button.setSize (100, 40);
    button.setToggleState (true, juce::dontSendNotification);
    const auto image = drawButton (look, button);

    // W = 98: caption box 46 wide, switch rectangle at x 57, its body 46 x 20 at
    // x 52; the 14-pixel knob at 52 + 3 + 26 = 81.
    const auto caption = boundsOf (image, QuenorPalette::white, { 0, 0, 52, 40 });
    const auto outline = boundsOf (image, QuenorPalette::accent);
    const auto knob = boundsOf (image, QuenorPalette::white, { 53, 13, 44, 14 });
    EXPECT_LE (caption.getRight(), 47);
    // The outline lies one pixel outside the body on both sides: 52 - 1 = 51 and 46 + 2 = 48.
    EXPECT_NEAR (outline.getX(), 51, 1);
    EXPECT_NEAR (outline.getWidth(), 48, 2);
    // The knob can travel 46 - 14 - 2 * 3 = 26 pixels, so when on it starts at 81 and its centre
    // is 81 + 7 = 88.
    EXPECT_NEAR (knob.getCentreX(), 88, 1);
    EXPECT_NEAR (knob.getWidth(), 14, 2);

    // A switch 54 wide leaves no room for the caption: nothing left of its body at x 6.
    button.setSize (54, 40);
    // The body keeps its 46 pixels at the right end: 52 - 46 = 6. Columns 0 to 4 must therefore
    // stay empty.
    const auto narrow = drawButton (look, button);
    EXPECT_EQ (countPixels (narrow.getClippedImage ({ 0, 0, 5, 40 }), [] (juce::Colour c) { return c.getAlpha() > 0; }),
               0);
}

TEST_F (Switches, ThemesGiveTheSameColoursAndOtherValuesNone)
{
    auto& main = *getQuenorToggleSwitchMainLNF (tree);
    auto& right = *getQuenorSecondaryToggleSwitchRightLNF (tree);
    auto& head = *getQuenorHeadTrackingButtonLNF (tree);

    // Joins the values into one list of strings so that two theme states can be compared in a
    // single check.
    const auto snapshot = [&]
    {
        return juce::StringArray { main.trackOnColour.toString(),  main.knobOffColour.toString(),
                                   right.knobOffColour.toString(), right.trackOnColour.toString(),
                                   head.captionColour.toString(),  juce::String (main.outlineThickness) };
    };

    currentUITheme = 1;
    // Takes no argument, so the theme number has to be set first.
    applyQuenorTheme();
    const auto dark = snapshot();
    currentUITheme = 0;
    applyQuenorTheme();
    EXPECT_EQ (snapshot(), dark);

    // Since both themes give equal colours, only a colour from neither of them can show whether
    // applying theme 2 touched anything.
    main.trackOnColour = right.trackOnColour = head.captionColour = juce::Colours::red;
    currentUITheme = 2;
    applyQuenorTheme();
    EXPECT_EQ (main.trackOnColour, juce::Colours::red);
    EXPECT_EQ (right.trackOnColour, juce::Colours::red);
    EXPECT_EQ (head.captionColour, juce::Colours::red);
}

TEST_F (Switches, HeadTrackingPictureAndOpacityByState)
{
    // The skin must live for the whole test, because the drawables go when it does.
    QuenorSkin skin (tree); // the pictures are the skin's
    auto& look = *getQuenorHeadTrackingButtonLNF (tree);
    juce::TextButton button;
    button.setSize (150, 135);

    // Draws the expected picture directly, with the same area and placement as the look, so the
    // comparison can be exact to the pixel.
    const auto reference = [&] (QuenorSkinDrawable picture, float opacity)
    {
        juce::Image image (juce::Image::ARGB, 150, 135, true);
        juce::Graphics g (image);
        getQuenorSkinDrawable (picture)->drawWithin (g, { 0.0f, 0.0f, 150.0f, 135.0f },
                                                     juce::RectanglePlacement::centred, opacity);
        return image;
    };

    struct Case
    {
        bool toggled, over, down;
        QuenorSkinDrawable picture;
        float opacity;
    };

    using D = QuenorSkinDrawable;
    // Pressing comes before hover and toggle state. Otherwise the toggle state picks the picture,
    // and hovering lowers its opacity by 0.2: from 1.0 to 0.8 when on, from 0.8 to 0.6 when off.
    const Case cases[] {
        { false, false, true, D::skinHeadTrackingOnImage, 0.4f }, // pressed: always the on picture
        { true, true, false, D::skinHeadTrackingOnImage, 0.8f },
        { false, true, false, D::skinHeadTrackingOffImage, 0.6f },
        { false, false, false, D::skinHeadTrackingOffImage, 0.8f },
        { true, false, false, D::skinHeadTrackingOnImage, 1.0f },
    };

    for (const auto& c : cases)
    {
        button.setToggleState (c.toggled, juce::dontSendNotification);
        const auto drawn = drawButton (look, button, c.over, c.down); // no caption labels: picture only
        const auto expected = reference (c.picture, c.opacity);
        int differing = 0;
        for (int y = 0; y < 135; ++y)
            for (int x = 0; x < 150; ++x)
                differing += drawn.getPixelAt (x, y) != expected.getPixelAt (x, y) ? 1 : 0;
        EXPECT_EQ (differing, 0) << c.toggled << c.over << c.down;
    }
}

TEST_F (Switches, AnimatedButtonSlidesOnAToggleChangeOnly)
{
    AnimatedTextButton button ("switch");
    button.setVisible (true);
    // Without this a click would leave the toggle state alone and there would be no slide.
    button.setClickingTogglesState (true);
    button.setSize (60, 30);
    EXPECT_EQ (button.getKnobPosition(), 0.0f);

    // Hover alone starts nothing.
    button.buttonStateChanged();
    // The state callback is called by hand with the toggle state unchanged, so it must not start
    // an animation.
    EXPECT_FALSE (juce::Desktop::getInstance().getAnimator().isAnimating (&button.highlight));

    button.triggerClick(); // toggles, with notification: the knob moves to 1
    // The click is only posted by triggerClick. This short wait delivers it, while the slide gets
    // the longer wait below.
    pumpMessages (20);
    EXPECT_TRUE (button.getToggleState());
    // Compared exactly: the slide has to land on 1 and not merely come close to it.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return button.getKnobPosition() == 1.0f; }, 2000));
    EXPECT_EQ (button.highlight.getBounds(), button.toggledBounds);

    // A toggle state set in code, even without notification, slides it back.
    button.setToggleState (false, juce::dontSendNotification);
    // The button has to notice the new state without a click or listener message, so code that
    // sets it silently still gets the right picture.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return button.getKnobPosition() == 0.0f; }, 2000));
    EXPECT_EQ (button.highlight.getBounds(), button.restBounds);
}

} // namespace ambiro
