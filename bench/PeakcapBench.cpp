// Both limiters on one 512-frame stereo block at 48 kHz with the audio engine's settings: the work the engine adds
// to every device block (budget: 2 % of the block's 10.7 ms).

#include "tests/peakcap/PeakcapFixtures.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{
constexpr int blockFrames = 512;
constexpr double sampleRate = 48000.0;

struct Limiters
{
    PeakcapLimiter* main = Vrekh_Limiter_Create();
    PeakcapOutputLimiter* output = Vrekh_OutputLimiter_Create();

    Limiters()
    {
        ambiro::peakcap::test::prepareLikeTheEngine (main, sampleRate);
        ambiro::peakcap::test::prepareLikeTheEngine (output, sampleRate);
    }

    ~Limiters()
    {
        Vrekh_Limiter_Destroy (main);
        Vrekh_OutputLimiter_Destroy (output);
    }
};

/** Ten seconds of noise with peaks at `peak`: 1.5 keeps both limiters reducing gain all the time (the worst case),
    0.2 (-14 dBFS) stays below both thresholds. */
std::vector<float> makeNoise (unsigned seed, float peak)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-peak, peak);
    std::vector<float> v (480000);
    for (auto& x : v)
        x = dist (rng);
    return v;
}

template <typename Process>
void runBlocks (benchmark::State& state, Process&& process)
{
    const auto peak = static_cast<float> (state.range (0)) / 100.0f;
    const auto sourceL = makeNoise (1, peak), sourceR = makeNoise (2, peak);
    std::vector<float> left (blockFrames), right (blockFrames);
    size_t offset = 0;

    for (auto _ : state)
    {
        state.PauseTiming();
        std::copy_n (sourceL.begin() + (long) offset, blockFrames, left.begin());
        std::copy_n (sourceR.begin() + (long) offset, blockFrames, right.begin());
        offset = (offset + blockFrames) % (sourceL.size() - blockFrames);
        state.ResumeTiming();

        process (left.data(), right.data());
        benchmark::DoNotOptimize (left.data());
    }

    // Time per block as a percentage of the block's duration (512 / 48000 s).
    state.counters["percent_of_block"]
        = benchmark::Counter (blockFrames / (sampleRate * 100.0),
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void bothLimiters (benchmark::State& state)
{
    Limiters l;
    runBlocks (state,
               [&] (float* left, float* right)
               {
                   Vrekh_Limiter_processSamplesStereo_float (l.main, left, right, left, right, blockFrames);
                   Vrekh_OutputLimiter_processSamplesStereo_float (l.output, left, right, left, right, blockFrames);
               });
}

void mainLimiter (benchmark::State& state)
{
    Limiters l;
    runBlocks (state, [&] (float* left, float* right)
               { Vrekh_Limiter_processSamplesStereo_float (l.main, left, right, left, right, blockFrames); });
}

void outputLimiter (benchmark::State& state)
{
    Limiters l;
    runBlocks (state, [&] (float* left, float* right)
               { Vrekh_OutputLimiter_processSamplesStereo_float (l.output, left, right, left, right, blockFrames); });
}
} // namespace

// The argument is the noise's peak level in percent of full scale.
BENCHMARK (bothLimiters)->Arg (150)->Arg (20)->Unit (benchmark::kMicrosecond);
BENCHMARK (mainLimiter)->Arg (150)->Arg (20)->Unit (benchmark::kMicrosecond);
BENCHMARK (outputLimiter)->Arg (150)->Arg (20)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
