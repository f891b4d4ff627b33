/*
 * Exercises the spectrum analyser, which takes sample blocks in pushSamples, transforms them on a
 * thread of its own and offers the averaged result as numbers or as a path. setup has to come
 * first, since blocks pushed before it are ignored. A frame is finished at no fixed moment, so
 * tests poll the frame counter with waitUntil before they look at a result, or stop the thread
 * when they need exact counts.
 */
#include "audio/eq/SpectrumAnalyser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace ambiro
{
namespace
{

constexpr float rate = 48000.0f;

bool waitUntil (const std::function<bool()>& predicate, int timeoutMilliseconds = 5000)
{
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;

    while (! predicate())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        juce::Thread::sleep (1);
    }

    return true;
}

// Takes one point per path element. For lines and sub-path starts x1, y1 is the end point, but for
// curves it would be a control point, so this suits straight segments only.
std::vector<juce::Point<float>> pathPoints (const juce::Path& path)
{
    std::vector<juce::Point<float>> points;

    for (juce::Path::Iterator it (path); it.next();)
        points.emplace_back (it.x1, it.y1);

    return points;
}

/** A stereo sine whose sum of channels has the given amplitude. */
class SineSource
{
public:
    // Both channels carry the same value, so each gets half and their sum has the wanted
    // amplitude.
    SineSource (double frequencyToUse, float summedAmplitude)
        : frequency (frequencyToUse), amplitude (summedAmplitude / 2.0f)
    {
    }

    juce::AudioBuffer<float> next (int numSamples)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);

        for (int i = 0; i < numSamples; ++i, ++position)
        {
            const auto value = amplitude
                               * (float) std::sin (juce::MathConstants<double>::twoPi * frequency * (double) position
                                                   / (double) rate);
            buffer.setSample (0, i, value);
            buffer.setSample (1, i, value);
        }

        return buffer;
    }

private:
    double frequency;
    float amplitude;
    juce::int64 position = 0;
};

TEST (SpectrumAnalyser, FindsABinCentredSineInItsBinSteadyFromTheFourthFrame)
{
    constexpr int bin = 64;
    SineSource sine (bin * (double) rate / SpectrumAnalyser::fftSize, 0.5f);

    SpectrumAnalyser analyser;
    analyser.setup ((int) rate, rate);

    std::vector<float> valueAtBin;

    for (int frame = 1; frame <= 8; ++frame)
    {
        // The first frame needs a full fftSize of samples; after that, binCount new ones complete
        // the next. Waiting for each frame before pushing more keeps the loop and the counter in
        // step.
        const auto samples = frame == 1 ? SpectrumAnalyser::fftSize : SpectrumAnalyser::binCount;
        analyser.pushSamples (sine.next (samples), 2);
        ASSERT_TRUE (waitUntil ([&] { return analyser.getFramesAnalysed() == frame; })) << frame;

        const auto spectrum = analyser.getAveragedSpectrum();
        ASSERT_EQ ((int) spectrum.size(), SpectrumAnalyser::binCount);
        valueAtBin.push_back (spectrum[bin]);

        if (frame >= 4)
        {
            const auto peak = std::max_element (spectrum.begin(), spectrum.end()) - spectrum.begin();
            EXPECT_EQ (peak, bin) << frame;
        }
    }

    // The average fills up over four frames; a full-scale sine would read 1.0.
    EXPECT_NEAR (valueAtBin[0], 0.125f, 0.005f);
    // Each of the first four frames adds a quarter of 0.5, so frame 1 reads 0.125, frame 3 reads
    // 0.375 and frame 4 the full 0.5.
    EXPECT_NEAR (valueAtBin[2], 0.375f, 0.005f);
    EXPECT_NEAR (valueAtBin[3], 0.5f, 0.005f);

    for (size_t frame = 4; frame < valueAtBin.size(); ++frame)
        EXPECT_NEAR (valueAtBin[frame], valueAtBin[3], 1.0e-5f) << frame + 1;
}

TEST (SpectrumAnalyser, NewDataFlagIsTakenOnce)
{
    SpectrumAnalyser analyser;
    analyser.setup ((int) rate, rate);
    EXPECT_FALSE (analyser.takeNewData());

    SineSource sine (1000.0, 0.5f);
    analyser.pushSamples (sine.next (SpectrumAnalyser::fftSize), 2);
    ASSERT_TRUE (waitUntil ([&] { return analyser.getFramesAnalysed() == 1; }));

    EXPECT_TRUE (analyser.takeNewData());
    EXPECT_FALSE (analyser.takeNewData());
}

TEST (SpectrumAnalyser, PathOfSilenceLiesOnTheBottomEdgeAndStartsAtTheLeft)
{
    SpectrumAnalyser analyser;
    analyser.setup ((int) rate, rate);

    juce::Path path;
    // Ten octaves over a width of 1000 give 100 pixels each, and the bottom edge is 20 + 200 =
    // 220. No samples were pushed, so the spectrum is silent.
    analyser.buildPath (path, { 10.0f, 20.0f, 1000.0f, 200.0f }, 20.0f);
    const auto points = pathPoints (path);

    ASSERT_EQ ((int) points.size(), SpectrumAnalyser::binCount + 1);

    // Bin 0 (0 Hz) is placed at the left edge rather than at minus infinity.
    EXPECT_FLOAT_EQ (points.front().x, 10.0f);

    for (const auto& p : points)
    {
        ASSERT_TRUE (std::isfinite (p.x));
        EXPECT_FLOAT_EQ (p.y, 220.0f);
    }

    // Ten octaves from 20 Hz across the width: the top bin lies near 24 kHz.
    EXPECT_NEAR (points.back().x, 10.0f + 100.0f * std::log2 (24000.0f / 20.0f), 1.0f);
}

TEST (SpectrumAnalyser, BlockLargerThanTheFreeSpaceIsDroppedWhole)
{
    SpectrumAnalyser analyser;
    analyser.setup (8192, rate);
    // With the thread stopped nothing drains the buffer, so the pending counts are exact.
    analyser.stop();

    SineSource sine (1000.0, 0.5f);
    analyser.pushSamples (sine.next (8000), 2);
    EXPECT_EQ (analyser.getPendingSamples(), 8000);

    analyser.pushSamples (sine.next (1000), 2);
    EXPECT_EQ (analyser.getPendingSamples(), 8000);

    // 8000 + 191 = 8191 still fits into the 8192 asked for, while the 1000 before would have made
    // 9000. The dropped block must not have used up space, or this one would fail.
    analyser.pushSamples (sine.next (191), 1);
    EXPECT_EQ (analyser.getPendingSamples(), 8191);
}

TEST (SpectrumAnalyser, IgnoresBlocksBeforeSetupAndSurvivesAResizeWhileRunning)
{
    SpectrumAnalyser analyser;
    SineSource sine (1000.0, 0.5f);

    analyser.pushSamples (sine.next (512), 2);
    EXPECT_EQ (analyser.getPendingSamples(), 0);

    analyser.setup ((int) rate, rate);

    for (int i = 0; i < 20; ++i)
        analyser.pushSamples (sine.next (1024), 2);

    // The second setup comes while earlier blocks may still be waiting. They have to be discarded,
    // or audio from the old rate would enter a spectrum at the new one.
    analyser.setup (96000, 96000.0f);
    EXPECT_TRUE (analyser.isRunning());
    EXPECT_EQ (analyser.getPendingSamples(), 0);

    // Read after the second setup, since how many of the earlier frames were analysed depends on
    // timing.
    const auto before = analyser.getFramesAnalysed();
    analyser.pushSamples (sine.next (SpectrumAnalyser::fftSize), 2);
    EXPECT_TRUE (waitUntil ([&] { return analyser.getFramesAnalysed() > before; }));
}

} // namespace
} // namespace ambiro
