// The engine's whole processing path for one device block at 48 kHz 7.1:
// capture hand-over, binaural rendering, equaliser, both limiters and the
// output callback. "core_share_percent" is the share of one
// core that this takes in real time (the target is under 8). The rendering
// case runs once more with JUCE's FFT in the convolution, for comparison.

#include "audio/engine/BlockProcessor.h"
#include "audio/engine/CaptureInput.h"
#include "audio/engine/EngineStages.h"
#include "audio/hrtf/HRTFManager.h"
#include "audio/hrtf/SofaChecker.h"
#include "core/SurroundLayout.h"

#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <random>

namespace
{

void runEngineBlocks (benchmark::State& state, bool rendering, double deviceRate,
                      ambiro::BinauralConvolutionEngine::FftBackend fft
                      = ambiro::BinauralConvolutionEngine::FftBackend::fftw)
{
    using namespace ambiro;

    EngineFlags flags;
    EngineStages stages;
    stages.getRenderer().setFftBackend (fft);
    BlockProcessor processor (flags, stages);
    CaptureInput capture (flags, processor.getInputFifo());

    SofaChecker::setProgram (juce::File (AMBIRO_SOFA_CHECKER));
    static const bool loaded = HRTFManager::getInstance().loadSofa ("/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa");

    if (! loaded)
    {
        state.SkipWithError ("no HRTF set");
        return;
    }

    const auto baseRate = EngineRates::chooseBaseRate (deviceRate);
    const auto n = EngineRates::getScaledBufferSize (deviceRate);
    processor.prepare (deviceRate, n);
    juce::ValueTree tree ("root");
    stages.prepare (baseRate, EngineRates::baseBlockSize, tree);

    // A real equaliser curve, so its filters run rather than pass.
    tree.setProperty ("EQMid", 2.0, nullptr);
    stages.getEqualiser().valueTreePropertyChanged (tree, "EQMid");
    stages.loadFilters (2, 0, EngineRates::baseBlockSize, baseRate);

    flags.surroundType = ambiro::surround71Layout;
    flags.virtualDeviceVolume = 1.0f;
    flags.doConvolution = rendering;
    flags.equaliserActive = rendering;
    flags.headphoneEqActive = rendering;

    std::vector<float> frames (8 * 512);
    std::mt19937 random (1);
    std::uniform_real_distribution<float> noise (-0.5f, 0.5f);
    for (auto& f : frames)
        f = noise (random);

    juce::AudioBuffer<float> device (2, n);

    // The processor plays once the capture has built its cushion: build it
    // first, so that every measured iteration processes a block.
    for (int captured = 0; captured < processor.getTargetFill() + 512; captured += 512)
        capture.handleCapturedFrames (frames.data(), 512, 8);

    processor.processBlock (n);
    processor.deliverOutput (device.getArrayOfWritePointers(), 2, n);

    for (auto _ : state)
    {
        capture.handleCapturedFrames (frames.data(), 512, 8);
        processor.processBlock (n);
        processor.deliverOutput (device.getArrayOfWritePointers(), 2, n);
        benchmark::DoNotOptimize (device.getReadPointer (0)[0]);
    }

    const auto blockSeconds = 512.0 / baseRate;
    // Inverted rate: measured time over (blocks x block duration / 100).
    state.counters["core_share_percent"] = benchmark::Counter (
        (double) state.iterations() * blockSeconds / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_EngineRendering48k (benchmark::State& state)
{
    runEngineBlocks (state, true, 48000.0);
}
void BM_EngineDownmix48k (benchmark::State& state)
{
    runEngineBlocks (state, false, 48000.0);
}
void BM_EngineRendering48kJuceFft (benchmark::State& state)
{
    runEngineBlocks (state, true, 48000.0, ambiro::BinauralConvolutionEngine::FftBackend::juce);
}
void BM_EngineRendering96k (benchmark::State& state)
{
    runEngineBlocks (state, true, 96000.0);
}

BENCHMARK (BM_EngineRendering48k)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_EngineRendering48kJuceFft)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_EngineDownmix48k)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_EngineRendering96k)->Unit (benchmark::kMicrosecond);

} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
