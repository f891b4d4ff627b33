#include "web/WebWorkers.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace ambiro
{
namespace
{
struct Worker
{
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> finished;
};

struct Registry
{
    // The program joins its workers in its shutdown; this only covers a
    // process that ends without it, where a joinable thread would abort.
    ~Registry()
    {
        aborted.store (true);

        for (auto& worker : workers)
            if (worker.thread.joinable())
                worker.thread.join();
    }

    std::mutex lock;
    std::vector<Worker> workers;
    std::atomic<bool> aborted { false };
};

Registry& getRegistry()
{
    static Registry registry;
    return registry;
}

/** Joins the threads that have ended, so the list does not grow. Called with the lock held. */
void reapFinished (std::vector<Worker>& workers)
{
    for (auto it = workers.begin(); it != workers.end();)
    {
        if (it->finished->load())
        {
            it->thread.join();
            it = workers.erase (it);
        }
        else
        {
            ++it;
        }
    }
}
} // namespace

bool startWebWorker (std::function<void()> work)
{
    auto& registry = getRegistry();
    const std::scoped_lock lock (registry.lock);

    if (registry.aborted.load())
        return false;

    reapFinished (registry.workers);

    auto finished = std::make_shared<std::atomic<bool>> (false);
    std::thread thread (
        [work = std::move (work), finished]
        {
            work();
            finished->store (true);
        });

    registry.workers.push_back ({ std::move (thread), std::move (finished) });
    return true;
}

void abortWebWork()
{
    getRegistry().aborted.store (true);
}

bool isWebWorkAborted() noexcept
{
    return getRegistry().aborted.load();
}

void resumeWebWork()
{
    getRegistry().aborted.store (false);
}

void joinWebWorkers()
{
    auto& registry = getRegistry();

    for (;;)
    {
        std::vector<Worker> joining;

        {
            const std::scoped_lock lock (registry.lock);
            joining.swap (registry.workers);
        }

        if (joining.empty())
            return;

        for (auto& worker : joining)
            worker.thread.join();
    }
}

bool runOnMessageThreadAndWait (std::function<void()> work)
{
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        work();
        return true;
    }

    struct Handover
    {
        std::mutex lock;
        std::condition_variable ranSignal;
        bool ran = false;
        bool abandoned = false;
        std::function<void()> work;
    };

    auto handover = std::make_shared<Handover>();
    handover->work = std::move (work);

    // The job holds the lock while the work runs, so the waiter can only give
    // up before the work starts, never during it: an abandoned job does nothing.
    const auto posted = juce::MessageManager::getInstanceWithoutCreating() != nullptr
                        && juce::MessageManager::callAsync (
                            [handover]
                            {
                                const std::scoped_lock lock (handover->lock);

                                if (handover->abandoned)
                                    return;

                                handover->work();
                                handover->ran = true;
                                handover->ranSignal.notify_all();
                            });

    std::unique_lock lock (handover->lock);

    if (! posted)
    {
        handover->abandoned = true;
        return false;
    }

    while (! handover->ran)
    {
        // Nobody will run the job once the web work ends or the message loop is gone.
        if (isWebWorkAborted() || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        {
            handover->abandoned = true;
            return false;
        }

        handover->ranSignal.wait_for (lock, std::chrono::milliseconds (20));
    }

    return true;
}

bool sleepUnlessAborted (int milliseconds, const std::atomic<bool>* cancel)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    for (;;)
    {
        if (isWebWorkAborted() || (cancel != nullptr && cancel->load()))
            return false;

        const auto left = end - juce::Time::getMillisecondCounterHiRes();

        if (left <= 0)
            return true;

        std::this_thread::sleep_for (std::chrono::milliseconds (juce::jmin (20, (int) left + 1)));
    }
}

} // namespace ambiro
