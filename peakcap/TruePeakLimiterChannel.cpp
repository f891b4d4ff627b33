#include "TruePeakLimiterChannel.h"

#include "FirDesign.h"

#include <algorithm>
#include <cmath>

namespace ambiro::peakcap
{
namespace
{
constexpr double pi = 3.141592653589793;
constexpr uint32_t prototypeTaps = 1025;
constexpr double prototypeRatio = 8.0;
constexpr uint32_t prototypeTrim = 128;
constexpr double interpolationGain = 4.0;
constexpr double pureDelayTolerance = 1e-10;
constexpr double lookAheadSecondsPerHz = 0.00027210884353741496; // 12 samples at 44100 Hz
constexpr double windowSecondsPerHz = 0.0010884353741496598;     // 48 samples at 44100 Hz
constexpr double crossfadeSeconds = 0.15;
constexpr double peakSearchMargin = 0.8912509381337456; // -1 dB
// The history serves as the look-ahead and dry-path delay lines too: it reaches back over the longest latency, at
// 768 kHz (209 + 1 + 96 + 96 samples), and over the interpolator's span.
constexpr uint32_t historyReach = 512;
} // namespace

namespace
{
/** The largest magnitude of the cubic through u0..u3 (at t = 0, 1/4, 1/2, 3/4) over 0 <= t <= end. */
double cubicPeak (double u0, double u1, double u2, double u3, double end) noexcept
{
    const auto a = -7.333333333333333 * u0 + 12.0 * u1 - 6.0 * u2 + 1.3333333333333333 * u3;
    const auto b = 16.0 * u0 - 40.0 * u1 + 32.0 * u2 - 8.0 * u3;
    const auto c = -10.666666666666666 * u0 + 32.0 * u1 - 32.0 * u2 + 10.666666666666666 * u3;

    const auto valueAt = [&] (double t) { return std::abs (u0 + a * t + b * t * t + c * t * t * t); };
    auto peak = std::max (std::abs (u0), valueAt (end));

    const auto consider = [&] (double t)
    {
        if (t > 0.0 && t < end)
            peak = std::max (peak, valueAt (t));
    };

    // Extremes where p'(t) = a + 2bt + 3ct^2 = 0. The roots are taken in the form that stays accurate when c is
    // small, and an exactly quadratic p (c = 0) has its single extreme at -a / 2b.
    const auto d = b * b - 3.0 * a * c;

    if (c == 0.0)
    {
        if (b != 0.0)
            consider (-a / (2.0 * b));
    }
    else if (d > 0.0)
    {
        const auto q = -(b + std::copysign (std::sqrt (d), b));
        consider (q / (3.0 * c));

        if (q != 0.0)
            consider (a / q);
    }
    else if (d == 0.0)
    {
        consider (-b / (3.0 * c));
    }

    return peak;
}
} // namespace

double estimateInterSamplePeak (double u0, double u1, double u2, double u3) noexcept
{
    return cubicPeak (u0, u1, u2, u3, 1.0);
}

void PolyphaseFir::build (const std::vector<double>& prototype, double gain)
{
    const auto length = static_cast<uint32_t> (prototype.size());
    branchLength = (length + numBranches - 1) / numBranches;

    for (uint32_t p = 0; p < numBranches; ++p)
    {
        auto& branch = branches[p];
        branch.clear();

        for (auto i = p; i < length; i += numBranches)
            branch.push_back (gain * prototype[i]);
    }

    // With a quarter-band prototype the first phase is a plain delay: one tap, all others the sinc's zeros.
    auto& first = branches[0];
    const auto middle = first.size() / 2;
    firstBranchIsDelay = true;

    for (size_t i = 0; i < first.size(); ++i)
        if (i != middle && std::abs (first[i]) > pureDelayTolerance)
            firstBranchIsDelay = false;

    if (firstBranchIsDelay)
    {
        centreTap = first[middle];

        for (auto& t : first)
            if (std::abs (t) < pureDelayTolerance)
                t = 0.0;
    }
}

TruePeakLimiterChannel::TruePeakLimiterChannel()
{
    buildInterpolator();
    gainSmoother.reset (1.0);
}

void TruePeakLimiterChannel::buildInterpolator()
{
    auto prototype = designWindowedSincFir (prototypeTaps, prototypeRatio,
                                            static_cast<int> (FirWindow::blackmanHarris4), prototypeTrim);

    // The design is symmetric up to the rounding of its window (1e-18); made exact, the fractional branches fold on
    // their mirror images and the interpolation costs half the products.
    for (size_t i = 0, j = prototype.size() - 1; i < j; ++i, --j)
        prototype[i] = prototype[j] = (prototype[i] + prototype[j]) / 2.0;

    prototypeLength = static_cast<uint32_t> (prototype.size());
    interpolator.build (prototype, interpolationGain);
    fractionalKernels.build (interpolator.branches[1], interpolator.branches[2]);
    history.setReach (historyReach);

    kernelGainBound = std::abs (interpolator.centreTap);
    for (uint32_t k = 1; k < PolyphaseFir::numBranches; ++k)
    {
        double sum = 0.0;
        for (auto t : interpolator.branches[k])
            sum += std::abs (t);
        kernelGainBound = std::max (kernelGainBound, sum);
    }
}

void TruePeakLimiterChannel::prepare (double fs)
{
    const auto lookAhead = std::max<uint32_t> (1, static_cast<uint32_t> (std::ceil (fs * lookAheadSecondsPerHz)));
    gainMinLine.setLength (lookAhead, 1.0);
    gainSmoother.setCoefficients (designBiquadLowpass (0.4811252243246881 / lookAhead));

    const auto halfWindow = static_cast<uint32_t> (std::ceil (fs * windowSecondsPerHz));
    const auto windowLength = std::min (interpolator.branchLength, 2 * halfWindow + 1);

    if (windowLength != gainWindow.size())
    {
        // Everything that depends on the window is built aside and swapped in together, so that a failed
        // allocation leaves the previous, consistent set.
        std::vector<double> window (windowLength), complement (windowLength);

        for (uint32_t i = 1; i <= windowLength; ++i)
        {
            const auto h = 2.0 * i / (windowLength + 1.0) - 1.0;
            window[i - 1] = 0.6875 + 0.46875 * std::cos (pi * h) - 0.1875 * std::cos (2.0 * pi * h)
                            + 0.03125 * std::cos (3.0 * pi * h);
            complement[i - 1] = 1.0 - window[i - 1];
        }

        const auto start = interpolator.branchLength / 2 - windowLength / 2;

        // Each branch's taps under the window (a tap past a branch's end counts 0), in the order of the history
        // values they meet, oldest first.
        std::array<std::vector<double>, PolyphaseFir::numBranches> windowed;
        for (uint32_t k = 0; k < PolyphaseFir::numBranches; ++k)
        {
            const auto& taps = interpolator.branches[k];
            windowed[k].assign ((windowLength + 3) / 4 * 4, 0.0);

            for (uint32_t i = 0; i < windowLength; ++i)
                if (start + i < taps.size())
                    windowed[k][windowLength - 1 - i] = taps[start + i] * window[i];
        }

        NewestFirstBuffer ring;
        ring.setLength (windowLength, 0, 1.0);

        gainWindow = std::move (window);
        windowComplement = std::move (complement);
        windowedTaps = std::move (windowed);
        gainRing = std::move (ring);
        windowStart = start;
    }

    latency = gainMinLine.getLength() + 1 + gainRing.getLength() / 2 + interpolator.branchLength / 2;
    crossfadeLength = static_cast<uint32_t> (std::floor (crossfadeSeconds * fs + 0.5));
    crossfadePosition = fadingOut ? 0 : crossfadeLength;
}

void TruePeakLimiterChannel::reset() noexcept
{
    history.clear();
    lastThreeQuarterKnown = false;
    quietRun = 0;
    gainRing.fill (1.0);
    currentGain = 1.0;
    gainMinLine.clear (1.0);
    gainSmoother.reset (1.0);
    fadingOut = enabled != 1;
    crossfadePosition = fadingOut ? 0 : crossfadeLength;
    untouchedSinceReset = true;
}

void TruePeakLimiterChannel::process (double* samples, int n) noexcept
{
    constexpr auto kernelLength = static_cast<uint32_t> (FractionalPhaseKernels::length);

    // The chunk joins the history first; each sample's work below reads the history as it stood at that sample.
    auto* run = history.append (static_cast<size_t> (n));
    feedInput (samples, run, n);
    untouchedSinceReset = false;

    // While every input the interpolator sees is far enough below the ceiling, no interpolated value can come near
    // it: the peak search is skipped, with the same outcome.
    uint32_t quietAfter[maxBlockFrames];
    bool anyLoud = false;

    for (int i = 0; i < n; ++i)
    {
        quietRun = isQuiet (run[i]) ? std::min (quietRun + 1, kernelLength) : 0;
        quietAfter[i] = quietRun;
        anyLoud = anyLoud || quietRun < kernelLength;
    }

    // The fractional phases of every sample of the chunk in one pass, and the three-quarter value of the sample
    // before it, which bounds the stretch up to the chunk's first sample: kept from the previous chunk, or computed
    // with the others when that chunk was skipped.
    double quarter[maxBlockFrames + 1], half[maxBlockFrames + 1], threeQuarter[maxBlockFrames + 1];

    if (anyLoud)
    {
        if (lastThreeQuarterKnown)
        {
            threeQuarter[0] = lastThreeQuarter;
            interpolateFractionalPhases (fractionalKernels, run, n, quarter + 1, half + 1, threeQuarter + 1);
        }
        else
        {
            interpolateFractionalPhases (fractionalKernels, run - 1, n + 1, quarter, half, threeQuarter);
        }

        lastThreeQuarter = threeQuarter[n];
    }

    lastThreeQuarterKnown = anyLoud;

    auto smoothing = gainSmoother.getRegisters();

    for (int i = 0; i < n; ++i)
    {
        const auto limited = limitNext (run + i, smoothing);

        if (quietAfter[i] < kernelLength)
            searchPeak (run + i, quarter[i + 1], half[i + 1], threeQuarter[i + 1], threeQuarter[i]);

        samples[i] = switchAndFade (limited, run + i);
    }

    gainSmoother.setRegisters (smoothing);
}

double TruePeakLimiterChannel::limitNext (const double* newest, BiquadFilter<1>::Registers& smoothing) noexcept
{
    const auto windowLength = gainRing.getLength();
    const auto lookAhead = gainMinLine.getLength();

    // The input W/2 + branchLength/2 + 1 samples back, delayed by the look-ahead (the history is that delay line),
    // and the pending gain that has waited longest.
    const auto delayed = newest[-1 - static_cast<long> (windowLength / 2 + interpolator.branchLength / 2 + lookAhead)];
    const auto oldestGain = gainRing[windowLength - 1];
    const auto held = gainMinLine.pushAndGetMinimum (oldestGain);
    currentGain = gainSmoother.step (smoothing, held);

    gainRing.push (1.0);
    return currentGain * delayed;
}

void TruePeakLimiterChannel::searchPeak (const double* newest, double quarter, double half, double threeQuarter,
                                         double previousThreeQuarter) noexcept
{
    // u0 is the sample half a branch back; u1..u3 the quarter, half and three-quarter positions after it.
    const auto centreOffset = static_cast<long> (interpolator.branches[0].size() / 2);
    const std::array<double, 4> u { interpolator.centreTap * newest[-centreOffset], quarter, half, threeQuarter };

    // The first of the loudest phases, chosen without branches: which one wins is noise to the branch predictor.
    auto a = std::abs (u[0]);
    uint32_t loudest = 0;
    for (uint32_t k = 1; k < 4; ++k)
    {
        const auto m = std::abs (u[k]);
        const bool louder = m > a;
        loudest = louder ? k : loudest;
        a = louder ? m : a;
    }

    // Between the quarter positions the signal can exceed the largest of them by up to about 0.6 dB near the top of
    // the band, so the cubic is consulted from 1 dB below the ceiling. The stretch from the previous period's last
    // quarter to this sample is interpolated (not extrapolated) through that quarter and this period's first three.
    if (a < ceiling * peakSearchMargin)
        return;

    const auto peak = std::max (estimateInterSamplePeak (u[0], u[1], u[2], u[3]),
                                cubicPeak (previousThreeQuarter, u[0], u[1], u[2], 0.25));

    if (peak >= ceiling)
        addRequiredGain (newest, a, peak, loudest);
}

void TruePeakLimiterChannel::addRequiredGain (const double* newest, double a, double peak, uint32_t branch) noexcept
{
    const auto windowLength = static_cast<long> (gainWindow.size());
    double g;

    if (branch == 0 && interpolator.firstBranchIsDelay)
    {
        g = ceiling / peak;
    }
    else
    {
        // The depth a window-shaped dip must reach so that this branch's output falls from a to the ceiling.
        const auto& taps = windowedTaps[branch];
        const auto* h = newest - windowStart - (windowLength - 1);
        DoublePair low {}, high {}; // four running sums, two to a register

        for (size_t i = 0; i < taps.size(); i += 4)
        {
            low += DoublePair { h[i], h[i + 1] } * DoublePair { taps[i], taps[i + 1] };
            high += DoublePair { h[i + 2], h[i + 3] } * DoublePair { taps[i + 2], taps[i + 3] };
        }

        const auto s = (low[0] + low[1]) + (high[0] + high[1]);
        const auto depth = s != 0.0 ? 1.0 - (a - ceiling) / std::abs (s) : 1.0;
        // The depth formula holds for a branch output at or above the ceiling; a peak that only the cubic sees
        // is scaled straight to the ceiling.
        g = a >= ceiling ? depth * a / peak : ceiling / peak;
    }

    // A dip the window cannot shape (tiny s, or rounding) falls back to scaling the estimated peak to the ceiling.
    if (! (g >= 0.0 && g <= 1.0))
        g = ceiling / peak;

    g = std::clamp (g, 0.0, 1.0);

    // Every pending gain under the window takes the deeper of its value and the dip (a NaN dip leaves it).
    auto* ring = gainRing.newest();
    const auto* w = gainWindow.data();
    const auto* rest = windowComplement.data();
    long i = 0;

    for (; i + 2 <= windowLength; i += 2)
    {
        const DoublePair pending { ring[i], ring[i + 1] };
        const auto dip = DoublePair { w[i], w[i + 1] } * g + DoublePair { rest[i], rest[i + 1] };
        const auto deeper = dip < pending ? dip : pending;
        ring[i] = deeper[0];
        ring[i + 1] = deeper[1];
    }

    for (; i < windowLength; ++i)
        ring[i] = std::min (ring[i], w[i] * g + rest[i]);
}

void TruePeakLimiterChannel::setEnabled (bool shouldBeEnabled) noexcept
{
    enabled = shouldBeEnabled ? 1 : 0;

    // Nothing has been heard since the last reset, so there is nothing to fade from: the switch takes effect at once,
    // and a limiter switched on after its reset (the order the audio engine uses) limits from its first sample.
    if (untouchedSinceReset)
    {
        fadingOut = enabled != 1;
        crossfadePosition = fadingOut ? 0 : crossfadeLength;
    }
}

void TruePeakLimiterChannel::feedInput (const double* in, double* out, int n) const noexcept
{
    if (crossfadePosition == crossfadeLength && enabled == 1)
    {
        std::copy (in, in + n, out);
        return;
    }

    // Until the switch is fully on, the limiter works on a mix of the input and its copy clipped at the ceiling,
    // weighted by the crossfade position of each sample (the position moves as switchAndFade will move it). Switched
    // off, it thus follows the clipped signal that is heard, and switching on limits that signal at once and fades its
    // input over to the unclipped one.
    auto position = crossfadePosition;
    const bool towardsOff = enabled != 1;

    for (int i = 0; i < n; ++i)
    {
        const auto x = in[i];
        const auto clipped = std::clamp (x, -ceiling, ceiling);
        const auto t = static_cast<double> (position) / static_cast<double> (crossfadeLength);
        // Written as the clipped value plus a share of what the clip took away, the mix never falls back inside
        // the ceiling where the signal is beyond it: clipped again, it is exactly the clipped copy (the dry path).
        out[i] = clipped + t * (x - clipped);

        if (towardsOff)
            position -= position > 0 ? 1 : 0;
        else
            position += position < crossfadeLength ? 1 : 0;
    }
}

bool TruePeakLimiterChannel::isQuiet (double x) const noexcept
{
    // No interpolated value exceeds the largest input under the kernel times the kernel's absolute sum; a small
    // allowance covers the rounding of the dot products.
    return std::abs (x) * kernelGainBound * 1.000001 < ceiling * peakSearchMargin;
}

double TruePeakLimiterChannel::switchAndFade (double limited, const double* newest) noexcept
{
    fadingOut = enabled != 1;

    // Switched on, the output is the limited signal from the first sample: the fade runs on the limiter's input
    // (feedInput), from the clipped copy to the signal itself. A clipped copy mixed into the output would keep every
    // sample under the ceiling but put the peaks between them over it, by up to 4 dB on loud material, for the whole
    // fade. (The limiter runs while switched off too, so its windows, delays and gains already cover every sample it
    // outputs when it is switched on.) Switching off fades the output over to the clipped copy that the player chose
    // to hear.
    if (! fadingOut)
    {
        crossfadePosition += crossfadePosition < crossfadeLength ? 1 : 0;
        return std::clamp (limited, -ceiling, ceiling);
    }

    // The history holds the limiter's input, which differs from the signal only where the signal passes the
    // ceiling; clipped, the two are the same.
    auto dry = newest[-static_cast<long> (latency)];

    if (std::abs (dry) >= ceiling)
        dry = dry > 0.0 ? ceiling : -ceiling;

    double out;

    if (crossfadePosition == 0)
        out = dry;
    else if (crossfadePosition == crossfadeLength)
        out = limited;
    else
    {
        const auto t = static_cast<double> (crossfadePosition) / static_cast<double> (crossfadeLength);
        out = dry * (1.0 - t) + limited * t;
    }

    if (crossfadePosition > 0)
        --crossfadePosition;

    // The gain smoother can trail a falling gain by a hair (a few ten-thousandths of a dB); no sample leaves above
    // the ceiling.
    return std::clamp (out, -ceiling, ceiling);
}

} // namespace ambiro::peakcap
