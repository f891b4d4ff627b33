// Both limiters on one 512-frame stereo block at 48 kHz with the audio engine's settings: the work the engine adds
// to every device block (budget: 2 % of the block's 10.7 ms).

#include "peakcap/Peakcap.h"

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
        const double values[] = { 2.0, -0.3, 1.5, 3.0, 50.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0 };
        Vrekh_Limiter_setSampleRate (main, sampleRate);
        Vrekh_Limiter_reset (main);
        for (int i = 0; i < 11; ++i)
            Vrekh_Limiter_setParamValue (main, i, values[i]);

        Vrekh_OutputLimiter_setSampleRate (output, sampleRate);
        Vrekh_OutputLimiter_reset (output);
        Vrekh_OutputLimiter_setParamValue (output, 0, 0.0);
        Vrekh_OutputLimiter_setParamValue (output, 1, 1.0);
        Vrekh_OutputLimiter_setParamValue (output, 2, -0.2);
    }

    ~Limiters()
    {
        Vrekh_Limiter_Destroy (main);
        Vrekh_OutputLimiter_Destroy (output);
    }
};

/** Ten seconds of loud noise, so that both limiters keep reducing gain. */
std::vector<float> makeNoise (unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<float> dist (-1.5f, 1.5f);
    std::vector<float> v (480000);
    for (auto& x : v)
        x = dist (rng);
    return v;
}

template <typename Process>
void runBlocks (benchmark::State& state, Process&& process)
{
    const auto sourceL = makeNoise (1), sourceR = makeNoise (2);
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

BENCHMARK (bothLimiters)->Unit (benchmark::kMicrosecond);
BENCHMARK (mainLimiter)->Unit (benchmark::kMicrosecond);
BENCHMARK (outputLimiter)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
