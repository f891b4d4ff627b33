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
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ambiro::test
{
namespace
{
const juce::File program { AMBIRO_PROGRAM };
constexpr int runsPerSignal = 20;

/** A registered user's home on headphones of their own; its data folder. */
juce::File prepareRegisteredHome (const juce::File& home, const juce::String& sink)
{
    EXPECT_GE (loadNullSink (sink, "Headphones " + sink, 2), 0);
    pactl ({ "set-default-sink", sink });

    const auto dataFolder = dataFolderUnder (home);
    EXPECT_TRUE (writeRegisteredUser (dataFolder));
    return dataFolder;
}

/** After a quit: the state file loads and the session's log ends with CLOSE. */
void expectCleanEnd (const juce::File& dataFolder)
{
    const auto load = loadStateFile (dataFolder.getChildFile ("ambiro.dat"));
    EXPECT_EQ (load.status, StateFileLoadResult::Status::loaded) << load.problem;

    auto lines = juce::StringArray::fromLines (dataFolder.getChildFile ("ambiro_log.txt").loadFileAsString());
    lines.removeEmptyStrings();
    EXPECT_TRUE (lines[lines.size() - 1].contains ("[CLOSE]")) << lines[lines.size() - 1];
}
} // namespace

TEST (QuitSignals, EveryQuitBySignalExitsCleanlyAndLeavesALoadableStateFile)
{
    const auto home = makeUniqueTempFolder ("ambiro-quit");
    const auto dataFolder = prepareRegisteredHome (home, "phones_quit");
    ASSERT_FALSE (HasFailure());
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

            expectCleanEnd (dataFolder);

            if (HasFatalFailure())
                break;
        }
    }

    EXPECT_EQ (runs, 2 * runsPerSignal);
    home.deleteRecursively();
}

/** A display of its own for the program (Xvfb with openbox), which the test
    can stop as a terminal's Ctrl+C stops it with the program.
*/
class PrivateDisplay
{
public:
    PrivateDisplay() : number (juce::String (300 + (int) (::getpid() % 600)))
    {
        const auto socket = juce::File ("/tmp/.X11-unix/X" + number);
        std::vector<std::string> arguments { "Xvfb", ":" + number.toStdString(), "-screen", "0", "1280x800x24",
                                             "-nolisten", "tcp", "-noreset" };
        std::vector<char*> argv;
        for (auto& a : arguments)
            argv.push_back (a.data());
        argv.push_back (nullptr);

        if (::posix_spawnp (&serverPid, "Xvfb", nullptr, nullptr, argv.data(), environ) != 0)
            serverPid = -1;

        ready = serverPid > 0 && pumpMessagesUntil ([&socket] { return socket.exists(); }, 10000);

        const ScopedDisplay scoped (*this);
        ready = ready && windowManager.start (juce::StringArray { "openbox" }, 0);
        pumpMessagesUntil (
            [] { return runCommand ({ "xprop", "-root", "_NET_SUPPORTING_WM_CHECK" }).contains ("window id"); }, 10000);
    }

    ~PrivateDisplay()
    {
        windowManager.kill();

        if (serverPid > 0)
        {
            ::kill (serverPid, SIGKILL);
            ::waitpid (serverPid, nullptr, 0);
        }
    }

    /** Stops the display server the way Ctrl+C does. */
    void interrupt() const
    {
        if (serverPid > 0)
            ::kill (serverPid, SIGINT);
    }

    /** Points DISPLAY at this display while it lives. */
    struct ScopedDisplay
    {
        explicit ScopedDisplay (const PrivateDisplay& d) : previous (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}))
        {
            ::setenv ("DISPLAY", (":" + d.number).toRawUTF8(), 1);
        }
        ~ScopedDisplay() { ::setenv ("DISPLAY", previous.toRawUTF8(), 1); }
        juce::String previous;
    };

    const juce::String number;
    bool ready = false;

private:
    pid_t serverPid = -1;
    juce::ChildProcess windowManager;
};

// Ctrl+C in the terminal that started the program (scripts/run starts a
// private Xvfb when there is no display) stops the display server too: the
// program loses its X connection while it quits.
TEST (QuitSignals, CtrlCThatAlsoStopsTheDisplayServerStillQuitsCleanly)
{
    const auto home = makeUniqueTempFolder ("ambiro-ctrl-c");
    const auto dataFolder = prepareRegisteredHome (home, "phones_ctrl_c");
    ASSERT_FALSE (HasFailure());

    for (int run = 0; run < 5; ++run)
    {
        SCOPED_TRACE ("run " + std::to_string (run));
        PrivateDisplay display;
        ASSERT_TRUE (display.ready);

        std::unique_ptr<RunningProgram> ambiro;
        {
            const PrivateDisplay::ScopedDisplay scoped (display);
            ambiro = std::make_unique<RunningProgram> (program, home);
        }

        ASSERT_TRUE (waitForFileText (dataFolder.getChildFile ("ambiro_log.txt"), "[FIRST PAINT]", 30000));
        juce::Thread::sleep (500 + 700 * run);

        display.interrupt();
        ambiro->sendSignal (SIGINT);
        const auto code = ambiro->waitForExit (30000);

        EXPECT_EQ (ambiro->getTerminatingSignal(), 0) << "the program died by a signal";
        EXPECT_EQ (code, 0) << ambiro->readOutput();

        expectCleanEnd (dataFolder);
        dataFolder.getChildFile ("ambiro_log.txt").deleteFile();
    }

    home.deleteRecursively();
}

} // namespace ambiro::test
