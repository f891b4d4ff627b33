// The program as a registered user starts it: it reaches the home screen,
// which enables the virtual device; games' 7.1 sound played into the
// system's default sink comes out binaural on the headphones; quitting gives
// the default back.

#include "core/StateFile.h"
#include "core/StateKeys.h"
#include "tests/e2e/ProgramFixtures.h"
#include "tests/e2e/RunningProgram.h"
#include "tests/platform/Pactl.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <iostream>
#include <unistd.h>

namespace ambiro
{
namespace
{
namespace K = StateKeys;

/** Noise on one channel of a 7.1 stream, played into the default sink. */
void playNoiseIntoDefaultSink (int channel, double seconds)
{
    auto sound = test::makeSurroundNoise (seconds, false);
    for (int ch = 0; ch < sound.getNumChannels(); ++ch)
        if (ch != channel)
            sound.clear (ch, 0, sound.getNumSamples());
        else
            sound.applyGain (ch, 0, sound.getNumSamples(), 1.73f); // 0.17 RMS

    test::SurroundPlayer player (sound);
    test::pumpMessagesUntil ([&] { return ! player.isPlaying(); }, 15000);
}

TEST (HomeStartup, RegisteredUserHearsGamesBinaurallyAndQuittingRestoresTheDefault)
{
    ASSERT_GE (test::loadNullSink ("phones_one", "Headphones One", 2), 0);
    test::pactl ({ "set-default-sink", "phones_one" });

    const auto home = test::makeUniqueTempFolder ("ambiro-home");
    const auto dataFolder = test::dataFolderUnder (home);
    ASSERT_TRUE (test::writeRegisteredUser (dataFolder));

    test::RunningProgram ambiro (juce::File (AMBIRO_PROGRAM), home);

    // The home screen enables the virtual device, which becomes the default.
    juce::String virtualSink;
    ASSERT_TRUE (test::pumpMessagesUntil (
        [&]
        {
            const auto name = test::getDefaultSinkName();

            if (name == "phones_one" || name.isEmpty() || test::getSinkField (name, "Channel Map").isEmpty())
                return false;

            virtualSink = name;
            return true;
        },
        30000))
        << "the default is still " << test::getDefaultSinkName();
    EXPECT_TRUE (test::getSinkField (virtualSink, "Channel Map").contains ("side-right")) << virtualSink;

    // Let the engine open the headphones and load the user's HRTF.
    ASSERT_TRUE (test::waitForFileText (dataFolder.getChildFile ("ambiro_log.txt"), "[FIRST PAINT]", 20000));
    test::pumpMessages (2500);
    test::saveScreenScreenshot ("home-registered-user");

    test::MonitorRecording recording ("phones_one");
    playNoiseIntoDefaultSink (0, 3.0);
    const auto levels = test::channelRms (recording.stop());
    const auto left = levels[0], right = levels[1];
    std::cout << "ear levels (RMS): left " << left << ", right " << right << std::endl;

    EXPECT_GT (left, 0.005f) << "the left ear hears the front-left speaker";
    EXPECT_GT (right, 0.0005f) << "the right ear hears it too, later and quieter";
    EXPECT_GT (left, 1.5f * right) << left << " " << right;

    ambiro.requestQuit();
    EXPECT_EQ (ambiro.waitForExit (20000), 0);
    EXPECT_EQ (test::getDefaultSinkName(), "phones_one") << "quitting gives the previous default back";

    const auto load = loadStateFile (dataFolder.getChildFile ("ambiro.dat"));
    ASSERT_EQ (load.status, StateFileLoadResult::Status::loaded) << load.problem;
    EXPECT_EQ ((int) load.tree[K::ViewState], 1);

    home.deleteRecursively();
}

/** The process's CPU time so far, in seconds (user and system), and how
    often its message thread (the process's first) has woken up.
*/
struct Usage
{
    double cpuSeconds = 0.0;
    std::int64_t messageThreadWakes = 0;

    static Usage of (pid_t pid)
    {
        Usage u;
        const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", {});
        u.cpuSeconds = (double) (fields[12].getLargeIntValue() + fields[13].getLargeIntValue())
                       / (double) ::sysconf (_SC_CLK_TCK);

        const auto status = juce::File ("/proc/" + juce::String (pid) + "/task/" + juce::String (pid) + "/status");
        for (const auto& line : juce::StringArray::fromLines (status.loadFileAsString()))
            if (line.contains ("ctxt_switches:"))
                u.messageThreadWakes += line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

        return u;
    }
};

/** CPU share (percent of a core) and message-thread wake-ups per second over the seconds given. */
std::pair<double, double> idleOver (pid_t pid, int seconds)
{
    const auto start = Usage::of (pid);
    const auto startWall = juce::Time::getMillisecondCounterHiRes();
    juce::Thread::sleep (seconds * 1000);
    const auto wall = (juce::Time::getMillisecondCounterHiRes() - startWall) / 1000.0;
    const auto end = Usage::of (pid);
    return { 100.0 * (end.cpuSeconds - start.cpuSeconds) / wall,
             (double) (end.messageThreadWakes - start.messageThreadWakes) / wall };
}

TEST (HomeStartup, IdleCostShownAndHidden)
{
    // A figure for scripts/bench (scripts/bench-idle), not a test of the
    // ordinary suite: it takes two minutes and what it measures depends on
    // the machine.
    const auto seconds = juce::SystemStats::getEnvironmentVariable ("AMBIRO_IDLE_SECONDS", {}).getIntValue();
    if (seconds <= 0)
        GTEST_SKIP() << "run by scripts/bench-idle";

    ASSERT_GE (test::loadNullSink ("phones_one", "Headphones One", 2), 0);
    test::pactl ({ "set-default-sink", "phones_one" });

    // A player who has seen the home screen's tour before.
    const auto home = test::makeUniqueTempFolder ("ambiro-idle");
    const auto dataFolder = test::dataFolderUnder (home);
    ASSERT_TRUE (test::writeRegisteredUser (dataFolder,
                                            [] (juce::ValueTree& saved, juce::DynamicObject&)
                                            {
                                                saved.setProperty (K::ShowHomeViewTutorial, false, nullptr);
                                                saved.setProperty (K::HeadTrackingTutorialSeen, true, nullptr);
                                            }));

    test::RunningProgram ambiro (juce::File (AMBIRO_PROGRAM), home);
    const auto pid = ambiro.getProcessId();
    ASSERT_TRUE (test::waitForFileText (dataFolder.getChildFile ("ambiro_log.txt"), "[FIRST PAINT]", 30000));

    juce::StringArray windows;
    ASSERT_TRUE (test::pumpMessagesUntil (
        [&]
        {
            windows = juce::StringArray::fromLines (
                test::runTool ({ "xdotool", "search", "--onlyvisible", "--pid", juce::String (pid) }));
            windows.removeEmptyStrings();
            return windows.size() == 1;
        },
        10000));

    // The engine opens the headphones and loads the HRTF; then nothing plays.
    test::pumpMessages (5000);
    const auto [shownShare, shownWakes] = idleOver (pid, seconds);
    std::cout << "[ FIGURE   ] shown: " << juce::String (shownShare, 2) << " % of a core, "
              << juce::String (shownWakes, 0) << " message-thread wake-ups a second" << std::endl;
    test::saveScreenScreenshot ("idle-registered-user");

    // The close button (top right) hides the window.
    test::runTool ({ "xdotool", "mousemove", "--window", windows[0], "594", "22", "click", "1" });
    ASSERT_TRUE (test::pumpMessagesUntil (
        [&] {
            return test::runTool ({ "xdotool", "search", "--onlyvisible", "--pid", juce::String (pid) }).isEmpty();
        },
        5000));
    test::pumpMessages (2000);
    const auto [hiddenShare, hiddenWakes] = idleOver (pid, seconds);

    std::cout << "[ FIGURE   ] idle CPU of a registered user's program over " << seconds << " s, no sound: shown "
              << juce::String (shownShare, 2) << " % of a core (" << juce::String (shownWakes, 0)
              << " message-thread wake-ups a second), hidden " << juce::String (hiddenShare, 2) << " % ("
              << juce::String (hiddenWakes, 0) << " a second)";
    if (shownWakes > hiddenWakes + 1.0)
        std::cout << "; each wake-up the shown window adds costs about "
                  << juce::String (1.0e4 * (shownShare - hiddenShare) / (shownWakes - hiddenWakes), 0) << " us";
    std::cout << std::endl;

    ambiro.requestQuit();
    EXPECT_EQ (ambiro.waitForExit (20000), 0);
    home.deleteRecursively();
}

} // namespace
} // namespace ambiro
