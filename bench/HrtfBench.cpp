// Binaural rendering of a 7.1 block at 48 kHz with the measured HRTF set and
// head rotation on, the yaw changing every block (so every block also pans twice).
// One block is 10.67 ms of audio: the time per iteration over that is the
// share of one core that rendering takes.

#include "audio/hrtf/BinauralRenderer.h"

#include <benchmark/benchmark.h>

#include <random>

namespace
{
constexpr int blockSize = 512;

struct TurningHead final : ambiro::BinauralRenderer::HeadTracker
{
    bool isTrackingActive() const noexcept override { return true; }
    void pollHeadYaw (float& yaw) noexcept override { yaw = (yaw > 170.0f ? -170.0f : yaw + 1.5f); }
};

void renderSevenOneWithHeadRotation (benchmark::State& state)
{
    ambiro::HRTFManager manager;

    if (! manager.loadSofa ("/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa"))
    {
        state.SkipWithError ("the measured HRTF set cannot be loaded");
        return;
    }

    manager.setFilterRate (48000.0f);
    ambiro::BinauralRenderer renderer (manager, std::make_unique<TurningHead>());
    renderer.prepare (blockSize, 48000.0, 2, 0);

    juce::AudioBuffer<float> source (8, blockSize), input (8, blockSize), output (2, blockSize);
    std::mt19937 generator (1);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);

    for (int c = 0; c < 8; ++c)
        for (int i = 0; i < blockSize; ++i)
            source.setSample (c, i, noise (generator));

    for (auto _ : state)
    {
        input.makeCopyOf (source, true);
        output.clear();
        renderer.process (input, output, 8);
        benchmark::DoNotOptimize (output.getReadPointer (0));
    }
}

BENCHMARK (renderSevenOneWithHeadRotation)->Unit (benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
