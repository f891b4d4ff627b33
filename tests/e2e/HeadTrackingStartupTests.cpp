// The real program's start with no tracking library (the normal case), with
// a broken one and with a working one beside it, on a private X display.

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
const juce::File fakeLibrary { AMBIRO_FAKE_GAZELINK };

/** A data folder, and a folder the program is installed in (linked, not copied, when it can be). */
struct Installation
{
    Installation() : folder (test::makeUniqueTempFolder ("ambiro-ht")) { }
    ~Installation() { folder.deleteRecursively(); }

    juce::File install()
    {
        const auto bin = folder.getChildFile ("bin");
        bin.createDirectory();

        for (const auto& file :
             program.getParentDirectory().findChildFiles (juce::File::findFiles, false, "libpeakcap*"))
            file.copyFileTo (bin.getChildFile (file.getFileName()));

        const auto installed = bin.getChildFile (program.getFileName());

        if (link (program.getFullPathName().toRawUTF8(), installed.getFullPathName().toRawUTF8()) != 0)
            program.copyFileTo (installed);

        installed.setExecutePermission (true);
        return installed;
    }

    juce::File logFile() const { return folder.getChildFile ("Ambiro for Parvane").getChildFile ("ambiro_log.txt"); }

    bool waitForLog (const juce::String& text) const { return test::waitForFileText (logFile(), text, 20000); }

    juce::File folder;
};

/** True when a window with exactly that title is on the display within the time. */
bool windowAppears (const juce::String& title, int timeoutMs)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

    do
    {
        juce::ChildProcess search;

        if (search.start (juce::StringArray { "xdotool", "search", "--name", "^" + title + "$" })
            && search.readAllProcessOutput().trim().isNotEmpty())
            return true;

        juce::Thread::sleep (100);
    } while (juce::Time::getMillisecondCounter() < deadline);

    return false;
}

void quit (test::RunningProgram& ambiro)
{
    ambiro.requestQuit();
    EXPECT_EQ (ambiro.waitForExit (20000), 0);
}
} // namespace

TEST (HeadTrackingStartup, NoLibraryIsLoggedWithoutAnAlert)
{
    Installation home;
    test::RunningProgram ambiro (program, home.folder);

    ASSERT_TRUE (home.waitForLog ("[HEAD TRACKING NOT AVAILABLE] no libGazelink.so beside the program"));
    EXPECT_FALSE (windowAppears ("Missing data files", 2000));
    EXPECT_FALSE (windowAppears ("Virtual Camera Not Found", 100));
    quit (ambiro);
}

TEST (HeadTrackingStartup, BrokenLibraryBesideTheProgramShowsTheAlert)
{
    Installation home;
    const auto installed = home.install();
    installed.getSiblingFile ("libGazelink.so").replaceWithText ("not a library\n");
    test::RunningProgram ambiro (installed, home.folder);

    ASSERT_TRUE (home.waitForLog ("[HEAD-TRACKING LIBRARY NOT USABLE]"));
    EXPECT_TRUE (windowAppears ("Missing data files", 10000));
    EXPECT_FALSE (windowAppears ("Virtual Camera Not Found", 100));
    juce::Thread::sleep (500);
    test::saveScreenScreenshot ("startup-broken-head-tracking-library");
    quit (ambiro);
}

TEST (HeadTrackingStartup, WorkingLibraryBesideTheProgramIsUsed)
{
    Installation home;
    const auto installed = home.install();
    ASSERT_TRUE (fakeLibrary.copyFileTo (installed.getSiblingFile ("libGazelink.so")));
    test::RunningProgram ambiro (installed, home.folder);

    ASSERT_TRUE (home.waitForLog ("[HEAD TRACKING AVAILABLE] library version 66053"));

    // No v4l2loopback device on a test machine: the virtual camera's notice, and no other.
    EXPECT_TRUE (windowAppears ("Virtual Camera Not Found", 10000));
    EXPECT_FALSE (windowAppears ("Missing data files", 100));
    juce::Thread::sleep (500);
    test::saveScreenScreenshot ("startup-with-head-tracking-library");
    quit (ambiro);
}

} // namespace ambiro
