/*
 * Renders speaker channels to two ears by convolving each with a pair of head-related responses
 * and summing the results. Control runs on two paths that meet in the engine. prepare() and
 * loadFilters() work under loadLock: they copy what they need from the HRTF manager, resample it
 * to the output rate and hand the engine a complete filter set. process() takes no lock itself: it
 * optionally rotates the input by the head yaw, then maps channels to convolver slots and adds the
 * stereo result to the output. prepare() must come first, because loadFilters() returns early
 * while the engine has no block size.
 */
#include "audio/hrtf/BinauralRenderer.h"

#include "audio/hrtf/RateCompensation.h"
#include "audio/hrtf/Resampler.h"
#include "core/SurroundLayout.h"

namespace ambiro
{
namespace
{
// One convolver for each speaker channel except the LFE; the channel maps use slots 0 to 6.
constexpr int numConvolvers = 7;

// Resampling from 48000 to 96000 gives about twice as many samples, so each is scaled by 48000 /
// 96000 = 0.5 and their sum stays about the same.
HRTFFilterPair resamplePair (const HRTFFilterPair& pair, double fromRate, double toRate)
{
    const auto length = Resampler::getResampledLength (pair.getNumSamples(), fromRate, toRate);
    const auto converted = Resampler::resample ({ pair.getReadPointer (0), pair.getReadPointer (1) },
                                                pair.getNumSamples(), fromRate, toRate, length);

    // Both ears are needed; the empty pair returned otherwise makes loadFilters() keep the
    // previous responses in that slot.
    if (converted.size() != 2)
        return {};

    // Keep the summed gain of each response at the new rate.
    HRTFFilterPair result (2, length);

    for (int ear = 0; ear < 2; ++ear)
        result.copyFrom (ear, 0, converted[(size_t) ear].data(), length, (float) (fromRate / toRate));

    return result;
}
} // namespace

BinauralRenderer::BinauralRenderer() : BinauralRenderer (HRTFManager::getInstance(), makeApplicationHeadTracker()) { }

BinauralRenderer::BinauralRenderer (HRTFManager& hrtfManager, std::unique_ptr<HeadTracker> headTracker)
    : manager (hrtfManager), tracker (std::move (headTracker)), loadedPairs ((size_t) numConvolvers)
{
    if (tracker != nullptr)
        tracker->pollHeadYaw (headYaw);
}

BinauralRenderer::~BinauralRenderer() = default;

float BinauralRenderer::lfeGainForRate (double sampleRate) noexcept
{
    const auto rate = (int) sampleRate;
    // Reduces multiples of 48000 or 44100 to that base: 96000 gives multiple 2 and base 48000,
    // 88200 gives 2 and 44100. Other rates, such as 32000, stay as they are. A rate of 0 gives
    // multiple 0, which the next line keeps out of the division.
    const auto multiple = rate % 48000 == 0 ? rate / 48000 : (rate % 44100 == 0 ? rate / 44100 : 1);
    const auto baseRate = multiple > 0 ? rate / multiple : rate;

    // The LFE path is scaled like a response resampled to the base rate.
    return getRateCompensationGain (baseRate);
}

void BinauralRenderer::prepare (int blockSize, double sampleRate, int mode, int level)
{
    {
        // This scope ends before loadFilters() is called, because that locks the same
        // non-recursive mutex and would deadlock.
        const std::scoped_lock lock (loadLock);

        if (scratch.getNumChannels() != 2 || scratch.getNumSamples() != blockSize)
            scratch.setSize (2, blockSize);

        if (engine.getBlockSize() != blockSize || engine.getFftBackend() != fftBackend)
        {
            engine.setFftBackend (fftBackend);
            engine.prepare (blockSize, SofaLimits::maxRenderedFilterLength, numConvolvers);
            loadedBlockSize = -1; // the engine dropped its filters
        }
    }

    loadFilters (mode, level, blockSize, (float) sampleRate);
    panner.prepare (blockSize);
    lfeGain.store (lfeGainForRate (sampleRate));
}

void BinauralRenderer::loadFilters (int mode, int level, int blockSize, float sampleRate)
{
    const std::scoped_lock lock (loadLock);

    if (! manager.isReady() || engine.getBlockSize() == 0)
        return;

    // The shared pointer keeps this set alive through the loop, even if another load replaces it
    // in the manager meanwhile.
    const auto set = manager.getCurrentSet();
    const auto hrtfId = manager.getCurrentHrtfId();
    const auto generation = manager.getLoadGeneration();
    const auto filterRate = manager.getFilterRate();

    // The generation is compared as well as the id, so a file loaded again under the same id still
    // rebuilds the filters.
    if (set == nullptr
        || (mode == loadedMode && level == loadedLevel && blockSize == loadedBlockSize && sampleRate == loadedSampleRate
            && hrtfId == loadedHrtfId && generation == loadedGeneration && filterRate == loadedFilterRate))
        return;

    const auto indices = set->directionMeasurements;
    // Clamps to the levels the set has: with a maximum distance of 3, level 5 becomes 2 and level
    // -2 becomes 0.
    const auto levelToUse = std::min (set->getMaxDistance() - 1, std::max (0, level));

    for (int i = 0; i < numConvolvers; ++i)
    {
        auto pair = i < (int) indices.size() ? set->getFilter (indices[(size_t) i], levelToUse, mode, filterRate)
                                             : HRTFFilterPair {};

        if (pair.getNumSamples() > 0 && sampleRate > 0.0f && filterRate != sampleRate)
            pair = resamplePair (pair, filterRate, sampleRate);

        // An empty pair keeps what that convolver had.
        if (pair.getNumSamples() > 0)
            loadedPairs[(size_t) i] = std::move (pair);
    }

    engine.setFilters (engine.makeFilterSet (loadedPairs));
    engine.collectGarbage();

    // The level is stored as asked for, not as clamped, so repeating an out-of-range request still
    // matches the early return above.
    loadedMode = mode;
    loadedLevel = level;
    loadedBlockSize = blockSize;
    loadedSampleRate = sampleRate;
    loadedHrtfId = hrtfId;
    loadedGeneration = generation;
    loadedFilterRate = filterRate;
}

void BinauralRenderer::process (juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output,
                                int surroundType) noexcept
{
    const auto* map = surroundType == surround71Layout ? &map7p1 : &map5p1;
    auto count = surroundType;

    // Eight channels are required because the 5.1 case below writes to channels 6 and 7.
    if (tracker != nullptr && tracker->isTrackingActive() && input.getNumChannels() >= 8)
    {
        tracker->pollHeadYaw (headYaw);

        // The 5.1 surround pair sits on the side pair of the 7.1 layout.
        if (surroundType == surround51Layout)
        {
            // map7p1 sends channels 6 and 7 to convolvers 3 and 4, the ones map5p1 gives to
            // channels 4 and 5. The old pair is cleared after the copy, or the surrounds would
            // also sound from the rear.
            input.copyFrom (6, 0, input, 4, 0, input.getNumSamples());
            input.copyFrom (7, 0, input, 5, 0, input.getNumSamples());
            input.clear (4, 0, input.getNumSamples());
            input.clear (5, 0, input.getNumSamples());
        }

        panner.rotate (input, headYaw);
        // Rotation can move sound into channels the source layout did not use, so even stereo
        // input is now rendered with all eight.
        map = &map7p1;
        count = 8;
    }

    convolveChannels (input, output, count, *map);
}

void BinauralRenderer::convolveChannels (const juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output,
                                         int count, const ChannelMap& map) noexcept
{
    // The smallest length wins: a block longer than the prepared scratch buffer is rendered only
    // up to the scratch length.
    const auto numSamples = std::min ({ input.getNumSamples(), output.getNumSamples(), scratch.getNumSamples() });

    if (numSamples <= 0 || output.getNumChannels() < 2)
        return;

    // Slots that no channel maps to stay null, such as 5 and 6 with map5p1.
    std::array<const float*, BinauralConvolutionEngine::maxSlots> slotInputs {};

    for (int channel = 0; channel < std::min ({ input.getNumChannels(), count, (int) map.size() }); ++channel)
        if (const auto convolver = map[(size_t) channel]; convolver >= 0)
            slotInputs[(size_t) convolver] = input.getReadPointer (channel);

    engine.process (slotInputs.data(), numSamples, scratch.getWritePointer (0), scratch.getWritePointer (1));

    output.addFrom (0, 0, scratch, 0, 0, numSamples);
    output.addFrom (1, 0, scratch, 1, 0, numSamples);
}

} // namespace ambiro
