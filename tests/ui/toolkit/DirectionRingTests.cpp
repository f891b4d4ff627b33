// The direction ring's segments, decibel window, opacity and level history.

#include "tests/ui/toolkit/LookTestSupport.h"
#include "ui/toolkit/DirectionRing.h"

#include <cmath>

namespace ambiro
{
using namespace test;

// A level counts in decibels, with silence set at -100, and a segment is drawn when that value
// lies within the window, edges included. The alpha is the opacity times 255, rounded: 0.65 gives
// 165.75 and so 166, and 0.15 gives 38.
TEST (DirectionRing, SegmentFillFollowsLevelWindowAndOpacity)
{
    struct Case
    {
        float level, minDb, maxDb;
        bool bypass;
        float opacity;
        int alpha; ///< -1: not drawn
    };
    const std::vector<Case> cases {
        { 0.0f, 0, 0, false, 1.0f, -1 },       // silence is -100 dB: outside [0, 0]
        { 0.0f, 0, 0, true, 1.0f, 38 },        // bypassed: drawn at 0.15
        { 1.0f, 0, 0, false, 1.0f, 255 },      // 0 dB sits on both edges
        { 1.0f, 0, 0, false, 0.6f, 153 },      // opacity scales the alpha
        { 0.05f, -30, -20, false, 1.0f, 166 }, // -26 dB inside, opacity 0.65
        { 0.05f, -25, 0, false, 1.0f, -1 },    // -26 dB below the window
        { 0.05f, -40, -27, false, 1.0f, -1 },  // and above it
        { 0.0f, -100, -50, false, 1.0f, 38 },  // -100 dB on the lower edge
    };

    for (const auto& c : cases)
    {
        DirectionRing ring;
        ring.levels[0] = c.level;
        ring.minDb = c.minDb;
        ring.maxDb = c.maxDb;
        ring.bypassWindow = c.bypass;
        ring.opacity = c.opacity;
        // The result is empty when the segment is not to be drawn, so it must be tested before it
        // is read.
        const auto fill = ring.segmentFill (0);
        if (c.alpha < 0)
        {
            EXPECT_FALSE (fill.has_value()) << c.level << " in [" << c.minDb << ", " << c.maxDb << "]";
            continue;
        }
        {
            ASSERT_TRUE (fill.has_value()) << c.level;
            EXPECT_EQ (fill->getAlpha(), c.alpha) << c.level;
            // Forcing the alpha to full compares the colour by itself; the alpha has its own check
            // above.
            EXPECT_EQ (fill->withAlpha ((juce::uint8) 255), juce::Colour (0xffffffff));
        }
    }
}

TEST (DirectionRing, SegmentsSitWhereTheirSpeakersAre)
{
    DirectionRing ring;
    ring.setSize (175, 175);
    ring.setVisible (true);

    // Both sizes agree with taking 8 off each side length, stopping at zero, and then 1 more: 175
    // gives 167 - 1 = 166, while 5 and 3 both give 0 - 1 = -1.
    EXPECT_EQ (DirectionRing::segmentArea (175, 175), juce::Rectangle<float> (4.5f, 4.5f, 166, 166));
    EXPECT_EQ (DirectionRing::segmentArea (5, 3), juce::Rectangle<float> (4.5f, 4.5f, -1, -1));

    // Drawn angle = pi x n degrees, clockwise from twelve o'clock.
    const float drawnMiddles[7] { -53.41f, 53.41f, 0.0f, -103.67f, 103.67f, -153.94f, 153.94f };
    const auto centre = juce::Point<float> (87.5f, 87.5f);
    const auto& paths = ring.getSegmentPaths();

    for (size_t i = 0; i < 7; ++i)
    {
        // Entries 2i and 2i + 1 are the start and end of segment i, and the scale turns them into
        // drawn angles. The expected middles are 0 and 17, 33 and 49 times pi, for example 17 x
        // 3.1416 = 53.41.
        const auto middle = (ring.segmentAngles[2 * i] + ring.segmentAngles[2 * i + 1]) * 0.5f * ring.angleScale;
        EXPECT_NEAR (juce::radiansToDegrees (middle), drawnMiddles[i], 0.01f) << i;

        // A point in the middle of the ring's width at that angle lies inside
        // the segment; the same point nearer the centre does not.
        const auto outer = 83.0f, inner = outer * 0.86f;
        // The ring lies between the radii 71.38 and 83, so this point is at 77.19 and the next one
        // at 68.38, 3 inside the inner edge.
        const auto onRing = centre.getPointOnCircumference ((outer + inner) * 0.5f, middle);
        const auto within = centre.getPointOnCircumference (inner - 3.0f, middle);
        EXPECT_TRUE (paths[i].contains (onRing)) << i;
        EXPECT_FALSE (paths[i].contains (within)) << i;
    }
}

TEST (DirectionRing, PaintsOnlyTheSoundingDirections)
{
    DirectionRing ring;
    ring.setSize (175, 175);
    ring.setVisible (true);
    ring.segmentColour = juce::Colour (0xffff0000);
    // Eight levels feed seven segments, because slot 3 has none. Slots after it therefore move
    // down by one: slot 5 lights segment 4, whose middle is at 103.67 degrees.
    ring.levels[5] = 1.0f; // side right
    ring.levels[3] = 1.0f; // the LFE lights nothing

    const auto image = paintComponent (ring);
    const auto centre = juce::Point<float> (87.5f, 87.5f);
    // Halfway across the ring's width, since its inner edge is at 0.86 of the radius and (1 +
    // 0.86) / 2 = 0.93.
    const auto radius = 83.0f * 0.93f;
    const auto at = [&] (float degreesClockwise)
    { return centre.getPointOnCircumference (radius, juce::degreesToRadians (degreesClockwise)).toInt(); };

    EXPECT_COLOUR_NEAR (image.getPixelAt (at (103.67f).x, at (103.67f).y), 0xffff0000);
    for (const auto dark : { 0.0f, -103.67f, 53.41f, 153.94f, 180.0f })
        EXPECT_EQ (image.getPixelAt (at (dark).x, at (dark).y).getAlpha(), 0) << dark;
}

TEST (DirectionRing, HistoryAveragesRecentPeaksWithoutTheLfe)
{
    DirectionRing ring;
    EXPECT_FLOAT_EQ (ring.updateHistory(), -100.0f);

    // A call stores the current peak and returns the average of what is stored, in decibels. A
    // full LFE level must still store silence.
    ring.levels = { 0, 0, 0, 1.0f, 0, 0, 0, 0 };
    EXPECT_FLOAT_EQ (ring.updateHistory(), -100.0f) << "the LFE never enters the peak";

    // The peak is the largest level, 0.4, not a sum. The stored levels are averaged before the
    // change to decibels: 0.1333 gives about -17.5 dB, where averaging decibel values would come
    // out near -69.
    ring.levels = { 0.2f, 0.1f, 0, 0, 0, 0, 0, 0.4f };
    // History 0.4, 0, 0: average 0.1333.
    EXPECT_NEAR (ring.updateHistory(), 20.0f * std::log10 (0.4f / 3.0f), 1e-3f);
    EXPECT_EQ (ring.historyCount, 3);
}

TEST (DirectionRing, HistoryStopsGrowingAtItsLimitAndClearResetsEverything)
{
    DirectionRing ring;
    ring.levels[0] = 0.5f;
    for (int i = 0; i < 18001; ++i)
        ring.updateHistory();
    EXPECT_EQ (ring.getHistorySize(), 18001u);

    // The oldest values drop out: after a full history of silence the average is silence.
    ring.levels[0] = 0.0f;
    // After these 18000 calls one loud value is left of the 18001 stored. The call below pushes it
    // out, which is why the average reaches silence there.
    for (int i = 0; i < 18000; ++i)
        ring.updateHistory();
    EXPECT_EQ (ring.getHistorySize(), 18001u);
    EXPECT_NEAR (ring.updateHistory(), -100.0f, 1e-3f);
    EXPECT_EQ (ring.getHistorySize(), 18001u);

    // Fields are moved off zero first, so that the checks after clear() show it reset them.
    ring.levels[1] = 0.3f;
    ring.minDb = -20.0f;
    ring.maxDb = 1.0f;
    ring.clear();
    EXPECT_EQ (ring.getHistorySize(), 0u);
    EXPECT_EQ (ring.historyCount, 0);
    EXPECT_EQ (ring.levels, (std::array<float, 8> {}));
    EXPECT_EQ (ring.minDb, 0.0f);
    EXPECT_EQ (ring.maxDb, 0.0f);
}

TEST (DirectionRing, HidingClears)
{
    DirectionRing ring;
    ring.setSize (100, 100);
    ring.setVisible (true);
    ring.levels[0] = 0.7f;
    ring.updateHistory();
    ring.setVisible (false);
    EXPECT_EQ (ring.levels[0], 0.0f);
    EXPECT_EQ (ring.getHistorySize(), 0u);
    EXPECT_TRUE (ring.isAlwaysOnTop());
    // Both start as the opposite of what is expected, so the values checked must have come from
    // the call.
    bool clicks = true, childClicks = false;
    ring.getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks);
    EXPECT_TRUE (childClicks);
}

} // namespace ambiro
