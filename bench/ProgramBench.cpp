// The real program as a registered player runs it, on a private sound server
// and X display (the benchmark starts both for itself):
// - gaps per minute of the rendered road (a game's 7.1 stream through the
//   program to the headphones) beside a direct client with the buffer of the
//   program's output, both at once, at rest and with stress-ng on every core,
//   with the engine's own misses per stage from its log.
// Figures only: on a shared machine they vary from run to run. What the
// program costs while idle is measured in one place, scripts/bench-idle.

#include "tests/e2e/PulseStreams.h"
#include "tests/e2e/ProgramFixtures.h"
#include "tests/e2e/RunningProgram.h"
#include "tests/platform/Pactl.h"
#include "tests/support/TestEnvironment.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <unistd.h>

namespace
{
using namespace ambiro::test;

/** The engine's latest misses by stage, as its log last gave them. */
juce::String lastMissLine (const juce::File& log)
{
    const auto text = log.loadFileAsString();
    const auto at = text.lastIndexOf ("misses by stage");
    return at < 0 ? juce::String ("none logged") : text.substring (at).upToFirstOccurrenceOf ("\n", false, false);
}

void reportGaps (const char* phase, const GapWatcher& road, int roadGapsBefore, double roadSecondsBefore,
                 const GapWatcher& direct, int directGapsBefore, double directSecondsBefore)
{
    const auto perMinute = [] (int gaps, double seconds) { return seconds > 0.0 ? 60.0 * gaps / seconds : 0.0; };
    const auto roadGaps = road.getGaps() - roadGapsBefore, directGaps = direct.getGaps() - directGapsBefore;
    const auto roadSeconds = road.getCheckedSeconds() - roadSecondsBefore;
    const auto directSeconds = direct.getCheckedSeconds() - directSecondsBefore;

    std::printf ("gaps %-8s rendered road %3d in %5.1f s = %6.2f per minute; direct client %3d in %5.1f s = %6.2f "
                 "per minute\n",
                 phase, roadGaps, roadSeconds, perMinute (roadGaps, roadSeconds), directGaps, directSeconds,
                 perMinute (directGaps, directSeconds));
}

int runBench()
{
    const auto seconds = juce::jmax (10, juce::SystemStats::getEnvironmentVariable ("AMBIRO_BENCH_ROAD_SECONDS", "60")
                                             .getIntValue());

    if (loadNullSink ("phones_one", "Headphones One", 2) < 0 || loadNullSink ("phones_two", "Headphones Two", 2) < 0)
    {
        std::cerr << "bench_program: no private sound server" << std::endl;
        return 1;
    }

    pactl ({ "set-default-sink", "phones_one" });

    const auto home = makeUniqueTempFolder ("ambiro-bench-home");
    const auto dataFolder = dataFolderUnder (home);

    if (! writeRegisteredUser (dataFolder))
        return 1;

    RunningProgram ambiro (juce::File (AMBIRO_PROGRAM), home);
    const auto virtualSink = waitForVirtualDefault ("phones_one", 30000);
    const auto log = dataFolder.getChildFile ("ambiro_log.txt");

    if (virtualSink.isEmpty() || ! waitForFileText (log, "[FIRST PAINT]", 20000))
    {
        std::cerr << "bench_program: the program did not come up\n" << log.loadFileAsString() << std::endl;
        return 1;
    }

    // Gaps: the game's stream through the program, and a direct client beside it.
    SinePlayer game (virtualSink);
    GapWatcher road ("phones_one");
    SinePlayer direct ("phones_two", 0.06f, 2, 3 * 512);
    GapWatcher directWatch ("phones_two");

    if (! pumpMessagesUntil ([&] { return road.hasSound() && directWatch.hasSound(); }, 15000))
    {
        std::cerr << "bench_program: no sound on the headphones" << std::endl;
        return 1;
    }

    pumpMessages (1500);

    const auto phase = [&] (const char* name, bool loaded)
    {
        const auto roadGaps = road.getGaps(), directGaps = directWatch.getGaps();
        const auto roadSeconds = road.getCheckedSeconds(), directSeconds = directWatch.getCheckedSeconds();
        juce::ChildProcess stress;

        if (loaded)
            stress.start (juce::StringArray { "stress-ng", "--cpu", "0", "--timeout", juce::String (seconds) + "s",
                                              "--quiet" },
                          0);

        pumpMessages (seconds * 1000);
        stress.waitForProcessToFinish (10000);
        reportGaps (name, road, roadGaps, roadSeconds, directWatch, directGaps, directSeconds);
        std::printf ("engine %s: %s\n", name, lastMissLine (log).toRawUTF8());
    };

    phase ("at rest", false);
    phase ("loaded", true);

    ambiro.requestQuit();
    ambiro.waitForExit (20000);
    std::printf ("engine at exit: %s\n", lastMissLine (log).toRawUTF8());
    home.deleteRecursively();
    return 0;
}
} // namespace

int main (int argc, char** argv)
{
    // Its own private sound server and display, through the test wrappers.
    if (std::getenv ("AMBIRO_PULSE_PID") == nullptr)
    {
        const juce::String support (AMBIRO_TEST_SUPPORT_DIR);
        const auto withPulse = support + "/with-pulse", withXvfb = support + "/with-xvfb";
        std::vector<char*> arguments { const_cast<char*> (withPulse.toRawUTF8()),
                                       const_cast<char*> (withXvfb.toRawUTF8()), argv[0], nullptr };
        ::execv (arguments[0], arguments.data());
        std::perror ("bench_program");
        return 1;
    }

    (void) argc;
    ambiro::test::ScopedTestHome testHome;
    juce::ScopedJuceInitialiser_GUI juce;
    return runBench();
}
