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

/** Short-lived helper threads of a service (loads, restart checks, test-sound
    watchers). None is detached: threads that ended are joined when the next
    one starts, and stopAll() wakes every sleeper, joins every thread and
    refuses new ones, so that none outlives its owner.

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

} // namespace ambiro
