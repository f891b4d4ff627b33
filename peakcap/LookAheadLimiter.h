#pragma once

#include "DelayLine.h"
#include "GainStage.h"
#include "LimiterParameters.h"
#include "OversamplingFir.h"

#include <cstdint>

namespace ambiro::peakcap
{

/** The main limiter: cuts the caller's buffers into chunks of at most 32 frames, optionally converts stereo to
    mid/side, runs the gain stage at 1x, 2x or 4x the base rate, and mixes in a latency-aligned dry copy.

    Mono and stereo keep separate state; the parameters apply to both. Everything is sized when the object is created,
    prepared or reconfigured; processing never allocates. */
class LookAheadLimiter
{
public:
    LookAheadLimiter();

    /** Prepares for a base rate and re-applies the parameters at it; an unusable rate is ignored (returns false).
        A rate other than the current one also clears the signal history, as reset() does. */
    bool setSampleRate (double rate);

    /** Stores one parameter by index (LimiterParameters) and applies the whole block. */
    void setParameter (int index, double value);

    void applyParameters (const LimiterParameters& newParameters);
    const LimiterParameters& getParameters() const noexcept { return applied; }

    /** Clears all signal history; rate, lengths and parameters stay. */
    void reset() noexcept;

    /** Delay of the output against the input, in base-rate samples. */
    int32_t getLatency() const noexcept;

    bool isPrepared() const noexcept { return baseRate > 0.0; }

    template <typename Sample>
    void processStereo (const Sample* inL, const Sample* inR, Sample* outL, Sample* outR, int32_t n) noexcept;

    template <typename Sample>
    void processMono (const Sample* in, Sample* out, int32_t n) noexcept;

private:
    template <int Channels>
    struct Path
    {
        GainStage<Channels> stage;
        OversamplingFir<Channels> up2 { 345, 2.0 };
        OversamplingFir<Channels> down2 { 345, 1.0 };
        OversamplingFir<Channels> up4First { 345, 2.0 };
        OversamplingFir<Channels> up4Second { 51, 2.0 };
        FourTimesDecimator<Channels> down4;
        RingDelayLine<Channels> alignmentDelay;
        RingDelayLine<Channels> dryDelay;

        void reset() noexcept;
    };

    template <int Channels>
    void processChunk (Path<Channels>& path, SampleBlock<Channels>& block) noexcept;

    template <int Channels>
    void processOversampledBlock (Path<Channels>& path, SampleBlock<Channels>& block) noexcept;

    void prepareStages (double stageRate);
    void applyOversampling (int factor);
    void applyAttackAndWeight (const LimiterParameters& p);
    void applyThresholds (const LimiterParameters& p);
    void applyReleaseAndKnee (const LimiterParameters& p);
    void resizeDelays (int factor);
    uint32_t computeLatency (uint32_t alignment) const noexcept;
    double stageRate() const noexcept { return baseRate * applied.oversampling; }

    Path<2> stereo;
    Path<1> mono;
    LimiterParameters applied = LimiterParameters::sentinel();
    double baseRate = 0.0;
};

extern template void LookAheadLimiter::processStereo<float> (const float*, const float*, float*, float*,
                                                             int32_t) noexcept;
extern template void LookAheadLimiter::processStereo<double> (const double*, const double*, double*, double*,
                                                              int32_t) noexcept;
extern template void LookAheadLimiter::processMono<float> (const float*, float*, int32_t) noexcept;
extern template void LookAheadLimiter::processMono<double> (const double*, double*, int32_t) noexcept;

} // namespace ambiro::peakcap
