/*
 * Checks streamed binaural convolution by comparing it with a slow, direct sum in double precision
 * over the same data. Seeded noise serves as the input and, under a decaying envelope, as the
 * filters. The engine tests prepare an engine, usually hand it a filter set with one pair per
 * slot, then feed consecutive blocks and collect the results in one long buffer per ear that lines
 * up sample for sample with the reference. The engine carries its input history from block to
 * block, so blocks must be fed in order. The spectrum products are checked separately, against a
 * scalar reference and one value worked by hand.
 */
#include "audio/hrtf/BinauralConvolutionEngine.h"
#include "audio/hrtf/SpectrumProducts.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>

namespace ambiro::test
{
namespace
{
constexpr int blockSize = 512;

// Equal seeds give equal values, so the engine and the reference see identical data and a failure
// can be repeated. Values lie in [-1, 1).
std::vector<float> noise (int length, unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_real_distribution<float> distribution (-1.0f, 1.0f);
    std::vector<float> values ((size_t) length);

    for (auto& v : values)
        v = distribution (generator);

    return values;
}

// Ear 0 draws from seed and ear 1 from seed + 1, so swapped ears show up as errors. At equal
// lengths, ear 1 of seed 1 is the same as ear 0 of seed 2; a test that tells two such pairs apart
// has to compare the same ear of both.
HRTFFilterPair makePair (int length, unsigned seed)
{
    HRTFFilterPair pair (2, length);

    for (int ear = 0; ear < 2; ++ear)
    {
        // The envelope below falls from 1 at t = 0 to about 0.018 (e to the power -4) at the end,
        // so even the last part of a long filter still adds to the output.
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
    // The result is as long as the signal, so a tail beyond its end is dropped. A test that wants
    // the tail must pad the signal with zeros.
    std::vector<double> out (signal.size(), 0.0);

    // The bound k <= n treats everything before the first sample as silence, matching an engine
    // that starts with an empty history. For n = 2 the sum is filter[0] * signal[2] + filter[1] *
    // signal[1] + filter[2] * signal[0].
    for (size_t n = 0; n < signal.size(); ++n)
        for (int k = 0; k < filterLength && (size_t) k <= n; ++k)
            out[n] += (double) filter[k] * (double) signal[n - (size_t) k];

    return out;
}

// Largest absolute error divided by the largest absolute reference value, not a per-sample ratio,
// so samples near zero don't inflate it. The reference must contain a nonzero sample, and actual
// must be at least as long as expected.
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
    // Runs long enough for the whole filter to take part: 200 taps give 3 blocks, 557 give 4 and
    // 1114 give 5.
    const int numBlocks = 3 + filterLength / blockSize;
    const int total = numBlocks * blockSize;
    // Gaps between the used slots check that slot numbers are honoured; slots 1, 2, 4 and 5 keep
    // an empty filter pair and a null input.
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
        // Value initialisation sets every pointer to null, which marks a slot without input for
        // this block.
        std::array<const float*, BinauralConvolutionEngine::maxSlots> in {};

        for (int i = 0; i < 3; ++i)
            in[(size_t) slots[i]] = inputs[(size_t) i].data() + b * blockSize;

        engine.process (in.data(), blockSize, left.data() + b * blockSize, right.data() + b * blockSize);
    }

    // Slots are summed per ear, so the reference for three slots is the sum of three separate
    // convolutions.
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

// In 512-sample partitions, 200 taps fit into one, 557 need two and 1114 need three.
INSTANTIATE_TEST_SUITE_P (FilterLengths, EngineMatchesTimeDomain, ::testing::Values (200, 557, 1114));

// Four blocks run through slot 2, with the filters replaced before block 2. The filters have 700
// taps, more than one block, so the new ones need input from before the change: sample 1536, the
// first of block 3, reaches back to sample 837 in block 1.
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
        // The change must come before process() for block 2, as that call is the one expected to
        // do the fade.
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
        // The gain starts at 0 and stays just below 1 inside the block: 0 at i = 0, about 0.195 at
        // 100 and 0.998 at 511. Sample 0 of block 2 is therefore still purely the old filters'
        // output.
        const auto gain = (double) i / blockSize;
        EXPECT_NEAR (left[at (2, i)], (1.0 - gain) * before[at (2, i)] + gain * after[at (2, i)], 1.0e-4);
        EXPECT_NEAR (left[at (3, i)], after[at (3, i)], 1.0e-4);
        EXPECT_NEAR (left[at (1, i)], before[at (1, i)], 1.0e-4);
    }
}

// One block of noise is followed by four blocks with a null input. The last nonzero output sample
// is 511 + 1113 = 1624, which lies in block 3, so the tail has to go on through blocks without any
// input.
TEST (ConvolutionEngine, SilentSlotsLetTheirTailsRingOut)
{
    BinauralConvolutionEngine engine;
    engine.prepare (blockSize, 4096);
    std::vector<HRTFFilterPair> pairs (7);
    pairs[0] = makePair (1114, 3);
    engine.setFilters (engine.makeFilterSet (pairs));

    const auto input = noise (blockSize, 9);
    // The reference gets explicit zeros where the engine gets null pointers; both must mean
    // silence.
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
    // Block 4 lies wholly behind the tail. Exact equality demands true zeros there, not rounding
    // residue.
    EXPECT_EQ (right.back(), 0.0f);
}

/** Streams input through the engine in blocks of the given sizes (repeated
    until the input ends; the last block may be shorter).
*/
void stream (BinauralConvolutionEngine& engine, const std::vector<std::vector<float>>& inputs,
             const std::vector<int>& slots, const std::vector<int>& blockSizes, std::vector<float>& left,
             std::vector<float>& right, const std::function<void (int block)>& beforeBlock = {})
{
    // The output length decides how much is streamed, so each input must hold at least left.size()
    // samples, and right must be as long as left.
    const auto total = (int) left.size();

    for (int start = 0, block = 0; start < total; ++block)
    {
        // The sizes wrap around by block number. The irregular list adds up to 3588 samples, so a
        // run of 6000 goes through it once, then takes 1, 17, 480, 512, 3 and 511 again and cuts
        // the next 2000 to the 888 samples left.
        const auto count = std::min (blockSizes[(size_t) block % blockSizes.size()], total - start);
        std::array<const float*, BinauralConvolutionEngine::maxSlots> in {};

        for (size_t i = 0; i < slots.size(); ++i)
            in[(size_t) slots[i]] = inputs[i].data() + start;

        // Runs before the block is processed, so filters set here already apply to that block.
        if (beforeBlock)
            beforeBlock (block);

        engine.process (in.data(), count, left.data() + start, right.data() + start);
        start += count;
    }
}

// The prepared size and the sizes actually streamed are separate, because the irregular case
// prepares for 512 but also passes blocks of 2000.
struct BlockSizeCase
{
    const char* name;
    int preparedSize;
    std::vector<int> blockSizes;
};

class EngineBlockSizes
    : public ::testing::TestWithParam<std::tuple<BlockSizeCase, BinauralConvolutionEngine::FftBackend>>
{
};

// Output sample n is compared with reference sample n without any offset, so a delay of even one
// sample fails the test.
TEST_P (EngineBlockSizes, StreamsNoiseExactlyWithoutLatency)
{
    const auto& [blockCase, backend] = GetParam();
    constexpr int total = 6000;
    const std::vector<int> slots { 1, 4, 6 };
    // The lengths need two, three and one partitions, so a single filter set mixes different
    // partition counts.
    const int lengths[] = { 557, 1114, 90 };

    BinauralConvolutionEngine engine;
    engine.setFftBackend (backend);
    engine.prepare (blockCase.preparedSize, 4096);
    // Confirms that the requested backend is in use after prepare(); otherwise a run could pass
    // under the name of a backend it never exercised.
    ASSERT_EQ (engine.getFftBackend(), backend);

    std::vector<HRTFFilterPair> pairs (7);
    std::vector<std::vector<float>> inputs;

    for (size_t i = 0; i < slots.size(); ++i)
    {
        pairs[(size_t) slots[i]] = makePair (lengths[i], 40u + (unsigned) i);
        inputs.push_back (noise (total, 200u + (unsigned) i));
    }

    engine.setFilters (engine.makeFilterSet (pairs));
    std::vector<float> left ((size_t) total), right ((size_t) total);
    stream (engine, inputs, slots, blockCase.blockSizes, left, right);

    std::vector<double> expectedLeft ((size_t) total, 0.0), expectedRight ((size_t) total, 0.0);

    for (size_t i = 0; i < slots.size(); ++i)
    {
        const auto& pair = pairs[(size_t) slots[i]];
        const auto l = convolve (inputs[i], pair.getReadPointer (0), lengths[i]);
        const auto r = convolve (inputs[i], pair.getReadPointer (1), lengths[i]);

        for (size_t n = 0; n < (size_t) total; ++n)
        {
            expectedLeft[n] += l[n];
            expectedRight[n] += r[n];
        }
    }

    EXPECT_LT (relativeError (left, expectedLeft), 1.0e-5);
    EXPECT_LT (relativeError (right, expectedRight), 1.0e-5);
}

// Six size cases times two backends give twelve tests. The name generator turns a pair into a name
// such as b480_juce; GoogleTest needs these names to be unique.
INSTANTIATE_TEST_SUITE_P (
    Sizes, EngineBlockSizes,
    ::testing::Combine (
        ::testing::Values (BlockSizeCase { "b256", 256, { 256 } }, BlockSizeCase { "b480", 480, { 480 } },
                           BlockSizeCase { "b512", 512, { 512 } }, BlockSizeCase { "b1000", 1000, { 1000 } },
                           BlockSizeCase { "b1024", 1024, { 1024 } },
                           BlockSizeCase { "irregular", 512, { 1, 17, 480, 512, 3, 511, 2000, 64 } }),
        ::testing::Values (BinauralConvolutionEngine::FftBackend::fftw, BinauralConvolutionEngine::FftBackend::juce)),
    [] (const auto& info)
    {
        return std::string (std::get<0> (info.param).name)
               + (std::get<1> (info.param) == BinauralConvolutionEngine::FftBackend::fftw ? "_fftw" : "_juce");
    });

/** One ear's output of noise streamed through one slot in blocks of
    `block` samples, the slot's filters switching from `first` to `second`
    at the start of block `switchBlock`.
*/
std::vector<float> streamWithSwitch (const std::vector<float>& input, int block, int maxFilterLength,
                                     const HRTFFilterPair& first, const HRTFFilterPair& second, int switchBlock,
                                     int ear)
{
    constexpr int slot = 5;
    BinauralConvolutionEngine engine;
    engine.prepare (block, maxFilterLength);

    std::vector<HRTFFilterPair> firstSet (7), secondSet (7);
    firstSet[slot] = first;
    secondSet[slot] = second;
    engine.setFilters (engine.makeFilterSet (firstSet));

    std::vector<float> left (input.size()), right (input.size());
    // stream() finishes before this function returns, so the callback may capture the engine and
    // the second set by reference. The fade falls into block switchBlock itself.
    stream (engine, { input }, { slot }, { block }, left, right,
            [&] (int b)
            {
                if (b == switchBlock)
                    engine.setFilters (engine.makeFilterSet (secondSet));
            });

    return ear == 0 ? left : right;
}

TEST (ConvolutionEngine, NewFiltersTakeTheWholeHistoryInsideAPartition)
{
    // Blocks of 480 end inside the 512-sample partitions: the change lands mid-partition.
    constexpr int block = 480, numBlocks = 6;
    // The change at block 3 is sample 1440, which is 416 samples into the third partition (1024 to
    // 1535).
    const auto first = makePair (900, 11), second = makePair (900, 12);
    const auto input = noise (numBlocks * block, 13);
    const auto right = streamWithSwitch (input, block, 2048, first, second, 3, 1);

    const auto before = convolve (input, first.getReadPointer (1), 900);
    const auto after = convolve (input, second.getReadPointer (1), 900);

    for (const int i : { 0, 250, 479 })
    {
        const auto at = [i] (int b) { return (size_t) (b * block + i); };
        // The fade spans the 480 samples of the processed block, not a partition, although the
        // partition boundary at 1536 falls inside it.
        const auto gain = (double) i / block;
        EXPECT_NEAR (right[at (2)], before[at (2)], 1.0e-4);
        EXPECT_NEAR (right[at (3)], (1.0 - gain) * before[at (3)] + gain * after[at (3)], 1.0e-4);
        EXPECT_NEAR (right[at (4)], after[at (4)], 1.0e-4);
        EXPECT_NEAR (right[at (5)], after[at (5)], 1.0e-4);
    }
}

TEST (ConvolutionEngine, LongerFiltersKeepTheHistoryTheyFind)
{
    // The history holds as many partitions as the longest filters so far (two
    // here). A longer set (four) finds the two it needs first; the third
    // partition of its response then meets the stored input, the fourth only
    // input that arrives after the switch. The switch falls on either entry
    // of the two-entry ring.
    constexpr int block = 512, numBlocks = 12;
    const auto shorter = makePair (700, 31), longer = makePair (1800, 32);
    const auto input = noise (numBlocks * block, 33);
    // Only the first 1536 of the 1800 taps, that is, the response without its fourth partition.
    const auto threePartitions = convolve (input, longer.getReadPointer (0), 3 * block);
    const auto whole = convolve (input, longer.getReadPointer (0), 1800);

    for (const int switchBlock : { 4, 5 })
    {
        const auto left = streamWithSwitch (input, block, 4096, shorter, longer, switchBlock, 0);

        for (const int i : { 0, 300, 511 })
        {
            // With a switch at block 4, sample 300 of block 5 is sample 2860. The fourth partition
            // would need input from 1061 to 1324 there, which the short history no longer
            // supplies, so the three-partition result is expected. One block later the whole
            // response must be present.
            const auto at = [i] (int b) { return (size_t) (b * block + i); };
            EXPECT_NEAR (left[at (switchBlock + 1)], threePartitions[at (switchBlock + 1)], 1.0e-4) << switchBlock;
            EXPECT_NEAR (left[at (switchBlock + 2)], whole[at (switchBlock + 2)], 1.0e-4) << switchBlock;
            EXPECT_NEAR (left[at (numBlocks - 1)], whole[at (numBlocks - 1)], 1.0e-4) << switchBlock;
        }

        // Guards the test itself: the two references must differ by more than ten times the
        // tolerance here, or the comparison above could not tell them apart.
        const auto probe = (size_t) ((switchBlock + 1) * block + 300);
        EXPECT_GT (std::abs (threePartitions[probe] - whole[probe]), 1.0e-3) << "the fourth partition matters";
    }
}

TEST (SpectrumProducts, MatchTheScalarReference)
{
    constexpr int numFloats = 1040;
    std::vector<std::vector<float>> spectra;

    // Eight arrays: seven feed the products below and the last is the start value. The first
    // output should become start + s0 * s1 + s3 * s4, the second start + s0 * s2 + s5 * s6, as
    // complex products; a null filter adds nothing to its output.
    for (unsigned seed = 20; seed < 28; ++seed)
        spectra.push_back (noise (numFloats, seed));

    // Products for both outputs, for one only, and a start or none.
    const SpectrumProducts::Product products[] = { { spectra[0].data(), spectra[1].data(), spectra[2].data() },
                                                   { spectra[3].data(), spectra[4].data(), nullptr },
                                                   { spectra[5].data(), nullptr, spectra[6].data() } };

    // A null start means that the sums begin at zero.
    for (const auto* start : { (const float*) nullptr, (const float*) spectra[7].data() })
    {
        std::vector<float> a (numFloats), b (numFloats), expectedA (numFloats), expectedB (numFloats);
        SpectrumProducts::sumProducts (a.data(), b.data(), start, start, products, 3, numFloats);
        SpectrumProducts::reference::sumProducts (expectedA.data(), expectedB.data(), start, start, products, 3,
                                                  numFloats);

        for (int k = 0; k < numFloats; ++k)
        {
            EXPECT_NEAR (a[(size_t) k], expectedA[(size_t) k], 1.0e-5f) << SpectrumProducts::getImplementationName();
            EXPECT_NEAR (b[(size_t) k], expectedB[(size_t) k], 1.0e-5f) << SpectrumProducts::getImplementationName();
        }
    }

    // One bin by hand: (1 + 2i)(3 - 1i) = 5 + 5i.
    std::vector<float> x (16, 0.0f), h (16, 0.0f), sum (16, 0.0f), unused (16, 0.0f);
    // Elements 0 and 1 hold the real and imaginary parts of the bin: 1 * 3 - 2 * (-1) = 5 and 1 *
    // (-1) + 2 * 3 = 5.
    x[0] = 1.0f, x[1] = 2.0f, h[0] = 3.0f, h[1] = -1.0f;
    const SpectrumProducts::Product one { x.data(), h.data(), nullptr };
    SpectrumProducts::sumProducts (sum.data(), unused.data(), nullptr, nullptr, &one, 1, 16);
    EXPECT_FLOAT_EQ (sum[0], 5.0f);
    EXPECT_FLOAT_EQ (sum[1], 5.0f);
    EXPECT_EQ (unused[0], 0.0f);
}

TEST (ConvolutionEngine, WithoutFiltersTheOutputIsSilent)
{
    BinauralConvolutionEngine engine;
    engine.prepare (blockSize, 1024);
    const auto input = noise (blockSize, 1);
    // The buffers start at 1, so an engine that returned without writing the output would fail.
    std::vector<float> left ((size_t) blockSize, 1.0f), right ((size_t) blockSize, 1.0f);
    std::array<const float*, BinauralConvolutionEngine::maxSlots> in {};
    in[1] = input.data();

    engine.process (in.data(), blockSize, left.data(), right.data());
    EXPECT_EQ (*std::max_element (left.begin(), left.end()), 0.0f);
    EXPECT_FALSE (engine.hasFilters());
}
} // namespace
} // namespace ambiro::test
