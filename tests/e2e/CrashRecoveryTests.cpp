// A run that was killed leaves the system default on the virtual device,
// where nobody hears anything. The next start gives it back first.

#include "core/AppPaths.h"
#include "tests/e2e/RunningProgram.h"
#include "tests/platform/Pactl.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace ambiro
{
namespace
{

TEST (CrashRecovery, StartAfterACrashRestoresTheRecordedDefault)
{
    const auto home = test::makeUniqueTempFolder ("ambiro-crash");
    ASSERT_GE (test::loadNullSink ("phones_one", "Headphones One", 2), 0);
    ASSERT_GE (test::loadMarkedVirtualSink ("ambiro_virtual_71"), 0);

    // What the killed run left behind: our sink the default, the previous
    // default recorded in the data folder.
    test::pactl ({ "set-default-sink", "ambiro_virtual_71" });
    ASSERT_EQ (test::getDefaultSinkName(), "ambiro_virtual_71");

    {
        // The program's data folder under that home, as the program finds it.
        const auto previousHome = juce::SystemStats::getEnvironmentVariable ("AMBIRO_HOME", {});
        ::setenv ("AMBIRO_HOME", home.getFullPathName().toRawUTF8(), 1);
        const auto dataFolder = AppPaths::getDataFolder();
        ::setenv ("AMBIRO_HOME", previousHome.toRawUTF8(), 1);
        ASSERT_TRUE (dataFolder.createDirectory());
        ASSERT_TRUE (dataFolder.getChildFile ("previous_default_output.txt").replaceWithText ("phones_one"));
    }

    test::RunningProgram ambiro (juce::File (AMBIRO_PROGRAM), home);
    EXPECT_TRUE (test::pumpMessagesUntil ([] { return test::getDefaultSinkName() == "phones_one"; }, 15000))
        << "the default is " << test::getDefaultSinkName();

    ambiro.requestQuit();
    EXPECT_EQ (ambiro.waitForExit (15000), 0);
    home.deleteRecursively();
}

} // namespace
} // namespace ambiro
