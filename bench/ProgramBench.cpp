// The real program as a registered player runs it, on a private sound server
// and X display (the benchmark starts both for itself):
// - idle CPU with nothing playing, window shown and hidden, with the share of
//   the engine's threads (output and capture) apart;
// - gaps per minute of the rendered road (a game's 7.1 stream through the
//   program to the headphones) beside a direct client with the buffer of the
//   program's output, both at once, at rest and with stress-ng on every core,
//   with the engine's own misses per stage from its log.
// Figures only: on a shared machine they vary from run to run.

#include "tests/e2e/PulseStreams.h"
#include "tests/e2e/RegisteredHome.h"
#include "tests/e2e/RunningProgram.h"
#include "tests/platform/Pactl.h"
#include "tests/support/TestEnvironment.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <map>
#include <unistd.h>

namespace
{
using namespace ambiro::test;

/** CPU seconds (user and system) of every thread of a process, by thread id, with its name. */
std::map<juce::String, std::pair<juce::String, double>> threadTimes (pid_t pid)
{
    std::map<juce::String, std::pair<juce::String, double>> times;
    const auto tasks = juce::File ("/proc/" + juce::String (pid) + "/task");

    for (const auto& task : tasks.findChildFiles (juce::File::findDirectories, false))
    {
        const auto stat = task.getChildFile ("stat").loadFileAsString();
        const auto name = stat.fromFirstOccurrenceOf ("(", false, false).upToLastOccurrenceOf (")", false, false);
        const auto fields = juce::StringArray::fromTokens (stat.fromLastOccurrenceOf (")", false, false), " ", {});
        const auto ticks = fields[12].getLargeIntValue() + fields[13].getLargeIntValue();
        times[task.getFileName()] = { name, (double) ticks / (double) ::sysconf (_SC_CLK_TCK) };
    }

    return times;
}

/** The engine's threads: the output device's and the capture's (and their sound-server loops). */
bool isEngineThread (const juce::String& name)
{
    return name.startsWith ("Ambiro output") || name.startsWith ("Ambiro capture");
}

/** Percent of one core over the seconds: the whole program, and its engine threads. */
std::pair<double, double> cpuShare (pid_t pid, int seconds)
{
    const auto before = threadTimes (pid);
    const auto startMs = juce::Time::getMillisecondCounterHiRes();
    pumpMessages (seconds * 1000);
    const auto wall = (juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0;
    const auto after = threadTimes (pid);

    double total = 0.0, engine = 0.0;

    for (const auto& [tid, entry] : after)
    {
        const auto found = before.find (tid);
        const auto used = entry.second - (found != before.end() ? found->second.second : 0.0);
        total += used;

        if (isEngineThread (entry.first))
            engine += used;
    }

    return { 100.0 * total / wall, 100.0 * engine / wall };
}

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
    const auto pid = ambiro.getProcessId();
    const auto virtualSink = waitForVirtualDefault ("phones_one", 30000);
    const auto log = dataFolder.getChildFile ("ambiro_log.txt");

    if (virtualSink.isEmpty() || ! waitForFileText (log, "[FIRST PAINT]", 20000))
    {
        std::cerr << "bench_program: the program did not come up\n" << log.loadFileAsString() << std::endl;
        return 1;
    }

    // Idle: nothing plays into the virtual device.
    pumpMessages (4000);
    const auto [shown, shownEngine] = cpuShare (pid, 10);

    const auto windows = shownWindowsOf (pid);
    runTool ({ "xdotool", "mousemove", "--window", windows[0], "607", "12", "click", "1" });
    pumpMessages (2000);
    const auto [hidden, hiddenEngine] = cpuShare (pid, 10);

    std::printf ("idle CPU, %% of one core over 10 s: window shown %.2f (engine %.2f), hidden %.2f (engine %.2f)\n",
                 shown, shownEngine, hidden, hiddenEngine);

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
