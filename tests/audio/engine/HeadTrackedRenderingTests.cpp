// The engine's rendering stage with the program's own head tracker: the
// tracking library (the fake one beside this program) reports the head's
// yaw, and the rendered scene turns by it.

#include "audio/engine/EngineStages.h"
#include "audio/hrtf/HeadRotationPanner.h"
#include "tests/audio/hrtf/HrtfTestSupport.h"
#include "tests/headtracking/HeadTrackingTestSupport.h"

#include <BinaryData.h>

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

    /** The first block a fresh engine renders for an impulse on one channel of 7.1. */
    juce::AudioBuffer<float> renderImpulse (int channel, bool settleFirst)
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
            stages.render (input, output, 8);
        }

        input.clear();
        output.clear();
        input.setSample (channel, 0, 1.0f);
        stages.render (input, output, 8);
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

} // namespace ambiro::test
