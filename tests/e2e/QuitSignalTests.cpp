// The real program, with a registered user and sound playing, quit by SIGINT
// (Ctrl+C in a terminal) and by SIGTERM (a desktop session ending) at random
// moments of its start-up and run: it always exits with status 0, its log
// closes, and the state file it leaves loads.

#include "core/StateFile.h"
#include "tests/e2e/ProgramFixtures.h"
#include "tests/e2e/RunningProgram.h"
#include "tests/platform/Pactl.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <iostream>
#include <random>

namespace ambiro::test
{
namespace
{
const juce::File program { AMBIRO_PROGRAM };
constexpr int runsPerSignal = 20;
} // namespace

TEST (QuitSignals, EveryQuitBySignalExitsCleanlyAndLeavesALoadableStateFile)
{
    ASSERT_GE (loadNullSink ("phones_quit", "Headphones Quit", 2), 0);
    pactl ({ "set-default-sink", "phones_quit" });

    const auto home = makeUniqueTempFolder ("ambiro-quit");
    const auto dataFolder = dataFolderUnder (home);
    ASSERT_TRUE (writeRegisteredUser (dataFolder));
    const auto noise = makeSurroundNoise (6.0, false);

    const auto seed = std::random_device {}();
    std::cout << "random seed " << seed << std::endl;
    std::mt19937 random (seed);
    std::uniform_int_distribution<int> moment (500, 5000);

    int runs = 0;

    for (const auto signalNumber : { SIGINT, SIGTERM })
    {
        for (int run = 0; run < runsPerSignal; ++run)
        {
            const auto delayMs = moment (random);
            SCOPED_TRACE ((signalNumber == SIGINT ? "SIGINT" : "SIGTERM") + std::string (" after ")
                          + std::to_string (delayMs) + " ms, run " + std::to_string (run));

            RunningProgram ambiro (program, home);
            ASSERT_GT (ambiro.getProcessId(), 0);
            SurroundPlayer player (noise);

            juce::Thread::sleep (delayMs);
            ambiro.sendSignal (signalNumber);
            const auto code = ambiro.waitForExit (30000);
            player.stop();
            ++runs;

            EXPECT_EQ (ambiro.getTerminatingSignal(), 0) << "the program died by a signal";
            EXPECT_EQ (code, 0) << ambiro.readOutput();

            const auto load = loadStateFile (dataFolder.getChildFile ("ambiro.dat"));
            EXPECT_EQ (load.status, StateFileLoadResult::Status::loaded) << load.problem;

            // Each session's log ends with its CLOSE line.
            auto lines = juce::StringArray::fromLines (dataFolder.getChildFile ("ambiro_log.txt").loadFileAsString());
            lines.removeEmptyStrings();
            EXPECT_TRUE (lines[lines.size() - 1].contains ("[CLOSE]")) << lines[lines.size() - 1];

            if (HasFatalFailure())
                break;
        }
    }

    EXPECT_EQ (runs, 2 * runsPerSignal);
    home.deleteRecursively();
}

} // namespace ambiro::test
