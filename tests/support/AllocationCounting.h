#pragma once

#include <atomic>

// Counts heap allocations made while counting is switched on for the calling
// thread, to show that real-time paths allocate nothing once prepared. A test
// program that adds AllocationCounting.cpp to its sources replaces the global
// allocation operators for the whole program.

namespace ambiro::test
{

/** Allocations seen on counting threads since the last ScopedAllocationCount began. */
extern std::atomic<int> allocationsSeen;

/** Counts the calling thread's allocations for its lifetime (from zero). */
struct ScopedAllocationCount
{
    ScopedAllocationCount();
    ~ScopedAllocationCount();

    ScopedAllocationCount (const ScopedAllocationCount&) = delete;
    ScopedAllocationCount& operator= (const ScopedAllocationCount&) = delete;
};

} // namespace ambiro::test
