#include "core/MessageThreadCalls.h"

#include "core/WorkerThreads.h"

#include <juce_events/juce_events.h>

#include <condition_variable>
#include <memory>
#include <mutex>

namespace ambiro
{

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
        // Nobody will run the job once the shutdown has stopped the shared
        // workers (the web work) or the message loop is gone.
        if (getSharedWorkers().isStopping() || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        {
            handover->abandoned = true;
            return false;
        }

        handover->ranSignal.wait_for (lock, std::chrono::milliseconds (20));
    }

    return true;
}

} // namespace ambiro
