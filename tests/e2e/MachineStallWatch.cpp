/*
 * Starts one thread for each CPU the constructing thread may use; each sleeps a millisecond at a
 * time and compares the clock with its previous wake. Long gaps go into a stall list and rises of
 * the sampled counter into a loss list, both guarded by one mutex. The queries match the two lists
 * by time on the caller's thread, and destruction stops and joins the threads.
 */
#include "tests/e2e/MachineStallWatch.h"

#include <pthread.h>
#include <sched.h>
#include <time.h>

namespace ambiro::test
{

MachineStallWatch::MachineStallWatch (std::function<std::int64_t()> counter, double stallMs)
    : readCounter (std::move (counter)), stallThresholdMs (stallMs)
{
    cpu_set_t allowed;
    CPU_ZERO (&allowed);
    sched_getaffinity (0, sizeof (allowed), &allowed);

    // The capture evaluates threads.empty() before emplace_back adds the thread, so just one
    // thread samples the counter: with CPUs 2 and 3 allowed, the thread for 2 gets first = true
    // and the one for 3 gets false.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET (cpu, &allowed))
            threads.emplace_back ([this, cpu, first = threads.empty()] { run (cpu, first); });
}

MachineStallWatch::~MachineStallWatch()
{
    // The flag must be up before the first join, or the loops would never end.
    stopRequested = true;
    for (auto& thread : threads)
        thread.join();
}

double MachineStallWatch::nowMs() noexcept
{
    timespec t {};
    clock_gettime (CLOCK_MONOTONIC, &t);
    return (double) t.tv_sec * 1000.0 + (double) t.tv_nsec / 1.0e6;
}

std::vector<MachineStallWatch::Stall> MachineStallWatch::getStalls() const
{
    const std::lock_guard<std::mutex> guard (stallLock);
    return stalls;
}

// Called with the lock held.
bool MachineStallWatch::followsStall (double when) const
{
    for (const auto& stall : stalls)
        if (when >= stall.startMs && when <= stall.startMs + stall.lengthMs + settleMs)
            return true;

    return false;
}

std::string MachineStallWatch::describe() const
{
    const std::lock_guard<std::mutex> guard (stallLock);
    std::string text = "stalls (start+length ms):";

    for (const auto& stall : stalls)
        text += " " + std::to_string ((int) (stall.startMs - startMs)) + "+" + std::to_string ((int) stall.lengthMs);

    text += "; losses (ms: amount):";

    for (const auto& loss : losses)
        text += " " + std::to_string ((int) (loss.atMs - startMs)) + ": " + std::to_string (loss.amount);

    return text;
}

// Judged when asked, not when a loss is seen: another CPU's watch records its
// stall only once it runs again, which may be after the loss was sampled.
std::int64_t MachineStallWatch::countLosses (bool afterStall) const
{
    const std::lock_guard<std::mutex> guard (stallLock);
    std::int64_t total = 0;

    for (const auto& loss : losses)
        if (followsStall (loss.atMs) == afterStall)
            total += loss.amount;

    return total;
}

void MachineStallWatch::run (int cpu, bool samplesCounter)
{
    // The engine's audio threads ask for the lowest round-robin priority;
    // the watch sits one above them.
    sched_param param {};
    param.sched_priority = 2;
    cpu_set_t only;
    CPU_ZERO (&only);
    CPU_SET (cpu, &only);
    const auto realtime = pthread_setschedparam (pthread_self(), SCHED_RR, &param) == 0
                          && pthread_setaffinity_np (pthread_self(), sizeof (only), &only) == 0;

    if (! realtime)
        notRealtime = true;

    auto last = nowMs();
    auto lastCount = samplesCounter ? readCounter() : 0;
    const timespec period { 0, 1000000 };

    while (! stopRequested.load())
    {
        nanosleep (&period, nullptr);
        const auto now = nowMs();

        // The gap includes the requested 1 ms sleep. With a threshold of 5, a thread that woke at
        // 100 and next at 130 records a stall of 30 from 100, which excuses losses up to 1130.
        if (realtime && now - last > stallThresholdMs)
        {
            const std::lock_guard<std::mutex> guard (stallLock);
            stalls.push_back ({ last, now - last });
        }

        last = now;

        if (! samplesCounter)
            continue;

        const auto count = readCounter();

        // Only rises are recorded: readings of 4, 7, 7 give one loss of 3, and a lower reading
        // just becomes the new base.
        if (count > lastCount)
        {
            const std::lock_guard<std::mutex> guard (stallLock);
            losses.push_back ({ now, count - lastCount });
        }

        lastCount = count;
    }
}

} // namespace ambiro::test
