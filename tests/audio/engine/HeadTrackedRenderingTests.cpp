// The engine's rendering stage with the program's own head tracker: the
// tracking library (the fake one beside this program) reports the head's
// yaw, and the rendered scene turns by it.

#include "audio/engine/EngineStages.h"
#include "audio/hrtf/HeadRotationPanner.h"
#include "tests/audio/hrtf/HrtfTestSupport.h"
#include "tests/headtracking/HeadTrackingTestSupport.h"

#include <BinaryData.h>

#include <map>

namespace ambiro::test
{
namespace
{
constexpr int blockSize = 512;
constexpr double sampleRate = 44100.0;

class HeadTrackedRendering : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (fake.isLoaded()) << getFakeLibrary().getFullPathName();
        fake->reset();

        auto& hrtf = HRTFManager::getInstance();
        hrtf.setState (makeHrtfState (2, 0));
        ASSERT_TRUE (hrtf.loadSofa (getMitSofaFile().getFullPathName()));

        // The program's own manager, bound to the fake library beside this program.
        harness.state.setProperty (StateKeys::GameMode, 2, nullptr);
        harness.state.setProperty (StateKeys::AmbiroLevel, 0, nullptr);
        auto& manager = HeadTrackingManager::getInstance (harness.state, harness.makeServices());
        ASSERT_TRUE (pumpMessagesUntil ([&] { return manager.hasStarted(); }));
        manager.stopTimer();
        ASSERT_TRUE ((bool) harness.state[StateKeys::TEMP_HasHTDependencies]);
    }

    void TearDown() override
    {
        HeadTrackingManager::destroyInstance();
        HRTFManager::getInstance().waitForWorkers();
    }

    /** The first block a fresh engine renders for an impulse on one channel of a layout (7.1 unless given). */
    juce::AudioBuffer<float> renderImpulse (int channel, bool settleFirst, int layout = 8)
    {
        EngineStages stages;
        stages.prepare (sampleRate, blockSize, harness.state);
        juce::AudioBuffer<float> input (8, blockSize), output (2, blockSize);

        if (settleFirst)
        {
            // The first turned block fades in from straight ahead; the LFE is not rendered here.
            input.clear();
            output.clear();
            input.setSample (3, 0, 1.0f);
            stages.render (input, output, layout);
        }

        input.clear();
        output.clear();
        input.setSample (channel, 0, 1.0f);
        stages.render (input, output, layout);
        return output;
    }

    static float maxDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        float difference = 0.0f;

        for (int ear = 0; ear < 2; ++ear)
            for (int t = 0; t < blockSize; ++t)
                difference = std::max (difference, std::abs (a.getSample (ear, t) - b.getSample (ear, t)));

        return difference;
    }

    FakeGazelink fake { getFakeLibrary() };
    ManagerHarness harness { HeadTrackerLibrary::getDefaultFolder(), {} };
};
} // namespace

TEST_F (HeadTrackedRendering, FrontLeftFollowsThePanningTableWithTheHeadTurned90Degrees)
{
    const auto table
        = HeadRotationPanner::parseGainTable (BinaryData::VbapGains7p1_txt, (size_t) BinaryData::VbapGains7p1_txtSize);
    // Left front (-30) seen from a head turned 90 degrees: row 60, between the
    // right front speaker (entry 1, channel 1) and the right side one (entry 6, channel 7).
    const auto gainFront = table[60][1];
    const auto gainSide = table[60][6];
    ASSERT_GT (gainFront, 0.1f);
    ASSERT_GT (gainSide, 0.1f);

    // Head tracking off: each speaker sounds from its own direction.
    ASSERT_FALSE (HeadTrackingManager::getInstance().isTrackingActive());
    fake->yaw = 90.0f;
    const auto frontLeft = renderImpulse (0, false);
    const auto frontRight = renderImpulse (1, false);
    const auto sideRight = renderImpulse (7, false);

    // On: the library's yaw of 90 degrees turns the scene.
    harness.state.setProperty (StateKeys::DoHeadTracking, true, nullptr);
    ASSERT_TRUE (HeadTrackingManager::getInstance().isTrackingActive());
    const auto pollsBefore = fake->orientationCalls.load();
    const auto turned = renderImpulse (0, true);
    EXPECT_GE (fake->orientationCalls.load() - pollsBefore, 3) << "once when built, once per block";

    juce::AudioBuffer<float> expected (2, blockSize);
    expected.clear();

    for (int ear = 0; ear < 2; ++ear)
    {
        expected.addFrom (ear, 0, frontRight, ear, 0, blockSize, gainFront);
        expected.addFrom (ear, 0, sideRight, ear, 0, blockSize, gainSide);
    }

    const auto peak = expected.getMagnitude (0, blockSize);
    ASSERT_GT (peak, 0.0f);
    EXPECT_LT (maxDifference (turned, expected), 1.0e-4f * peak);
    EXPECT_GT (maxDifference (turned, frontLeft), 0.1f * peak) << "the audio turns with the head";

    // Straight ahead again: the front-left speaker is where it was.
    fake->yaw = 0.0f;
    EXPECT_LT (maxDifference (renderImpulse (0, true), frontLeft), 1.0e-4f * peak);
}

// Every layout the tracker turns: stereo, 5.1 and 7.1, straight ahead and
// with the head turned 90 degrees. Each channel's impulse must come out as the
// speakers that enclose its turned direction would play it, with the panning
// gains worked out by hand (a direction midway between two speakers feeds both
// with 1/sqrt 2; one on a speaker feeds that speaker alone). A 5.1 surround
// pair sounds from the side speakers.
TEST_F (HeadTrackedRendering, EveryLayoutTurnsEachChannelToItsExpectedDirection)
{
    constexpr float half = 0.70710678f;
    struct Feed
    {
        int speaker; // channel of the 7.1 layout whose direction it sounds from
        float gain;
    };
    struct Case
    {
        int layout, channel;
        float yaw;
        std::vector<Feed> feeds;
    };

    // Azimuths of the 7.1 speakers: 0 -30, 1 30, 2 0, 4 -150, 5 150, 6 -90, 7 90.
    const Case cases[] = {
        { 2, 0, 0.0f, { { 0, 1.0f } } },
        { 2, 1, 0.0f, { { 1, 1.0f } } },
        { 2, 0, 90.0f, { { 1, half }, { 7, half } } }, // -30 turns to 60
        { 2, 1, 90.0f, { { 7, half }, { 5, half } } }, //  30 turns to 120
        { 6, 0, 0.0f, { { 0, 1.0f } } },
        { 6, 1, 0.0f, { { 1, 1.0f } } },
        { 6, 2, 0.0f, { { 2, 1.0f } } },
        { 6, 4, 0.0f, { { 6, 1.0f } } }, // the surround pair on the sides
        { 6, 5, 0.0f, { { 7, 1.0f } } },
        { 6, 0, 90.0f, { { 1, half }, { 7, half } } },
        { 6, 1, 90.0f, { { 7, half }, { 5, half } } },
        { 6, 2, 90.0f, { { 7, 1.0f } } },              //   0 turns to 90
        { 6, 4, 90.0f, { { 2, 1.0f } } },              // -90 turns to 0
        { 6, 5, 90.0f, { { 4, half }, { 5, half } } }, //  90 turns to 180
        { 8, 2, 0.0f, { { 2, 1.0f } } },
        { 8, 4, 0.0f, { { 4, 1.0f } } },
        { 8, 7, 0.0f, { { 7, 1.0f } } },
        { 8, 4, 90.0f, { { 6, half }, { 0, half } } }, // -150 turns to -60
        { 8, 5, 90.0f, { { 4, half }, { 6, half } } }, //  150 turns to 240
        { 8, 6, 90.0f, { { 2, 1.0f } } },
        { 8, 7, 90.0f, { { 4, half }, { 5, half } } },
    };

    // Each speaker's own sound, head tracking off.
    ASSERT_FALSE (HeadTrackingManager::getInstance().isTrackingActive());
    std::map<int, juce::AudioBuffer<float>> speakers;
    for (const int speaker : { 0, 1, 2, 4, 5, 6, 7 })
        speakers[speaker] = renderImpulse (speaker, false);

    harness.state.setProperty (StateKeys::DoHeadTracking, true, nullptr);
    ASSERT_TRUE (HeadTrackingManager::getInstance().isTrackingActive());

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "layout " << c.layout << ", channel " << c.channel << ", yaw " << c.yaw);
        fake->yaw = c.yaw;
        const auto turned = renderImpulse (c.channel, true, c.layout);

        juce::AudioBuffer<float> expected (2, blockSize);
        expected.clear();
        for (const auto& feed : c.feeds)
            for (int ear = 0; ear < 2; ++ear)
                expected.addFrom (ear, 0, speakers[feed.speaker], ear, 0, blockSize, feed.gain);

        const auto peak = expected.getMagnitude (0, blockSize);
        ASSERT_GT (peak, 0.0f);
        EXPECT_LT (maxDifference (turned, expected), 1.0e-4f * peak);
    }
}

} // namespace ambiro::test
