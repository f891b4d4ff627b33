#pragma once

#include "DelayLine.h"
#include "Filters.h"
#include "NewestFirstBuffer.h"

#include <array>
#include <cstdint>
#include <vector>

namespace ambiro::peakcap
{

/** The peak of the cubic through four values a quarter sample apart (t = 0, 1/4, 1/2, 3/4), over 0 <= t <= 1. */
double estimateInterSamplePeak (double u0, double u1, double u2, double u3) noexcept;

/** Four-phase polyphase split of the true-peak interpolator's 769-tap prototype. */
struct PolyphaseFir
{
    static constexpr uint32_t numBranches = 4;

    std::array<std::vector<double>, numBranches> branches;
    uint32_t branchLength = 0;
    bool firstBranchIsDelay = false;
    double centreTap = 0.0;

    void build (const std::vector<double>& prototype, double gain);
};

/** One channel of the true-peak output limiter.

    The signal is interpolated four times; a cubic through the four values of each sample period estimates the peak
    between samples. Where it reaches the ceiling, a window-shaped dip that brings it down is written into a ring of
    pending gains around that sample; the gains leaving the ring pass a look-ahead minimum and a smoother and meet
    the delayed signal. A switch fades between the limited signal and a hard-clipped dry copy. */
class TruePeakLimiterChannel
{
public:
    TruePeakLimiterChannel();

    /** Sizes every rate-dependent member. A freshly sized gain path holds unity gain. */
    void prepare (double sampleRate);
    void reset() noexcept;

    void setEnabled (bool shouldBeEnabled) noexcept { enabled = shouldBeEnabled ? 1 : 0; }
    void setCeiling (double linearCeiling) noexcept { ceiling = linearCeiling; }
    double getCeiling() const noexcept { return ceiling; }

    /** la + 1 + W/2 + branchLength/2 samples. */
    uint32_t getLatency() const noexcept { return outputDelay.getLength(); }
    uint32_t getCrossfadeLength() const noexcept { return crossfadeLength; }
    double getCurrentGain() const noexcept { return currentGain; }

    /** The limited sample, delayed by the latency. */
    double processSample (double x) noexcept;

    /** One sample through the enable switch and its crossfade; never beyond the ceiling. */
    double processWithEnableSwitch (double x) noexcept;

private:
    void buildInterpolator();
    void addRequiredGain (double a, double peak, uint32_t branch) noexcept;
    void pushHistory (double x) noexcept;
    double previousThreeQuarterValue() const noexcept;
    uint32_t fractionalKernelLength() const noexcept { return static_cast<uint32_t> (fractionalKernel.size() / 3); }
    size_t fractionalGroups() const noexcept { return fractionalKernel.size() / 12; }

    PolyphaseFir interpolator;
    uint32_t prototypeLength = 0;
    std::vector<double> fractionalKernel; ///< branches 1 to 3 interleaved in groups of 4 taps
    NewestFirstBuffer history;
    NewestFirstBuffer gainRing;
    uint32_t windowStart = 0; ///< history index under the window's first value
    std::vector<double> gainWindow;
    std::vector<double> windowComplement;                                    ///< 1 - gainWindow
    std::array<std::vector<double>, PolyphaseFir::numBranches> windowedTaps; ///< branch taps times the window
    DelayLine lookAheadDelay;
    BlockMinimumDelayLine gainMinLine;
    BiquadFilter<1> gainSmoother;
    int32_t enabled = 0;
    uint32_t crossfadeLength = 1600;
    uint32_t crossfadePosition = 0;
    bool fadingOut = true;
    double ceiling = 1.0;
    double currentGain = 1.0;
    DelayLine outputDelay;
    double lastQuarter = 0.0; ///< the previous period's three-quarter value, for the peak just before this sample
    bool lastQuarterKnown = true;
    double kernelGainBound = 1.0; ///< the largest absolute tap sum of the four phases
    uint32_t quietRun = 0;        ///< newest inputs in a row too quiet to bring any phase near the ceiling
};

} // namespace ambiro::peakcap
