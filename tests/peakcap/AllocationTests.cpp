// The engine's exact use of Peakcap (its twelve imports, in its order) must not touch the heap once the limiters are
// prepared: every allocation of the process is counted by replaced allocation functions while audio runs.

#include "tests/peakcap/PeakcapFixtures.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>

// Replaces the process's C and C++ allocation functions with versions that can count calls, then
// runs the limiters under them. The replacements pass their work to the C library's own __libc_
// functions, since calling malloc from malloc would never end. Two atomic flags steer them: one
// turns counting on, the other makes allocations fail. Both stay off outside the stretches under
// test, so the tests' own set-up and reports neither count nor fail. One test expects no
// allocation once the limiters are prepared, the other that running out of memory ends in a null
// handle or a limiter that still works.
extern "C" void* __libc_malloc (size_t);
extern "C" void* __libc_calloc (size_t, size_t);
extern "C" void* __libc_realloc (void*, size_t);
extern "C" void __libc_free (void*);

namespace
{
std::atomic<bool> counting { false };
std::atomic<long> allocations { 0 };
// While set, every allocation fails, as it would when memory runs out.
std::atomic<bool> failing { false };

// Runs inside the allocation functions, so it must not allocate itself. Relaxed order is enough,
// as the counter guards no other data; allocations on other threads count too.
void noteAllocation() noexcept
{
    if (counting.load (std::memory_order_relaxed))
        allocations.fetch_add (1, std::memory_order_relaxed);
}

bool allocationFails() noexcept
{
    return failing.load (std::memory_order_relaxed);
}
} // namespace

extern "C" void* malloc (size_t size)
{
    noteAllocation();
    return allocationFails() ? nullptr : __libc_malloc (size);
}

extern "C" void* calloc (size_t count, size_t size)
{
    noteAllocation();
    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* p, size_t size)
{
    noteAllocation();
    return __libc_realloc (p, size);
}

extern "C" void free (void* p)
{
    __libc_free (p);
}

// Goes straight to __libc_malloc, as a call to malloc would count the same allocation twice. A
// size of zero becomes one byte, because operator new must return a non-null pointer. A set
// failure flag and a real shortage both end in the throw.
void* operator new (size_t size)
{
    noteAllocation();
    if (! allocationFails())
        if (auto* p = __libc_malloc (size == 0 ? 1 : size))
            return p;
    throw std::bad_alloc();
}

void* operator new[] (size_t size)
{
    // Forwards without counting, since the single-object form already counts.
    return operator new (size);
}

void* operator new (size_t size, const std::nothrow_t&) noexcept
{
    noteAllocation();
    return allocationFails() ? nullptr : __libc_malloc (size == 0 ? 1 : size);
}

void* operator new[] (size_t size, const std::nothrow_t& tag) noexcept
{
    return operator new (size, tag);
}

void operator delete (void* p) noexcept
{
    __libc_free (p);
}
void operator delete[] (void* p) noexcept
{
    __libc_free (p);
}
// The size is not needed: memory from the operators above comes from __libc_malloc, so every form
// of delete gives it back the same way.
void operator delete (void* p, size_t) noexcept
{
    __libc_free (p);
}
void operator delete[] (void* p, size_t) noexcept
{
    __libc_free (p);
}

TEST (PeakcapAllocations, EngineCallSequenceRunsSixtySecondsWithoutAllocating)
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    auto* mainLimiter = Vrekh_Limiter_Create();
    auto* outputLimiter = Vrekh_OutputLimiter_Create();
    ASSERT_NE (mainLimiter, nullptr);
    ASSERT_NE (outputLimiter, nullptr);

    const auto prepare = [&]
    {
        ambiro::peakcap::test::prepareLikeTheEngine (mainLimiter, rate);
        ambiro::peakcap::test::prepareLikeTheEngine (outputLimiter, rate);
    };

    // The first preparation stays outside the count, as it may allocate.
    prepare();

    float left[blockSize], right[blockSize];
    // A fixed seed makes each run the same, and peaks up to 1.5 go beyond full scale, so the
    // limiters have something to limit.
    std::minstd_rand rng (1);
    std::uniform_real_distribution<float> noise (-1.5f, 1.5f);

    const auto runSeconds = [&] (int seconds)
    {
        // Whole blocks only: 60 seconds give 2880000 / 512 = 5625 blocks, and one second gives 93,
        // with the remainder dropped.
        for (int block = 0; block < seconds * (int) rate / blockSize; ++block)
        {
            for (int i = 0; i < blockSize; ++i)
            {
                left[i] = noise (rng);
                right[i] = noise (rng);
            }

            Vrekh_Limiter_processSamplesStereo_float (mainLimiter, left, right, left, right, blockSize);
            Vrekh_OutputLimiter_processSamplesStereo_float (outputLimiter, left, right, left, right, blockSize);
        }
    };

    // The counter itself must see an allocation.
    counting = true;
    // The volatile pointer keeps the compiler from removing an allocation that is freed unused.
    void* volatile probe = std::malloc (16);
    std::free (probe);
    counting = false;
    // Exactly one, so a replacement that is not in use or counts twice shows up here. The exchange
    // also sets the counter back to zero for the measurement that follows.
    ASSERT_EQ (allocations.exchange (0), 1);

    counting = true;
    runSeconds (60);
    counting = false;
    EXPECT_EQ (allocations.load(), 0) << "allocations while processing";

    // A second preparation at the same rate (the engine re-prepares on device changes) resizes nothing either.
    allocations = 0;
    counting = true;
    prepare();
    runSeconds (1);
    counting = false;
    EXPECT_EQ (allocations.load(), 0) << "allocations in a repeated preparation";

    Vrekh_Limiter_Destroy (mainLimiter);
    Vrekh_OutputLimiter_Destroy (outputLimiter);
}

TEST (PeakcapAllocations, RunningOutOfMemoryNeverThrowsAcrossTheInterface)
{
    failing = true;
    auto* refusedMain = Vrekh_Limiter_Create();
    auto* refusedOutput = Vrekh_OutputLimiter_Create();
    // Cleared before the checks, because a failing assertion needs memory for its message.
    failing = false;
    EXPECT_EQ (refusedMain, nullptr);
    EXPECT_EQ (refusedOutput, nullptr);

    // A limiter that cannot resize for a new rate or attack keeps working at its old sizes.
    auto* mainLimiter = Vrekh_Limiter_Create();
    auto* outputLimiter = Vrekh_OutputLimiter_Create();
    ASSERT_NE (mainLimiter, nullptr);
    ASSERT_NE (outputLimiter, nullptr);
    ambiro::peakcap::test::prepareLikeTheEngine (mainLimiter, 44100.0);
    ambiro::peakcap::test::prepareLikeTheEngine (outputLimiter, 44100.0);

    // From here each setting asks for more than the limiters were prepared for, such as 192000 Hz
    // after 44100 Hz, while no new memory can be had.
    failing = true;
    Vrekh_Limiter_setSampleRate (mainLimiter, 192000.0);
    Vrekh_Limiter_setParamValue (mainLimiter, PEAKCAP_ATTACK, 9.0);
    Vrekh_Limiter_setParamValue (mainLimiter, PEAKCAP_OVERSAMPLING, 4.0);
    Vrekh_OutputLimiter_setSampleRate (outputLimiter, 192000.0);

    // These buffers live on the stack, since a vector could not be filled while allocations fail.
    float left[4096], right[4096];
    std::minstd_rand rng (2);
    std::uniform_real_distribution<float> noise (-2.0f, 2.0f);
    for (int i = 0; i < 4096; ++i)
    {
        left[i] = noise (rng);
        right[i] = noise (rng);
    }

    // Still under the failure flag, so a resize put off until processing would meet it too.
    Vrekh_Limiter_processSamplesStereo_float (mainLimiter, left, right, left, right, 4096);
    Vrekh_OutputLimiter_processSamplesStereo_float (outputLimiter, left, right, left, right, 4096);
    failing = false;

    // The input stays within 2.0 either way, so the limiters must not have made it louder. A NaN
    // fails as well, because its comparison is false.
    for (int i = 0; i < 4096; ++i)
        ASSERT_TRUE (std::abs (left[i]) < 2.0f && std::abs (right[i]) < 2.0f) << i;

    Vrekh_Limiter_Destroy (mainLimiter);
    Vrekh_OutputLimiter_Destroy (outputLimiter);
}
