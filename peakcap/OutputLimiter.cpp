#include "OutputLimiter.h"

#include "ChunkedProcessing.h"
#include "LimiterParameters.h"

#include <algorithm>
#include <cmath>

namespace ambiro::peakcap
{
namespace
{
constexpr double decibelLimit = 200.0;

// A ceiling of exactly full scale would let the interpolator's rounding through; it limits just below.
double linearCeiling (double dB) noexcept
{
    const auto g = decibelsToGain (dB);
    return g == 1.0 ? decibelsToGain (-0.01) : g;
}
} // namespace

bool OutputLimiter::setSampleRate (double rate)
{
    if (! isUsableSampleRate (rate))
        return false;

    for (auto& c : channels)
        c.prepare (rate);

    // History gathered at another rate would meet windows, delays and smoothers sized for this one and let
    // pending peaks through: a new rate starts from silence, as after a reset.
    if (rate != sampleRate)
        reset();

    sampleRate = rate;
    return true;
}

void OutputLimiter::setParameter (int index, double value) noexcept
{
    switch (index)
    {
        case inputGainIndex:
            if (std::isfinite (value))
                inputGain = decibelsToGain (std::clamp (value, -decibelLimit, decibelLimit));
            break;

        case enableIndex:
            for (auto& c : channels)
                c.setEnabled (value != 0.0);
            break;

        case ceilingIndex:
            // A ceiling beyond the level range is absurd, not a request for the nearest extreme: clamping +1e30 dB
            // to +200 dB would switch limiting off.
            if (std::isfinite (value) && std::abs (value) <= decibelLimit)
                for (auto& c : channels)
                    c.setCeiling (linearCeiling (value));
            break;

        default:
            break;
    }
}

void OutputLimiter::reset() noexcept
{
    for (auto& c : channels)
        c.reset();
}

template <int Channels>
void OutputLimiter::applyInputGain (SampleBlock<Channels>& block) const noexcept
{
    if (inputGain == 1.0)
        return;

    for (int i = 0; i < block.count; ++i)
        for (auto& v : block.frames[(size_t) i])
            v *= inputGain;
}

template <int Channels>
void OutputLimiter::processChannel (size_t channel, SampleBlock<Channels>& block) noexcept
{
    double samples[maxBlockFrames];

    for (int i = 0; i < block.count; ++i)
        samples[i] = block.frames[(size_t) i][channel];

    channels[channel].process (samples, block.count);

    for (int i = 0; i < block.count; ++i)
        block.frames[(size_t) i][channel] = samples[i];
}

template <typename Sample>
void OutputLimiter::processStereo (const Sample* inL, const Sample* inR, Sample* outL, Sample* outR, int32_t n) noexcept
{
    processStereoInChunks (inL, inR, outL, outR, n, isPrepared(),
                           [this] (StereoSampleBlock& block)
                           {
                               applyInputGain (block);
                               silenceUnusableChunk (block);

                               for (size_t c = 0; c < 2; ++c)
                                   processChannel (c, block);
                           });
}

template <typename Sample>
void OutputLimiter::processMono (const Sample* in, Sample* out, int32_t n) noexcept
{
    processMonoInChunks (in, out, n, isPrepared(),
                         [this] (MonoSampleBlock& block)
                         {
                             applyInputGain (block);
                             silenceUnusableChunk (block);

                             processChannel (0, block);
                         });
}

template void OutputLimiter::processStereo<float> (const float*, const float*, float*, float*, int32_t) noexcept;
template void OutputLimiter::processStereo<double> (const double*, const double*, double*, double*, int32_t) noexcept;
template void OutputLimiter::processMono<float> (const float*, float*, int32_t) noexcept;
template void OutputLimiter::processMono<double> (const double*, double*, int32_t) noexcept;

} // namespace ambiro::peakcap
