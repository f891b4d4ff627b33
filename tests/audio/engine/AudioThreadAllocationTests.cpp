// Shows that the engine's real-time paths allocate nothing once prepared.
// The counting allocation operators serve the whole test program.

#include "audio/engine/BlockProcessor.h"
#include "audio/engine/CaptureInput.h"

#include "tests/audio/engine/EngineTestStages.h"
#include "tests/support/AllocationCounting.h"

#include <gtest/gtest.h>

namespace ambiro
{
namespace
{
using test::allocationsSeen;
using test::ScopedAllocationCount;

TEST (AudioThreadAllocation, CounterSeesAllocations)
{
    // Counting belongs to the scope of this object, so it has to exist before the allocation under
    // test.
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

        // All buffers, and prepare() above, come before the counter: their own allocations would
        // otherwise break the zero expected at the end.
        std::vector<float> frames (8 * 480, 0.1f);
        juce::AudioBuffer<float> device (4, 2048);
        const auto n = EngineRates::getScaledBufferSize (rate);

        ScopedAllocationCount counting;

        for (int block = 0; block < 200; ++block)
        {
            // Every route and fade the settings can take.
            flags.doConvolution = (block / 20) % 2 == 0;
            // Falls on blocks 0, 20, 40 and so on, the blocks where doConvolution changes, so the
            // fade meets the switch it belongs to.
            flags.convolutionTogglePending = block % 20 == 0;
            flags.dipPending = block % 30 == 0;
            flags.surroundType = block % 50 < 10 ? 2 : 8;
            flags.virtualDeviceMuted = block % 70 > 65;

            // Two captures bring 960 frames per pass, more than the 512 of one base block, so the
            // input is kept well supplied.
            capture.handleCapturedFrames (frames.data(), 480, 8);
            capture.handleCapturedFrames (frames.data(), 480, 8);
            processor.processBlock (n);
            processor.deliverOutput (device.getArrayOfWritePointers(), 4, n);

            // Asked for after the block, so it is the processBlock() of the next pass that meets
            // the request, inside the counted stretch.
            if (block % 40 == 0)
                processor.requestFifoReset();
        }

        EXPECT_EQ (allocationsSeen.load(), 0);
    }
}

} // namespace
} // namespace ambiro
