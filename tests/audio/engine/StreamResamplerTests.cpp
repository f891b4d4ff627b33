#include "audio/engine/StreamResampler.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ambiro
{
namespace
{

struct RatePair
{
    double in, out;
};

class StreamResamplerRates : public ::testing::TestWithParam<RatePair>
{
};

TEST_P (StreamResamplerRates, KeepsPitchLevelAndFrameRate)
{
    const auto [inRate, outRate] = GetParam();
    StreamResampler resampler (inRate, outRate, 2, 512);
    ASSERT_TRUE (resampler.isValid());

    juce::AudioBuffer<float> in (2, 512), out (2, resampler.getMaxOutputFrames());
    std::vector<float> left;
    double phase = 0.0;
    const auto frequency = 1000.0;
    const int blocks = 200;

    for (int b = 0; b < blocks; ++b)
    {
        for (int i = 0; i < 512; ++i)
        {
            const auto v = (float) (0.5 * std::sin (phase));
            in.setSample (0, i, v);
            in.setSample (1, i, -v);
            phase += juce::MathConstants<double>::twoPi * frequency / inRate;
        }

        const auto produced = resampler.process (in, 512, out);
        ASSERT_LE (produced, resampler.getMaxOutputFrames());
        for (int i = 0; i < produced; ++i)
            left.push_back (out.getSample (0, i));
        EXPECT_FLOAT_EQ (out.getSample (1, produced / 2), -out.getSample (0, produced / 2));
    }

    const auto expected = blocks * 512 * outRate / inRate;
    EXPECT_NEAR ((double) left.size(), expected, 0.02 * expected) << "frames out follow the rate ratio";

    // Skip the filter's start-up, then count rising zero crossings over one second.
    const auto start = left.size() / 4;
    const auto span = (size_t) outRate;
    ASSERT_GT (left.size(), start + span);

    int crossings = 0;
    float peak = 0.0f;
    for (size_t i = start + 1; i < start + span; ++i)
    {
        crossings += (left[i - 1] < 0.0f && left[i] >= 0.0f) ? 1 : 0;
        peak = std::max (peak, std::abs (left[i]));
    }

    EXPECT_NEAR (crossings, frequency, 2.0);
    EXPECT_NEAR (peak, 0.5f, 0.01f);
}

INSTANTIATE_TEST_SUITE_P (Rates, StreamResamplerRates,
                          ::testing::Values (RatePair { 48000, 96000 }, RatePair { 44100, 88200 },
                                             RatePair { 44100, 32000 }, RatePair { 44100, 22050 },
                                             RatePair { 48000, 192000 }, RatePair { 44100, 16000 }));

TEST (StreamResampler, RefusesImpossibleRates)
{
    StreamResampler resampler (0.0, 48000.0, 2, 512);
    juce::AudioBuffer<float> in (2, 512), out (2, 4096);
    in.clear();
    EXPECT_EQ (resampler.process (in, 512, out), 0);
}

} // namespace
} // namespace ambiro
