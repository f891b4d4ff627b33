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
#include <map>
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

/** CPU time (user and system, seconds) and wake-ups (context switches) of
    each thread of a process so far, by thread id, with the thread's name.
*/
struct ThreadUsage
{
    juce::String name;
    double cpuSeconds = 0.0;
    std::int64_t wakes = 0;
};

std::map<juce::String, ThreadUsage> usageOf (pid_t pid)
{
    std::map<juce::String, ThreadUsage> usage;
    const auto tasks = juce::File ("/proc/" + juce::String (pid) + "/task");

    for (const auto& task : tasks.findChildFiles (juce::File::findDirectories, false))
    {
        ThreadUsage u;
        const auto stat = task.getChildFile ("stat").loadFileAsString();
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", {});
        u.name = stat.fromFirstOccurrenceOf ("(", false, false).upToLastOccurrenceOf (")", false, false);
        u.cpuSeconds = (double) (fields[12].getLargeIntValue() + fields[13].getLargeIntValue())
                       / (double) ::sysconf (_SC_CLK_TCK);

        for (const auto& line : juce::StringArray::fromLines (task.getChildFile ("status").loadFileAsString()))
            if (line.contains ("ctxt_switches:"))
                u.wakes += line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

        usage[task.getFileName()] = u;
    }

    return usage;
}

/** The idle cost over some seconds: the whole process's share of a core,
    its message thread's wake-ups a second, and each busy thread's share and
    wake-ups.
*/
struct IdleCost
{
    double share = 0.0, messageThreadWakes = 0.0;
    juce::String threads;
};

IdleCost idleOver (pid_t pid, int seconds)
{
    const auto start = usageOf (pid);
    const auto startWall = juce::Time::getMillisecondCounterHiRes();
    juce::Thread::sleep (seconds * 1000);
    const auto wall = (juce::Time::getMillisecondCounterHiRes() - startWall) / 1000.0;
    const auto end = usageOf (pid);

    IdleCost cost;
    std::map<juce::String, std::pair<double, double>> byName;

    for (const auto& [tid, u] : end)
    {
        const auto found = start.find (tid);
        const auto before = found != start.end() ? found->second : ThreadUsage {};
        const auto share = 100.0 * (u.cpuSeconds - before.cpuSeconds) / wall;
        const auto wakes = (double) (u.wakes - before.wakes) / wall;
        cost.share += share;

        if (tid == juce::String (pid))
            cost.messageThreadWakes = wakes;

        auto& entry = byName[tid == juce::String (pid) ? juce::String ("message thread") : u.name];
        entry.first += share;
        entry.second += wakes;
    }

    for (const auto& [name, figures] : byName)
        if (figures.first >= 0.05 || figures.second >= 1.0)
            cost.threads << "\n[ FIGURE   ]     " << name << ": " << juce::String (figures.first, 2) << " %, "
                         << juce::String (juce::roundToInt (figures.second)) << " wake-ups a second";

    return cost;
}

void reportIdle (const char* state, const IdleCost& cost)
{
    std::cout << "[ FIGURE   ] " << state << ": " << juce::String (cost.share, 2) << " % of a core, "
              << juce::String (juce::roundToInt (cost.messageThreadWakes))
              << " message-thread wake-ups a second; by thread:" << cost.threads << std::endl;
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
    const auto shown = idleOver (pid, seconds);
    reportIdle ("shown", shown);
    test::saveScreenScreenshot ("idle-registered-user");

    const auto closeWindow = [&]
    {
        test::runTool ({ "xdotool", "mousemove", "--window", windows[0], "594", "22", "click", "1" });
        // (Hidden into a tray, the window is gone; its icon is a window of ours.)
        return test::pumpMessagesUntil (
            [&] {
                return ! test::runTool ({ "xwininfo", "-id", windows[0] }).contains ("IsViewable");
            },
            5000);
    };

    // With no tray to hide into, the close button minimises: the native
    // window stays, with its frame timer.
    ASSERT_TRUE (closeWindow());
    test::pumpMessages (2000);
    const auto minimised = idleOver (pid, seconds);
    reportIdle ("minimised", minimised);

    // With a tray, the close button hides the window into it: no native window.
    juce::ChildProcess tray;
    ASSERT_TRUE (tray.start (juce::StringArray { "trayer", "--edge", "top", "--align", "right" }, 0));
    test::pumpMessages (5000); // the icon docks (the program looks for a tray every 2 s)
    test::runTool ({ "xdotool", "windowactivate", "--sync", windows[0] });
    test::pumpMessages (1000);
    ASSERT_TRUE (closeWindow());
    test::pumpMessages (2000);
    const auto hidden = idleOver (pid, seconds);
    reportIdle ("hidden into the tray", hidden);

    std::cout << "[ FIGURE   ] idle CPU of a registered user's program over " << seconds << " s, no sound: shown "
              << juce::String (shown.share, 2) << " % of a core ("
              << juce::String (juce::roundToInt (shown.messageThreadWakes))
              << " message-thread wake-ups a second), minimised " << juce::String (minimised.share, 2) << " % ("
              << juce::String (juce::roundToInt (minimised.messageThreadWakes)) << "), hidden "
              << juce::String (hidden.share, 2) << " % (" << juce::String (juce::roundToInt (hidden.messageThreadWakes))
              << " a second)";
    // What a wake-up costs is only measurable where showing the window adds
    // both wake-ups and CPU time; otherwise the figure would be noise.
    const auto addedWakes = shown.messageThreadWakes - hidden.messageThreadWakes;
    const auto addedShare = shown.share - hidden.share;
    if (addedWakes > 1.0 && addedShare > 0.0)
        std::cout << "; each wake-up the shown window adds costs about "
                  << juce::String (juce::roundToInt (1.0e4 * addedShare / addedWakes)) << " us";
    else
        std::cout << "; showing the window adds no measurable cost over hiding it (" << juce::String (addedShare, 2)
                  << " % of a core, " << juce::String (juce::roundToInt (addedWakes)) << " wake-ups a second)";
    std::cout << std::endl;

    tray.kill();
    ambiro.requestQuit();
    EXPECT_EQ (ambiro.waitForExit (20000), 0);
    home.deleteRecursively();
}

} // namespace
} // namespace ambiro
