/*
 * Checks how a stream of channel levels becomes a detected layout, and when that layout is written
 * to the surround type in the state tree. The tests drive the detector through a simulated clock
 * and level updates, so minutes of playback need no waiting. They compare two results: the layout
 * the detector has recognised, and the state property, which can stay behind it while a hold runs,
 * a test sound plays or detection is off. Time must advance before each update, since the detector
 * reads the clock through a callback.
 */
#include "audio/engine/ChannelDetector.h"

#include "core/StateKeys.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <set>

namespace ambiro
{
namespace
{

class ChannelDetectorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        state.setProperty (StateKeys::DetectAudioConfig, true, nullptr);
        state.setProperty (StateKeys::SurroundType, 2, nullptr);
        state.setProperty (StateKeys::TEMP_TestPlaying, false, nullptr);
        detector.setState (state);
    }

    void sendLevels (std::initializer_list<int> activeChannels, float level = 0.5f)
    {
        float levels[8] {};
        for (auto ch : activeChannels)
            levels[ch] = level;
        set (StateKeys::TEMP_ChannelLevels, juce::MemoryBlock (levels, sizeof (levels)));
    }

    /** Level updates every 70 ms for the given time. */
    void play (std::initializer_list<int> activeChannels, double seconds)
    {
        // For 2.9 seconds this sends 42 updates and moves the clock by 2940 ms, just short of the
        // 3 s decision; a further 0.3 seconds adds 5 updates and crosses it.
        for (double t = 0.0; t < seconds; t += 0.07)
        {
            nowMs += 70;
            sendLevels (activeChannels);
        }
    }

    int surround() const { return state[StateKeys::SurroundType]; }

    /** Writes a key and notifies the detector even when the value is unchanged,
        as a stream of identical level updates would reach it.
    */
    void set (const juce::Identifier& key, const juce::var& value)
    {
        state.setProperty (key, value, nullptr);
        detector.valueTreePropertyChanged (state, key);
    }

    std::int64_t nowMs = 1'000'000;
    ChannelDetector detector { [this] { return nowMs; } };
    juce::ValueTree state { StateKeys::root };
};

TEST (ChannelDetectorLayout, ClassifiesActiveChannelSets)
{
    struct Case
    {
        std::set<int> active;
        int layout;
    };

    const Case cases[] = {
        { { 0, 1 }, 2 },
        { { 2 }, 2 },
        { { 0, 1, 2 }, 6 },
        { { 0, 1, 4, 5 }, 6 },
        { { 0, 1, 6, 7 }, 6 },
        { { 0, 1, 3 }, 6 },
        { { 4, 6 }, 8 },
        { { 0, 1, 2, 3, 4, 5, 6, 7 }, 8 },
        { {}, 2 },
    };

    for (const auto& c : cases)
    {
        std::array<bool, 8> active {};
        for (auto ch : c.active)
            active[(size_t) ch] = true;
        EXPECT_EQ (ChannelDetector::classifyLayout (active), c.layout)
            << "case with " << c.active.size() << " channels";
    }
}

TEST_F (ChannelDetectorTest, UpgradesAtFirstDecisionAndOnlyAfterHold)
{
    state.setProperty (StateKeys::SurroundType, 4, nullptr);
    play ({ 0, 1, 6, 7 }, 2.9);
    EXPECT_EQ (surround(), 4) << "no decision before 3 s";
    play ({ 0, 1, 6, 7 }, 0.3);
    EXPECT_EQ (surround(), 6);

    play ({ 0, 1, 2, 3, 4, 5, 6, 7 }, 3.3);
    EXPECT_EQ (surround(), 8) << "richer layout at the first decision";

    play ({ 0, 1, 6, 7 }, 170.0);
    EXPECT_EQ (surround(), 8) << "poorer layout waits for the hold";
    play ({ 0, 1, 6, 7 }, 20.0);
    EXPECT_EQ (surround(), 6);
}

TEST_F (ChannelDetectorTest, NeverSwitchesToStereo)
{
    state.setProperty (StateKeys::SurroundType, 8, nullptr);
    // 200 s is longer than the roughly 190 s after which a poorer layout 6 is accepted in the test
    // above, so the hold cannot explain the unchanged 8.
    play ({ 0, 1 }, 200.0);
    EXPECT_EQ (detector.getDetectedLayout(), 2);
    EXPECT_EQ (surround(), 8);
}

TEST_F (ChannelDetectorTest, TestSoundOrDetectionOffWritesNothing)
{
    state.setProperty (StateKeys::TEMP_TestPlaying, true, nullptr);
    play ({ 0, 1, 2, 3, 4, 5, 6, 7 }, 4.0);
    EXPECT_EQ (surround(), 2);

    state.setProperty (StateKeys::TEMP_TestPlaying, false, nullptr);
    set (StateKeys::DetectAudioConfig, false);
    play ({ 0, 1, 2, 3, 4, 5, 6, 7 }, 4.0);
    EXPECT_EQ (detector.getDetectedLayout(), 8) << "detection keeps following the content";
    EXPECT_EQ (surround(), 2);

    // Switching detection back on discards the layout found meanwhile, so a full window has to
    // pass again before anything is written.
    set (StateKeys::DetectAudioConfig, true);
    EXPECT_EQ (detector.getDetectedLayout(), 0);
    play ({ 0, 1, 2, 3, 4, 5, 6, 7 }, 3.2);
    EXPECT_EQ (surround(), 8);
}

TEST_F (ChannelDetectorTest, PauseRestartsTheWindow)
{
    play ({ 0, 1, 2 }, 2.0);
    // Without a restart, the 2 s before this gap would count and the next updates would decide too
    // early. Now 2940 ms after the resumption is still too soon, and 3290 ms is enough.
    nowMs += 4000;
    sendLevels ({ 0, 1, 2 });
    play ({ 0, 1, 2 }, 2.9);
    EXPECT_EQ (surround(), 2) << "the window restarted at the resumption";
    play ({ 0, 1, 2 }, 0.3);
    EXPECT_EQ (surround(), 6);
}

TEST_F (ChannelDetectorTest, SilenceBringsNoDecisionButFirstSignalDecides)
{
    nowMs += 70;
    sendLevels ({ 0, 1, 2, 3, 4, 5, 6, 7 });
    // 60 silent updates cover 4200 ms, more than a window, yet decide nothing. Unlike a pause,
    // they keep the window running, so the next signal decides at once.
    for (int i = 0; i < 60; ++i)
    {
        nowMs += 70;
        sendLevels ({});
    }
    EXPECT_EQ (surround(), 2);
    nowMs += 70;
    sendLevels ({ 0, 1, 2, 3, 4, 5, 6, 7 });
    EXPECT_EQ (surround(), 8);
}

TEST_F (ChannelDetectorTest, NotANumberIsNeitherSilenceNorActivity)
{
    play ({ 0, 1 }, 1.0);
    for (int i = 0; i < 50; ++i)
    {
        nowMs += 70;
        // Had NaN marked channels 4 to 7 as active, the layout would be 8. Together with the first
        // second, these 3500 ms pass the 3 s needed for a decision.
        sendLevels ({ 4, 5, 6, 7 }, std::numeric_limits<float>::quiet_NaN());
    }
    EXPECT_EQ (detector.getDetectedLayout(), 2) << "NaN levels decide without marking channels";
}

TEST_F (ChannelDetectorTest, MalformedLevelsStopTheDetectorForGood)
{
    // Five floats make 20 bytes instead of the 32 of eight channels. The well-formed updates that
    // follow do not revive the detector.
    const float five[5] { 1, 1, 1, 1, 1 };
    set (StateKeys::TEMP_ChannelLevels, juce::MemoryBlock (five, sizeof (five)));
    EXPECT_FALSE (detector.isActive());

    play ({ 0, 1, 2, 3, 4, 5, 6, 7 }, 5.0);
    EXPECT_EQ (surround(), 2);

    set (StateKeys::TEMP_ChannelLevels, "text");
    EXPECT_FALSE (detector.isActive());
}

} // namespace
} // namespace ambiro
