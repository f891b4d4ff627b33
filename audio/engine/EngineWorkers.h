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

/** The engine's short-lived helper threads (restart checks, test-sound
    watchers). None is detached: stopAll() wakes every sleeper and joins
    every thread, so none can outlive the engine.
*/
class EngineWorkers
{
public:
    EngineWorkers() = default;
    ~EngineWorkers() { stopAll(); }

    /** Starts a thread; nothing is started once stopAll() ran. */
    void start (std::function<void()> job);

    /** Sleeps up to the given time; false when the workers are being stopped. */
    bool sleep (int milliseconds);

    bool isStopping() const noexcept { return stopping.load(); }

    void stopAll();

private:
    struct Worker
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    std::mutex lock;
    std::vector<Worker> threads;
    std::atomic<bool> stopping { false };
    juce::WaitableEvent stopEvent { true };

    JUCE_DECLARE_NON_COPYABLE (EngineWorkers)
};

inline void EngineWorkers::start (std::function<void()> job)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (stopping)
        return;

    // Threads that ended are joined here, so the list stays short.
    for (auto it = threads.begin(); it != threads.end();)
    {
        if (it->finished->load())
        {
            it->thread.join();
            it = threads.erase (it);
        }
        else
        {
            ++it;
        }
    }

    auto finished = std::make_shared<std::atomic<bool>> (false);
    threads.push_back ({ std::thread (
                             [job = std::move (job), finished]
                             {
                                 job();
                                 finished->store (true);
                             }),
                         finished });
}

inline bool EngineWorkers::sleep (int milliseconds)
{
    return ! stopEvent.wait ((double) milliseconds) && ! stopping;
}

inline void EngineWorkers::stopAll()
{
    std::vector<Worker> toJoin;

    {
        const std::lock_guard<std::mutex> guard (lock);
        stopping = true;
        stopEvent.signal();
        toJoin.swap (threads);
    }

    for (auto& w : toJoin)
        if (w.thread.joinable())
            w.thread.join();
}

} // namespace ambiro
