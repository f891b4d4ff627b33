#include "web/WorkerPool.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace ambiro
{

WorkerPool::~WorkerPool()
{
    stop();
}

void WorkerPool::start()
{
    const std::scoped_lock guard (lock);

    if (running)
        return;

    running = true;
    const auto count = std::max (1u, std::thread::hardware_concurrency());

    // The workers of an earlier start that a stop is still waiting for may not
    // have woken yet: the new generation tells them to leave, though the pool runs.
    const auto current = ++generation;

    for (unsigned int i = 0; i < count; ++i)
        workers.emplace_back ([this, current] { runWorker (current); });
}

void WorkerPool::enqueue (std::function<void()> job)
{
    {
        const std::scoped_lock guard (lock);
        jobs.push_back (std::move (job));
    }

    wake.notify_one();
}

void WorkerPool::stop()
{
    std::vector<std::thread> leaving;

    {
        const std::scoped_lock guard (lock);

        if (! running)
            return;

        // A job cannot wait for its own thread.
        jassert (std::none_of (workers.begin(), workers.end(),
                               [] (const std::thread& t) { return t.get_id() == std::this_thread::get_id(); }));

        running = false;
        leaving.swap (workers);
    }

    wake.notify_all();

    for (auto& worker : leaving)
        worker.join();
}

bool WorkerPool::isRunning() const
{
    const std::scoped_lock guard (lock);
    return running;
}

int WorkerPool::getNumWorkers() const
{
    const std::scoped_lock guard (lock);
    return (int) workers.size();
}

int WorkerPool::getNumQueuedJobs() const
{
    const std::scoped_lock guard (lock);
    return (int) jobs.size();
}

bool WorkerPool::isPoolThread() const
{
    const std::scoped_lock guard (lock);
    return std::any_of (workers.begin(), workers.end(),
                        [] (const std::thread& t) { return t.get_id() == std::this_thread::get_id(); });
}

void WorkerPool::runWorker (std::uint64_t workerGeneration)
{
    for (;;)
    {
        std::function<void()> job;

        {
            std::unique_lock guard (lock);
            const auto leaving = [&] { return ! running || generation != workerGeneration; };
            wake.wait (guard, [&] { return leaving() || ! jobs.empty(); });

            // A stopped pool leaves its queue for the next start. A worker of
            // an earlier start may have taken the wake-up meant for a job:
            // it passes it on to the workers that stay.
            if (leaving())
            {
                if (running && ! jobs.empty())
                    wake.notify_one();

                return;
            }

            job = std::move (jobs.front());
            jobs.pop_front();
        }

        job();
    }
}

} // namespace ambiro
