#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace ambiro
{

/** Resamples a running multichannel stream by a ratio close to one that may
    change from block to block: it absorbs the small difference between the
    capture's clock and the headphone device's clock.

    Each output sample is a windowed-sinc interpolation (48 taps, Kaiser
    window, cut-off just below Nyquist) at a fractional input position, with
    the coefficients taken from a table of phases and interpolated linearly
    between neighbouring phases. The stream is delayed by half the filter
    (24 frames).

    All storage is made by the constructor; process() neither allocates nor
    locks and may run on the audio thread.
*/
class DriftResampler
{
public:
    /** Half the filter length: the delay, in input frames. */
    static constexpr int halfLength = 24;
    static constexpr int numTaps = 2 * halfLength;

    /** The largest departure from a ratio of one that process() accepts. */
    static constexpr double maxDeviation = 0.01;

    DriftResampler (int numChannels, int maxInputFrames);

    int getNumChannels() const noexcept { return numChannels; }

    /** The most frames one process() call can return. */
    int getMaxOutputFrames() const noexcept { return maxOutputFrames; }

    /** Takes numFrames frames of the input's first channels and writes to the
        start of dest as many output frames as the input allows, advancing
        `inputStep` input frames per output frame (1 + a small deviation,
        clamped to maxDeviation). Returns the number of frames written.
    */
    int process (const juce::AudioBuffer<float>& input, int numFrames, double inputStep,
                 juce::AudioBuffer<float>& dest) noexcept;

    /** Input frames taken in but not yet played: those at and after the next
        output's position, fractional. They are part of the audio waiting
        between capture and device (about halfLength in steady state, none
        after a reset).
    */
    double getPendingFrames() const noexcept { return heldFrames - position; }

    /** Forgets the history: the next output starts from silence. */
    void reset() noexcept;

private:
    static constexpr int numPhases = 128;

    const int numChannels, maxInputFrames, maxOutputFrames;

    // Tap j of phase p at coefficients[p * numTaps + j]; deltas hold the step
    // to the next phase, so interpolating costs one multiply-add per tap.
    std::vector<float> coefficients, deltas, tapsForSample;

    // Per channel: the input not yet consumed, starting at frame 0.
    juce::AudioBuffer<float> history;
    int heldFrames = 0;

    // Position of the next output frame in `history`, in input frames.
    double position = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DriftResampler)
};

} // namespace ambiro
