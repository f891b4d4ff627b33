#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace ambiro
{

/** The signal stages that the engine's processing step runs on a block, in
    this order: render (or the engine's own down-mix), equaliser, headphone
    correction, limiters. The engine implements it over the real renderer,
    equaliser, headphone EQ and Peakcap; tests give fakes.

    Every call comes on the audio thread and must neither allocate nor wait.
*/
class ProcessingStages
{
public:
    virtual ~ProcessingStages() = default;

    /** True while new filters are being loaded: the block is then skipped. */
    virtual bool isLoadingFilters() const noexcept = 0;

    /** False while no HRTF set has given the renderer filters (none loaded
        yet, or the only file was unusable): the block is then down-mixed, as
        with spatial audio off, rather than rendered to silence.
    */
    virtual bool canRender() const noexcept { return true; }

    /** Renders eight channels binaurally into the two of output (cleared by
        the caller); layout is 6 or 8. The input may be changed in place
        (head rotation re-pans it).
    */
    virtual void render (juce::AudioBuffer<float>& input, juce::AudioBuffer<float>& output, int layout) noexcept = 0;

    /** Gain of the low-passed LFE added to both ears while rendering. */
    virtual float getLfeGain() const noexcept = 0;

    virtual void equalise (juce::AudioBuffer<float>& block) noexcept = 0;
    virtual void applyHeadphoneEq (juce::AudioBuffer<float>& block) noexcept = 0;

    /** Main limiter, then output limiter, in place on both channels. */
    virtual void limit (juce::AudioBuffer<float>& block, int numFrames) noexcept = 0;
};

} // namespace ambiro
