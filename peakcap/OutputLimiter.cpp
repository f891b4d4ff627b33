#include "peakcap/OutputLimiter.h"

#include "peakcap/LimiterParameters.h"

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

template <int Channels>
void silenceUnusableChunk (SampleBlock<Channels>& block) noexcept
{
    for (int i = 0; i < block.count; ++i)
        for (auto v : block.frames[(size_t) i])
            if (! isUsableSample (v))
            {
                std::fill (block.frames.begin(), block.frames.begin() + block.count, Frame<Channels> {});
                return;
            }
}
} // namespace

bool OutputLimiter::setSampleRate (double rate)
{
    if (! isUsableSampleRate (rate))
        return false;

    for (auto& c : channels)
        c.prepare (rate);

    prepared = true;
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
            if (std::isfinite (value))
                for (auto& c : channels)
                    c.setCeiling (linearCeiling (std::clamp (value, -decibelLimit, decibelLimit)));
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

template <typename Sample>
void OutputLimiter::processStereo (const Sample* inL, const Sample* inR, Sample* outL, Sample* outR, int32_t n) noexcept
{
    if (n <= 0)
        return;

    if (! prepared)
    {
        std::fill (outL, outL + n, Sample {});
        std::fill (outR, outR + n, Sample {});
        return;
    }

    const ScopedNoDenormals noDenormals;

    for (int32_t start = 0; start < n; start += maxBlockFrames)
    {
        StereoSampleBlock block;
        block.count = std::min (maxBlockFrames, n - start);

        for (int i = 0; i < block.count; ++i)
            block.frames[(size_t) i] = { static_cast<double> (inL[start + i]) * inputGain,
                                         static_cast<double> (inR[start + i]) * inputGain };

        silenceUnusableChunk (block);

        for (size_t c = 0; c < 2; ++c)
            for (int i = 0; i < block.count; ++i)
                block.frames[(size_t) i][c] = channels[c].processWithEnableSwitch (block.frames[(size_t) i][c]);

        for (int i = 0; i < block.count; ++i)
        {
            outL[start + i] = static_cast<Sample> (block.frames[(size_t) i][0]);
            outR[start + i] = static_cast<Sample> (block.frames[(size_t) i][1]);
        }
    }
}

template <typename Sample>
void OutputLimiter::processMono (const Sample* in, Sample* out, int32_t n) noexcept
{
    if (n <= 0)
        return;

    if (! prepared)
    {
        std::fill (out, out + n, Sample {});
        return;
    }

    const ScopedNoDenormals noDenormals;

    for (int32_t start = 0; start < n; start += maxBlockFrames)
    {
        MonoSampleBlock block;
        block.count = std::min (maxBlockFrames, n - start);

        for (int i = 0; i < block.count; ++i)
            block.frames[(size_t) i] = { static_cast<double> (in[start + i]) * inputGain };

        silenceUnusableChunk (block);

        for (int i = 0; i < block.count; ++i)
            out[start + i] = static_cast<Sample> (channels[0].processWithEnableSwitch (block.frames[(size_t) i][0]));
    }
}

template void OutputLimiter::processStereo<float> (const float*, const float*, float*, float*, int32_t) noexcept;
template void OutputLimiter::processStereo<double> (const double*, const double*, double*, double*, int32_t) noexcept;
template void OutputLimiter::processMono<float> (const float*, float*, int32_t) noexcept;
template void OutputLimiter::processMono<double> (const double*, double*, int32_t) noexcept;

} // namespace ambiro::peakcap
