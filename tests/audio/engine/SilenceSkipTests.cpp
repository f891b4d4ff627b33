// The engine skips its stages on long digital silence: what reaches the
// headphones must be exactly what running them would have given.

#include "audio/engine/BlockProcessor.h"
#include "audio/engine/CaptureInput.h"
#include "audio/engine/EngineStages.h"
#include "audio/hrtf/HRTFManager.h"
#include "audio/hrtf/SofaChecker.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

namespace ambiro
{
namespace
{

constexpr double rate = 48000.0;
constexpr int block = EngineRates::baseBlockSize;

/** One engine road over the real stages, fed and drained block by block. */
struct Road
{
    explicit Road (bool skip)
    {
        processor.setSilenceSkip (skip);
        processor.prepare (rate, block);
        juce::ValueTree tree ("root");
        stages.prepare (rate, block, tree);

        // A real equaliser curve, so that its filters carry a tail.
        tree.setProperty ("EQLow", 3.0, nullptr);
        tree.setProperty ("EQMid", 2.0, nullptr);
        stages.getEqualiser().valueTreePropertyChanged (tree, "EQLow");
        stages.getEqualiser().valueTreePropertyChanged (tree, "EQMid");
        stages.loadFilters (2, 0, block, rate);

        flags.surroundType = 8;
        flags.virtualDeviceVolume = 1.0f;
        flags.doConvolution = true;
        flags.equaliserActive = true;
    }

    /** Captures one block of interleaved 7.1 frames and plays one device block. */
    void run (const float* frames, juce::AudioBuffer<float>& out, int offset)
    {
        capture.handleCapturedFrames (frames, block, 8);
        processor.processBlock (block);
        float* channels[] = { out.getWritePointer (0, offset), out.getWritePointer (1, offset) };
        processor.deliverOutput (channels, 2, block);
    }

    EngineFlags flags;
    EngineStages stages;
    BlockProcessor processor { flags, stages };
    CaptureInput capture { flags, processor.getInputFifo() };
};

TEST (SilenceSkip, BurstsAroundFiveSecondsOfSilenceComeOutBitIdentical)
{
    SofaChecker::setProgram (juce::File (AMBIRO_SOFA_CHECKER));
    ASSERT_TRUE (HRTFManager::getInstance().loadSofa ("/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa"));

    Road skipping (true), processing (false);
    ASSERT_TRUE (skipping.stages.canRender());

    // Loud noise on every channel (the limiters act), 5 s of zeros, noise again.
    const auto burstBlocks = (int) (0.5 * rate / block), silentBlocks = (int) (5.0 * rate / block);
    const auto totalBlocks = 2 * burstBlocks + silentBlocks + 40;
    std::vector<float> input ((size_t) (8 * block * totalBlocks), 0.0f);
    std::mt19937 random (7);
    std::uniform_real_distribution<float> noise (-0.9f, 0.9f);

    for (int b = 0; b < totalBlocks; ++b)
        if (b < burstBlocks || (b >= burstBlocks + silentBlocks && b < 2 * burstBlocks + silentBlocks))
            for (int i = 0; i < 8 * block; ++i)
                input[(size_t) (8 * block * b + i)] = noise (random);

    juce::AudioBuffer<float> skipped (2, block * totalBlocks), processed (2, block * totalBlocks);
    skipped.clear();
    processed.clear();

    for (int b = 0; b < totalBlocks; ++b)
    {
        const auto* frames = input.data() + 8 * block * b;
        skipping.run (frames, skipped, b * block);
        processing.run (frames, processed, b * block);
    }

    EXPECT_GT (skipping.processor.getSkippedSilentBlocks(), 0) << "the silence was skipped";
    EXPECT_EQ (processing.processor.getSkippedSilentBlocks(), 0);
    EXPECT_GT (processed.getMagnitude (0, processed.getNumSamples()), 0.1f) << "sound came through";

    int differing = 0, first = -1;

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < processed.getNumSamples(); ++i)
            if (std::memcmp (skipped.getReadPointer (ch) + i, processed.getReadPointer (ch) + i, sizeof (float)) != 0)
                if (differing++ == 0)
                    first = i;

    EXPECT_EQ (differing, 0) << "first difference at frame " << first << " ("
                             << first / (double) rate << " s)";
}

} // namespace
} // namespace ambiro
