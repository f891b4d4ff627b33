// The direction wheel's geometry, level arrangement and drawing decisions, and
// the surround-layout button around a small wheel.

#include "tests/ui/toolkit/LookTestSupport.h"
#include "ui/toolkit/DirectionWheel.h"
#include "ui/toolkit/SurroundConfigButton.h"
#include "ui/toolkit/WheelStyling.h"

#include <cmath>

namespace ambiro
{
using namespace test;

namespace
{
constexpr float tolerance = 0.01f;

float distance (juce::Point<float> p)
{
    return p.getDistanceFromOrigin();
}

// Gives an angle from 0 up to 360. A hair below zero is left alone, because a speaker at 0 degrees
// may come out slightly negative through rounding and would otherwise read as 360; -90 becomes
// 270.
float angleDegrees (juce::Point<float> p)
{
    auto a = juce::radiansToDegrees (std::atan2 (p.y, p.x));
    return a < -0.01f ? a + 360.0f : a;
}

/** A shown wheel of the size in the layout, levels cleared. */
struct ShownWheel
{
    explicit ShownWheel (int channels, int width = 500, int height = 400)
    {
        // The wheel must be visible before a test sends levels, because a hidden one ignores them.
        // The true passed with the layout clears the levels.
        wheel.setSize (width, height);
        wheel.setVisible (true);
        wheel.setChannelLayout (channels, true);
    }

    DirectionWheel wheel;
};
} // namespace

TEST (DirectionWheel, HomeWheelSpacingAndSpeakerDistances)
{
    ShownWheel shown (8);
    auto& wheel = shown.wheel;

    // The largest square that fits 500 by 400 has a side of 400, and centring it leaves (500 -
    // 400) / 2 = 50 on the left.
    EXPECT_EQ (wheel.getDrawingSquare(), juce::Rectangle<float> (50, 0, 400, 400));
    EXPECT_NEAR (wheel.ringSpacing, (400.0f - 20 - 50) * 0.4f / 7, tolerance);
    EXPECT_NEAR (wheel.ringSpacing, 18.857f, tolerance);
    EXPECT_EQ (wheel.highlightedRing, 1 + 7 / 2);

    const auto& positions = wheel.getSpeakerPositions();
    // Eight channels give seven dots, as the LFE has no position of its own.
    ASSERT_EQ (positions.size(), 7u);
    for (size_t i = 0; i < 3; ++i)
        EXPECT_NEAR (distance (positions[i]), 72.14f, tolerance) << i;
    // The first three dots sit half a ring spacing nearer the centre than the other four: 81.57 -
    // 72.14 = 9.43, half of 18.857.
    for (size_t i = 3; i < 7; ++i)
        EXPECT_NEAR (distance (positions[i]), 81.57f, tolerance) << i;
}

TEST (DirectionWheel, SpeakerAnglesPerLayout)
{
    // The stored count can differ from the requested one: 4 is not a layout the wheel knows and
    // becomes 8. The angles are listed in the order of the positions.
    struct Case
    {
        int requested, stored;
        std::vector<float> angles;
    };
    const std::vector<Case> cases {
        { 8, 8, { 135, 45, 90, 180, 0, 225, 315 } },
        { 6, 6, { 145, 35, 90, 200, 340 } },
        { 2, 2, { 145, 35 } },
        { 4, 8, { 135, 45, 90, 180, 0, 225, 315 } },
    };

    for (const auto& c : cases)
    {
        ShownWheel shown (c.requested);
        EXPECT_EQ (shown.wheel.layoutChannels, c.stored);
        const auto& positions = shown.wheel.getSpeakerPositions();
        ASSERT_EQ (positions.size(), c.angles.size()) << c.requested;
        for (size_t i = 0; i < positions.size(); ++i)
            EXPECT_NEAR (angleDegrees (positions[i]), c.angles[i], 0.01f) << c.requested << " position " << i;
    }

    // Before any layout: three grey dots ahead.
    DirectionWheel fresh;
    fresh.setSize (200, 200);
    EXPECT_EQ (fresh.getSpeakerPositions().size(), 3u);
    EXPECT_FALSE (fresh.describeSpeaker (2).lit);
    EXPECT_TRUE (fresh.describeSpeaker (2).drawn);
}

TEST (DirectionWheel, LayoutLevelsAndActiveSpeakers)
{
    // The second argument of setChannelLayout() decides between full levels and cleared ones. Six
    // channels fill six levels but give five active speakers, since one of the six is the LFE.
    struct Case
    {
        int channels;
        std::array<float, 8> levels;
        std::array<bool, 7> active;
    };
    const std::vector<Case> cases {
        { 2, { 1, 1, 0, 0, 0, 0, 0, 0 }, { true, true, false, false, false, false, false } },
        { 6, { 1, 1, 1, 1, 1, 1, 0, 0 }, { true, true, true, true, true, false, false } },
        { 8, { 1, 1, 1, 1, 1, 1, 1, 1 }, { true, true, true, true, true, true, true } },
        { 0, { 1, 1, 1, 1, 1, 1, 1, 1 }, { true, true, true, true, true, true, true } },
    };

    for (const auto& c : cases)
    {
        DirectionWheel wheel;
        wheel.setChannelLayout (c.channels, false);
        EXPECT_EQ (wheel.getLevels(), c.levels) << c.channels;
        EXPECT_EQ (wheel.getActiveSpeakers(), c.active) << c.channels;

        // The same wheel is used again, so the ones from the call above must be wiped while the
        // active speakers stay as they were.
        wheel.setChannelLayout (c.channels, true);
        EXPECT_EQ (wheel.getLevels(), (std::array<float, 8> {})) << c.channels;
        EXPECT_EQ (wheel.getActiveSpeakers(), c.active) << c.channels;
    }
}

TEST (DirectionWheel, ChannelLevelsAreArrangedForTheLayout)
{
    // The values all differ, so a swapped slot shows up. Eight are passed even for two channels,
    // because the slots beyond the layout are filled from them as well.
    const float input[8] { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f };
    struct Case
    {
        int channels;
        std::array<float, 8> slots;
    };
    const std::vector<Case> cases {
        // 7.1: the second surround pair at the sides, the first at the rear.
        { 8, { 0.1f, 0.2f, 0.3f, 0.4f, 0.7f, 0.8f, 0.5f, 0.6f } },
        // 5.1: each surround dot carries both pairs of its side.
        { 6, { 0.1f, 0.2f, 0.3f, 0.4f, 1.2f, 1.4f, 0.7f, 0.8f } },
        { 2, { 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f, 0.7f, 0.8f } },
    };

    for (const auto& c : cases)
    {
        ShownWheel shown (c.channels);
        // With six channels, slot 4 becomes 0.5 + 0.7 = 1.2 and slot 5 becomes 0.6 + 0.8 = 1.4,
        // while slots 6 and 7 keep their input.
        shown.wheel.setChannelLevels (input, c.channels);
        for (size_t i = 0; i < 8; ++i)
            EXPECT_NEAR (shown.wheel.getLevels()[i], c.slots[i], 1e-6f) << c.channels << " slot " << i;
    }

    // Side dots (positions 3, 4) show the second pair, rear dots the first.
    ShownWheel shown (8);
    // Inputs 4 and 5 end up in slots 6 and 7, which the dots at positions 5 and 6 read. The side
    // dots read inputs 6 and 7, which are silent here.
    const float rearOnly[8] { 0, 0, 0, 0, 0.03f, 0.03f, 0, 0 };
    shown.wheel.setChannelLevels (rearOnly, 8);
    EXPECT_FALSE (shown.wheel.describeSpeaker (3).lit);
    EXPECT_FALSE (shown.wheel.describeSpeaker (4).lit);
    EXPECT_TRUE (shown.wheel.describeSpeaker (5).lit);
    EXPECT_TRUE (shown.wheel.describeSpeaker (6).lit);
}

TEST (DirectionWheel, LevelsAreIgnoredWhileHiddenAndClearedWhileDisabled)
{
    const float loud[8] { 1, 1, 1, 1, 1, 1, 1, 1 };
    const float quiet[8] { 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f };
    const std::array<float, 8> zero {};

    {
        ShownWheel shown (8);
        // Sets levels first, so that the zeros after hiding are a real change.
        shown.wheel.setChannelLevels (quiet, 8);
        shown.wheel.setVisible (false);
        EXPECT_EQ (shown.wheel.getLevels(), zero) << "hiding clears";
        shown.wheel.setChannelLevels (loud, 8);
        EXPECT_EQ (shown.wheel.getLevels(), zero) << "hidden wheel ignores levels";
        shown.wheel.setVisible (true);
        shown.wheel.setChannelLevels (nullptr, 8);
        EXPECT_EQ (shown.wheel.getLevels(), zero) << "no list, no change";
    }
    {
        juce::Component parent;
        ShownWheel shown (8);
        parent.addAndMakeVisible (shown.wheel);
        shown.wheel.setChannelLevels (quiet, 8);
        // JUCE counts a component as enabled only if its parents are too, so the wheel's own flag
        // need not be touched.
        parent.setEnabled (false);
        shown.wheel.setChannelLevels (loud, 8);
        EXPECT_EQ (shown.wheel.getLevels(), zero) << "a disabled parent disables the wheel";

        // The parent is still disabled; with this switch off the wheel takes the levels all the
        // same.
        shown.wheel.clearWhenDisabled = false;
        shown.wheel.setChannelLevels (loud, 8);
        EXPECT_EQ (shown.wheel.getLevels()[0], 1.0f);
        parent.removeChildComponent (&shown.wheel);
    }
}

// A lit dot measures (level x 5 + 0.7) x 20, capped at 20: a level of 0.02 gives 0.8 x 20 = 16,
// and 0.06 already reaches the cap. Its brightness is the same capped factor. Zero and negative
// levels leave a 14 pixel dot in the inactive colour.
TEST (DirectionWheel, DotSizeAndBrightnessFollowTheLevel)
{
    struct Case
    {
        float level;
        bool lit;
        float diameter, brightness;
    };
    const std::vector<Case> cases {
        { 0.0f, false, 14.0f, 0.0f }, { 0.02f, true, 16.0f, 0.8f },  { 0.06f, true, 20.0f, 1.0f },
        { 0.5f, true, 20.0f, 1.0f },  { -0.3f, false, 14.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        ShownWheel shown (8);
        const float input[8] { c.level, 0, 0, 0, 0, 0, 0, 0 };
        shown.wheel.setChannelLevels (input, 8);
        const auto drawing = shown.wheel.describeSpeaker (0);

        EXPECT_TRUE (drawing.drawn) << c.level;
        EXPECT_EQ (drawing.lit, c.lit) << c.level;
        EXPECT_NEAR (drawing.diameter, c.diameter, 1e-4f) << c.level;
        if (c.lit)
        {
            EXPECT_NEAR (drawing.fill.getBrightness(), c.brightness, 0.01f) << c.level;
        }
        else
        {
            EXPECT_EQ (drawing.fill, shown.wheel.inactiveColour) << c.level;
        }
    }
}

TEST (DirectionWheel, ThresholdAndSummedRangeDecideWhatIsDrawn)
{
    ShownWheel shown (2);
    auto& wheel = shown.wheel;
    const float half[8] { 0.3f, 0.0f, 0, 0, 0, 0, 0, 0 };

    wheel.levelThreshold = 0.25f;
    wheel.setChannelLevels (half, 2);
    // The threshold is taken off the level first: 0.3 - 0.25 = 0.05, so the dot measures 19. With
    // raw levels the full 0.3 counts, and the size is capped at 20.
    EXPECT_NEAR (wheel.describeSpeaker (0).diameter, (0.05f * 5 + 0.7f) * 20, 1e-4f);
    wheel.rawLevels = true;
    EXPECT_NEAR (wheel.describeSpeaker (0).diameter, 20.0f, 1e-4f);
    // Both settings go back, so that the cases below test the summed range alone.
    wheel.rawLevels = false;
    wheel.levelThreshold = 0.0f;

    // In this mode the mean over the layout's channels must be above 0 and at most 1 for anything
    // to be drawn, and silent dots are left out. 1.5 and 0.6 have a mean of 1.05, so neither
    // appears.
    wheel.sumRangeMode = true;
    struct Case
    {
        float left, right;
        bool leftDrawn, rightDrawn;
    };
    const std::vector<Case> cases {
        { 0.0f, 0.0f, false, false }, // silence: nothing
        { 0.3f, 0.0f, true, false },  // only the sounding speaker
        { 1.0f, 1.0f, true, true },   // a full-level layout (mean 1) still draws
        { 1.5f, 0.6f, false, false }, // a mean above 1: nothing
    };
    for (const auto& c : cases)
    {
        const float input[8] { c.left, c.right, 0, 0, 0, 0, 0, 0 };
        wheel.setChannelLevels (input, 2);
        EXPECT_EQ (wheel.describeSpeaker (0).drawn, c.leftDrawn) << c.left << " " << c.right;
        EXPECT_EQ (wheel.describeSpeaker (1).drawn, c.rightDrawn) << c.left << " " << c.right;
    }
}

TEST (DirectionWheel, HaloRingsFadeTowardWhite)
{
    const juce::Colour base (0xff204080);
    // The outermost ring (j = N) keeps the base colour; inner ones are whiter.
    EXPECT_EQ (DirectionWheel::haloRingColour (base, 7, 7, 1.0f).withAlpha ((juce::uint8) 255), base);
    const auto inner = DirectionWheel::haloRingColour (base, 1, 7, 1.0f);
    EXPECT_GT (inner.getRed(), base.getRed());
    EXPECT_GT (inner.getBlue(), base.getBlue());
    // The product is cut off, not rounded: 63.999 becomes 63, and with an opacity of 0.7 the
    // product 44.8 becomes 44.
    EXPECT_EQ (inner.getAlpha(), 63); // 0.25 x 255.996
    EXPECT_EQ (DirectionWheel::haloRingColour (base, 1, 7, 0.7f).getAlpha(), 44);
}

TEST (DirectionWheel, PaintsLitAndSilentDotsWhereTheyBelong)
{
    ShownWheel shown (6, 400, 400);
    auto& wheel = shown.wheel;
    wheel.centreColour = juce::Colour (0xff0000ff);
    // Slot 3 is the LFE. It has no dot and tints the centre instead, which the last check reads.
    const float input[8] { 1, 0, 0, 0.02f, 0, 0, 0, 0 };
    wheel.setChannelLevels (input, 6);

    const auto image = paintComponent (wheel);
    const auto lit = wheel.describeSpeaker (0);
    const auto silent = wheel.describeSpeaker (1);
    EXPECT_COLOUR_NEAR (image.getPixelAt ((int) lit.centre.x, (int) lit.centre.y), 0xffffffff);
    EXPECT_COLOUR_NEAR (image.getPixelAt ((int) silent.centre.x, (int) silent.centre.y), 0xff808080);
    // The outline of the silent dot is white.
    auto brightestAbove = 0;
    // A silent dot is 14 across, so its outline lies about 7 above the centre. Looking from 5 to 9
    // and keeping the brightest leaves room for rounding.
    for (int dy = 5; dy <= 9; ++dy)
        brightestAbove = juce::jmax (
            brightestAbove,
            (int) image.getPixelAt ((int) silent.centre.x, (int) (silent.centre.y - (float) dy)).getRed());
    EXPECT_GE (brightestAbove, 0xf0);
    // The LFE lights the centre at brightness 0.4.
    EXPECT_COLOUR_NEAR (image.getPixelAt (200, 200), 0xff000066);
}

TEST (DirectionWheel, RingsFollowColourSizeAndLayoutChanges)
{
    ShownWheel shown (2, 300, 300);
    auto& wheel = shown.wheel;
    // Works out the radius from the wheel's present fields at each call, so the same probe still
    // meets the ring after a change of size. The two speakers of this layout are at 145 and 35
    // degrees, away from the probed spot.
    const auto ringPixel = [&wheel]
    {
        const auto image = paintComponent (wheel);
        // The outermost ring, straight below the centre (no speaker there).
        const auto radius = (wheel.centreDiameter + 2.0f * wheel.ringSpacing * (float) wheel.ringCount) * 0.5f;
        return image.getPixelAt (wheel.getWidth() / 2, (int) std::round ((float) wheel.getHeight() / 2 + radius));
    };

    // Anti-aliasing leaves the stroke's middle row a little short of opaque.
    EXPECT_TRUE (near (ringPixel(), juce::Colour (0xffffa500), 8));
    // The field is written directly and nothing else is called, so the next paint has to notice
    // the new colour by itself.
    wheel.ringColour = juce::Colour (0xff0000ff);
    EXPECT_TRUE (near (ringPixel(), juce::Colour (0xff0000ff), 8));
    wheel.setSize (200, 200);
    EXPECT_TRUE (near (ringPixel(), juce::Colour (0xff0000ff), 8));
    EXPECT_EQ (paintComponent (wheel).getWidth(), 200);
}

TEST (DirectionWheel, RepeatedFramesDrawWhatTheFirstDrew)
{
    // Dots that look the same frame after frame are copied from stored
    // pictures: every frame must still show what painting them afresh shows,
    // over the page beneath, and a change of colour must show at once.
    const auto paintOver = [] (DirectionWheel& wheel)
    {
        // The image is filled with an opaque page colour, since halos are partly transparent and
        // their result depends on what lies beneath.
        juce::Image image (juce::Image::ARGB, wheel.getWidth(), wheel.getHeight(), false);
        image.clear (image.getBounds(), juce::Colour (0xff1e1e1e));
        juce::Graphics g (image);
        wheel.paintEntireComponent (g, true);
        return image;
    };
    const auto largestDifference = [] (const juce::Image& a, const juce::Image& b)
    {
        // Keeps the largest difference in a single channel, so one misplaced dot cannot be lost in
        // an average. Alpha is left out because the page is opaque.
        auto largest = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
            {
                const auto p = a.getPixelAt (x, y), q = b.getPixelAt (x, y);
                largest = juce::jmax (largest, std::abs (p.getRed() - q.getRed()),
                                      std::abs (p.getGreen() - q.getGreen()), std::abs (p.getBlue() - q.getBlue()));
            }
        return largest;
    };

    // The theme is a global, set before the wheel is styled so that the result does not depend on
    // earlier tests.
    currentUITheme = UIThemes::dark;
    ShownWheel shown (8, 400, 400);
    auto& wheel = shown.wheel;
    styleQuenorDirectionWheel (wheel);
    // The styling comes after the wheel got its size, so the layout is worked out once more by
    // hand with the styled values.
    wheel.resized();
    // Full, partial and silent speakers (input 4 and 5 are drawn at the rear).
    const float input[8] { 1, 0.02f, 0, 0, 0.5f, 0.03f, 1, 0 };
    wheel.setChannelLevels (input, 8);

    // A stored halo is composed of its eight layers before it meets the page:
    // that rounds a little differently (a few steps in 255), where a dot off
    // by a pixel or a missing ring would differ by a hundred.
    const auto fresh = paintOver (wheel);
    // Several frames are compared, because a stored picture may come into use only after the
    // first.
    for (int frame = 0; frame < 3; ++frame)
        EXPECT_LE (largestDifference (fresh, paintOver (wheel)), 4) << "frame " << frame;

    const auto silent = wheel.describeSpeaker (2);
    ASSERT_FALSE (silent.lit);
    // The colours are plain fields, so no setter can announce the change. The loop then checks
    // both the frame right after it and later ones, which would show a picture kept from the old
    // colours.
    wheel.inactiveColour = juce::Colour (0xffff0000);
    wheel.activeColour = juce::Colour (0xff00ff00);
    for (int frame = 0; frame < 3; ++frame)
    {
        const auto image = paintOver (wheel);
        EXPECT_COLOUR_NEAR (image.getPixelAt ((int) silent.centre.x, (int) silent.centre.y), 0xffff0000);
        const auto lit = wheel.describeSpeaker (0);
        EXPECT_COLOUR_NEAR (image.getPixelAt ((int) lit.centre.x, (int) lit.centre.y), 0xff00ff00);
    }
    currentUITheme = UIThemes::dark;
}

TEST (SurroundConfigButton, DressedButtonsShowEveryLayoutsSpeakers)
{
    for (const auto channels : { 2, 6, 8 })
    {
        SurroundConfigButton button ("layout");
        styleQuenorSurroundButton (button);
        button.setSize (140, 140);
        // Passing false fills the levels, so the dots light up without any sound being sent to the
        // wheel.
        button.wheel.setChannelLayout (channels, false);
        EXPECT_NEAR (button.wheel.getAlpha(), 0.33f, 0.01f) << "dimmed while not chosen";
        // The layout's channels less the LFE: 6 gives 5 and 8 gives 7, while 2 has no LFE to leave
        // out.
        const auto expected = channels == 2 ? 2u : channels == 6 ? 5u : 7u;
        ASSERT_EQ (button.wheel.getSpeakerPositions().size(), expected);
        for (size_t i = 0; i < expected; ++i)
            EXPECT_TRUE (button.wheel.describeSpeaker (i).lit) << channels << " position " << i;
    }
}

TEST (SurroundConfigButton, SmallWheelShowsItsLayoutOnOneHighlightedRing)
{
    SurroundConfigButton button ("5.1");
    button.setSize (120, 120);
    button.wheel.setChannelLayout (6, false);

    // The wheel keeps 17 clear on each side: 120 - 34 = 86. Its centre is therefore at 43 within
    // itself and at 60 within the button.
    EXPECT_EQ (button.wheel.getBounds(), juce::Rectangle<int> (17, 17, 86, 86));
    EXPECT_EQ (button.wheel.highlightedRing, 1);
    bool clicks = true, childClicks = true;
    button.wheel.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks);
    for (size_t i = 0; i < 5; ++i)
    {
        const auto drawing = button.wheel.describeSpeaker (i);
        EXPECT_TRUE (drawing.lit) << i;
        EXPECT_FLOAT_EQ (drawing.diameter, 20.0f) << i;
        // There is one ring, and the dots sit on it, half a pixel inside its radius.
        EXPECT_NEAR (drawing.centre.getDistanceFrom ({ 43, 43 }), button.wheel.ringSpacing - 0.5f, 1e-3f) << i;
    }

    // The single ring is drawn in the highlight colour.
    button.wheel.highlightColour = juce::Colour (0xffff0000);
    button.ringNormalColour = juce::Colour (0xffff0000);
    const auto image = paintComponent (button);
    const auto ringRadius = button.wheel.ringSpacing;
    // Straight below the button's centre by the ring's radius, a spot where this layout has no
    // speaker.
    EXPECT_COLOUR_NEAR (image.getPixelAt (60, (int) (60 + ringRadius)), 0xffff0000);
}

TEST (SurroundConfigButton, StateDecidesOutlineFillAndOpacity)
{
    SurroundConfigButton button ("7.1");
    button.setSize (100, 60);
    button.outlineNormalColour = juce::Colour (0xff0000ff);
    button.outlineToggledColour = juce::Colour (0xff00ff00);
    button.wheelAlphaOff = 0.25f;
    button.wheelAlphaOn = 0.75f;

    // No notification is sent, yet the wheel's opacity and the outline must follow. They therefore
    // hang on the button's state and not on its click handlers.
    button.setToggleState (true, juce::dontSendNotification);
    EXPECT_NEAR (button.wheel.getAlpha(), 0.75f, 0.01f);
    auto image = paintComponent (button);
    EXPECT_COLOUR_NEAR (image.getPixelAt (50, 2), 0xff00ff00);

    button.setToggleState (false, juce::dontSendNotification);
    EXPECT_NEAR (button.wheel.getAlpha(), 0.25f, 0.01f);
    image = paintComponent (button);
    EXPECT_COLOUR_NEAR (image.getPixelAt (50, 2), 0xff0000ff);

    // A disabled button is drawn at 0.6 with the hover background.
    button.setEnabled (false);
    EXPECT_NEAR (button.getAlpha(), 0.6f, 0.01f);
    button.fillOverColour = juce::Colour (0xffff0000);
    // The 0.6 belongs to the component as a whole. The picture shows the hover colour at full
    // strength, so the paint helper leaves that opacity out.
    image = paintComponent (button);
    EXPECT_COLOUR_NEAR (image.getPixelAt (10, 30), 0xffff0000);
    button.setEnabled (true);
    EXPECT_FLOAT_EQ (button.getAlpha(), 1.0f);
}

} // namespace ambiro
