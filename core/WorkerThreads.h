#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ambiro
{

/** Short-lived helper threads (loads, restart checks, test-sound watchers,
    web transfers). None is detached: threads that ended are joined when the
    next one starts, and stopAll() wakes every sleeper, joins every thread and
    refuses new ones, so that none outlives its owner.

    A service owns its own set; the program's shared set (getSharedWorkers)
    carries the web client's transfers and the screens' requests, which the
    shutdown stops first and joins later.

    Any thread may start a worker or sleep; stopAll() and waitForAll() are
    called from outside the workers.
*/
class WorkerThreads
{
public:
    WorkerThreads() = default;
    ~WorkerThreads() { stopAll(); }

    /** Starts a thread; false (and nothing runs) once stopAll() ran. */
    bool start (std::function<void()> job);

    /** Sleeps up to the given time; false when the workers are being stopped. */
    bool sleep (int milliseconds);

    bool isStopping() const noexcept { return stopping.load(); }

    /** Joins the threads started so far; new ones may still start. */
    void waitForAll();

    /** Refuses new threads, wakes the sleepers and joins every thread. */
    void stopAll();

    /** Refuses new threads and wakes the sleepers without waiting for anyone. Any thread. */
    void requestStop();

    /** Accepts new threads again after a stop (tests that stop on purpose). */
    void resume();

    /** Threads held: running, or ended and not joined yet. */
    size_t getNumThreads() const;

    /** Threads whose job has not ended yet. */
    size_t getNumRunning() const;

private:
    struct Worker
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    void joinFinished();

    mutable std::mutex lock;
    std::vector<Worker> threads;
    std::atomic<bool> stopping { false };
    juce::WaitableEvent stopEvent { true };

    JUCE_DECLARE_NON_COPYABLE (WorkerThreads)
};

/** The program's shared workers, made on first use and joined, at the latest,
    when the process ends (the shutdown joins them earlier). A stop of this set
    is also what makes a wait for the message thread give up: see
    runOnMessageThreadAndWait. Any thread.
*/
WorkerThreads& getSharedWorkers();

} // namespace ambiro
