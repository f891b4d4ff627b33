/*
 * Averages the magnitude spectra of a stream of audio blocks and turns the average into a drawable
 * curve. Samples are mixed to one channel in a ring, from which the worker loop takes overlapping
 * frames, windows and transforms them and folds each result into a running sum. That sum is
 * channel 0 of averager, and the other channels hold the spectra it is made of. pathLock guards
 * the averager and the sample rate between the worker, setup() and the readers. setup() has to run
 * first, since samples are refused while the ring has no storage.
 */
#include "audio/eq/SpectrumAnalyser.h"

#include <cmath>

namespace ambiro
{

namespace
{
constexpr float floorDecibels = -80.0f;
// The worker looks for new samples this often: the audio thread never
// signals it (an event is a mutex and a condition variable).
constexpr int pollMilliseconds = 10;
} // namespace

SpectrumAnalyser::SpectrumAnalyser() : juce::Thread ("Equaliser-Analyser")
{
    // The averager must start at zero: addToAverage() subtracts a slot's old contents before the
    // slot is first written.
    transformBuffer.clear();
    averager.clear();
}

SpectrumAnalyser::~SpectrumAnalyser()
{
    // The worker uses members of this class, so it has to end before they are destroyed.
    stop();
}

void SpectrumAnalyser::setup (int fifoSize, float newSampleRate)
{
    stop();

    // A frame needs fftSize samples in the FIFO at once; the index keeps one slot free.
    const auto size = juce::jmax (fifoSize, fftSize * 2);

    if ((int) fifoSamples.size() != size)
        fifoSamples.assign ((size_t) size, 0.0f);

    fifoIndex.setTotalSize (size);
    fifoIndex.reset();

    {
        // The worker is stopped here, but another thread may be drawing. Slot 1 is the first
        // spectrum, because channel 0 holds the sum.
        const juce::ScopedLock lock (pathLock);
        sampleRate = newSampleRate;
        averager.clear();
        averagerSlot = 1;
    }

    startThread (juce::Thread::Priority::normal);
}

void SpectrumAnalyser::stop (int timeoutMilliseconds)
{
    // The exit flag is set before the signal, so a worker woken from its wait finds it and leaves
    // the loop.
    signalThreadShouldExit();
    dataEvent.signal();
    stopThread (timeoutMilliseconds);
}

void SpectrumAnalyser::pushSamples (const juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    const auto numSamples = buffer.getNumSamples();
    numChannels = juce::jmin (numChannels, buffer.getNumChannels());

    if (fifoSamples.empty() || numChannels <= 0 || numSamples <= 0 || fifoIndex.getFreeSpace() < numSamples)
        return;

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifoIndex.prepareToWrite (numSamples, start1, size1, start2, size2);

    // The free space may wrap around the end of the ring. With 8192 slots and writing at 8000, 512
    // samples split into 192 at the end and 320 at the start, the second part read from source
    // sample 192.
    const auto copyRegion = [&] (int fifoStart, int count, int sourceStart)
    {
        if (count <= 0)
            return;

        auto* destination = fifoSamples.data() + fifoStart;
        juce::FloatVectorOperations::copy (destination, buffer.getReadPointer (0, sourceStart), count);

        for (int channel = 1; channel < numChannels; ++channel)
            juce::FloatVectorOperations::add (destination, buffer.getReadPointer (channel, sourceStart), count);
    };

    copyRegion (start1, size1, 0);
    copyRegion (start2, size2, size1);

    // The worker sees the samples from here on, so the mix must be complete.
    fifoIndex.finishedWrite (size1 + size2);
}

void SpectrumAnalyser::run()
{
    while (! threadShouldExit())
    {
        if (fifoIndex.getNumReady() >= fftSize)
            analyseNextFrame();
        else
            dataEvent.wait (pollMilliseconds);
    }
}

void SpectrumAnalyser::analyseNextFrame()
{
    transformBuffer.clear();

    int start1 = 0, size1 = 0, start2 = 0, size2 = 0;
    fifoIndex.prepareToRead (fftSize, start1, size1, start2, size2);

    auto* data = transformBuffer.getWritePointer (0);

    if (size1 > 0)
        juce::FloatVectorOperations::copy (data, fifoSamples.data() + start1, size1);

    if (size2 > 0)
        juce::FloatVectorOperations::copy (data + size1, fifoSamples.data() + start2, size2);

    // Only half is consumed: frames overlap by half, one per binCount new samples.
    fifoIndex.finishedRead (binCount);

    window.multiplyWithWindowingTable (data, (size_t) fftSize);
    fft.performFrequencyOnlyForwardTransform (data);

    addToAverage (data);
}

void SpectrumAnalyser::addToAverage (const float* magnitudes)
{
    {
        const juce::ScopedLock lock (pathLock);

        auto* sum = averager.getWritePointer (0);
        auto* slot = averager.getWritePointer (averagerSlot);

        // The sum is updated in place: the oldest spectrum leaves, the new one takes its slot and
        // is added. The scale is 1 / (2048 * 4), so the sum of the four slots is already their
        // mean.
        juce::FloatVectorOperations::subtract (sum, slot, binCount);
        juce::FloatVectorOperations::multiply (slot, magnitudes, 1.0f / (float) (binCount * averagedFrames), binCount);
        juce::FloatVectorOperations::add (sum, slot, binCount);

        // Slots run 1, 2, 3, 4 and back to 1, as 4 % 4 + 1 is 1.
        averagerSlot = averagerSlot % averagedFrames + 1;
    }

    ++framesAnalysed;
    newData = true;
}

void SpectrumAnalyser::buildPath (juce::Path& path, juce::Rectangle<float> bounds, float lowestFrequency) const
{
    path.clear();
    path.preallocateSpace (8 + 3 * binCount);

    const auto octaveWidth = bounds.getWidth() / 10.0f;
    lowestFrequency = juce::jmax (lowestFrequency, 0.01f);

    const juce::ScopedLock lock (pathLock);
    const auto* magnitudes = averager.getReadPointer (0);

    // With 20 Hz as the lowest frequency and a width of 500, an octave is 50 wide and 40 Hz lies
    // 50 from the left edge. Bin 0 has no logarithm and is put at that edge.
    const auto xOfBin = [&] (int bin)
    {
        const auto frequency = sampleRate * (float) bin / (float) fftSize;
        const auto position = frequency > 0.01f ? std::log2 (frequency / lowestFrequency) : 0.0f;
        return bounds.getX() + octaveWidth * position;
    };

    // A magnitude of 0.1 is -20 dB, which lies (-20 + 80) / 80 = 0.75 of the height above the
    // bottom.
    const auto yOfBin = [&] (int bin)
    {
        const auto magnitude = magnitudes[bin];
        const auto decibels
            = magnitude > 0.0f ? juce::jmax (floorDecibels, 20.0f * std::log10 (magnitude)) : floorDecibels;
        return bounds.getBottom() + (bounds.getY() - bounds.getBottom()) * (decibels - floorDecibels) / -floorDecibels;
    };

    path.startNewSubPath (xOfBin (0), yOfBin (0));

    for (int bin = 0; bin < binCount; ++bin)
        path.lineTo (xOfBin (bin), yOfBin (bin));
}

std::vector<float> SpectrumAnalyser::getAveragedSpectrum() const
{
    const juce::ScopedLock lock (pathLock);
    const auto* sum = averager.getReadPointer (0);
    return { sum, sum + binCount };
}

} // namespace ambiro
