/*
 * Replaces the global allocation operators so that heap allocations can be counted per thread.
 * Each new goes through allocateCounted to malloc, and adds to the shared atomic counter only
 * while a ScopedAllocationCount has set the calling thread's flag. Each delete calls free, so the
 * two sides must change together.
 */
#include "tests/support/AllocationCounting.h"

#include <cstdlib>
#include <new>

namespace ambiro::test
{
namespace
{
thread_local bool countingAllocations = false;

void* allocate (std::size_t size)
{
    if (countingAllocations)
        ++allocationsSeen;

    // malloc may return null for size 0, which would look like exhausted memory, so one byte is
    // requested instead.
    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}
} // namespace

std::atomic<int> allocationsSeen { 0 };

ScopedAllocationCount::ScopedAllocationCount()
{
    allocationsSeen = 0;
    countingAllocations = true;
}

ScopedAllocationCount::~ScopedAllocationCount()
{
    countingAllocations = false;
}

void* allocateCounted (std::size_t size);
void* allocateCounted (std::size_t size)
{
    return allocate (size);
}
} // namespace ambiro::test

void* operator new (std::size_t size)
{
    return ambiro::test::allocateCounted (size);
}

void* operator new[] (std::size_t size)
{
    return ambiro::test::allocateCounted (size);
}

void operator delete (void* p) noexcept
{
    std::free (p);
}

void operator delete[] (void* p) noexcept
{
    std::free (p);
}

void operator delete (void* p, std::size_t) noexcept
{
    std::free (p);
}

void operator delete[] (void* p, std::size_t) noexcept
{
    std::free (p);
}
