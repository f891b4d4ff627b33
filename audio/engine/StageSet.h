#pragma once

#include "audio/engine/EngineStages.h"

#include <memory>

namespace ambiro
{

/** The stages the processor runs on, replaced as a whole: a new set is
    prepared while blocks go on with the old one, and the two are exchanged
    while no block runs (BlockProcessor::whileNoBlockRuns). The exchange is a
    pointer swap; the set it hands back is freed by the caller, never on the
    audio thread.

    Threads: the message thread exchanges and reads; the audio thread calls
    the stage functions only while it holds the processor's stage lock.
*/
class StageSet final : public ProcessingStages
{
public:
    StageSet() : live (std::make_unique<EngineStages>()) { }

    /** The set in use. */
    EngineStages& current() noexcept { return *live; }

    /** The base rate the set in use was prepared for (0 before the first). */
    double getPreparedRate() const noexcept { return preparedRate; }

    /** Message thread, inside whileNoBlockRuns: puts a set prepared for a
        base rate in place and returns the one it replaces.
    */
    std::unique_ptr<EngineStages> exchange (std::unique_ptr<EngineStages> next, double rate) noexcept
    {
        preparedRate = rate;
        std::swap (live, next);
        return next;
    }

    bool isLoadingFilters() const noexcept override { return live->isLoadingFilters(); }
    bool canRender() const noexcept override { return live->canRender(); }
    void render (juce::AudioBuffer<float>& in, juce::AudioBuffer<float>& out, int layout) noexcept override
    {
        live->render (in, out, layout);
    }
    float getLfeGain() const noexcept override { return live->getLfeGain(); }
    void equalise (juce::AudioBuffer<float>& block) noexcept override { live->equalise (block); }
    void applyHeadphoneEq (juce::AudioBuffer<float>& block) noexcept override { live->applyHeadphoneEq (block); }
    void limit (juce::AudioBuffer<float>& block, int numFrames) noexcept override { live->limit (block, numFrames); }

private:
    std::unique_ptr<EngineStages> live;
    double preparedRate = 0.0;

    JUCE_DECLARE_NON_COPYABLE (StageSet)
};

} // namespace ambiro
