// The six-band equaliser on the binaural output: 48 kHz stereo, in the engine's
// processing blocks, with the three state-driven bands away from unity.

#include "audio/eq/SixBandEqualiser.h"
#include "core/StateKeys.h"

#include <benchmark/benchmark.h>

namespace
{

constexpr double sampleRate = 48000.0;

void equaliserStereo48k (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto blockSize = (int) state.range (0);

    ambiro::SixBandEqualiser equaliser;
    juce::ValueTree tree { ambiro::StateKeys::root };

    for (const auto& [key, gain] : { std::pair { ambiro::StateKeys::EQLow, 2.0 },
                                     { ambiro::StateKeys::EQMid, 0.5 },
                                     { ambiro::StateKeys::EQHigh, 1.5 } })
    {
        tree.setProperty (key, gain, nullptr);
        equaliser.valueTreePropertyChanged (tree, key);
    }

    equaliser.prepareToPlay (sampleRate, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    juce::Random random (1);

    for (int ch = 0; ch < 2; ++ch)
        for (int i = 0; i < blockSize; ++i)
            buffer.setSample (ch, i, random.nextFloat() * 0.5f - 0.25f);

    for (auto _ : state)
    {
        equaliser.processBlock (buffer, midi);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
    }

    // Share of one core: seconds spent per second of audio.
    const auto audioSeconds = (double) state.iterations() * blockSize / sampleRate;
    state.counters["core_share_percent"]
        = benchmark::Counter (audioSeconds / 100.0, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.SetItemsProcessed (state.iterations() * blockSize);
}

BENCHMARK (equaliserStereo48k)->Arg (480)->Arg (1024)->Unit (benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
