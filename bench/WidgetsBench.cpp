// One step of an animated GIF on the message thread, as the dialogs play it:
// the timer's step to the next frame, then painting the component into a
// 460 x 411 box (the frame's picture composed and scaled). Target: under
// 1 ms per frame at 24 frames per second.

#include "ui/toolkit/AnimatedGIF.h"

#include <BinaryData.h>
#include <benchmark/benchmark.h>
#include <gif_lib.h>

namespace
{

/** A 460 x 411 GIF of full-canvas frames of noise: every step redraws every pixel. */
juce::MemoryBlock makeNoiseGif (int frames)
{
    juce::MemoryBlock out;
    int error = 0;
    auto* file = EGifOpen (
        &out,
        [] (GifFileType* f, const GifByteType* data, int size)
        {
            static_cast<juce::MemoryBlock*> (f->UserData)->append (data, (size_t) size);
            return size;
        },
        &error);
    GifColorType colours[256];
    for (int i = 0; i < 256; ++i)
        colours[i] = { (GifByteType) i, (GifByteType) (255 - i), (GifByteType) (i * 7) };
    auto* map = GifMakeMapObject (256, colours);
    EGifSetGifVersion (file, true);
    EGifPutScreenDesc (file, 460, 411, 8, 0, map);

    juce::Random random (7);
    std::vector<GifPixelType> line (460);
    for (int f = 0; f < frames; ++f)
    {
        EGifPutImageDesc (file, 0, 0, 460, 411, false, nullptr);
        for (int y = 0; y < 411; ++y)
        {
            for (auto& p : line)
                p = (GifPixelType) random.nextInt (256);
            EGifPutLine (file, line.data(), 460);
        }
    }
    EGifCloseFile (file, &error);
    GifFreeMapObject (map);
    return out;
}

void stepAndPaint (benchmark::State& state, const juce::MemoryBlock& gif)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    ambiro::AnimatedGIFComponent component (gif.getData(), gif.getSize());
    component.setBounds (0, 0, 460, 411);
    component.framesPerSecond = 24;
    juce::Image image (juce::Image::ARGB, 460, 411, true);

    for (auto _ : state)
    {
        component.timerCallback();
        juce::Graphics g (image);
        component.paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (230, 200));
    }
    state.counters["frames"] = component.gif->getNumFrames();
}

void tutorialAnimation (benchmark::State& state)
{
    stepAndPaint (
        state, juce::MemoryBlock (BinaryData::tutorial_animation_gif, (size_t) BinaryData::tutorial_animation_gifSize));
}

void fullCanvasNoise (benchmark::State& state)
{
    static const auto gif = makeNoiseGif (24);
    stepAndPaint (state, gif);
}

} // namespace

BENCHMARK (tutorialAnimation)->Unit (benchmark::kMicrosecond);
BENCHMARK (fullCanvasNoise)->Unit (benchmark::kMicrosecond);
BENCHMARK_MAIN();
