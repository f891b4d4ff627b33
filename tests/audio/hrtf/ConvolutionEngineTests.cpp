#include "audio/hrtf/BinauralConvolutionEngine.h"

#include <gtest/gtest.h>

#include <random>

namespace ambiro::test
{
namespace
{
constexpr int blockSize = 512;

std::vector<float> noise (int length, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-1.0f, 1.0f);
    std::vector<float> values ((size_t) length);

    for (auto& v : values)
        v = distribution (generator);

    return values;
}

HRTFFilterPair makePair (int length, unsigned seed)
{
    HRTFFilterPair pair (2, length);

    for (int ear = 0; ear < 2; ++ear)
    {
        const auto values = noise (length, seed + (unsigned) ear);

        // A decaying response, like a measured one.
        for (int t = 0; t < length; ++t)
            pair.setSample (ear, t, values[(size_t) t] * std::exp (-4.0f * (float) t / (float) length));
    }

    return pair;
}

/** Plain time-domain convolution, in double precision. */
std::vector<double> convolve (const std::vector<float>& signal, const float* filter, int filterLength)
{
    std::vector<double> out (signal.size(), 0.0);

    for (size_t n = 0; n < signal.size(); ++n)
        for (int k = 0; k < filterLength && (size_t) k <= n; ++k)
            out[n] += (double) filter[k] * (double) signal[n - (size_t) k];

    return out;
}

double relativeError (const std::vector<float>& actual, const std::vector<double>& expected)
{
    double maxError = 0.0, maxReference = 0.0;

    for (size_t i = 0; i < expected.size(); ++i)
    {
        maxError = std::max (maxError, std::abs ((double) actual[i] - expected[i]));
        maxReference = std::max (maxReference, std::abs (expected[i]));
    }

    return maxError / maxReference;
}

class EngineMatchesTimeDomain : public ::testing::TestWithParam<int>
{
};

TEST_P (EngineMatchesTimeDomain, OnNoiseThroughThreeSlots)
{
    const auto filterLength = GetParam();
    const int numBlocks = 3 + filterLength / blockSize;
    const int total = numBlocks * blockSize;
    const int slots[] = { 0, 3, 6 };

    BinauralConvolutionEngine engine;
    engine.prepare (blockSize, 4096);

    std::vector<HRTFFilterPair> pairs (7);
    std::vector<std::vector<float>> inputs;

    for (int i = 0; i < 3; ++i)
    {
        pairs[(size_t) slots[i]] = makePair (filterLength, 10u + (unsigned) i * 7u);
        inputs.push_back (noise (total, 100u + (unsigned) i));
    }

    engine.setFilters (engine.makeFilterSet (pairs));

    std::vector<float> left ((size_t) total), right ((size_t) total);

    for (int b = 0; b < numBlocks; ++b)
    {
        std::array<const float*, BinauralConvolutionEngine::maxSlots> in {};

        for (int i = 0; i < 3; ++i)
            in[(size_t) slots[i]] = inputs[(size_t) i].data() + b * blockSize;

        engine.process (in.data(), blockSize, left.data() + b * blockSize, right.data() + b * blockSize);
    }

    std::vector<double> expectedLeft ((size_t) total, 0.0), expectedRight ((size_t) total, 0.0);

    for (int i = 0; i < 3; ++i)
    {
        const auto& pair = pairs[(size_t) slots[i]];
        const auto l = convolve (inputs[(size_t) i], pair.getReadPointer (0), filterLength);
        const auto r = convolve (inputs[(size_t) i], pair.getReadPointer (1), filterLength);

        for (int n = 0; n < total; ++n)
        {
            expectedLeft[(size_t) n] += l[(size_t) n];
            expectedRight[(size_t) n] += r[(size_t) n];
        }
    }

    EXPECT_LT (relativeError (left, expectedLeft), 1.0e-5);
    EXPECT_LT (relativeError (right, expectedRight), 1.0e-5);
}

INSTANTIATE_TEST_SUITE_P (FilterLengths, EngineMatchesTimeDomain, ::testing::Values (200, 557, 1114));

TEST (ConvolutionEngine, NewFiltersFadeInOverOneBlockAndKeepTheHistory)
{
    BinauralConvolutionEngine engine;
    engine.prepare (blockSize, 2048);

    std::vector<HRTFFilterPair> first (7), second (7);
    first[2] = makePair (700, 1);
    second[2] = makePair (700, 2);
    engine.setFilters (engine.makeFilterSet (first));

    const auto input = noise (4 * blockSize, 5);
    std::vector<float> left ((size_t) (4 * blockSize)), right ((size_t) (4 * blockSize));

    for (int b = 0; b < 4; ++b)
    {
        if (b == 2)
            engine.setFilters (engine.makeFilterSet (second));

        std::array<const float*, BinauralConvolutionEngine::maxSlots> in {};
        in[2] = input.data() + b * blockSize;
        engine.process (in.data(), blockSize, left.data() + b * blockSize, right.data() + b * blockSize);
    }

    const auto before = convolve (input, first[2].getReadPointer (0), 700);
    const auto after = convolve (input, second[2].getReadPointer (0), 700);
    const auto at = [] (int b, int i) { return (size_t) (b * blockSize + i); };

    // Block 2 fades linearly; block 3 uses the new filters on the whole history.
    for (const int i : { 0, 100, 511 })
    {
        const auto gain = (double) i / blockSize;
        EXPECT_NEAR (left[at (2, i)], (1.0 - gain) * before[at (2, i)] + gain * after[at (2, i)], 1.0e-4);
        EXPECT_NEAR (left[at (3, i)], after[at (3, i)], 1.0e-4);
        EXPECT_NEAR (left[at (1, i)], before[at (1, i)], 1.0e-4);
    }
}

TEST (ConvolutionEngine, SilentSlotsLetTheirTailsRingOut)
{
    BinauralConvolutionEngine engine;
    engine.prepare (blockSize, 4096);
    std::vector<HRTFFilterPair> pairs (7);
    pairs[0] = makePair (1114, 3);
    engine.setFilters (engine.makeFilterSet (pairs));

    const auto input = noise (blockSize, 9);
    std::vector<float> signal ((size_t) (5 * blockSize), 0.0f);
    std::copy (input.begin(), input.end(), signal.begin());
    const auto expected = convolve (signal, pairs[0].getReadPointer (1), 1114);

    std::vector<float> left ((size_t) (5 * blockSize)), right ((size_t) (5 * blockSize));

    for (int b = 0; b < 5; ++b)
    {
        std::array<const float*, BinauralConvolutionEngine::maxSlots> in {};
        in[0] = b == 0 ? input.data() : nullptr;
        engine.process (in.data(), blockSize, left.data() + b * blockSize, right.data() + b * blockSize);
    }

    EXPECT_LT (relativeError (right, expected), 1.0e-5);
    EXPECT_EQ (right.back(), 0.0f);
}

TEST (ConvolutionEngine, WithoutFiltersTheOutputIsSilent)
{
    BinauralConvolutionEngine engine;
    engine.prepare (blockSize, 1024);
    const auto input = noise (blockSize, 1);
    std::vector<float> left ((size_t) blockSize, 1.0f), right ((size_t) blockSize, 1.0f);
    std::array<const float*, BinauralConvolutionEngine::maxSlots> in {};
    in[1] = input.data();

    engine.process (in.data(), blockSize, left.data(), right.data());
    EXPECT_EQ (*std::max_element (left.begin(), left.end()), 0.0f);
    EXPECT_FALSE (engine.hasFilters());
}
} // namespace
} // namespace ambiro::test
