#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ambiro::test
{

/** Tells the engine's losses from the machine's.

    On a virtual machine the host may stop every one of the guest's CPUs for
    tens of milliseconds (a CPU quota spent, another guest's turn), and no
    scheduling inside the guest can prevent it: a real-time thread simply does
    not run. This watch pins one thread to each CPU the test may use, at a
    real-time priority just above the engine's own (so the engine's threads
    can never delay it, but anything that stops them stops it too), wakes
    every millisecond and remembers each wake that came late: a stall of that
    CPU. One of the threads also samples a loss counter on every wake. A loss
    is excused only when it closely follows a stall; every other loss is the
    engine's own fault.

    Construct and read it from the test's thread; the watch thread is its own.
*/
class MachineStallWatch
{
public:
    /** counter: a loss count, read on the watch thread (so it must be safe
        to read from any thread); stallMs: the late wake counted as a stall.
    */
    MachineStallWatch (std::function<std::int64_t()> counter, double stallMs);
    ~MachineStallWatch();

    /** False when a watch thread could not get real-time scheduling or its
        CPU: it then sees no stall, and every loss counts.
    */
    bool isRealtime() const noexcept { return ! notRealtime.load(); }

    struct Stall
    {
        double startMs, lengthMs;
    };

    /** The machine's stalls seen so far, and the losses that followed none. */
    std::vector<Stall> getStalls() const;
    /** The stalls and losses, in ms from the watch's start, for a failure's message. */
    std::string describe() const;

    std::int64_t getUnexplainedLosses() const { return countLosses (false); }
    std::int64_t getExcusedLosses() const { return countLosses (true); }

    /** How long after a stall's end a loss still counts as its result: the
        buffers that carried the road through the stall drain afterwards.
    */
    static constexpr double settleMs = 1000.0;

private:
    void run (int cpu, bool samplesCounter);
    static double nowMs() noexcept;
    bool followsStall (double when) const;
    std::int64_t countLosses (bool afterStall) const;

    struct Loss
    {
        double atMs;
        std::int64_t amount;
    };

    std::function<std::int64_t()> readCounter;
    const double startMs = nowMs();
    const double stallThresholdMs;
    std::atomic<bool> notRealtime { false }, stopRequested { false };
    mutable std::mutex stallLock;
    std::vector<Stall> stalls;
    std::vector<Loss> losses;
    std::vector<std::thread> threads;
};

} // namespace ambiro::test
