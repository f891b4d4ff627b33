#pragma once

#include "audio/engine/PeakcapLimiters.h"
#include "audio/engine/ProcessingStages.h"
#include "audio/eq/SixBandEqualiser.h"
#include "audio/hrtf/BinauralRenderer.h"
#include "audio/hrtf/HeadphoneEq.h"

#include <juce_data_structures/juce_data_structures.h>

namespace ambiro
{

/** The engine's signal stages over the real objects: the binaural renderer,
    the equaliser, the headphone correction and the Peakcap limiters.
*/
class EngineStages : public ProcessingStages
{
public:
    EngineStages();
    ~EngineStages() override;

    /** Prepares every stage for the base rate. Not while a block runs. */
    void prepare (double baseSampleRate, int blockSize, const juce::ValueTree& state);

    /** prepare() and loadHeadphoneCorrection(): a set ready to play. True
        when a headphone correction was loaded.
    */
    bool prepareAll (double baseSampleRate, int blockSize, const juce::ValueTree& state);

    /** Loads the renderer's filters for a listening mode and level. Callers
        hold the processor's reconfiguration, so no block runs meanwhile.
    */
    void loadFilters (int mode, int level, int blockSize, double sampleRate);

    /** Loads the headphone correction of the headset that CurrentHeadset
        names; true when there was one. Callers hold the processor's
        reconfiguration.
    */
    bool loadHeadphoneCorrection (const juce::ValueTree& state, int blockSize, double sampleRate);

    bool isLoadingFilters() const noexcept override;
    bool canRender() const noexcept override { return renderer.hasFilters(); }
    void render (juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, int layout) noexcept override;
    float getLfeGain() const noexcept override;
    void equalise (juce::AudioBuffer<float>& block) noexcept override;
    void applyHeadphoneEq (juce::AudioBuffer<float>& block) noexcept override;
    void limit (juce::AudioBuffer<float>& block, int numFrames) noexcept override;

    BinauralRenderer& getRenderer() noexcept { return renderer; }
    SixBandEqualiser& getEqualiser() noexcept { return equaliser; }
    PeakcapLimiters& getLimiters() noexcept { return limiters; }

private:
    BinauralRenderer renderer;
    SixBandEqualiser equaliser;
    HeadphoneEqStage headphoneEq;
    PeakcapLimiters limiters;
    juce::MidiBuffer noMidi;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EngineStages)
};

} // namespace ambiro
