// The one worker abstraction: a stop refuses new threads and wakes sleepers,
// a resume accepts them again, and a wait for the message thread gives up
// once the program's shared workers are stopped.

#include "core/MessageThreadCalls.h"
#include "core/StatePost.h"
#include "core/WorkerThreads.h"
#include "tests/support/TestEnvironment.h"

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

// Workers hand state-tree work to the message thread (posted writes, posted
// work, waits for an answer) with handles to the tree in their closures,
// while the message thread starts and stops listening to that tree, as
// screens do when they come and go. Every piece of work runs, in order; the
// sanitizer build's thread checker sees whether a closure's tree handle was
// moved off the message thread (which touches the tree's list of listened
// handles).
TEST (WorkerThreads, StateTreeWorkFromAWorkerRunsInOrderWhileScreensComeAndGo)
{
    const juce::Identifier key ("count"), seen ("seen");
    juce::ValueTree tree ("state");
    tree.setProperty (key, -1, nullptr);
    tree.setProperty (seen, 0, nullptr);

    struct Screen : juce::ValueTree::Listener
    {
        explicit Screen (juce::ValueTree t) : handle (std::move (t)) { handle.addListener (this); }
        ~Screen() override { handle.removeListener (this); }
        juce::ValueTree handle;
    };

    constexpr int rounds = 200;
    std::atomic<int> answered { 0 };
    std::atomic<bool> done { false };
    auto& shared = getSharedWorkers();

    ASSERT_TRUE (shared.start (
        [&, tree]
        {
            for (int i = 0; i < rounds; ++i)
            {
                postStateChange (tree, key, i);
                runOnMessageThread ([tree, seen]() mutable { tree.setProperty (seen, (int) tree[seen] + 1, nullptr); });
                if (callOnMessageThread<int> ([tree, key] { return (int) tree[key]; }) == i)
                    ++answered;
            }
            done = true;
        }));

    while (! done.load())
    {
        const Screen screen (tree);
        test::pumpMessages (1);
    }
    test::pumpMessages (20);
    shared.waitForAll();

    EXPECT_EQ ((int) tree[key], rounds - 1);
    EXPECT_EQ ((int) tree[seen], rounds) << "every posted piece of work ran";
    EXPECT_EQ (answered.load(), rounds) << "each answer saw the write posted before it";
}

} // namespace ambiro::test
