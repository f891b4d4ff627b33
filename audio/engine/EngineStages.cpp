/*
 * Puts the renderer, equaliser, headphone correction and limiters behind one interface, passing
 * each block straight to the object that handles it. Preparation runs first and sets all but the
 * correction to the base rate; the correction is loaded separately, as it depends on the current
 * headset. The HRTF manager is a shared instance, so its filter rate and loading state are not
 * private to one set of stages.
 */
#include "audio/engine/EngineStages.h"

#include "core/CurrentHeadset.h"
#include "core/StateKeys.h"

namespace ambiro
{

EngineStages::EngineStages() = default;
EngineStages::~EngineStages() = default;

void EngineStages::prepare (double baseSampleRate, int blockSize, const juce::ValueTree& state)
{
    // At the base rate the manager hands out the filters resampled for it.
    HRTFManager::getInstance().setFilterRate ((float) baseSampleRate);

    // Comes after setFilterRate(), so that filters fetched here have the base rate. A missing
    // property reads as 0. The renderer takes the block size before the rate, the equaliser the
    // other way round.
    renderer.prepare (blockSize, baseSampleRate, static_cast<int> (state[StateKeys::GameMode]),
                      static_cast<int> (state[StateKeys::AmbiroLevel]));
    equaliser.prepareToPlay (baseSampleRate, blockSize);
    limiters.prepare (baseSampleRate);
}

bool EngineStages::prepareAll (double baseSampleRate, int blockSize, const juce::ValueTree& state)
{
    prepare (baseSampleRate, blockSize, state);
    // The result speaks for the correction alone: false still leaves the other stages prepared.
    return loadHeadphoneCorrection (state, blockSize, baseSampleRate);
}

void EngineStages::loadFilters (int mode, int level, int blockSize, double sampleRate)
{
    renderer.loadFilters (mode, level, blockSize, (float) sampleRate);
}

bool EngineStages::isLoadingFilters() const noexcept
{
    return HRTFManager::getInstance().isLoading();
}

void EngineStages::render (juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, int layout) noexcept
{
    renderer.process (input, output, layout);
}

float EngineStages::getLfeGain() const noexcept
{
    return renderer.getLfeGain();
}

void EngineStages::equalise (juce::AudioBuffer<float>& block) noexcept
{
    // processBlock() requires a MIDI buffer; the empty member serves every block.
    equaliser.processBlock (block, noMidi);
}

bool EngineStages::loadHeadphoneCorrection (const juce::ValueTree& state, int blockSize, double sampleRate)
{
    // This system has no built-in profiles: the correction is found by the
    // headset's uid.
    return loadHeadphoneEq (headphoneEq, blockSize, sampleRate, readCurrentHeadset (state).uid, -1);
}

void EngineStages::applyHeadphoneEq (juce::AudioBuffer<float>& block) noexcept
{
    headphoneEq.process (block);
}

void EngineStages::limit (juce::AudioBuffer<float>& block, int numFrames) noexcept
{
    limiters.process (block, numFrames);
}

} // namespace ambiro
