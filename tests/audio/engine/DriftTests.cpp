// Two clocks that never agree: the capture runs on the virtual device's
// clock and the headphones on their own. The processor holds the audio
// waiting between them at its target by steering a resampler, so that in
// steady state nothing is dropped, stretched or waited for.

#include "audio/engine/BlockProcessor.h"
#include "audio/engine/CaptureInput.h"
#include "audio/engine/DriftResampler.h"
#include "audio/engine/FillSteering.h"

#include "tests/audio/engine/EngineTestStages.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ambiro
{
namespace
{

/** The frequency of the strongest bin of a windowed DFT search around a guess. */
double measureFrequency (const float* samples, int count, double rate, double guess)
{
    double best = 0.0, bestFrequency = guess;

    for (double f = guess * 0.995; f <= guess * 1.005; f += guess * 0.00002)
    {
        double re = 0.0, im = 0.0;

        for (int i = 0; i < count; ++i)
        {
            const auto w = 0.5 - 0.5 * std::cos (juce::MathConstants<double>::twoPi * i / (count - 1));
            const auto phase = juce::MathConstants<double>::twoPi * f * i / rate;
            re += w * samples[i] * std::cos (phase);
            im += w * samples[i] * std::sin (phase);
        }

        if (re * re + im * im > best)
        {
            best = re * re + im * im;
            bestFrequency = f;
        }
    }

    return bestFrequency;
}

TEST (DriftResampler, KeepsLevelScalesPitchAndCountsFrames)
{
    struct Case
    {
        double step, frequency;
    };

    // Steps well beyond any real clock difference; frequencies up to 16 kHz.
    for (const auto& c : { Case { 1.0, 1000.0 }, Case { 1.002, 1000.0 }, Case { 0.998, 5000.0 },
                           Case { 1.0005, 16000.0 }, Case { 1.0, 0.0 } })
    {
        SCOPED_TRACE (testing::Message() << "step " << c.step << " frequency " << c.frequency);
        DriftResampler resampler (2, 512);
        juce::AudioBuffer<float> in (2, 512), out (2, resampler.getMaxOutputFrames());
        std::vector<float> produced;
        int inputFrames = 0;

        for (int b = 0; b < 100; ++b)
        {
            for (int i = 0; i < 512; ++i)
            {
                const auto t = (double) (inputFrames + i) / 48000.0;
                const auto v = c.frequency > 0.0
                                   ? 0.5f * (float) std::sin (juce::MathConstants<double>::twoPi * c.frequency * t)
                                   : 0.25f;
                in.setSample (0, i, v);
                in.setSample (1, i, -v);
            }

            inputFrames += 512;
            const auto n = resampler.process (in, 512, c.step, out);

            for (int i = 0; i < n; ++i)
            {
                produced.push_back (out.getSample (0, i));
                ASSERT_EQ (out.getSample (1, i), -out.getSample (0, i));
            }
        }

        // Frames: the input over the step, less the filter's delay.
        EXPECT_NEAR ((double) produced.size(), inputFrames / c.step - DriftResampler::halfLength, 2.0);

        const int skip = 1024, count = 8192;
        ASSERT_GT ((int) produced.size(), skip + count);
        const auto* steady = produced.data() + skip;

        if (c.frequency == 0.0)
        {
            for (int i = 0; i < count; ++i)
                ASSERT_NEAR (steady[i], 0.25f, 1.0e-6f) << "a steady level passes unchanged";
            continue;
        }

        double sumSquares = 0.0;
        for (int i = 0; i < count; ++i)
            sumSquares += steady[i] * steady[i];

        const auto level = 20.0 * std::log10 (std::sqrt (sumSquares / count) / (0.5 / std::sqrt (2.0)));
        EXPECT_NEAR (level, 0.0, 0.1) << "flat to 16 kHz";

        // The pitch moves by the step: the output plays the input 1/step times as fast.
        const auto expected = c.frequency * c.step;
        EXPECT_NEAR (measureFrequency (steady, count, 48000.0, expected), expected, expected * 2.0e-5);
    }
}

TEST (FillSteering, LearnsAConstantDriftAndHoldsTheTarget)
{
    // A plant of its own: the fill grows by (step - true step) per output frame.
    for (const auto drift : { 300e-6, -300e-6, 0.0 })
    {
        SCOPED_TRACE (drift);
        FillSteering steering;
        steering.setTarget (1500.0, 48000.0);
        steering.reset();

        double fill = 1500.0;
        const auto dt = 512.0 / 48000.0;

        for (int i = 0; i < 60'000; ++i)
        {
            const auto step = steering.update (fill, dt);
            // Captured: 512 x (1 + drift) frames a block; consumed: 512 x step.
            fill += 512.0 * (1.0 + drift) - 512.0 * step;
        }

        EXPECT_NEAR (steering.getInputStep(), 1.0 + drift, 1.0e-6);
        EXPECT_NEAR (fill, 1500.0, 2.0);
    }
}

TEST (FillSteering, AJumpOfTheFillIsPulledBackWithoutWindingTheLearntRatio)
{
    // The clocks agree; half a minute in, the fill jumps (the capture's
    // burst after a stall of the machine, or the device's catch-up). The
    // loop must pull it back without learning a false ratio from it, which
    // would carry the fill far past the target the other way, where the
    // input runs dry.
    for (const auto jump : { 1536.0, -1000.0 })
    {
        SCOPED_TRACE (jump);
        FillSteering steering;
        steering.setTarget (1500.0, 48000.0);
        steering.reset();

        double fill = 1500.0, worstOvershoot = 0.0, ratioLater = 0.0;
        const auto dt = 512.0 / 48000.0;

        for (int i = 0; i < (int) (180.0 / dt); ++i)
        {
            if (i == (int) (30.0 / dt))
                fill += jump;

            const auto step = steering.update (fill, dt);
            fill += 512.0 - 512.0 * step;

            // Past the target, on the side opposite to the jump.
            if (i > (int) (30.0 / dt))
                worstOvershoot = std::max (worstOvershoot, jump > 0.0 ? 1500.0 - fill : fill - 1500.0);

            if (i == (int) (60.0 / dt))
                ratioLater = steering.getRatio();
        }

        EXPECT_LT (worstOvershoot, 0.3 * std::abs (jump));
        EXPECT_NEAR (ratioLater, 1.0, 200.0e-6) << "half a minute after the jump, no false ratio is left";
        EXPECT_NEAR (steering.getInputStep(), 1.0, 1.0e-6);
        EXPECT_NEAR (fill, 1500.0, 2.0);
    }
}

//==============================================================================
/** The processor between a capture at exactly 48000 Hz (fragments of 480
    frames) and a device that consumes 512-frame blocks at 48000 x (1 + ppm),
    interleaved by simulated time.
*/
struct DriftRun
{
    double ppm = 0.0;
    double seconds = 600.0;

    struct Result
    {
        int overruns = 0, underruns = 0;
        std::int64_t dropped = 0, captureDropped = 0;
        double worstFillError = 0.0, finalRatio = 1.0, meanRatioLastMinute = 0.0, target = 0.0;
        double meanFillError = 0.0; // after the first 10 s
    };

    Result run() const
    {
        EngineFlags flags;
        flags.surroundType = 8;
        flags.virtualDeviceVolume = 1.0f;
        flags.virtualDeviceEnabled = true;
        flags.limiterEnabled = false;

        test::FakeStages stages;
        BlockProcessor processor (flags, stages);
        CaptureInput capture (flags, processor.getInputFifo());
        processor.prepare (48000.0, 512);

        std::vector<float> fragment (8 * 480);
        juce::AudioBuffer<float> device (2, 512);

        const auto capturePeriod = 480.0 / 48000.0;
        const auto devicePeriod = 512.0 / (48000.0 * (1.0 + ppm * 1.0e-6));
        double nextCapture = 0.0, nextDevice = 0.003;
        std::int64_t captured = 0;

        Result result;
        result.target = processor.getTargetFill();
        int overrunsAt10s = -1, underrunsAt10s = -1;
        std::int64_t droppedAt10s = -1, captureDroppedAt10s = -1;
        double ratioSum = 0.0, fillErrorSum = 0.0;
        int ratioCount = 0, fillErrorCount = 0;

        while (nextDevice < seconds)
        {
            if (nextCapture <= nextDevice)
            {
                for (int i = 0; i < 480; ++i)
                    fragment[(size_t) (8 * i)]
                        = 0.25f * (float) std::sin (2.0 * 3.14159265 * 440.0 * (double) (captured + i) / 48000.0);

                capture.handleCapturedFrames (fragment.data(), 480, 8);
                captured += 480;
                nextCapture += capturePeriod;
                continue;
            }

            if (nextDevice >= 10.0)
            {
                if (overrunsAt10s < 0)
                {
                    overrunsAt10s = processor.getOverruns();
                    underrunsAt10s = processor.getUnderruns();
                    droppedAt10s = processor.getDroppedInputFrames();
                    captureDroppedAt10s = capture.getDroppedFrames();
                }

                result.worstFillError
                    = std::max (result.worstFillError, std::abs (processor.getWaitingFrames() - result.target));
                fillErrorSum += processor.getWaitingFrames() - result.target;
                ++fillErrorCount;
            }

            processor.processBlock (512);
            processor.deliverOutput (device.getArrayOfWritePointers(), 2, 512);

            if (nextDevice >= seconds - 60.0)
            {
                ratioSum += processor.getSteeringRatio();
                ++ratioCount;
            }

            nextDevice += devicePeriod;
        }

        result.overruns = processor.getOverruns() - overrunsAt10s;
        result.underruns = processor.getUnderruns() - underrunsAt10s;
        result.dropped = processor.getDroppedInputFrames() - droppedAt10s;
        result.captureDropped = capture.getDroppedFrames() - captureDroppedAt10s;
        result.finalRatio = processor.getSteeringRatio();
        result.meanRatioLastMinute = ratioSum / juce::jmax (1, ratioCount);
        result.meanFillError = fillErrorSum / juce::jmax (1, fillErrorCount);
        return result;
    }
};

class ClockDrift : public ::testing::TestWithParam<double>
{
};

TEST_P (ClockDrift, TenMinutesWithoutDropsOrStretches)
{
    const auto ppm = GetParam();
    const auto result = DriftRun { ppm, 600.0 }.run();
    const auto trueRatio = 1.0 + ppm * 1.0e-6;

    EXPECT_EQ (result.overruns, 0);
    EXPECT_EQ (result.dropped, 0);
    EXPECT_EQ (result.captureDropped, 0);
    EXPECT_EQ (result.underruns, 0) << "no stretched or silent device block";
    EXPECT_LE (result.worstFillError, EngineRates::baseBlockSize)
        << "the fill stays within a block of " << result.target;
    EXPECT_NEAR (result.meanRatioLastMinute, trueRatio, 10.0e-6);
    EXPECT_NEAR (result.finalRatio, trueRatio, 10.0e-6);
    // The learnt ratio, not a standing error, carries the drift: on average
    // the fill sits at its target.
    EXPECT_LE (std::abs (result.meanFillError), EngineRates::baseBlockSize / 10.0)
        << "the mean fill is off its target by " << result.meanFillError << " frames";
    RecordProperty ("worst_fill_error_frames", juce::String (result.worstFillError, 1).toStdString());
    RecordProperty ("mean_fill_error_frames", juce::String (result.meanFillError, 1).toStdString());
}

// 500 ppm as well: a standing fill error of a loop without its integral grows
// with the drift, and at 200 ppm it still lies within a tenth of a block.
INSTANTIATE_TEST_SUITE_P (Engine, ClockDrift, ::testing::Values (200.0, -200.0, 0.0, 500.0, -500.0));

} // namespace
} // namespace ambiro
