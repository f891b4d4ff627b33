/*
 * Runs each job on a thread of its own and keeps the thread beside a flag that is set when the job
 * returns. start joins the ended threads before it adds one, and stopAll is requestStop followed
 * by waitForAll. The mutex guards the list and the changes of the stop state; sleep waits on the
 * event without it.
 */
#include "core/WorkerThreads.h"

#include <algorithm>

namespace ambiro
{

bool WorkerThreads::start (std::function<void()> job)
{
    const std::lock_guard<std::mutex> guard (lock);

    if (stopping)
        return false;

    // Threads that ended are joined here, so the list stays short.
    joinFinished();

    // Shared ownership keeps the flag's address fixed while the vector moves or erases its
    // entries.
    auto finished = std::make_shared<std::atomic<bool>> (false);
    threads.push_back ({ std::thread (
                             [job = std::move (job), finished]
                             {
                                 // The job must not throw: an exception leaving a std::thread ends
                                 // the process.
                                 job();
                                 finished->store (true);
                             }),
                         finished });
    return true;
}

// The caller must hold the lock. A set flag means the job is over, so the join waits only for the
// thread to exit.
void WorkerThreads::joinFinished()
{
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
}

bool WorkerThreads::sleep (int milliseconds)
{
    // The event stays signalled until resume, so one stop wakes every sleeper and later sleeps
    // return false at once.
    return ! stopEvent.wait ((double) milliseconds) && ! stopping;
}

void WorkerThreads::waitForAll()
{
    std::vector<Worker> toJoin;

    {
        const std::lock_guard<std::mutex> guard (lock);
        // The list is taken out under the lock but joined without it: a running job may call
        // start, which needs the lock, and would otherwise never end.
        toJoin.swap (threads);
    }

    for (auto& w : toJoin)
        if (w.thread.joinable())
            w.thread.join();
}

void WorkerThreads::stopAll()
{
    requestStop();
    waitForAll();
}

void WorkerThreads::requestStop()
{
    // With the lock held, a start in progress has either added its thread already, where
    // waitForAll finds it, or will be refused.
    const std::lock_guard<std::mutex> guard (lock);
    stopping = true;
    stopEvent.signal();
}

void WorkerThreads::resume()
{
    const std::lock_guard<std::mutex> guard (lock);
    stopping = false;
    stopEvent.reset();
}

size_t WorkerThreads::getNumThreads() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return threads.size();
}

size_t WorkerThreads::getNumRunning() const
{
    const std::lock_guard<std::mutex> guard (lock);
    return (size_t) std::count_if (threads.begin(), threads.end(),
                                   [] (const Worker& worker) { return ! worker.finished->load(); });
}

WorkerThreads& getSharedWorkers()
{
    static WorkerThreads workers;
    return workers;
}

} // namespace ambiro
