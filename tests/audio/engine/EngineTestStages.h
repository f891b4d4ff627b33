#pragma once

#include "audio/engine/ProcessingStages.h"

namespace ambiro::test
{

/** Stages that are easy to see through: the render copies left and right,
    the equaliser doubles, the headphone EQ triples, the limiter passes.
    Each counts its calls.
*/
struct FakeStages : ProcessingStages
{
    bool isLoadingFilters() const noexcept override { return loading; }
    bool canRender() const noexcept override { return renderable; }

    void render (juce::AudioBuffer<float>& in, juce::AudioBuffer<float>& out, int layout) noexcept override
    {
        ++renders;
        lastLayout = layout;

        if (renderDelayMs > 0)
            juce::Thread::sleep (renderDelayMs);
        out.copyFrom (0, 0, in, 0, 0, out.getNumSamples());
        out.copyFrom (1, 0, in, 1, 0, out.getNumSamples());
    }

    float getLfeGain() const noexcept override { return 0.91875f; }

    void equalise (juce::AudioBuffer<float>& b) noexcept override
    {
        ++equalisations;
        b.applyGain (2.0f);
    }

    void applyHeadphoneEq (juce::AudioBuffer<float>& b) noexcept override
    {
        ++headphoneEqs;
        b.applyGain (3.0f);
    }

    void limit (juce::AudioBuffer<float>&, int) noexcept override { ++limits; }

    bool loading = false, renderable = true;
    int renderDelayMs = 0;
    int renders = 0, equalisations = 0, headphoneEqs = 0, limits = 0, lastLayout = 0;
};

} // namespace ambiro::test
