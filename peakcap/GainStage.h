#pragma once

#include "Filters.h"
#include "LookAheadDetector.h"

#include <array>
#include <cstdint>

namespace ambiro::peakcap
{

/** Band gains that reduce the rectified band sum xl + xm + xh exactly as the wideband gain G would, taking more from
    the bands that carry more of the smoothed envelope (el, em, eh). */
std::array<double, 3> allocateBandGains (double xl, double xm, double xh, double s, double wideGain, double el,
                                         double em, double eh) noexcept;

/** The main limiter's gain computer at the oversampled rate, for one channel or a channel pair (no linking between
    the channels).

    It holds two gain algorithms: mode two splits the signal into three bands (162 Hz and 6410 Hz) with a gain per
    band; the other mode uses one wideband gain. A change between them crossfades linearly over 0.3 seconds, both
    running meanwhile. The signal is delayed by the detectors' look-ahead length L and nothing else. */
template <int Channels>
class GainStage
{
public:
    using FrameType = Frame<Channels>;

    GainStage();

    /** Sizes everything that depends on the stage rate; filter states are kept. */
    void prepare (double newSampleRate);
    /** Clears every history and starts the crossfade on the wideband algorithm (see processBlock). */
    void reset() noexcept;

    void setAttack (double newAttack);
    void setMidWeightInverse (double inverseWeight) noexcept { midWeightInverse = inverseWeight; }
    void setThresholds (const FrameType& thresholdGains, bool useLookAheadOption) noexcept;
    /** f: release frequency as a fraction of the stage rate; algorithm: 2 is mode two, 0 disables the followers. */
    void setReleaseAndAlgorithm (double f, int algorithm) noexcept;
    void setKneeFactor (double kneeFactor) noexcept;

    uint32_t getLookAheadLength() const noexcept { return wideDetector.getLookAheadLength(); }
    uint32_t getCrossfadeLength() const noexcept { return crossfadeLength; }

    /** Limits io in place (at most maxBlockFrames + 1 frames); gainOut receives the applied gain of every frame. */
    void processBlock (FrameType* io, FrameType* gainOut, int n) noexcept;

private:
    struct BandBlock;

    void processModeTwo (FrameType* io, FrameType* gains, int n) noexcept;
    void splitIntoBands (const FrameType* io, BandBlock& block, int n) noexcept;
    void computeWideGains (BandBlock& block, int n) noexcept;
    void allocateLookAheadGains (BandBlock& block, int n) noexcept;
    void followBandGains (BandBlock& block, int n) noexcept;
    void computeKneeBandGains (BandBlock& block, int n) noexcept;
    void processOtherMode (FrameType* io, FrameType* gains, int n) noexcept;
    void crossfadeModes (FrameType* modeTwo, FrameType* modeTwoGains, const FrameType* other,
                         const FrameType* otherGains, int n) noexcept;
    uint32_t crossfadeStart() const noexcept { return fadingToOtherMode ? 0 : crossfadeLength; }

    double sampleRate = 44100.0;
    double attack = 1.0;
    bool lookAheadOption = true;
    uint32_t crossfadeLength = 1600;
    uint32_t crossfadePosition = 0;
    bool fadingToOtherMode = true;
    double midWeightInverse = 1.0;
    FrameType thresholds = filledFrame<Channels> (1.0);
    std::array<LookAheadDetector<Channels>, 3> bandDetectors;
    LookAheadDetector<Channels> wideDetector;
    OnePoleLowpass<Channels> lowSplitFilter;
    OnePoleLowpass<Channels> highSplitFilter;
    std::array<BesselSmoother<Channels>, 3> bandEnvelopeSmoothers;
    bool followersEnabled = false;
    std::array<ReleaseFollower<Channels>, 3> bandFollowers;
    std::array<ReleaseFollower<Channels>, 3> wideFollowers;
    BesselSmoother<Channels> wideGainSmoother;
};

using StereoGainStage = GainStage<2>;
using MonoGainStage = GainStage<1>;

extern template class GainStage<1>;
extern template class GainStage<2>;

} // namespace ambiro::peakcap
