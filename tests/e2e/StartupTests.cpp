// Start-up, hand-over and quit of the real program on a private X display.

#include "core/StateFile.h"
#include "core/StateKeys.h"
#include "tests/e2e/RunningProgram.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace ambiro
{
namespace
{
const juce::File program { AMBIRO_PROGRAM };

// A throwaway home folder for one test. Each test declares it before its RunningProgram objects,
// so C++ destroys those first and the folder is deleted last; keep that order.
struct Home
{
    Home() : folder (test::makeUniqueTempFolder ("ambiro-e2e")) { }

    ~Home() { folder.deleteRecursively(); }

    // Only names the path. The tests that plant a state file before the start create this folder
    // themselves.
    juce::File dataFolder() const { return folder.getChildFile ("Ambiro for Parvane"); }
    juce::File stateFile() const { return dataFolder().getChildFile ("ambiro.dat"); }
    // Reads the file anew on each call, so a copy kept in a variable does not see lines written
    // later.
    juce::String log() const { return dataFolder().getChildFile ("ambiro_log.txt").loadFileAsString(); }

    bool waitForLog (const juce::String& text, int timeoutMs = 20000) const
    {
        return test::waitForFileText (dataFolder().getChildFile ("ambiro_log.txt"), text, timeoutMs);
    }

    juce::File folder;
};

// Counts case-sensitively and lets matches overlap, because the search resumes one character after
// the last hit: "aa" is found twice in "aaa", at 0 and at 1.
int countOf (const juce::String& text, const juce::String& part)
{
    int count = 0;

    for (int at = text.indexOf (part); at >= 0; at = text.indexOf (at + 1, part))
        ++count;

    return count;
}
} // namespace

TEST (Startup, FirstStartShowsTheWelcomeScreenAndQuittingSaves)
{
    Home home;
    test::RunningProgram ambiro (program, home.folder);

    ASSERT_TRUE (home.waitForLog ("[LOADED DATA FROM FILE]"));
    juce::Thread::sleep (1500); // let the window map before the picture is taken
    test::saveScreenScreenshot ("startup-first-start");

    ambiro.requestQuit();
    EXPECT_EQ (ambiro.waitForExit (20000), 0);
    // The whole output is compared, so one more printed line fails the test. The version here is a
    // literal, while the log check below takes it from AMBIRO_VERSION_STRING.
    EXPECT_EQ (ambiro.readOutput(), "QXAWD2.0.2\n");

    const auto log = home.log();
    EXPECT_TRUE (log.contains ("[START] QXAWD-" AMBIRO_VERSION_STRING "\nLinux (Desktop)\nLinux"));
    EXPECT_TRUE (log.contains ("[CLOSE] "));
    EXPECT_EQ (countOf (log, "[SAVING DATA]"), 2); // once on the quit request, once at shutdown

    // The teardown is logged: the engine stops, then the services, and the
    // log closes last.
    const auto engineStopped = log.indexOf ("[AUDIOENGINE] The engine stopped");
    const auto servicesStopped = log.indexOf ("[SHUTDOWN] Services stopped");
    // A line missing from the log has index -1, which is never greater than another index, so
    // these three checks fail on an absent line as well as on a wrong order.
    EXPECT_GT (engineStopped, log.lastIndexOf ("[SAVING DATA]")) << log;
    EXPECT_GT (servicesStopped, engineStopped) << log;
    EXPECT_GT (log.lastIndexOf ("[CLOSE] "), servicesStopped) << log;

    const auto load = loadStateFile (home.stateFile());
    ASSERT_EQ (load.status, StateFileLoadResult::Status::loaded) << load.problem;
    EXPECT_EQ ((int) load.tree[StateKeys::ViewState], 9);
    EXPECT_EQ ((int) load.tree[StateKeys::PrevViewState], 0);
    EXPECT_EQ (load.tree[StateKeys::LastActiveViewState].toString(), "FTUI_WELCOME");
    EXPECT_FALSE ((bool) load.tree[StateKeys::FirstRegistrationComplete]);
    EXPECT_FALSE ((bool) load.tree[StateKeys::ShowHeadTrackingTutorial]);
    EXPECT_TRUE ((bool) load.tree[StateKeys::HeadTrackingTutorialSeen]);
    // Asked with hasProperty because a missing property, read and cast, would look the same as a
    // stored 0 or false.
    EXPECT_FALSE (load.tree.hasProperty (StateKeys::PreGainBoost));
}

TEST (Startup, SecondStartHandsOverAndExits)
{
    Home home;
    test::RunningProgram first (program, home.folder);
    ASSERT_TRUE (home.waitForLog ("[LOADED DATA FROM FILE]"));

    // Shares the first program's home folder, and so its log. Nothing asks this one to quit: it
    // has to exit by itself.
    test::RunningProgram second (program, home.folder);
    EXPECT_EQ (second.waitForExit (15000), 0);
    EXPECT_EQ (second.readOutput(), ""); // it never started up
    EXPECT_TRUE (home.waitForLog ("[ANOTHER INSTANCE STARTED]", 5000));
    EXPECT_TRUE (first.isRunning());
    // Counted after the second program has exited, so it can add no more lines. "[ANOTHER INSTANCE
    // STARTED]" does not match, since its "START" has no bracket directly before it.
    EXPECT_EQ (countOf (home.log(), "[START]"), 1);

    first.requestQuit();
    EXPECT_EQ (first.waitForExit (20000), 0);
}

TEST (Startup, CorruptStateFileIsKeptAsideAndDefaultsAreUsed)
{
    Home home;
    // The program has not run yet, so the folder has to be made before the fixture can be copied
    // in.
    home.dataFolder().createDirectory();
    const auto fixture = test::getFixtureFolder().getChildFile ("app/ambiro_truncated.dat");
    ASSERT_TRUE (fixture.copyFileTo (home.stateFile()));

    test::RunningProgram ambiro (program, home.folder);
    ASSERT_TRUE (home.waitForLog ("[LOADED DATA FROM FILE]"));
    ambiro.requestQuit();
    EXPECT_EQ (ambiro.waitForExit (20000), 0);

    const auto bad = home.dataFolder().getChildFile ("ambiro.dat.bad");
    EXPECT_TRUE (bad.hasIdenticalContentTo (fixture));
    EXPECT_TRUE (home.log().contains ("[STATE FILE REFUSED]"));

    // The planted file was truncated, so a load that succeeds here reads a state file the program
    // wrote anew.
    const auto load = loadStateFile (home.stateFile());
    ASSERT_EQ (load.status, StateFileLoadResult::Status::loaded) << load.problem;
    EXPECT_EQ ((int) load.tree[StateKeys::ViewState], 9);
    EXPECT_FALSE (load.tree.hasProperty (StateKeys::UserArray));
}

// Plants a state file that is readable as a whole but holds two usable settings, two integers at
// the 32-bit maximum and a user list whose JSON breaks off.
TEST (Startup, BrokenUserListAndOutOfRangeValuesKeepTheOtherSettings)
{
    Home home;
    home.dataFolder().createDirectory();

    juce::ValueTree saved { StateKeys::root };
    saved.setProperty (StateKeys::FirstRegistrationComplete, true, nullptr);
    saved.setProperty (StateKeys::EQMid, 2.0, nullptr);
    saved.setProperty (StateKeys::SonarHotKey, "alt + 5", nullptr);
    saved.setProperty (StateKeys::BufferSize, 2147483647, nullptr);
    saved.setProperty (StateKeys::AmbiroLevel, 2147483647, nullptr);
    saved.setProperty (StateKeys::JSON_UserArray, "[ { \"user_id\": ", nullptr);
    juce::MemoryOutputStream bytes;
    saved.writeToStream (bytes);
    ASSERT_TRUE (home.stateFile().replaceWithData (bytes.getData(), bytes.getDataSize()));
    // Taken before the program starts, because quitting saves over this file.
    const auto original = home.stateFile().loadFileAsString();

    test::RunningProgram ambiro (program, home.folder);
    ASSERT_TRUE (home.waitForLog ("[LOADED DATA FROM FILE]"));
    ambiro.requestQuit();
    EXPECT_EQ (ambiro.waitForExit (20000), 0);

    const auto log = home.log();
    EXPECT_TRUE (log.contains ("[SAVED USER LIST REFUSED] ")) << log;
    // Exactly two: BufferSize and AmbiroLevel. A third would mean that a usable setting was
    // refused too.
    EXPECT_EQ (countOf (log, "[SAVED VALUE OUT OF RANGE] "), 2) << log;
    EXPECT_TRUE (log.contains ("[SAVED VALUE OUT OF RANGE] BufferSize = 2147483647")) << log;
    EXPECT_TRUE (home.dataFolder().getChildFile ("ambiro.dat.bad").loadFileAsString() == original);

    // The settings survive; the refused values are back at their start values.
    const auto load = loadStateFile (home.stateFile());
    ASSERT_EQ (load.status, StateFileLoadResult::Status::loaded) << load.problem;
    EXPECT_DOUBLE_EQ ((double) load.tree[StateKeys::EQMid], 2.0);
    EXPECT_EQ (load.tree[StateKeys::SonarHotKey].toString(), "alt + 5");
    EXPECT_EQ ((int) load.tree[StateKeys::BufferSize], 2048);
    // Back to 0, not cut down to the nearest allowed value.
    EXPECT_EQ ((int) load.tree[StateKeys::AmbiroLevel], 0);
    // The broken text was saved under JSON_UserArray; a list that had been accepted would show
    // under UserArray.
    EXPECT_FALSE (load.tree.hasProperty (StateKeys::UserArray));
    // The same view as after a first start, although FirstRegistrationComplete was saved as true.
    EXPECT_EQ ((int) load.tree[StateKeys::ViewState], 9);
}

} // namespace ambiro
