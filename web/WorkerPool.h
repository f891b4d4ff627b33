#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace ambiro
{

/** A pool of worker threads fed first in, first out.

    start() starts one worker per hardware thread (once; later calls do
    nothing while it runs), enqueue() may be called at any time (jobs queued
    while the pool is stopped run after the next start, in order), and stop()
    lets each worker finish its current job and joins them; jobs still queued
    stay queued. stop() must not be called from a job. Any thread.
*/
class WorkerPool
{
public:
    WorkerPool() = default;
    ~WorkerPool();

    void start();
    void enqueue (std::function<void()> job);
    void stop();

    bool isRunning() const;
    int getNumWorkers() const;
    int getNumQueuedJobs() const;

    /** True on one of this pool's worker threads. */
    bool isPoolThread() const;

private:
    void runWorker (std::uint64_t workerGeneration);

    mutable std::mutex lock;
    std::condition_variable wake;
    std::deque<std::function<void()>> jobs;
    std::vector<std::thread> workers;
    bool running = false;
    std::uint64_t generation = 0; // one per start; a worker leaves once it changes
};

} // namespace ambiro
