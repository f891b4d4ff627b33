#pragma once

#include "TruePeakLimiterChannel.h"

#include <array>
#include <cstdint>

namespace ambiro::peakcap
{

/** The true-peak output limiter: an input gain followed by two independent channel stages (no stereo linking).
    Mono processing uses the first channel. It outputs silence until it has been given a usable sample rate. */
class OutputLimiter
{
public:
    enum ParameterIndex
    {
        inputGainIndex = 0,
        enableIndex = 1,
        ceilingIndex = 2
    };

    /** Prepares both channels; an unusable rate is ignored (returns false). A rate other than the current one
        also clears the signal history, as reset() does. */
    bool setSampleRate (double rate);

    /** Stores parameter 0 (input gain, dB), 1 (enable) or 2 (ceiling, dB); other indices, non-finite levels and
        ceilings beyond +-200 dB are ignored. */
    void setParameter (int index, double value) noexcept;

    void reset() noexcept;

    int32_t getLatency() const noexcept { return static_cast<int32_t> (channels[0].getLatency()); }
    bool isPrepared() const noexcept { return sampleRate > 0.0; }
    const TruePeakLimiterChannel& getChannel (size_t index) const noexcept { return channels[index]; }

    template <typename Sample>
    void processStereo (const Sample* inL, const Sample* inR, Sample* outL, Sample* outR, int32_t n) noexcept;

    template <typename Sample>
    void processMono (const Sample* in, Sample* out, int32_t n) noexcept;

private:
    template <int Channels>
    void applyInputGain (SampleBlock<Channels>& block) const noexcept;

    /** One channel of the block through its stage. */
    template <int Channels>
    void processChannel (size_t channel, SampleBlock<Channels>& block) noexcept;

    std::array<TruePeakLimiterChannel, 2> channels;
    double inputGain = 1.0;
    double sampleRate = 0.0; ///< 0 until a usable rate has been set
};

extern template void OutputLimiter::processStereo<float> (const float*, const float*, float*, float*, int32_t) noexcept;
extern template void OutputLimiter::processStereo<double> (const double*, const double*, double*, double*,
                                                           int32_t) noexcept;
extern template void OutputLimiter::processMono<float> (const float*, float*, int32_t) noexcept;
extern template void OutputLimiter::processMono<double> (const double*, double*, int32_t) noexcept;

} // namespace ambiro::peakcap
