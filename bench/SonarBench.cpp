// The Sonar screen's two regular costs. Painting the ring at its largest
// (225 px) with every segment lit, as each level report's repaint does: target
// well under a frame (at most 1 ms). One level step of the controller (read
// the block, arrange it for the ring, its history and range, post the
// repaint), run about fourteen times a second: target at most 20 us.

#include "ui/sonar/SonarViewCon.h"
#include "ui/toolkit/DirectionRing.h"

#include <benchmark/benchmark.h>

namespace juce
{
// The framework's own message-queue step (declared in its platform code).
extern bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

#include <cstring>

namespace
{

juce::MemoryBlock makeBlock()
{
    const std::array<float, 8> levels { 0.6f, 0.5f, 0.9f, 0.1f, 0.4f, 0.3f, 0.7f, 0.2f };
    juce::MemoryBlock block (sizeof (levels));
    std::memcpy (block.getData(), levels.data(), sizeof (levels));
    return block;
}

void ringPaintAllLit (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    ambiro::DirectionRing ring;
    ring.setSize (225, 225);
    ring.setVisible (true);
    ring.segmentColour = juce::Colour (0xff50f8f1);
    ring.bypassWindow = true;
    ring.levels = { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    juce::Image image (juce::Image::ARGB, 225, 225, true);

    for (auto _ : state)
    {
        image.clear (image.getBounds());
        juce::Graphics g (image);
        ring.paint (g);
        benchmark::DoNotOptimize (image.getPixelAt (112, 4));
    }
}

void oneLevelStep (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    ambiro::DirectionRing ring;
    ring.setSize (175, 175);
    ring.setVisible (true);
    ring.sensitivity = 0.725f;
    const juce::var block (makeBlock());

    for (auto _ : state)
    {
        const auto levels = ambiro::SonarViewCon::readLevels (block);
        ambiro::SonarViewCon::stepRing (ring, *levels, 8);

        // The posted repaints are dropped unseen, as a busy loop would.
        state.PauseTiming();
        while (juce::dispatchNextMessageOnSystemQueue (true))
        {
        }
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK (ringPaintAllLit)->Unit (benchmark::kMicrosecond);
BENCHMARK (oneLevelStep)->Unit (benchmark::kMicrosecond);
BENCHMARK_MAIN();
