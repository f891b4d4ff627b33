// Shows that binaural rendering and the headphone correction allocate nothing
// on the audio thread once prepared: with the head turning, blocks that end
// inside partitions, new filters crossfading in and a longer set growing the
// history. The counting allocation operators serve the whole test program.

#include "tests/audio/hrtf/HrtfTestSupport.h"

#include "audio/hrtf/BinauralRenderer.h"
#include "audio/hrtf/HeadphoneEq.h"
#include "tests/support/AllocationCounting.h"

#include <gtest/gtest.h>

namespace ambiro::test
{
namespace
{
struct TurningHead final : BinauralRenderer::HeadTracker
{
    bool isTrackingActive() const noexcept override { return true; }
    void pollHeadYaw (float& yaw) noexcept override { yaw = yaw > 170.0f ? -170.0f : yaw + 7.0f; }
};

void fillWithNoise (juce::AudioBuffer<float>& buffer, int seed)
{
    juce::Random random (seed);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, random.nextFloat() - 0.5f);
}

TEST (RenderingAllocation, CounterSeesAllocations)
{
    ScopedAllocationCount counting;
    auto p = std::make_unique<int> (1);
    EXPECT_EQ (allocationsSeen.load(), 1);
}

TEST (RenderingAllocation, RendererAllocatesNothingOncePrepared)
{
    constexpr int blockSize = 480;
    HRTFManager manager;
    manager.setState (makeHrtfState (2, 0));
    ASSERT_TRUE (manager.loadSofa (getSofaFixture ("plain.sofa").getFullPathName()));
    manager.setFilterRate (48000.0f);

    BinauralRenderer renderer (manager, std::make_unique<TurningHead>());
    renderer.prepare (blockSize, 48000.0, 2, 0);

    juce::AudioBuffer<float> source (8, blockSize), input (8, blockSize), output (2, blockSize);
    fillWithNoise (source, 3);
    auto allocations = 0;

    for (int block = 0; block < 120; ++block)
    {
        // New filters between blocks: another level, then a longer set that grows the history.
        if (block == 30)
            renderer.loadFilters (2, 1, blockSize, 48000.0f);

        if (block == 60)
        {
            ASSERT_TRUE (manager.loadSofa (getMitSofaFile().getFullPathName()));
            manager.setFilterRate (48000.0f);
            renderer.loadFilters (2, 1, blockSize, 48000.0f);
        }

        input.makeCopyOf (source, true);
        output.clear();

        {
            ScopedAllocationCount counting;
            renderer.process (input, output, block < 90 ? 8 : 6);
            allocations += allocationsSeen.load();
        }
    }

    EXPECT_EQ (allocations, 0);
    EXPECT_GT (output.getMagnitude (0, 0, blockSize), 0.0f);
}

TEST (RenderingAllocation, HeadphoneCorrectionAllocatesNothingOncePrepared)
{
    HRTFFilterPair correction (2, 512);
    fillWithNoise (correction, 5);
    HeadphoneEqStage stage;
    stage.prepare();
    ASSERT_TRUE (loadHeadphoneEqPair (stage, 48000.0, correction));

    juce::AudioBuffer<float> block (2, HeadphoneEqStage::processingBlockSize);
    auto allocations = 0;

    for (int i = 0; i < 60; ++i)
    {
        if (i == 20)
        {
            ASSERT_TRUE (loadHeadphoneEqPair (stage, 44100.0, correction));
        }

        fillWithNoise (block, i);
        ScopedAllocationCount counting;
        stage.process (block);
        allocations += allocationsSeen.load();
    }

    EXPECT_EQ (allocations, 0);
}
} // namespace
} // namespace ambiro::test
