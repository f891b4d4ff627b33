/*
 * Runs one multichannel float stream through a single libsoxr handle. The constructor works out
 * the largest output block, creates the handle and pushes silence through process(), the same path
 * that later blocks take. Whether the handle exists is the only validity state, so a failed
 * construction leaves an object whose process() returns 0. The pointer arrays are scratch space
 * reused by each call, so calls on one object must not overlap.
 */
#include "audio/engine/StreamResampler.h"

#include <soxr.h>

#include <cmath>

namespace ambiro
{

void StreamResampler::Deleter::operator() (void* soxr) const noexcept
{
    soxr_delete (static_cast<soxr_t> (soxr));
}

// The output bound is the rate ratio rounded up plus 64 spare frames: 480 frames from 44100 to
// 48000 give 523 + 64 = 587. The initialisers run before the body rejects bad rates, hence the
// test around the division.
StreamResampler::StreamResampler (double inRate, double outRate, int channels, int maxInput)
    : inputRate (inRate)
    , outputRate (outRate)
    , numChannels (channels)
    , maxInputFrames (maxInput)
    , maxOutputFrames (inRate > 0.0 && outRate > 0.0 ? (int) std::ceil (maxInput * outRate / inRate) + 64 : maxInput)
    , inputPointers ((size_t) channels)
    , outputPointers ((size_t) channels)
{
    if (inRate <= 0.0 || outRate <= 0.0 || channels <= 0 || maxInput <= 0)
        return;

    const auto io = soxr_io_spec (SOXR_FLOAT32_S, SOXR_FLOAT32_S);
    const auto quality = soxr_quality_spec (SOXR_HQ, 0);
    // One thread: the audio thread must not hand work to a pool it waits for.
    const auto runtime = soxr_runtime_spec (1);

    soxr_error_t error = nullptr;
    handle.reset (soxr_create (inRate, outRate, (unsigned) channels, &error, &io, &quality, &runtime));

    if (error != nullptr)
    {
        handle.reset();
        return;
    }

    juce::AudioBuffer<float> silenceIn (channels, maxInput);
    juce::AudioBuffer<float> primeOut (channels, maxOutputFrames);
    silenceIn.clear();

    for (int i = 0; i < 8; ++i)
        process (silenceIn, maxInput, primeOut);
}

StreamResampler::~StreamResampler() = default;

int StreamResampler::process (const juce::AudioBuffer<float>& input, int numFrames,
                              juce::AudioBuffer<float>& dest) noexcept
{
    if (handle == nullptr || input.getNumChannels() < numChannels || dest.getNumChannels() < numChannels)
        return 0;

    // A count above what the constructor planned for, or above what the input holds, is cut down,
    // and a negative one becomes 0.
    numFrames = juce::jlimit (0, juce::jmin (maxInputFrames, input.getNumSamples()), numFrames);

    for (int ch = 0; ch < numChannels; ++ch)
    {
        inputPointers[ch] = input.getReadPointer (ch);
        outputPointers[ch] = dest.getWritePointer (ch);
    }

    size_t consumed = 0, produced = 0;
    const auto error
        = soxr_process (static_cast<soxr_t> (handle.get()), inputPointers.get(), (size_t) numFrames, &consumed,
                        outputPointers.get(), (size_t) juce::jmin (maxOutputFrames, dest.getNumSamples()), &produced);

    return error == nullptr ? (int) produced : 0;
}

} // namespace ambiro
