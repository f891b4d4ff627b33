// The real program's main window on the private X display: how soon its
// first frame is painted, what it costs while nothing plays, and a second
// start bringing a hidden window back. The times and shares are printed as
// figures; they are measured on a shared machine and not asserted.
#include "tests/e2e/RunningProgram.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace ambiro
{
namespace
{
const juce::File program { AMBIRO_PROGRAM };

/** The process's CPU time so far, in seconds (user and system). */
double cpuSeconds (pid_t pid)
{
    const auto stat = juce::File ("/proc/" + juce::String (pid) + "/stat").loadFileAsString();
    // The fields after the command name, which is in parentheses.
    const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", {});
    // utime and stime are fields 14 and 15 of the whole line, 12 and 13 here.
    const auto ticks = fields[12].getLargeIntValue() + fields[13].getLargeIntValue();
    return (double) ticks / (double) ::sysconf (_SC_CLK_TCK);
}

/** The share of one core the process used over the given seconds, in percent. */
double idleShare (pid_t pid, int seconds)
{
    const auto startCpu = cpuSeconds (pid);
    const auto startWall = juce::Time::getMillisecondCounterHiRes();
    juce::Thread::sleep (seconds * 1000);
    const auto wall = (juce::Time::getMillisecondCounterHiRes() - startWall) / 1000.0;
    return 100.0 * (cpuSeconds (pid) - startCpu) / wall;
}

struct Home
{
    Home() : folder (test::makeUniqueTempFolder ("ambiro-window")) { }

    ~Home() { folder.deleteRecursively(); }

    juce::File logFile() const { return folder.getChildFile ("Ambiro for Parvane").getChildFile ("ambiro_log.txt"); }

    juce::File folder;
};
} // namespace

TEST (MainWindowProgram, FirstFrameIdleCostAndASecondStartShowingTheHiddenWindow)
{
    Home home;
    test::RunningProgram ambiro (program, home.folder);
    const auto pid = ambiro.getProcessId();

    ASSERT_TRUE (test::waitForFileText (home.logFile(), "[FIRST PAINT] ", 20000)) << home.logFile().loadFileAsString();
    const auto log = home.logFile().loadFileAsString();
    const auto firstPaintMs = log.fromFirstOccurrenceOf ("[FIRST PAINT] ", false, false).getIntValue();
    std::cout << "[ FIGURE   ] first paint " << firstPaintMs << " ms after the START line" << std::endl;
    EXPECT_TRUE (log.indexOf ("[START] ") < log.indexOf ("[FIRST PAINT] "));

    juce::StringArray windows;
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return (windows = test::shownWindowsOf (pid)).size() == 1; }, 10000))
        << windows.joinIntoString (" ");
    EXPECT_EQ (test::windowBoundsOf (windows[0]).getWidth(), 620);
    EXPECT_EQ (test::windowBoundsOf (windows[0]).getHeight(), 617);
    test::saveScreenScreenshot ("program-main-window");

    // Let the start-up settle, then measure what an idle window costs.
    juce::Thread::sleep (2000);
    const auto shownShare = idleShare (pid, 10);

    // The welcome screen's close button (top right) hides the window.
    ASSERT_FALSE (
        test::runTool ({ "xdotool", "mousemove", "--window", windows[0], "594", "22", "click", "1" }).contains ("rror"));
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return test::shownWindowsOf (pid).isEmpty(); }, 5000));
    juce::Thread::sleep (1000);
    const auto hiddenShare = idleShare (pid, 10);

    std::cout << "[ FIGURE   ] idle CPU over 10 s: " << juce::String (shownShare, 2) << " % of a core shown, "
              << juce::String (hiddenShare, 2) << " % hidden (shared machine)" << std::endl;

    // A second start hands over and the hidden window comes back.
    test::RunningProgram second (program, home.folder);
    EXPECT_EQ (second.waitForExit (15000), 0);
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return test::shownWindowsOf (pid).size() == 1; }, 5000));
    EXPECT_TRUE (ambiro.isRunning());

    ambiro.requestQuit();
    EXPECT_EQ (ambiro.waitForExit (20000), 0);
}

} // namespace ambiro
