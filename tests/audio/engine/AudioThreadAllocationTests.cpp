// Counts heap allocations made while a flag is set on the calling thread, to
// show that the engine's real-time paths allocate nothing once prepared.
// The replaced operators serve the whole test program.

#include "audio/engine/BlockProcessor.h"
#include "audio/engine/CaptureInput.h"

#include "tests/audio/engine/EngineTestStages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
thread_local bool countingAllocations = false;
std::atomic<int> allocationsSeen { 0 };

void* allocate (std::size_t size)
{
    if (countingAllocations)
        ++allocationsSeen;

    if (auto* p = std::malloc (size == 0 ? 1 : size))
        return p;

    throw std::bad_alloc();
}

struct ScopedAllocationCount
{
    ScopedAllocationCount()
    {
        allocationsSeen = 0;
        countingAllocations = true;
    }

    ~ScopedAllocationCount() { countingAllocations = false; }
};
} // namespace

void* operator new (std::size_t size)
{
    return allocate (size);
}

void* operator new[] (std::size_t size)
{
    return allocate (size);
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

namespace ambiro
{
namespace
{

TEST (AudioThreadAllocation, CounterSeesAllocations)
{
    ScopedAllocationCount counting;
    auto p = std::make_unique<int> (1);
    EXPECT_EQ (allocationsSeen.load(), 1);
}

TEST (AudioThreadAllocation, ProcessingOutputAndCaptureAllocateNothingOncePrepared)
{
    for (const double rate : { 48000.0, 96000.0, 44100.0, 32000.0 })
    {
        SCOPED_TRACE (rate);
        EngineFlags flags;
        test::FakeStages stages;
        BlockProcessor processor (flags, stages);
        CaptureInput capture (flags, processor.getInputFifo());
        processor.prepare (rate, 4096);

        flags.surroundType = 8;
        flags.virtualDeviceVolume = 1.0f;
        flags.equaliserActive = true;
        flags.headphoneEqActive = true;

        std::vector<float> frames (8 * 480, 0.1f);
        juce::AudioBuffer<float> device (4, 2048);
        const auto n = EngineRates::getScaledBufferSize (rate);

        ScopedAllocationCount counting;

        for (int block = 0; block < 200; ++block)
        {
            // Every route and fade the settings can take.
            flags.doConvolution = (block / 20) % 2 == 0;
            flags.convolutionTogglePending = block % 20 == 0;
            flags.dipPending = block % 30 == 0;
            flags.surroundType = block % 50 < 10 ? 2 : 8;
            flags.virtualDeviceMuted = block % 70 > 65;

            capture.handleCapturedFrames (frames.data(), 480, 8);
            capture.handleCapturedFrames (frames.data(), 480, 8);
            processor.processBlock (n);
            processor.deliverOutput (device.getArrayOfWritePointers(), 4, n);

            if (block % 40 == 0)
                processor.requestFifoReset();
        }

        EXPECT_EQ (allocationsSeen.load(), 0);
    }
}

} // namespace
} // namespace ambiro
