// Binaural rendering of a 7.1 block at 48 kHz with the measured HRTF set and
// head tracking on: the head still (one panning pass) and turning every block
// (two panning passes crossfaded). Each runs with FFTW and with JUCE's own
// FFT, so that one run prints both side by side; the headphone-correction
// stage follows the same way. One 512-frame block is 10.67 ms of audio:
// "core_share_percent" is the share of one core that the work takes in real
// time.

#include "audio/hrtf/BinauralRenderer.h"
#include "audio/hrtf/HeadphoneEq.h"
#include "audio/hrtf/SofaChecker.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
using Backend = ambiro::BinauralConvolutionEngine::FftBackend;

constexpr int blockSize = 512;
constexpr double sampleRate = 48000.0;

struct Head final : ambiro::BinauralRenderer::HeadTracker
{
    explicit Head (bool shouldTurn) : turning (shouldTurn) { }
    bool isTrackingActive() const noexcept override { return true; }

    void pollHeadYaw (float& yaw) noexcept override
    {
        if (turning)
            yaw = (yaw > 170.0f ? -170.0f : yaw + 1.5f);
        else
            yaw = 20.0f;
    }

    const bool turning;
};

void fillWithNoise (juce::AudioBuffer<float>& buffer)
{
    std::mt19937 generator (1);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);

    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample (c, i, noise (generator));
}

void reportShareOfCore (benchmark::State& state)
{
    // Inverted rate: measured time over (blocks x block duration / 100).
    state.counters["core_share_percent"]
        = benchmark::Counter ((double) state.iterations() * blockSize / sampleRate / 100.0,
                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void renderSevenOne (benchmark::State& state, Backend backend, bool turning)
{
    ambiro::SofaChecker::setProgram (juce::File (AMBIRO_SOFA_CHECKER));
    ambiro::HRTFManager manager;

    if (! manager.loadSofa ("/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa"))
    {
        state.SkipWithError ("the measured HRTF set cannot be loaded");
        return;
    }

    manager.setFilterRate ((float) sampleRate);
    ambiro::BinauralRenderer renderer (manager, std::make_unique<Head> (turning));
    renderer.setFftBackend (backend);
    renderer.prepare (blockSize, sampleRate, 2, 0);

    juce::AudioBuffer<float> source (8, blockSize), input (8, blockSize), output (2, blockSize);
    fillWithNoise (source);

    for (auto _ : state)
    {
        input.makeCopyOf (source, true);
        output.clear();
        renderer.process (input, output, 8);
        benchmark::DoNotOptimize (output.getReadPointer (0));
    }

    reportShareOfCore (state);
}

void correctHeadphones (benchmark::State& state, Backend backend)
{
    // A correction of 512 taps at 44.1 kHz, as the headset database ships
    // them, resampled to 557 at 48 kHz.
    ambiro::HRTFFilterPair correction (2, 512);
    fillWithNoise (correction);

    ambiro::HeadphoneEqStage stage;
    stage.setFftBackend (backend);
    stage.prepare();

    if (! ambiro::loadHeadphoneEqPair (stage, sampleRate, correction))
    {
        state.SkipWithError ("the correction cannot be loaded");
        return;
    }

    juce::AudioBuffer<float> source (2, blockSize), block (2, blockSize);
    fillWithNoise (source);

    for (auto _ : state)
    {
        block.makeCopyOf (source, true);
        stage.process (block);
        benchmark::DoNotOptimize (block.getReadPointer (0));
    }

    reportShareOfCore (state);
}

BENCHMARK_CAPTURE (renderSevenOne, headStill_fftw, Backend::fftw, false)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (renderSevenOne, headStill_juce, Backend::juce, false)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (renderSevenOne, headTurning_fftw, Backend::fftw, true)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (renderSevenOne, headTurning_juce, Backend::juce, true)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (correctHeadphones, fftw, Backend::fftw)->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (correctHeadphones, juce, Backend::juce)->Unit (benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
