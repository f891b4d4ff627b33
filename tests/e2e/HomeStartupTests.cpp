// The program as a registered user starts it: it reaches the home screen,
// which enables the virtual device; games' 7.1 sound played into the
// system's default sink comes out binaural on the headphones; quitting gives
// the default back.

#include "core/AppPaths.h"
#include "core/StateFile.h"
#include "core/StateKeys.h"
#include "tests/e2e/RegisteredHome.h"
#include "tests/e2e/RunningProgram.h"
#include "tests/platform/Pactl.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <iostream>

namespace ambiro
{
namespace
{
namespace K = StateKeys;
using namespace test;

TEST (HomeStartup, RegisteredUserHearsGamesBinaurallyAndQuittingRestoresTheDefault)
{
    ASSERT_TRUE (realSofa.existsAsFile());
    ASSERT_GE (test::loadNullSink ("phones_one", "Headphones One", 2), 0);
    test::pactl ({ "set-default-sink", "phones_one" });

    const auto home = test::makeUniqueTempFolder ("ambiro-home");
    const auto dataFolder = dataFolderUnder (home);
    ASSERT_TRUE (writeRegisteredUser (dataFolder));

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

    MonitorRecording recording ("phones_one");
    playNoiseIntoSink (0, 3.0);
    const auto [left, right] = recording.stop();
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

} // namespace
} // namespace ambiro
