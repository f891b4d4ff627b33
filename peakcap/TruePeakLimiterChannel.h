#pragma once

#include "DelayLine.h"
#include "Filters.h"
#include "FractionalPhases.h"
#include "NewestFirstBuffer.h"
#include "SignalHistory.h"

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
    the delayed signal. Switched off, the output is the delayed input clipped at the ceiling; switching off fades the
    output over to it, switching on limits at once and fades the limiter's input from that clipped copy back to the
    signal itself. */
class TruePeakLimiterChannel
{
public:
    TruePeakLimiterChannel();

    /** Sizes every rate-dependent member. A freshly sized gain path holds unity gain. */
    void prepare (double sampleRate);
    void reset() noexcept;

    /** A switch made before any sample was processed since the last reset takes effect at once; later ones fade. */
    void setEnabled (bool shouldBeEnabled) noexcept;
    void setCeiling (double linearCeiling) noexcept { ceiling = linearCeiling; }
    double getCeiling() const noexcept { return ceiling; }

    /** la + 1 + W/2 + branchLength/2 samples. */
    uint32_t getLatency() const noexcept { return latency; }
    uint32_t getCrossfadeLength() const noexcept { return crossfadeLength; }
    double getCurrentGain() const noexcept { return currentGain; }

    /** Limits up to maxBlockFrames samples in place, through the enable switch and its crossfade: each output is the
        input of the latency before, limited, and never beyond the ceiling. */
    void process (double* samples, int n) noexcept;

private:
    void buildInterpolator();
    /** The next limited sample; the gain smoother's state stays in registers across a chunk. */
    double limitNext (const double* newest, BiquadFilter<1>::Registers& smoothing) noexcept;
    void searchPeak (const double* newest, double quarter, double half, double threeQuarter,
                     double previousThreeQuarter) noexcept;
    void addRequiredGain (const double* newest, double a, double peak, uint32_t branch) noexcept;
    double switchAndFade (double limited, const double* newest) noexcept;
    bool isQuiet (double x) const noexcept;
    /** Copies the limiter's input for a chunk into the history: the signal, or while the switch is not fully on, its
        mix with the copy clipped at the ceiling. */
    void feedInput (const double* in, double* out, int n) const noexcept;

    PolyphaseFir interpolator;
    uint32_t prototypeLength = 0;
    FractionalPhaseKernels fractionalKernels;
    SignalHistory history;
    NewestFirstBuffer gainRing;
    uint32_t windowStart = 0; ///< newest-first history index under the window's first value
    std::vector<double> gainWindow;
    std::vector<double> windowComplement; ///< 1 - gainWindow
    /** Each branch's taps times the window, oldest history value first, zero-padded to groups of 4. */
    std::array<std::vector<double>, PolyphaseFir::numBranches> windowedTaps;
    BlockMinimumDelayLine gainMinLine;
    BiquadFilter<1> gainSmoother;
    int32_t enabled = 0;
    uint32_t crossfadeLength = 1600;
    uint32_t crossfadePosition = 0;
    bool fadingOut = true;
    double ceiling = 1.0;
    double currentGain = 1.0;
    uint32_t latency = 0;
    double lastThreeQuarter = 0.0; ///< the three-quarter value of the newest sample, when it was computed
    bool lastThreeQuarterKnown = false;
    double kernelGainBound = 1.0;    ///< the largest absolute tap sum of the four phases
    uint32_t quietRun = 0;           ///< newest inputs in a row too quiet to bring any phase near the ceiling
    bool untouchedSinceReset = true; ///< no sample processed since construction or the last reset
};

} // namespace ambiro::peakcap
