/*
 * Forwards thread control to the shared workers and builds on their stop state a sleep that an
 * abort cuts short.
 */
#include "web/WebWorkers.h"

#include "core/WorkerThreads.h"

#include <thread>

namespace ambiro
{

bool startWebWorker (std::function<void()> work)
{
    return getSharedWorkers().start (std::move (work));
}

void abortWebWork()
{
    getSharedWorkers().requestStop();
}

bool isWebWorkAborted() noexcept
{
    return getSharedWorkers().isStopping();
}

void resumeWebWork()
{
    getSharedWorkers().resume();
}

void joinWebWorkers()
{
    // A worker may start another before it ends: join until none is left.
    auto& workers = getSharedWorkers();

    while (workers.getNumThreads() > 0)
        workers.waitForAll();
}

bool sleepUnlessAborted (int milliseconds, const std::atomic<bool>* cancel)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + milliseconds;

    for (;;)
    {
        // Checked before the time, so even a zero wait returns false after an abort.
        if (isWebWorkAborted() || (cancel != nullptr && cancel->load()))
            return false;

        const auto left = end - juce::Time::getMillisecondCounterHiRes();

        if (left <= 0)
            return true;

        // Adding 1 makes up for the truncating cast: 0.4 ms left sleeps 1 ms rather than spinning
        // on 0.
        std::this_thread::sleep_for (std::chrono::milliseconds (juce::jmin (20, (int) left + 1)));
    }
}

} // namespace ambiro
