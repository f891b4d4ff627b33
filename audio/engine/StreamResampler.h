#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <memory>

namespace ambiro
{

/** Converts a running multichannel float stream from one rate to another with
    libsoxr, one block at a time, keeping the filter state between blocks.

    All allocation happens in the constructor, which also runs a few silent
    blocks through so that libsoxr's internal buffers have reached their
    working size; process() is then safe on the audio thread.
*/
class StreamResampler
{
public:
    StreamResampler (double inputRate, double outputRate, int numChannels, int maxInputFrames);
    ~StreamResampler();

    /** False when libsoxr refused the rates (the object then passes nothing). */
    bool isValid() const noexcept { return handle != nullptr; }

    double getInputRate() const noexcept { return inputRate; }
    double getOutputRate() const noexcept { return outputRate; }
    int getNumChannels() const noexcept { return numChannels; }

    /** The most frames one process() call can return. */
    int getMaxOutputFrames() const noexcept { return maxOutputFrames; }

    /** Resamples numFrames frames of the input's first channels into the
        start of dest (sized for getMaxOutputFrames()) and returns the number
        of frames produced. Output lags input by the filter's delay.
    */
    int process (const juce::AudioBuffer<float>& input, int numFrames, juce::AudioBuffer<float>& dest) noexcept;

private:
    struct Deleter
    {
        void operator() (void* soxr) const noexcept;
    };

    double inputRate, outputRate;
    int numChannels, maxInputFrames, maxOutputFrames;
    std::unique_ptr<void, Deleter> handle;
    juce::HeapBlock<const float*> inputPointers;
    juce::HeapBlock<float*> outputPointers;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StreamResampler)
};

} // namespace ambiro
