// Runs the real routeset program against the private PulseAudio server.

#include "tests/platform/Pactl.h"

#include <gtest/gtest.h>

#include <chrono>

namespace ambiro
{
namespace
{

juce::File getRouteset()
{
    return juce::File (juce::String (AMBIRO_BINARY_DIR)).getChildFile ("routeset");
}

// The exit code starts at -1, so a program that could not be started is not mistaken for one that
// ended with 0.
struct Run
{
    int exitCode = -1;
    juce::String output;
    double seconds = 0.0;
};

// The prefix goes before the program's path: { "env", "NAME=value" } would run it with that
// variable set. Error output is captured along with standard output, so a message on either one
// breaks the expected silence.
Run runRouteset (const juce::StringArray& environmentPrefix = {})
{
    juce::StringArray command (environmentPrefix);
    command.add (getRouteset().getFullPathName());

    juce::ChildProcess process;
    const auto start = std::chrono::steady_clock::now();
    Run run;

    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;

    // Reading comes before waiting because it lasts until the program closes its output. Waiting
    // first could stall a program whose pipe is full.
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (30000);
    run.exitCode = static_cast<int> (process.getExitCode());
    run.seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
    return run;
}

TEST (RoutesetProgram, RemovesOnlyTheMarkedSinkQuietly)
{
    ASSERT_GE (test::loadMarkedVirtualSink ("virtual71"), 0);
    ASSERT_GE (test::loadNullSink ("headphones_a", "Headphones A", 2), 0);
    ASSERT_GE (test::loadNullSink ("headphones_b", "Headphones B", 2), 0);

    const auto run = runRouteset();

    EXPECT_EQ (run.exitCode, 0);
    EXPECT_TRUE (run.output.isEmpty()) << run.output;
    // The duration is only recorded in the test report, with two decimals. No limit is checked.
    RecordProperty ("seconds", juce::String (run.seconds, 2).toStdString());

    const auto sinks = test::listSinkNames();
    EXPECT_FALSE (sinks.contains ("virtual71"));
    EXPECT_TRUE (sinks.contains ("headphones_a"));
    EXPECT_TRUE (sinks.contains ("headphones_b"));
}

TEST (RoutesetProgram, ExitsZeroWithoutDeviceOrServer)
{
    // Both runs take their ten attempts; they run side by side.
    juce::ChildProcess withoutDevice, withoutServer;
    // This run inherits the environment and so reaches the test server, while the one below is
    // pointed at a socket path that leads nowhere.
    ASSERT_TRUE (withoutDevice.start (getRouteset().getFullPathName(),
                                      juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));
    ASSERT_TRUE (withoutServer.start (
        juce::StringArray { "env", "PULSE_SERVER=unix:/nonexistent/ambiro-no-server", getRouteset().getFullPathName() },
        juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr));

    // Both programs are already running here, so the loop takes about as long as the slower one,
    // not the sum of both.
    for (auto* process : { &withoutDevice, &withoutServer })
    {
        const auto output = process->readAllProcessOutput();
        EXPECT_TRUE (process->waitForProcessToFinish (30000));
        EXPECT_EQ (process->getExitCode(), 0u);
        EXPECT_TRUE (output.isEmpty()) << output;
    }

    // This test loads no sink itself. headphones_a comes from the test above, which must have run
    // before on the same server.
    EXPECT_TRUE (test::listSinkNames().contains ("headphones_a"));
}

} // namespace
} // namespace ambiro
