#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>
#include <juce_graphics/juce_graphics.h>

#include <atomic>
#include <vector>

namespace ambiro
{

/** Turns a stream of audio blocks into a smoothed magnitude spectrum for display.

    The audio thread hands blocks over with pushSamples(), which only copies into
    a single-reader single-writer FIFO and wakes nobody; a worker thread of its
    own looks at the FIFO every 10 ms, windows and
    transforms frames of 4096 samples overlapping by half and averages the last
    four spectra; the message thread draws the average with buildPath().
*/
class SpectrumAnalyser : private juce::Thread
{
public:
    static constexpr int fftOrder = 12;
    static constexpr int fftSize = 1 << fftOrder;
    static constexpr int binCount = fftSize / 2;
    static constexpr int averagedFrames = 4;

    SpectrumAnalyser();
    ~SpectrumAnalyser() override;

    /** Sizes the FIFO for `fifoSize` samples at `sampleRate` and starts the
        worker. The worker is stopped while the FIFO changes, so it never reads
        storage that is being replaced. Must not run while pushSamples() does.
    */
    void setup (int fifoSize, float sampleRate);

    /** Stops the worker, waiting up to `timeoutMilliseconds`. */
    void stop (int timeoutMilliseconds = 1000);

    bool isRunning() const { return isThreadRunning(); }

    /** Audio thread: appends the sum of the first `numChannels` channels. A block
        that does not fit in the free space is dropped whole, and nothing is taken
        before setup().
    */
    void pushSamples (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept;

    /** Draws the averaged spectrum: ten octaves from `lowestFrequency` across the
        width, -80 dB at the bottom and 0 dB at the top of `bounds`.
    */
    void buildPath (juce::Path& path, juce::Rectangle<float> bounds, float lowestFrequency) const;

    /** Whether a new average is ready since the last call (clears the flag). */
    bool takeNewData() noexcept { return newData.exchange (false); }

    /** Samples handed over and not yet consumed by the worker. */
    int getPendingSamples() const noexcept { return fifoIndex.getNumReady(); }

    /** The number of frames analysed since construction. */
    int getFramesAnalysed() const noexcept { return framesAnalysed.load(); }

    /** A copy of the averaged spectrum (binCount values): the mean of the last
        four magnitude spectra, scaled so that a full-scale sine centred on a bin
        reads 1.0 there (0 dB, the top of the path).
    */
    std::vector<float> getAveragedSpectrum() const;

private:
    void run() override;
    void analyseNextFrame();
    void addToAverage (const float* magnitudes);

    // Signalled only to stop the worker (never from the audio thread).
    juce::WaitableEvent dataEvent;
    juce::CriticalSection pathLock;
    float sampleRate = 0.0f;

    juce::dsp::FFT fft { fftOrder };
    juce::dsp::WindowingFunction<float> window { (size_t) fftSize, juce::dsp::WindowingFunction<float>::kaiser, true,
                                                 4.0f };
    juce::AudioBuffer<float> transformBuffer { 1, fftSize * 2 };
    juce::AudioBuffer<float> averager { averagedFrames + 1, binCount };
    int averagerSlot = 1;

    // Plain storage rather than an AudioBuffer: a buffer's "is clear" flag would
    // be written by the audio thread and read by the worker at the same time.
    juce::AbstractFifo fifoIndex { 48000 };
    std::vector<float> fifoSamples;

    std::atomic<bool> newData { false };
    std::atomic<int> framesAnalysed { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpectrumAnalyser)
};

} // namespace ambiro
