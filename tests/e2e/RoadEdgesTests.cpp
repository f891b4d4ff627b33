// The registered player's road at its edges, with the real program on a
// private sound server: an HRTF file that cannot be read, the headphones in
// use going away, and every real output going away.

#include "tests/e2e/ProgramFixtures.h"
#include "tests/e2e/RunningProgram.h"
#include "tests/platform/Pactl.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace ambiro
{
namespace
{
using namespace test;

const juce::File program { AMBIRO_PROGRAM };

/** Clicks an alert's one button with the mouse: centred, above the bottom edge. */
void clickAlertButton (const juce::String& window)
{
    const auto bounds = windowBoundsOf (window);
    runTool ({ "xdotool", "mousemove", juce::String (bounds.getCentreX()), juce::String (bounds.getBottom() - 28), "click",
           "1" });
}

/** The program's shown windows other than the main one (620 x 617). */
juce::StringArray shownAlerts (pid_t pid)
{
    juce::StringArray alerts;

    for (const auto& window : shownWindowsOf (pid))
        if (windowBoundsOf (window).getWidth() != 620)
            alerts.add (window);

    return alerts;
}

/** Every sink of a test before goes: each test starts on a server with none. */
void unloadAllNullSinks()
{
    for (const auto& line : juce::StringArray::fromLines (pactl ({ "list", "short", "modules" })))
        if (line.contains ("module-null-sink"))
            pactl ({ "unload-module", line.upToFirstOccurrenceOf ("\t", false, false) });
}

struct Session
{
    Session() : home (makeUniqueTempFolder ("ambiro-edges")), dataFolder (dataFolderUnder (home)) { }

    ~Session()
    {
        ambiro.reset();
        home.deleteRecursively();
    }

    juce::File logFile() const { return dataFolder.getChildFile ("ambiro_log.txt"); }

    /** Starts the program; the virtual device's sink once it is the default
        and the window painted, else empty.
    */
    juce::String start()
    {
        ambiro = std::make_unique<RunningProgram> (program, home);
        const auto virtualSink = waitForVirtualDefault ("phones_one", 30000);
        return waitForFileText (logFile(), "[FIRST PAINT]", 20000) ? virtualSink : juce::String();
    }

    juce::File home, dataFolder;
    std::unique_ptr<RunningProgram> ambiro;
};

/** Counts the milliseconds of a stereo recording in which the left ear
    carries sound and the right ear is silent.
*/
std::pair<int, int> loudLeftAndSilentRight (const juce::MemoryBlock& data)
{
    const auto* samples = static_cast<const float*> (data.getData());
    const auto frames = (int) (data.getSize() / (2 * sizeof (float)));
    int loud = 0, silentRight = 0;

    for (int start = 0; start + 48 <= frames; start += 48)
    {
        double sums[2] {};

        for (int i = start; i < start + 48; ++i)
            for (int ch = 0; ch < 2; ++ch)
                sums[ch] += (double) samples[2 * i + ch] * samples[2 * i + ch];

        if (std::sqrt (sums[0] / 48.0) > 0.01)
        {
            ++loud;

            if (std::sqrt (sums[1] / 48.0) < 1.0e-5)
                ++silentRight;
        }
    }

    return { loud, silentRight };
}
} // namespace

TEST (RoadEdges, UnreadableHrtfShowsOneClickableAlertAndPlaysTheDownmix)
{
    ASSERT_TRUE (realSofa.existsAsFile());
    unloadAllNullSinks();
    ASSERT_GE (loadNullSink ("phones_one", "Headphones One", 2), 0);
    pactl ({ "set-default-sink", "phones_one" });

    // The user's HRTF file ends half-way.
    Session session;
    juce::MemoryBlock sofa;
    ASSERT_TRUE (realSofa.loadFileAsData (sofa));
    const auto truncated = session.home.getChildFile ("truncated.sofa");
    ASSERT_TRUE (truncated.replaceWithData (sofa.getData(), sofa.getSize() / 3));
    ASSERT_TRUE (writeRegisteredUser (session.dataFolder, {}, truncated));

    ASSERT_TRUE (session.start().isNotEmpty());
    auto& ambiro = *session.ambiro;
    const auto pid = ambiro.getProcessId();

    // One alert, and the mouse closes it.
    juce::StringArray alerts;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! (alerts = shownAlerts (pid)).isEmpty(); }, 15000));
    pumpMessages (2000);
    alerts = shownAlerts (pid);
    EXPECT_EQ (alerts.size(), 1) << alerts.joinIntoString (" ");
    saveScreenScreenshot ("road-edges-hrtf-alert");
    clickAlertButton (alerts[alerts.size() - 1]);
    EXPECT_TRUE (pumpMessagesUntil ([&] { return shownAlerts (pid).isEmpty(); }, 5000)) << "the click closed it";
    pumpMessages (1500);
    EXPECT_TRUE (shownAlerts (pid).isEmpty()) << "no second alert follows";

    // Games still sound, in both ears, and the ribbon says why nothing is spatial.
    MonitorRecording recording ("phones_one");
    playNoiseIntoSink (2, 3.0);
    const auto levels = channelRms (recording.stop());
    const auto left = levels[0], right = levels[1];
    EXPECT_GT (left, 0.005f);
    EXPECT_GT (right, 0.005f);
    saveScreenScreenshot ("road-edges-hrtf-ribbon");
    EXPECT_TRUE (session.logFile().loadFileAsString().contains ("No HRTF set can render"));

    ambiro.requestQuit();
    EXPECT_EQ (ambiro.waitForExit (20000), 0);
}

TEST (RoadEdges, HeadphonesGoingAwayNeverSendTheUnrenderedMixToTheOtherPair)
{
    unloadAllNullSinks();
    const auto phonesOne = loadNullSink ("phones_one", "Headphones One", 2);
    ASSERT_GE (phonesOne, 0);
    ASSERT_GE (loadNullSink ("phones_two", "Headphones Two", 2), 0);
    pactl ({ "set-default-sink", "phones_one" });

    Session session;
    ASSERT_TRUE (writeRegisteredUser (session.dataFolder));
    const auto virtualSink = session.start();
    ASSERT_TRUE (virtualSink.isNotEmpty());
    auto& ambiro = *session.ambiro;
    pumpMessages (2500);

    // A front-left stream plays while the headphones in use go away: on the
    // other pair, the right ear always hears the rendered front-left too.
    MonitorRecording recording ("phones_two");
    NoisePlayer noise (0, 8.0, virtualSink);
    pumpMessages (1500);
    pactl ({ "unload-module", juce::String (phonesOne) });
    pumpMessages (5000);
    const auto [loud, silentRight] = loudLeftAndSilentRight (recording.stopAndTakeSamples());

    EXPECT_GT (loud, 500) << "the sound moved to the other headphones";
    EXPECT_EQ (silentRight, 0) << "milliseconds of the plain down-mix (right ear silent)";
    EXPECT_EQ (getDefaultSinkName(), virtualSink);

    ambiro.requestQuit();
    EXPECT_EQ (ambiro.waitForExit (20000), 0);
}

TEST (RoadEdges, NoDevicesQuitLeavesTheDefaultToTheNextRealOutput)
{
    unloadAllNullSinks();
    const auto phonesOne = loadNullSink ("phones_one", "Headphones One", 2);
    ASSERT_GE (phonesOne, 0);
    pactl ({ "set-default-sink", "phones_one" });

    Session session;
    ASSERT_TRUE (writeRegisteredUser (session.dataFolder));
    ASSERT_TRUE (session.start().isNotEmpty());
    auto& ambiro = *session.ambiro;
    pumpMessages (2000);

    // Every real output goes: the program says so, and quits on OK.
    pactl ({ "unload-module", juce::String (phonesOne) });
    juce::StringArray alerts;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! (alerts = shownAlerts (ambiro.getProcessId())).isEmpty(); }, 15000));
    saveScreenScreenshot ("road-edges-no-devices");
    clickAlertButton (alerts[0]);
    EXPECT_EQ (ambiro.waitForExit (20000), 0);

    // The first real output to appear is the default.
    ASSERT_GE (loadNullSink ("phones_two", "Headphones Two", 2), 0);
    EXPECT_TRUE (pumpMessagesUntil ([] { return getDefaultSinkName() == "phones_two"; }, 5000))
        << "the default is " << getDefaultSinkName();
}

} // namespace ambiro
