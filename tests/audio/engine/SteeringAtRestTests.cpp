// Capture and headphones driven by one clock: the steering has nothing to
// correct, and must neither move the ratio nor let the output slip against
// the input.

#include "tests/audio/engine/SimulatedRoad.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ambiro
{
namespace
{

constexpr double rate = 48000.0;
constexpr int deviceBlock = 512;
constexpr int captureFragment = 480;
// A tone whose period divides the device block: the phase of each block is
// exact, and it tells the lag modulo one period.
constexpr int tonePeriod = 128;

/** The lag of a played block behind the captured tone, in frames modulo one
    period of the tone, from the block's phase.
*/
double lagOfBlock (const float* samples, std::int64_t firstDeviceFrame)
{
    double s = 0.0, c = 0.0;

    for (int i = 0; i < deviceBlock; ++i)
    {
        const auto phase = juce::MathConstants<double>::twoPi * i / tonePeriod;
        s += samples[i] * std::sin (phase);
        c += samples[i] * std::cos (phase);
    }

    // The block is sin (w (first + i - lag)): its phase at i = 0 is w (first - lag).
    const auto phase = std::atan2 (c, s);
    const auto lag = (double) firstDeviceFrame - phase * tonePeriod / juce::MathConstants<double>::twoPi;
    return lag - std::floor (lag / tonePeriod) * tonePeriod;
}

/** The difference a - b of two lags taken modulo the tone's period, in (-period/2, period/2]. */
double lagDifference (double a, double b)
{
    auto d = std::fmod (a - b, (double) tonePeriod);
    if (d > tonePeriod / 2.0)
        d -= tonePeriod;
    if (d <= -tonePeriod / 2.0)
        d += tonePeriod;
    return d;
}

/** The processor between a capture delivering 10 ms fragments and a device
    taking 512-frame blocks, both on the simulation's time line, the device's
    clock `ppm` fast, with the capture watched as the engine watches it.
*/
struct OneTimeLine
{
    double ppm = 0.0, seconds = 30.0;

    struct Result
    {
        int blocksWithSound = 0, underruns = 0, overruns = 0;
        std::int64_t captureDropped = 0;
        bool measured = false;
        double lagAt10s = 0.0, worstLagChange = 0.0, worstRatioError = 0.0, finalRatio = 1.0;
    };

    Result run() const
    {
        test::SimulatedRoad road (rate, deviceBlock);
        auto& now = road.now;
        auto& processor = road.processor;
        auto& capture = road.capture;

        std::vector<float> fragment (8 * captureFragment);
        juce::AudioBuffer<float> device (2, deviceBlock);

        const auto capturePeriod = captureFragment / rate;
        const auto devicePeriod = deviceBlock / (rate * (1.0 + ppm * 1.0e-6));
        const auto trueRatio = 1.0 + ppm * 1.0e-6;
        double nextCapture = 0.0, nextDevice = 0.0031;
        std::int64_t captured = 0, played = 0;
        Result r;

        while (nextDevice < seconds)
        {
            if (nextCapture <= nextDevice)
            {
                now = nextCapture;

                for (int i = 0; i < captureFragment; ++i)
                    fragment[(size_t) (8 * i)]
                        = 0.25f
                          * (float) std::sin (juce::MathConstants<double>::twoPi
                                              * (double) ((captured + i) % tonePeriod) / tonePeriod);

                capture.handleCapturedFrames (fragment.data(), captureFragment, 8);
                captured += captureFragment;
                nextCapture += capturePeriod;
                continue;
            }

            now = nextDevice;
            processor.processBlock (deviceBlock);
            processor.deliverOutput (device.getArrayOfWritePointers(), 2, deviceBlock);

            if (device.getMagnitude (0, 0, deviceBlock) > 0.2f)
            {
                ++r.blocksWithSound;
                const auto lag = lagOfBlock (device.getReadPointer (0), played);

                if (nextDevice >= 10.0)
                {
                    if (! r.measured)
                    {
                        r.measured = true;
                        r.lagAt10s = lag;
                    }

                    r.worstLagChange = std::max (r.worstLagChange, std::abs (lagDifference (lag, r.lagAt10s)));
                    r.worstRatioError
                        = std::max (r.worstRatioError, std::abs (processor.getSteeringRatio() - trueRatio));
                }
            }

            played += deviceBlock;
            nextDevice += devicePeriod;
        }

        r.underruns = processor.getUnderruns();
        r.overruns = processor.getOverruns();
        r.captureDropped = capture.getDroppedFrames();
        r.finalRatio = processor.getSteeringRatio();
        return r;
    }
};

TEST (SteeringAtRest, OneClockLeavesTheRatioAndTheLagAlone)
{
    const auto r = OneTimeLine { 0.0, 30.0 }.run();

    ASSERT_TRUE (r.measured) << "the tone reached the device";
    EXPECT_GT (r.blocksWithSound, (int) (25.0 * rate / deviceBlock));
    EXPECT_LE (r.worstRatioError * 1.0e6, 5.0) << "the steering stays at rest after its first 10 s";
    EXPECT_LE (r.worstLagChange, 2.0) << "the output keeps its lag of " << r.lagAt10s << " frames (modulo "
                                      << tonePeriod << ") behind the input";
    EXPECT_EQ (r.underruns, 0);
    EXPECT_EQ (r.overruns, 0);

    RecordProperty ("worst_ratio_ppm", juce::String (r.worstRatioError * 1.0e6, 2).toStdString());
    RecordProperty ("worst_lag_change_frames", juce::String (r.worstLagChange, 2).toStdString());
}

TEST (SteeringAtRest, ClocksApartAreStillFollowedWithTheFragmentInFlightCounted)
{
    // The same road with the device's clock 200 ppm either way, for ten
    // minutes: nothing lost, the ratio learnt.
    for (const auto ppm : { 200.0, -200.0 })
    {
        SCOPED_TRACE (ppm);
        const auto r = OneTimeLine { ppm, 600.0 }.run();

        EXPECT_EQ (r.underruns, 0);
        EXPECT_EQ (r.overruns, 0);
        EXPECT_EQ (r.captureDropped, 0);
        EXPECT_NEAR (r.finalRatio, 1.0 + ppm * 1.0e-6, 10.0e-6);
    }
}

} // namespace
} // namespace ambiro
