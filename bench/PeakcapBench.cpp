// Both limiters on 512-frame stereo blocks at 48 kHz with the audio engine's settings: the work the engine adds to
// every device block, as a share of one core (512 frames last 10.7 ms; the target is 0.6 % for the chain).
//
// With PEAKCAP_REFERENCE_LIBRARY naming another build of the library (scripts/bench-peakcap-reference builds one
// from a git revision), the same benchmarks run on it too, in the same process, and the largest difference between
// the two libraries' outputs is printed first. On a busy machine, run with --benchmark_repetitions=10
// --benchmark_enable_random_interleaving=true and read the "min" rows.

#include "tests/peakcap/PeakcapFixtures.h"

#include <benchmark/benchmark.h>

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace
{
using namespace ambiro::peakcap::test;

constexpr int blockFrames = 512;
constexpr double sampleRate = 48000.0;

/** The exports the engine uses, from the linked library or from a reference build loaded beside it. */
struct Api
{
    const char* name;
    decltype (&Vrekh_Limiter_Create) createMain;
    decltype (&Vrekh_Limiter_Destroy) destroyMain;
    decltype (&Vrekh_Limiter_setSampleRate) setMainRate;
    decltype (&Vrekh_Limiter_reset) resetMain;
    decltype (&Vrekh_Limiter_setParamValue) setMainParameter;
    decltype (&Vrekh_Limiter_processSamplesStereo_float) processMain;
    decltype (&Vrekh_OutputLimiter_Create) createOutput;
    decltype (&Vrekh_OutputLimiter_Destroy) destroyOutput;
    decltype (&Vrekh_OutputLimiter_setSampleRate) setOutputRate;
    decltype (&Vrekh_OutputLimiter_reset) resetOutput;
    decltype (&Vrekh_OutputLimiter_setParamValue) setOutputParameter;
    decltype (&Vrekh_OutputLimiter_processSamplesStereo_float) processOutput;
};

const Api linked { "current",
                   Vrekh_Limiter_Create,
                   Vrekh_Limiter_Destroy,
                   Vrekh_Limiter_setSampleRate,
                   Vrekh_Limiter_reset,
                   Vrekh_Limiter_setParamValue,
                   Vrekh_Limiter_processSamplesStereo_float,
                   Vrekh_OutputLimiter_Create,
                   Vrekh_OutputLimiter_Destroy,
                   Vrekh_OutputLimiter_setSampleRate,
                   Vrekh_OutputLimiter_reset,
                   Vrekh_OutputLimiter_setParamValue,
                   Vrekh_OutputLimiter_processSamplesStereo_float };

/** Loads the reference build into a namespace of its own, so that its exports never bind to the linked ones. */
std::optional<Api> loadReference()
{
    const auto* path = std::getenv ("PEAKCAP_REFERENCE_LIBRARY");
    if (path == nullptr || *path == '\0')
        return std::nullopt;

    auto* handle = dlmopen (LM_ID_NEWLM, path, RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        std::fprintf (stderr, "cannot load %s: %s\n", path, dlerror());
        std::exit (1);
    }

    const auto find = [handle] (const char* symbol)
    {
        auto* f = dlsym (handle, symbol);
        if (f == nullptr)
        {
            std::fprintf (stderr, "reference library lacks %s\n", symbol);
            std::exit (1);
        }
        return f;
    };

    Api api = linked;
    api.name = "before";
#define PEAKCAP_BENCH_BIND(member, symbol) api.member = reinterpret_cast<decltype (api.member)> (find (#symbol))
    PEAKCAP_BENCH_BIND (createMain, Vrekh_Limiter_Create);
    PEAKCAP_BENCH_BIND (destroyMain, Vrekh_Limiter_Destroy);
    PEAKCAP_BENCH_BIND (setMainRate, Vrekh_Limiter_setSampleRate);
    PEAKCAP_BENCH_BIND (resetMain, Vrekh_Limiter_reset);
    PEAKCAP_BENCH_BIND (setMainParameter, Vrekh_Limiter_setParamValue);
    PEAKCAP_BENCH_BIND (processMain, Vrekh_Limiter_processSamplesStereo_float);
    PEAKCAP_BENCH_BIND (createOutput, Vrekh_OutputLimiter_Create);
    PEAKCAP_BENCH_BIND (destroyOutput, Vrekh_OutputLimiter_Destroy);
    PEAKCAP_BENCH_BIND (setOutputRate, Vrekh_OutputLimiter_setSampleRate);
    PEAKCAP_BENCH_BIND (resetOutput, Vrekh_OutputLimiter_reset);
    PEAKCAP_BENCH_BIND (setOutputParameter, Vrekh_OutputLimiter_setParamValue);
    PEAKCAP_BENCH_BIND (processOutput, Vrekh_OutputLimiter_processSamplesStereo_float);
#undef PEAKCAP_BENCH_BIND
    return api;
}

/** Both limiters of one library, prepared as the engine prepares them. */
class Limiters
{
public:
    explicit Limiters (const Api& a) : api (a), main (a.createMain()), output (a.createOutput())
    {
        api.setMainRate (main, sampleRate);
        api.resetMain (main);
        for (int i = 0; i < 11; ++i)
            api.setMainParameter (main, i, ambiroMainValues[i]);

        api.setOutputRate (output, sampleRate);
        api.resetOutput (output);
        api.setOutputParameter (output, PEAKCAP_OUTPUT_INPUT_GAIN, 0.0);
        api.setOutputParameter (output, PEAKCAP_OUTPUT_ENABLE, 1.0);
        api.setOutputParameter (output, PEAKCAP_OUTPUT_CEILING, -0.2);
    }

    ~Limiters()
    {
        api.destroyMain (main);
        api.destroyOutput (output);
    }

    Limiters (const Limiters&) = delete;
    Limiters& operator= (const Limiters&) = delete;

    enum class Stage
    {
        chain,
        mainOnly,
        outputOnly
    };

    void process (Stage stage, float* left, float* right, int n)
    {
        if (stage != Stage::outputOnly)
            api.processMain (main, left, right, left, right, n);
        if (stage != Stage::mainOnly)
            api.processOutput (output, left, right, left, right, n);
    }

private:
    const Api& api;
    PeakcapLimiter* main;
    PeakcapOutputLimiter* output;
};

struct Material
{
    const char* name;
    std::vector<float> left, right;
};

Material toMaterial (const char* name, const StereoSignal& s)
{
    return { name, std::vector<float> (s.left.begin(), s.left.end()),
             std::vector<float> (s.right.begin(), s.right.end()) };
}

/** A loud, dense mix in the manner of a mastered track: kick, snare and hi-hat over bass and a held chord, with peaks
    at +4 dBFS, so that both limiters work on every beat and rest in between. */
StereoSignal musicLike (size_t n)
{
    constexpr double pi = 3.141592653589793;
    std::mt19937 rng (7);
    std::uniform_real_distribution<double> noise (-1.0, 1.0);
    StereoSignal s (n);
    double kickPhase = 0.0, bassPhase = 0.0, previousNoise = 0.0;
    const double bassNotes[] = { 55.0, 55.0, 82.41, 73.42 };
    const double chord[] = { 220.0, 277.18, 329.63, 440.0 };

    for (size_t i = 0; i < n; ++i)
    {
        const auto t = (double) i / sampleRate;
        const auto beat = std::fmod (t, 0.5);
        const auto bar = (size_t) (t / 0.5);

        kickPhase += 2.0 * pi * (45.0 + 75.0 * std::exp (-beat * 30.0)) / sampleRate;
        const auto kick = 1.2 * std::sin (kickPhase) * std::exp (-beat * 7.0);

        const auto snareTime = std::fmod (t + 0.25, 1.0);
        const auto white = noise (rng);
        const auto snare = (0.5 * white + 0.3 * std::sin (2.0 * pi * 180.0 * snareTime)) * std::exp (-snareTime * 18.0);

        const auto hatTime = std::fmod (t, 0.125);
        const auto hat = 0.3 * (white - previousNoise) * std::exp (-hatTime * 60.0);
        previousNoise = white;

        bassPhase += 2.0 * pi * bassNotes[bar % 4] / sampleRate;
        const auto bass
            = 0.35 * (std::sin (bassPhase) + 0.5 * std::sin (2.0 * bassPhase) + 0.25 * std::sin (3.0 * bassPhase));

        double pad = 0.0;
        for (size_t k = 0; k < 4; ++k)
            pad += 0.12 * std::sin (2.0 * pi * chord[k] * t + 0.8 * std::sin (2.0 * pi * 5.0 * t + (double) k));

        s.left[i] = kick + 0.9 * snare + hat + bass + pad;
        s.right[i] = kick + snare + 0.7 * hat + bass + 0.8 * pad;
    }

    return scaledToPeak (s, fromDecibels (4.0));
}

const std::vector<Material>& materials()
{
    static const std::vector<Material> m {
        toMaterial ("loud_pink_noise", pinkNoise ((size_t) (10 * sampleRate), fromDecibels (10.0), 1)),
        toMaterial ("music_like", musicLike ((size_t) (10 * sampleRate))),
        toMaterial ("quiet_noise", whiteNoise ((size_t) (10 * sampleRate), fromDecibels (-14.0), 2)),
    };
    return m;
}

void runBlocks (benchmark::State& state, const Api& api, const Material& material, Limiters::Stage stage)
{
    Limiters limiters (api);
    std::vector<float> left (blockFrames), right (blockFrames);
    size_t offset = 0;
    const auto blocks = material.left.size() / blockFrames;

    // Each block is copied from the material (about 0.1 us of the time measured), so that every iteration limits
    // fresh input.
    for (auto _ : state)
    {
        std::copy_n (material.left.begin() + (long) offset, blockFrames, left.begin());
        std::copy_n (material.right.begin() + (long) offset, blockFrames, right.begin());
        offset = (offset + blockFrames) % (blocks * blockFrames);

        limiters.process (stage, left.data(), right.data(), blockFrames);
        benchmark::DoNotOptimize (left.data());
        benchmark::DoNotOptimize (right.data());
    }

    // Time per block as a share of the block's duration, that is of one core running in real time.
    state.counters["percent_of_core"]
        = benchmark::Counter (blockFrames / (sampleRate * 100.0),
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/** The largest difference between two libraries' chain outputs once both are settled (after 0.3 s). */
void printDifferences (const Api& a, const Api& b)
{
    for (const auto& material : materials())
    {
        Limiters first (a), second (b);
        auto l1 = material.left, r1 = material.right, l2 = material.left, r2 = material.right;
        double largest = 0.0, largestRatioDb = 0.0;

        for (size_t i = 0; i + blockFrames <= l1.size(); i += blockFrames)
        {
            first.process (Limiters::Stage::chain, l1.data() + i, r1.data() + i, blockFrames);
            second.process (Limiters::Stage::chain, l2.data() + i, r2.data() + i, blockFrames);
        }

        for (auto i = (size_t) (0.3 * sampleRate); i < l1.size(); ++i)
            for (const auto& [x, y] : { std::pair { l1[i], l2[i] }, std::pair { r1[i], r2[i] } })
            {
                largest = std::max (largest, (double) std::abs (x - y));
                if (std::abs (y) > 1e-3f)
                    largestRatioDb = std::max (largestRatioDb, std::abs (decibels (std::abs ((double) x / y))));
            }

        std::printf ("%s vs %s, %s: largest difference %.3g (%.1f dBFS), %.2g dB on samples above -60 dBFS\n", a.name,
                     b.name, material.name, largest, decibels (std::max (largest, 1e-30)), largestRatioDb);
    }
}

/** Total harmonic distortion (harmonics 2 to 20 against the fundamental) of a 100 Hz sine driven 6 dB over the
    output ceiling, in percent, measured over one settled second. */
double distortionOf100HzSine (const Api& api, Limiters::Stage stage)
{
    constexpr double pi = 3.141592653589793;
    constexpr double hz = 100.0;
    const auto amplitude = fromDecibels (-0.2 + 6.0);
    const auto settle = (size_t) sampleRate, length = 2 * (size_t) sampleRate;
    std::vector<float> left (length), right (length);

    for (size_t i = 0; i < length; ++i)
        left[i] = right[i] = (float) (amplitude * std::sin (2.0 * pi * hz * (double) i / sampleRate));

    Limiters limiters (api);
    for (size_t i = 0; i + blockFrames <= length; i += blockFrames)
        limiters.process (stage, left.data() + i, right.data() + i, blockFrames);

    // Whole periods of the settled output, projected on each harmonic.
    const auto frames = (size_t) ((double) ((length - settle) / blockFrames * blockFrames) / (sampleRate / hz))
                        * (size_t) (sampleRate / hz);
    double fundamental = 0.0, harmonics = 0.0;

    for (int k = 1; k <= 20; ++k)
    {
        double re = 0.0, im = 0.0;
        for (size_t i = 0; i < frames; ++i)
        {
            const auto phase = 2.0 * pi * hz * k * (double) i / sampleRate;
            re += left[settle + i] * std::cos (phase);
            im += left[settle + i] * std::sin (phase);
        }
        const auto power = re * re + im * im;
        (k == 1 ? fundamental : harmonics) += power;
    }

    return 100.0 * std::sqrt (harmonics / fundamental);
}

void printDistortion (const Api& api)
{
    std::printf ("%s: 100 Hz sine 6 dB over the ceiling, THD %.2f %% through the chain, %.2f %% through the main "
                 "limiter alone, %.2f %% through the output limiter alone\n",
                 api.name, distortionOf100HzSine (api, Limiters::Stage::chain),
                 distortionOf100HzSine (api, Limiters::Stage::mainOnly),
                 distortionOf100HzSine (api, Limiters::Stage::outputOnly));
}

void registerBenchmarks (const Api& api)
{
    const std::pair<const char*, Limiters::Stage> stages[] = { { "chain", Limiters::Stage::chain },
                                                               { "main", Limiters::Stage::mainOnly },
                                                               { "output", Limiters::Stage::outputOnly } };

    for (const auto& [stageName, stage] : stages)
        for (const auto& material : materials())
        {
            const auto name = std::string (stageName) + "/" + material.name + "/" + api.name;
            benchmark::RegisterBenchmark (name.c_str(), [&api, &material, stage = stage] (benchmark::State& state)
                                          { runBlocks (state, api, material, stage); })
                ->Unit (benchmark::kMicrosecond)
                // On a shared machine the fastest of several runs is the best estimate of the cost itself.
                ->ComputeStatistics ("min", [] (const std::vector<double>& v)
                                     { return *std::min_element (v.begin(), v.end()); });
        }
}
} // namespace

int main (int argc, char** argv)
{
    static const auto reference = loadReference();

    registerBenchmarks (linked);
    if (reference)
    {
        registerBenchmarks (*reference);
        printDifferences (linked, *reference);
    }

    printDistortion (linked);
    if (reference)
        printDistortion (*reference);

    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
