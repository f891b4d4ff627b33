// The one worker abstraction: a stop refuses new threads and wakes sleepers,
// a resume accepts them again, and a wait for the message thread gives up
// once the program's shared workers are stopped.

#include "core/MessageThreadCalls.h"
#include "core/WorkerThreads.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <optional>

namespace ambiro::test
{

TEST (WorkerThreads, AStopRefusesAndWakesAndAResumeAcceptsAgain)
{
    WorkerThreads workers;
    std::atomic<bool> sleptThrough { true };
    std::atomic<int> ran { 0 };

    ASSERT_TRUE (workers.start ([&] { sleptThrough = workers.sleep (60'000); }));
    workers.requestStop();
    workers.waitForAll();
    EXPECT_FALSE (sleptThrough.load()) << "a stop wakes a sleeper, which is told so";
    EXPECT_TRUE (workers.isStopping());
    EXPECT_FALSE (workers.start ([&] { ++ran; }));

    workers.resume();
    EXPECT_FALSE (workers.isStopping());
    ASSERT_TRUE (workers.start ([&] { ++ran; }));
    EXPECT_TRUE (workers.sleep (1)) << "after a resume a sleep runs its time again";
    workers.stopAll();
    EXPECT_EQ (ran.load(), 1);
    EXPECT_EQ (workers.getNumThreads(), 0u);
}

TEST (WorkerThreads, AWaitForTheMessageThreadGivesUpOnceTheSharedWorkersStop)
{
    // The test's thread is the message thread and dispatches nothing meanwhile:
    // the worker's wait ends only through the stop.
    auto& shared = getSharedWorkers();
    std::atomic<int> answer { 0 };

    ASSERT_TRUE (shared.start (
        [&answer]
        {
            const auto value = callOnMessageThread<int> ([] { return 7; });
            answer = value.has_value() ? *value : -1;
        }));

    shared.requestStop();
    shared.waitForAll();
    EXPECT_EQ (answer.load(), -1);

    shared.resume();
    EXPECT_EQ (callOnMessageThread<int> ([] { return 7; }), std::optional<int> (7))
        << "the message thread runs it at once";
}

} // namespace ambiro::test
