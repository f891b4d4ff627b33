// The camera road per picture: decoding what the webcam sends (YUYV or
// MJPEG), the packed copy handed to the tracking library, and the YUYV
// written to the virtual camera; at 640 x 480 and the 1280 x 720 that the
// wider request usually gets.

#include "platform/CameraFrames.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace
{

/** A picture with gradients and noise, so that JPEG has real work. */
juce::Image makeScene (int width, int height)
{
    // The image is not cleared first, because the loop below sets every pixel.
    juce::Image image (juce::Image::RGB, width, height, false);
    // A fixed seed gives the same noise on every run, so timings compare like with like.
    juce::Random random (7);

    // Red rises with x and green with y, while blue is noise from 128 to 191. At width 640 the
    // last column has red 639 * 255 / 640 = 254.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y,
                              juce::Colour ((uint8_t) (x * 255 / width), (uint8_t) (y * 255 / height),
                                            (uint8_t) (128 + random.nextInt (64))));

    return image;
}

std::vector<uint8_t> asJpeg (const juce::Image& image)
{
    juce::MemoryOutputStream stream;
    juce::JPEGImageFormat format;
    format.setQuality (0.8f);
    format.writeImageToStream (image, stream);
    const auto* bytes = static_cast<const uint8_t*> (stream.getData());
    // Copies the bytes out, because the stream's memory ends with this function.
    return { bytes, bytes + stream.getDataSize() };
}

void decodeYuyv (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto width = (int) state.range (0), height = (int) state.range (1);
    std::vector<uint8_t> frame;
    // The frame is encoded once before the loop, so only decoding is timed.
    ambiro::encodeYuyv (makeScene (width, height), frame);

    // YUYV takes two bytes per pixel, so a row of 640 pixels is 1280 bytes long.
    for (auto _ : state)
        benchmark::DoNotOptimize (ambiro::decodeCameraFrame (ambiro::CameraPixelFormat::yuyv, frame.data(),
                                                             frame.size(), width, height, width * 2));
}

void decodeMjpeg (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto width = (int) state.range (0), height = (int) state.range (1);
    const auto frame = asJpeg (makeScene (width, height));

    // Compressed data has no fixed row length, so 0 is passed for it.
    for (auto _ : state)
        benchmark::DoNotOptimize (
            ambiro::decodeCameraFrame (ambiro::CameraPixelFormat::mjpeg, frame.data(), frame.size(), width, height, 0));
}

void packForTracker (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto image = makeScene ((int) state.range (0), (int) state.range (1));
    // Lives outside the loop so that its storage can be reused from one picture to the next.
    std::vector<uint8_t> packed;

    for (auto _ : state)
    {
        ambiro::copyPackedRgb (image, packed);
        // Makes the buffer's address count as used, so that the compiler keeps the work.
        benchmark::DoNotOptimize (packed.data());
    }
}

void encodeForVirtualCamera (benchmark::State& state)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto image = makeScene ((int) state.range (0), (int) state.range (1));
    // Kept across iterations, as a running camera feed could keep its buffer.
    std::vector<uint8_t> encoded;

    for (auto _ : state)
    {
        ambiro::encodeYuyv (image, encoded);
        benchmark::DoNotOptimize (encoded.data());
    }
}

} // namespace

// Each Args pair is a width and a height, read back as range (0) and range (1).
BENCHMARK (decodeYuyv)->Args ({ 640, 480 })->Args ({ 1280, 720 })->Unit (benchmark::kMicrosecond);
BENCHMARK (decodeMjpeg)->Args ({ 640, 480 })->Args ({ 1280, 720 })->Unit (benchmark::kMicrosecond);
BENCHMARK (packForTracker)->Args ({ 640, 480 })->Args ({ 1280, 720 })->Unit (benchmark::kMicrosecond);
BENCHMARK (encodeForVirtualCamera)->Args ({ 640, 480 })->Args ({ 1280, 720 })->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
