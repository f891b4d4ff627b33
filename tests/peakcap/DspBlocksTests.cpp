// Building blocks behind the limiters: filter designs, gain curves, the sliding minimum, delay lines and the
// inter-sample peak estimate.

#include "DelayLine.h"
#include "Filters.h"
#include "FirDesign.h"
#include "FractionalPhases.h"
#include "GainCurves.h"
#include "GainStage.h"
#include "LimiterParameters.h"
#include "LookAheadLimiter.h"
#include "OversamplingFir.h"
#include "SlidingMinimumTree.h"
#include "TruePeakLimiterChannel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <complex>
#include <deque>
#include <limits>
#include <random>

namespace ambiro::peakcap
{
namespace
{
constexpr double pi = 3.141592653589793;

// Evaluates the filter's frequency response at f, in cycles per sample, so 0.5 is Nyquist, and
// returns it in decibels. A tap set whose response is exactly zero at f gives minus infinity,
// which still passes the "below the stopband limit" checks.
double magnitudeDb (const std::vector<double>& h, double f)
{
    std::complex<double> sum;
    for (size_t i = 0; i < h.size(); ++i)
        sum += h[i] * std::polar (1.0, -2.0 * pi * f * static_cast<double> (i));
    return 20.0 * std::log10 (std::abs (sum));
}

// The sum of the taps is the filter's gain at DC, which is why the design tests compare it with 1.
double sum (const std::vector<double>& v)
{
    double s = 0.0;
    for (auto x : v)
        s += x;
    return s;
}

// Wraps each plain number in a one-channel frame, so expected signals can be written as lists and
// compared with EXPECT_EQ.
std::vector<MonoFrame> monoSignal (std::initializer_list<double> values)
{
    std::vector<MonoFrame> v;
    for (auto x : values)
        v.push_back ({ x });
    return v;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// FIR design

struct HalfBandCase
{
    uint32_t taps;
    // Frequencies here and below are fractions of the rate the filter runs at.
    double passbandEdge;  // within 0.1 dB up to here (0 = not checked)
    double stopbandStart; // below stopbandDb from here to 0.5
    double stopbandDb;
};

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the same
// namespace as HalfBandCase. Without it a failing case would be shown as raw bytes.
void PrintTo (const HalfBandCase& c, std::ostream* os)
{
    *os << c.taps << " taps";
}

class HalfBandDesign : public ::testing::TestWithParam<HalfBandCase>
{
};

// Checks the half-band property in the taps and then in the response. In the taps, the centre is
// one half and every other tap counted from it is zero; in the response, the gain at a quarter of
// the rate is one half.
TEST_P (HalfBandDesign, IsAnExactHalfBandWithTheRequiredResponse)
{
    const auto& c = GetParam();
    const auto h = designWindowedSincFir (c.taps, 4.0, 2, 0);
    ASSERT_EQ (h.size(), c.taps);

    // Both tap counts are odd, so integer division lands on the middle tap: 345 gives 172 and 51
    // gives 25.
    const auto centre = c.taps / 2;
    EXPECT_NEAR (sum (h), 1.0, 1e-12);
    EXPECT_NEAR (h[centre], 0.5, 1e-9);

    for (uint32_t i = 0; i < c.taps; ++i)
    {
        // For taps before the centre the unsigned subtraction wraps, but wrapping by 2^32 keeps
        // the parity. Tap 170 of 345 gives 2^32 - 2, which is even, so it is checked like tap 174.
        if (i != centre && (i - centre) % 2 == 0)
        {
            // The comparison is exact on purpose: a tiny residue from the sine at a multiple of pi
            // would fail here.
            EXPECT_EQ (h[i], 0.0) << "tap " << i;
        }
    }

    // A half-band filter passes exactly half the amplitude at the middle of its band, and 20 log10
    // (0.5) is -6.0206 dB.
    EXPECT_NEAR (magnitudeDb (h, 0.25), -6.0206, 0.01);

    // With an edge of 0 the loop still makes one pass, at DC, where the unit tap sum already gives
    // 0 dB.
    for (double f = 0.0; f <= c.passbandEdge; f += 0.005)
        EXPECT_NEAR (magnitudeDb (h, f), 0.0, 0.1) << "at " << f;

    for (double f = c.stopbandStart; f <= 0.5; f += 0.0025)
        EXPECT_LT (magnitudeDb (h, f), c.stopbandDb) << "at " << f;
}

// The long filter has a narrow transition, 0.24 to 0.28. The short one is held only to a stopband
// from 0.4, which leaves it a much wider transition.
INSTANTIATE_TEST_SUITE_P (Peakcap, HalfBandDesign,
                          ::testing::Values (HalfBandCase { 345, 0.24, 0.28, -200.0 },
                                             HalfBandCase { 51, 0.0, 0.4, -180.0 }));

TEST (FirDesign, LongDesignEndsInExactZerosAndTrueRatioDesignIsTrimmed)
{
    // The end taps lie 172 places from the centre, an even distance, so they fall on the half-band
    // zeros. With 51 taps the distance is 25, which is odd, so this holds for the long design
    // only.
    const auto h = designWindowedSincFir (345, 4.0, 2, 0);
    EXPECT_EQ (h.front(), 0.0);
    EXPECT_EQ (h.back(), 0.0);

    // The last argument drops that many taps from each end: 1025 - 2 * 128 = 769. The sum is still
    // 1 afterwards, so trimming must not cost DC gain.
    const auto trimmed = designWindowedSincFir (1025, 8.0, 1, 128);
    ASSERT_EQ (trimmed.size(), 769u);
    EXPECT_NEAR (sum (trimmed), 1.0, 1e-12);
    // The largest tap is about 2 divided by the second argument: 2 / 8 = 0.25 here, as 2 / 4 = 0.5
    // in the half-band designs.
    EXPECT_NEAR (*std::max_element (trimmed.begin(), trimmed.end()), 0.25001, 1e-5);
}

// An empty vector is the answer to a request that cannot be met: a single tap, a trim that removes
// everything (10 - 2 * 5 = 0), or a zero second argument.
TEST (FirDesign, DegenerateRequestsGiveNoTaps)
{
    EXPECT_TRUE (designWindowedSincFir (1, 4.0, 2, 0).empty());
    EXPECT_TRUE (designWindowedSincFir (10, 4.0, 2, 5).empty());
    EXPECT_TRUE (designWindowedSincFir (10, 0.0, 2, 0).empty());
}

// ---------------------------------------------------------------------------------------------------------------
// Half-band stages

TEST (OversamplingFir, InterpolatorImpulsesPeakAtTheCentreLag)
{
    struct Case
    {
        uint32_t taps;
        int peakIndex;
        double peakValue;
    };

    // The 345-tap filter peaks at its centre tap, 172. The 51-tap filter peaks at 26, one output
    // later than its centre tap 25, and the offset further down accounts for that extra step.
    for (const auto& c : { Case { 345, 172, 1.0 }, Case { 51, 26, 1.0 } })
    {
        // The gain of 2 makes up for the input supplying only every second sample at the doubled
        // rate. It also turns the centre tap of 0.5 into a peak of 1.0.
        OversamplingFir<1> up (c.taps, 2.0);
        // Vector elements start at zero, so the input is a single impulse. The 400 outputs are
        // enough to hold the whole response, 345 taps or 51 plus the offset.
        std::vector<MonoFrame> in (200), out (400);
        in[0] = { 1.0 };
        up.interpolate (in.data(), out.data(), 200);

        const auto peak = std::max_element (out.begin(), out.end(), [] (auto& a, auto& b) { return a[0] < b[0]; });
        EXPECT_EQ (peak - out.begin(), c.peakIndex) << c.taps;
        EXPECT_NEAR ((*peak)[0], c.peakValue, 1e-9) << c.taps;

        // Elsewhere the response is the scaled prototype, one output per tap.
        const auto& h = up.getPrototype();
        const auto offset = c.taps == 51 ? 1 : 0;
        for (size_t n = 0; n < h.size(); ++n)
            EXPECT_NEAR (out[n + (size_t) offset][0], 2.0 * h[n], 1e-15) << c.taps << " output " << n;
    }
}

// Sends an impulse and a constant up and back down again. The impulse gives the delay in base-rate
// frames and the constant gives the settled gain.
TEST (OversamplingFir, RoundTripsDelayByTheChainLatencyAndKeepUnitDcGain)
{
    // Factor 2: 345-tap up and down. Factor 4: 345 then 51 up, 51 then 345 down.
    constexpr int n = 1024;
    std::vector<StereoFrame> impulse (n), dc (n, StereoFrame { 1.0, 1.0 });
    // Opposite signs in the two channels show that both pass through the same filter without
    // leaking into each other: the right output must be the exact negative of the left.
    impulse[10] = { 1.0, -1.0 };

    const auto runTwo = [] (const std::vector<StereoFrame>& in)
    {
        // Only the way up carries the gain of 2; the decimator keeps unit gain, so the round trip
        // has unit gain at DC.
        OversamplingFir<2> up (345, 2.0), down (345, 1.0);
        std::vector<StereoFrame> mid (2 * in.size()), out (in.size());
        // Works in whole blocks of 32, so the input length must be a multiple of 32, as 1024 is.
        // The filters keep their history between blocks.
        for (size_t i = 0; i < in.size(); i += 32)
        {
            up.interpolate (in.data() + i, mid.data(), 32);
            // The count is in output frames: 32 here consumes the 64 frames just written to mid.
            down.decimate (mid.data(), out.data() + i, 32);
        }
        return out;
    };

    const auto runFour = [] (const std::vector<StereoFrame>& in)
    {
        OversamplingFir<2> up1 (345, 2.0), up2 (51, 2.0);
        FourTimesDecimator<2> down;
        // Sized for one block of 32 base frames: 64 at twice the rate and 128 at four times.
        std::vector<StereoFrame> half (64), full (128), out (in.size());
        for (size_t i = 0; i < in.size(); i += 32)
        {
            up1.interpolate (in.data() + i, half.data(), 32);
            // interpolate counts input frames, so the second stage gets 64 where the first got 32.
            up2.interpolate (half.data(), full.data(), 64);
            down.process (full.data(), out.data() + i, 32);
        }
        return out;
    };

    struct Case
    {
        const char* name;
        std::function<std::vector<StereoFrame> (const std::vector<StereoFrame>&)> run;
        int delay;
    };

    // The delays are measured lags, not half the sum of the centre lags: (172 + 172) / 2 would be
    // 172, while the 2x chain delays by 171. The reported limiter latency further down depends on
    // the same number.
    for (const auto& c : { Case { "2x", runTwo, 171 }, Case { "4x", runFour, 184 } })
    {
        const auto out = c.run (impulse);
        const auto peak = std::max_element (out.begin(), out.end(), [] (auto& a, auto& b) { return a[0] < b[0]; });
        EXPECT_EQ (peak - out.begin(), 10 + c.delay) << c.name;
        // The tolerance is wide because the filters remove the part of the impulse near Nyquist,
        // so its peak does not come back at exactly 1.
        EXPECT_NEAR ((*peak)[0], 1.0, 0.02) << c.name;
        EXPECT_DOUBLE_EQ (out[(size_t) (10 + c.delay)][1], -out[(size_t) (10 + c.delay)][0]) << c.name;

        const auto settled = c.run (dc);
        // The last of 1024 frames lies far beyond the filters' start-up, so it shows the steady
        // gain.
        EXPECT_NEAR (settled.back()[0], 1.0, 1e-12) << c.name;
    }
}

// The same noise is processed in blocks of 32, 1, 7 and 700 frames and the outputs must match bit
// for bit. That requires both the carried history and the order of the additions to be independent
// of the block size.
TEST (OversamplingFir, BlockSizeDoesNotChangeTheResult)
{
    std::mt19937 rng (7);
    std::uniform_real_distribution<double> dist (-1.0, 1.0);
    std::vector<StereoFrame> in (700);
    for (auto& f : in)
        f = { dist (rng), dist (rng) };

    const auto run = [&] (int blockSize)
    {
        // New filters for each run, so that every block size starts from the same empty history.
        OversamplingFir<2> up (51, 2.0), down (345, 1.0);
        std::vector<StereoFrame> mid (2 * in.size()), out (in.size());
        for (size_t i = 0; i < in.size(); i += (size_t) blockSize)
        {
            // 700 is not a multiple of 32, so the last block is shorter: 21 blocks cover 672
            // frames and 28 remain.
            const auto n = std::min<int> (blockSize, (int) (in.size() - i));
            up.interpolate (in.data() + i, mid.data() + 2 * i, n);
            down.decimate (mid.data() + 2 * i, out.data() + i, n);
        }
        return out;
    };

    const auto reference = run (32);
    EXPECT_EQ (run (1), reference);
    EXPECT_EQ (run (7), reference);
    EXPECT_EQ (run (700), reference);
}

// ---------------------------------------------------------------------------------------------------------------
// Gain curves

TEST (GainCurves, SoftKneeMeetsBothStraightLines)
{
    const auto knee = KneeSet::fromKneeFactor (defaultKneeFactor());

    // Zero input must give unit gain; it is the point where a plain 1 / |x| would divide by zero.
    EXPECT_EQ (softKneeGain (knee, 0.0), 1.0);
    EXPECT_EQ (softKneeGain (knee, knee.lower * 0.999), 1.0);
    EXPECT_EQ (softKneeGain (knee, -knee.lower * 0.999), 1.0);
    // Above the knee the gain is 1 / |x|, so the output is held at a magnitude of 1, the threshold
    // in these units.
    EXPECT_DOUBLE_EQ (softKneeGain (knee, 3.0), 1.0 / 3.0);
    // At the two knee ends the curve has to join the straight lines. A mismatch would make the
    // gain jump as the level crosses the end.
    EXPECT_NEAR (softKneeGain (knee, knee.upper), 1.0 / knee.upper, 1e-12);
    EXPECT_NEAR (softKneeGain (knee, knee.lower), 1.0, 1e-12);

    // Odd symmetry, and the curve's overshoot across the knee stays inside the limiter's 1.006 threshold margin.
    for (double x = knee.lower; x <= knee.upper; x += 0.001)
    {
        EXPECT_DOUBLE_EQ (softKneeGain (knee, x), softKneeGain (knee, -x));
        EXPECT_LE (x * softKneeGain (knee, x), 1.006);
    }

    // A knee factor of 1 leaves no rounded section: the gain is 1 up to a level of 1 and 1 / x
    // beyond it, so 1.25 gives 0.8.
    const auto hard = KneeSet::fromKneeFactor (1.0);
    EXPECT_EQ (softKneeGain (hard, 1.0), 1.0);
    EXPECT_DOUBLE_EQ (softKneeGain (hard, 1.25), 0.8);
}

TEST (GainCurves, SoftMinimum)
{
    struct Case
    {
        double a, b, expected;
    };

    // When no gain is below 1, or the two are far apart, the result is the plain minimum, in
    // either argument order. When both reduce by a similar amount it goes lower: 0.8 and 0.8 give
    // 0.76.
    for (const auto& c : { Case { 1.2, 1.5, 1.2 }, Case { 1.5, 1.2, 1.2 }, Case { 1.0, 1.0, 1.0 },
                           Case { 0.8, 0.8, 0.76 }, Case { 0.9, 0.2, 0.2 }, Case { 0.2, 0.9, 0.2 } })
        EXPECT_NEAR (softMinimum (c.a, c.b), c.expected, 1e-12) << c.a << ", " << c.b;

    // Between the two ends the result lies below both gains.
    for (double b = 0.5; b < 0.7; b += 0.01)
        EXPECT_LE (softMinimum (0.6, b), std::min (0.6, b) + 1e-15);
}

// The arguments are the three band samples, their sum, the wideband gain and the three band
// envelopes. The band gains must bring the sum to the wideband gain times the old sum.
TEST (GainCurves, BandAllocationReducesTheBandSumLikeTheWidebandGain)
{
    const std::array<double, 3> unity { 1.0, 1.0, 1.0 };
    // No split is possible or needed in these cases, so every band keeps exactly unit gain: a
    // wideband gain of 1, envelopes of zero, a gain above 1, and a silent signal.
    EXPECT_EQ (allocateBandGains (0.3, 0.4, 0.5, 1.2, 1.0, 0.3, 0.4, 0.5), unity);
    EXPECT_EQ (allocateBandGains (0.3, 0.4, 0.5, 1.2, 0.5, 0.0, 0.0, 0.0), unity);
    EXPECT_EQ (allocateBandGains (0.3, 0.4, 0.5, 1.2, 1.5, 0.3, 0.4, 0.5), unity); // a gain above 1: lambda < 0
    EXPECT_EQ (allocateBandGains (0.0, 0.0, 0.0, 0.0, 0.5, 0.3, 0.4, 0.5), unity);

    struct Case
    {
        double xl, xm, xh, g, el, em, eh;
    };

    for (const auto& c : { Case { 0.3, 0.4, 0.5, 0.5, 0.3, 0.4, 0.5 }, Case { 1.0, 0.1, 0.1, 0.7, 0.9, 0.05, 0.05 },
                           Case { 0.2, 0.2, 2.0, 0.3, 0.1, 0.1, 1.0 } })
    {
        const auto s = c.xl + c.xm + c.xh;
        const auto g = allocateBandGains (c.xl, c.xm, c.xh, s, c.g, c.el, c.em, c.eh);
        // In the first case the bands add up to 1.2 and the gain is 0.5, so the reduced bands must
        // add up to 0.6 however the reduction is shared out.
        EXPECT_NEAR (g[0] * c.xl + g[1] * c.xm + g[2] * c.xh, c.g * s, 1e-7);

        // The band with the largest share of the envelope gives up the most.
        const std::array<double, 3> envelopes { c.el, c.em, c.eh };
        const auto loudest = std::max_element (envelopes.begin(), envelopes.end()) - envelopes.begin();
        EXPECT_EQ (std::min_element (g.begin(), g.end()) - g.begin(), loudest);
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Filters

TEST (Filters, DesignsAtOrAboveNyquistOrNotPositivePassTheSignal)
{
    // Frequencies are relative to the sample rate. NaN is in the list because it fails every
    // ordered comparison, so a range check written the wrong way round would let it into the
    // design.
    for (const double f : { 0.5, 0.7, 0.0, -0.001, -std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() })
    {
        OnePoleLowpass<1> onePole;
        onePole.setCoefficients (designOnePoleLowpass (f));
        BesselSmoother<1> bessel;
        bessel.setCoefficients (designBesselSmoother (f));
        BiquadFilter<1> biquad;
        biquad.setCoefficients (designBiquadLowpass (f));

        auto signal = monoSignal ({ 0.3, -1.0, 2.0, 0.0, 5.0 });
        const auto original = signal;
        // The three filters run in series and in place, so the signal stays bit-exact only if each
        // one is an exact pass-through. Source and destination may be the same buffer.
        onePole.processBlock (signal.data(), signal.data(), 5);
        bessel.processBlock (signal.data(), signal.data(), 5);
        biquad.processBlock (signal.data(), 5);
        EXPECT_EQ (signal, original) << "f = " << f;
    }
}

TEST (Filters, LowPassesHaveUnitDcGainAndStayStable)
{
    for (const double f : { 1e-4, 0.001, 0.05, 0.3, 0.49 })
    {
        OnePoleLowpass<1> onePole;
        onePole.setCoefficients (designOnePoleLowpass (f));
        BesselSmoother<1> bessel;
        bessel.setCoefficients (designBesselSmoother (f));
        BiquadFilter<1> biquad;
        biquad.setCoefficients (designBiquadLowpass (f));

        MonoFrame a {}, b {}, c {};
        // Low cutoffs settle slowly, so the run lasts at least 50 cutoff periods: 500000 samples
        // at 1e-4. The minimum of 2000 applies from 0.05 upwards.
        for (int i = 0; i < std::max (2000, (int) (50.0 / f)); ++i)
        {
            const MonoFrame one { 1.0 };
            onePole.processBlock (&one, &a, 1);
            bessel.processBlock (&one, &b, 1);
            c = biquad.processSample (one);
        }

        EXPECT_NEAR (a[0], 1.0, 1e-6) << f;
        EXPECT_NEAR (b[0], 1.0, 1e-6) << f;
        EXPECT_NEAR (c[0], 1.0, 1e-6) << f;
    }
}

TEST (Filters, InstantAttackFollowsFallsAtOnce)
{
    BiquadFilter<1> smoother;
    smoother.setCoefficients (designBiquadLowpass (0.01));
    // Puts the smoother at rest at 1.0, so that 0.25 is a fall. From a zero state it would be a
    // rise and would be smoothed.
    smoother.reset (1.0);
    EXPECT_EQ (smoother.processSample<true> ({ 0.25 })[0], 0.25);
    // The second fall shows that the first one also moved the filter's state, not just its output.
    EXPECT_EQ (smoother.processSample<true> ({ 0.1 })[0], 0.1);

    MonoFrame recovered {};
    for (int i = 0; i < 2000; ++i)
        recovered = smoother.processSample<true> ({ 1.0 });
    EXPECT_NEAR (recovered[0], 1.0, 1e-9);
}

TEST (Filters, DenormalsAreFlushedWhileProcessing)
{
    // volatile forces the multiplication to happen at run time, under the floating-point mode then
    // in force. A constant folded by the compiler would ignore the guard.
    volatile double tiny = DBL_MIN;
    {
        const ScopedNoDenormals guard;
        EXPECT_EQ (tiny * 0.5, 0.0);
    }
    // Once the guard is out of scope the previous mode must be back, and half of DBL_MIN is
    // subnormal again rather than zero.
    EXPECT_EQ (std::fpclassify (tiny * 0.5), FP_SUBNORMAL);
}

// ---------------------------------------------------------------------------------------------------------------
// Sliding minimum

class SlidingMinimum : public ::testing::TestWithParam<uint32_t>
{
};

// Compares the tree with a plain search over the last length frames, the newest included. Each
// channel has its own minimum, so the expected frame may combine values from different pushes.
TEST_P (SlidingMinimum, EqualsBruteForceOverTheWindow)
{
    const auto length = GetParam();
    SlidingMinimumTree<2> tree;
    tree.setLength (length, 1.0);

    // Starts with the same fill of 1.0 as the tree. The noise runs from 0 to 2, so the fill
    // matters until it has left the window.
    std::deque<StereoFrame> window (length, StereoFrame { 1.0, 1.0 });
    std::mt19937 rng (length);
    std::uniform_real_distribution<double> dist (0.0, 2.0);

    // 3000 pushes pass through even the longest window, 523, more than five times, so wrap-around
    // is covered.
    for (int i = 0; i < 3000; ++i)
    {
        const StereoFrame x { dist (rng), dist (rng) };
        window.push_back (x);
        window.pop_front();

        StereoFrame expected { DBL_MAX, DBL_MAX };
        for (const auto& w : window)
            for (int c = 0; c < 2; ++c)
                expected[(size_t) c] = std::min (expected[(size_t) c], w[(size_t) c]);

        ASSERT_EQ (tree.push (x), expected) << "push " << i;
    }
}

// The lengths lie on and around 8 and 64, where the tree gains another level, with larger uneven
// sizes as well.
INSTANTIATE_TEST_SUITE_P (Peakcap, SlidingMinimum, ::testing::Values (1u, 2u, 7u, 8u, 9u, 64u, 65u, 97u, 523u));

TEST (SlidingMinimumLayout, LevelsArePaddedToGroupsOfEight)
{
    struct Case
    {
        uint32_t length;
        size_t root;
    };

    // The index counts the padded levels below the root. For 65 leaves, the leaves take 72 places,
    // their 9 parents take 16 and the next 2 take 8, so the root is at 96. A single leaf is its
    // own root, at 0.
    for (const auto& c : { Case { 1, 0 }, Case { 8, 8 }, Case { 9, 24 }, Case { 64, 72 }, Case { 65, 96 } })
    {
        SlidingMinimumTree<1> tree;
        tree.setLength (c.length, 0.0);
        EXPECT_EQ (tree.getRootIndex(), c.root) << c.length;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Delay lines

TEST (DelayLines, DelayByTheirLengthAndKeepTheNewestHistoryWhenResized)
{
    DelayLine line;
    line.setLength (3, {});
    auto signal = monoSignal ({ 1, 2, 3, 4, 5 });
    line.process (signal.data(), signal.data(), 5);
    EXPECT_EQ (signal, monoSignal ({ 0, 0, 0, 1, 2 }));

    // The line holds 3, 4, 5 at this point. Shrinking to 2 drops the oldest, so 4 and 5 come out
    // before the new 6.
    line.setLength (2, {});
    auto next = monoSignal ({ 6, 7, 8 });
    line.process (next.data(), next.data(), 3);
    EXPECT_EQ (next, monoSignal ({ 4, 5, 6 }));

    // Growing from 2 to 4 puts the fill on the old side: both -1 frames come out first, then the 7
    // and 8 already held.
    line.setLength (4, { -1.0 });
    auto longer = monoSignal ({ 9, 9, 9, 9 });
    line.process (longer.data(), longer.data(), 4);
    EXPECT_EQ (longer, monoSignal ({ -1, -1, 7, 8 }));

    // A line whose length was never set has no delay and passes its input through.
    DelayLine none;
    auto passed = monoSignal ({ 1, 2 });
    none.process (passed.data(), passed.data(), 2);
    EXPECT_EQ (passed, monoSignal ({ 1, 2 }));
}

TEST (DelayLines, BlockMinimumLineReportsTheMinimumOfWhatItHolds)
{
    for (const uint32_t length : { 1u, 5u, 8u, 14u, 17u })
    {
        BlockMinimumDelayLine line;
        line.setLength (length, 1.0);
        std::deque<double> held (length, 1.0);
        std::mt19937 rng (length);
        std::uniform_real_distribution<double> dist (0.0, 1.0);

        for (int i = 0; i < 500; ++i)
        {
            const auto x = dist (rng);
            held.push_back (x);
            held.pop_front();
            // The new value is pushed before the minimum is taken, so it counts at once and the
            // value that drops out no longer does.
            ASSERT_EQ (line.pushAndGetMinimum (x), *std::min_element (held.begin(), held.end())) << length;
        }
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Inter-sample peak estimate

TEST (InterSamplePeak, FollowsTheCubicThroughTheFourValues)
{
    // The four arguments are values at t = 0, 1/4, 1/2 and 3/4. The result is the largest
    // magnitude of the cubic through them for t from 0 to 1, so it is positive for negative input
    // too.
    EXPECT_DOUBLE_EQ (estimateInterSamplePeak (0.7, 0.7, 0.7, 0.7), 0.7);
    EXPECT_DOUBLE_EQ (estimateInterSamplePeak (-0.7, -0.7, -0.7, -0.7), 0.7);

    // A straight line: the larger end.
    EXPECT_NEAR (estimateInterSamplePeak (0.2, 0.3, 0.4, 0.5), 0.6, 1e-12);
    // The first line reaches its largest value at t = 1, past the last argument: 0.5 + 0.1 = 0.6.
    // This one has it at t = 0.
    EXPECT_NEAR (estimateInterSamplePeak (-0.9, -0.6, -0.3, 0.0), 0.9, 1e-12);

    // Exactly quadratic (no cubic term): p(t) = 1 - 4 (t - 1/2)^2 peaks at 1 between the samples.
    const auto q = [] (double t) { return 1.0 - 4.0 * (t - 0.5) * (t - 0.5); };
    EXPECT_NEAR (estimateInterSamplePeak (q (0.0), q (0.25), q (0.5), q (0.75)), 1.0, 1e-12);
    const auto q2 = [] (double t) { return 0.5 + 0.2 * t - 0.6 * t * t; };
    // The slope 0.2 - 1.2 t is zero at t = 1/6, which lies between the given points, so the peak
    // of about 0.5167 has to be solved for.
    EXPECT_NEAR (estimateInterSamplePeak (q2 (0.0), q2 (0.25), q2 (0.5), q2 (0.75)), q2 (1.0 / 6.0), 1e-12);

    // General cubics against a dense search.
    std::mt19937 rng (3);
    std::uniform_real_distribution<double> dist (-1.0, 1.0);
    for (int i = 0; i < 200; ++i)
    {
        const double c0 = dist (rng), c1 = dist (rng), c2 = dist (rng), c3 = dist (rng);
        const auto p = [&] (double t) { return c0 + c1 * t + c2 * t * t + c3 * t * t * t; };
        double dense = 0.0;
        // With coefficients up to 1 the second derivative is at most 8, so a grid step of 1e-5
        // misses a peak by about 1e-10 at most, well inside the 1e-8 tolerance. Both ends are
        // included.
        for (int k = 0; k <= 100000; ++k)
            dense = std::max (dense, std::abs (p (k / 100000.0)));
        EXPECT_NEAR (estimateInterSamplePeak (p (0.0), p (0.25), p (0.5), p (0.75)), dense, 1e-8);
    }
}

TEST (InterSamplePeak, FoldedInterpolationEqualsTheThreeBranches)
{
    // Branches with the prototype's symmetry: branch 3 mirrors branch 1, branch 2 mirrors itself.
    std::mt19937 rng (4);
    std::uniform_real_distribution<double> dist (-1.0, 1.0);
    constexpr int length = FractionalPhaseKernels::length;
    std::vector<double> branch1 (length), branch2 (length), branch3 (length);
    for (int j = 0; j < length; ++j)
        branch1[(size_t) j] = dist (rng) * 0.1;
    // Fills the branch from both ends towards the middle, which makes it its own mirror image.
    for (int j = 0; j < length / 2; ++j)
        branch2[(size_t) j] = branch2[(size_t) (length - 1 - j)] = dist (rng) * 0.1;
    for (int j = 0; j < length; ++j)
        branch3[(size_t) j] = branch1[(size_t) (length - 1 - j)];

    FractionalPhaseKernels kernels;
    // Only two branches are handed over; the third follows from the first by reversal, which is
    // what the test confirms.
    kernels.build (branch1, branch2);

    // An oldest-first history with room to read past the last output.
    constexpr int outputs = 37;
    std::vector<double> history (length + outputs + 8);
    for (auto& h : history)
        h = dist (rng);
    // Points at the newest sample for output 0. Output m reads newest[m] back to newest[m - length
    // + 1], so the first output reaches exactly to the start of the history.
    const auto* newest = history.data() + length - 1;

    std::vector<double> quarter (outputs), half (outputs), threeQuarter (outputs);
    interpolateFractionalPhases (kernels, newest, outputs, quarter.data(), half.data(), threeQuarter.data());

    std::vector<double> portable[3]
        = { std::vector<double> (outputs), std::vector<double> (outputs), std::vector<double> (outputs) };
    interpolateFractionalPhasesPortable (kernels, newest, outputs, portable[0].data(), portable[1].data(),
                                         portable[2].data());

    for (int m = 0; m < outputs; ++m)
    {
        // The reference is a direct convolution with each full branch. The folded form adds in a
        // different order, so the results agree within rounding and not bit for bit.
        double direct[3] = {};
        for (int j = 0; j < length; ++j)
        {
            direct[0] += branch1[(size_t) j] * newest[m - j];
            direct[1] += branch2[(size_t) j] * newest[m - j];
            direct[2] += branch3[(size_t) j] * newest[m - j];
        }

        EXPECT_NEAR (quarter[(size_t) m], direct[0], 1e-13) << m;
        EXPECT_NEAR (half[(size_t) m], direct[1], 1e-13) << m;
        EXPECT_NEAR (threeQuarter[(size_t) m], direct[2], 1e-13) << m;
        EXPECT_NEAR (portable[0][(size_t) m], quarter[(size_t) m], 1e-14) << m;
        EXPECT_NEAR (portable[1][(size_t) m], half[(size_t) m], 1e-14) << m;
        EXPECT_NEAR (portable[2][(size_t) m], threeQuarter[(size_t) m], 1e-14) << m;
    }

    // Each output is the same sum wherever it falls in a run.
    for (const int run : { 1, 3, 8, 13 })
        for (int start = 0; start + run <= outputs; start += run)
        {
            // Room for 16 values covers the longest run, 13. Runs that would go past the 37
            // outputs are not started.
            double q[16], h[16], t[16];
            interpolateFractionalPhases (kernels, newest + start, run, q, h, t);
            for (int i = 0; i < run; ++i)
            {
                // Exact equality, so every position in a run must round the same way. Otherwise
                // the output would depend on how the host divides the signal into blocks.
                ASSERT_EQ (q[i], quarter[(size_t) (start + i)]) << run << " / " << start + i;
                ASSERT_EQ (h[i], half[(size_t) (start + i)]) << run << " / " << start + i;
                ASSERT_EQ (t[i], threeQuarter[(size_t) (start + i)]) << run << " / " << start + i;
            }
        }
}

// ---------------------------------------------------------------------------------------------------------------
// Parameter storage

TEST (LimiterParameterStorage, StoresEachValueByItsRule)
{
    using P = LimiterParameters;
    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<double>::infinity();

    struct Case
    {
        int index;
        double value;
        double expected; // the stored field, read back as a double
    };

    // Maps an index to its field so that one table can cover all of them. An index without a
    // branch reads as NaN, which equals nothing, so a parameter left out here fails the tests.
    const auto read = [] (const P& p, int index) -> double
    {
        switch (index)
        {
            case P::gainAlgorithmIndex:
                return p.gainAlgorithm;
            case P::thresholdIndex:
                return p.threshold;
            case P::kneeIndex:
                return p.knee;
            case P::attackIndex:
                return p.attack;
            case P::releaseIndex:
                return p.release;
            case P::midWeightIndex:
                return p.midWeight;
            case P::lookAheadOptionIndex:
                return p.lookAheadOption;
            case P::midSideIndex:
                return p.midSide;
            case P::sideThresholdOffsetIndex:
                return p.sideThresholdOffset;
            case P::dryMixIndex:
                return p.dryMix;
            case P::oversamplingIndex:
                return p.oversampling;
            default:
                return nan;
        }
    };

    // Non-finite input has its own rule, separate from the limits: a threshold of -inf becomes 100
    // while -1e9 stops at -200, and an attack of inf becomes -1 while 1e12 stops at 100. Switches
    // turn on for anything but zero, NaN included. Oversampling is truncated first, so 2.7 gives
    // 2, and anything other than 2 or 4 then gives 1.
    const Case cases[] = {
        { P::gainAlgorithmIndex, 2.9, 2 },
        { P::gainAlgorithmIndex, -2.9, -2 },
        { P::gainAlgorithmIndex, nan, -1 },
        { P::gainAlgorithmIndex, 1e300, 1e9 },
        { P::thresholdIndex, -0.3, -0.3 },
        { P::thresholdIndex, -inf, 100 },
        { P::thresholdIndex, -1e9, -200 },
        { P::kneeIndex, -3, -3 },
        { P::attackIndex, 0.25, 0.25 },
        { P::attackIndex, 1e12, 100 },
        { P::attackIndex, inf, -1 },
        { P::releaseIndex, 0, 0 },
        { P::releaseIndex, -5, -5 },
        { P::releaseIndex, nan, -1 },
        { P::midWeightIndex, 6, 6 },
        { P::lookAheadOptionIndex, 0.5, 1 },
        { P::lookAheadOptionIndex, 0.0, 0 },
        { P::midSideIndex, 0.5, 1 },
        { P::midSideIndex, -1, 1 },
        { P::midSideIndex, nan, 1 },
        { P::midSideIndex, 0.0, 0 },
        { P::midSideIndex, -0.0, 0 },
        { P::sideThresholdOffsetIndex, 3, 3 },
        { P::dryMixIndex, 0.5, 0.5 },
        { P::dryMixIndex, 7, 1 },
        { P::dryMixIndex, -1, 0 },
        { P::oversamplingIndex, 2.7, 2 },
        { P::oversamplingIndex, 4, 4 },
        { P::oversamplingIndex, 3, 1 },
        { P::oversamplingIndex, 0, 1 },
        { P::oversamplingIndex, -4, 1 },
        { P::oversamplingIndex, 1e20, 1 },
    };

    for (const auto& c : cases)
    {
        // Starts from the sentinel block and reads back the one field that was set. The comparison
        // is exact, so -0.3 has to be kept at double precision.
        const auto stored = P::sentinel().withValue (c.index, c.value);
        EXPECT_EQ (read (stored, c.index), c.expected) << "index " << c.index << " value " << c.value;
    }

    // An index outside the block changes nothing.
    for (const int index : { -1, 11 })
    {
        const auto p = P::sentinel().withValue (index, 5.0);
        for (int i = 0; i < P::numParameters; ++i)
            EXPECT_EQ (read (p, i), read (P::sentinel(), i));
    }
}

// The stored block keeps an attack of 0.25 and a knee of -3 as given, as the table above shows.
// The limiter raises them to 1 and 0 when it applies them, and its latency follows the raised
// attack.
TEST (LimiterParameterStorage, AppliedAttackAndKneeAreRaisedToTheirFloors)
{
    LookAheadLimiter limiter;
    ASSERT_TRUE (limiter.setSampleRate (48000.0));
    limiter.setParameter (LimiterParameters::attackIndex, 0.25);
    limiter.setParameter (LimiterParameters::kneeIndex, -3.0);
    EXPECT_EQ (limiter.getParameters().attack, 1.0);
    EXPECT_EQ (limiter.getParameters().knee, 0.0);
    // The product is 6.4512, which rounds up to 7.
    EXPECT_EQ (limiter.getLatency(), 7); // ceil (1.344e-4 * 48000)
}

TEST (LimiterParameterStorage, ParametersSurviveAChangeOfRate)
{
    LookAheadLimiter limiter;
    ASSERT_TRUE (limiter.setSampleRate (48000.0));
    limiter.setParameter (LimiterParameters::attackIndex, 3.0);
    limiter.setParameter (LimiterParameters::oversamplingIndex, 2.0);
    // This is the 2x round trip of 171 frames plus the look-ahead: 3 * 6.4512 = 19.35, rounded up
    // to 20.
    EXPECT_EQ (limiter.getLatency(), 191);

    ASSERT_TRUE (limiter.setSampleRate (44100.0));
    EXPECT_EQ (limiter.getParameters().attack, 3.0);
    EXPECT_EQ (limiter.getParameters().oversampling, 2);
    // At 44.1 kHz the look-ahead is 17.78, rounded up to 18, and 171 + 18 = 189. The filter part
    // stays the same because it is counted in frames.
    EXPECT_EQ (limiter.getLatency(), 189);

    // A rejected rate must leave the limiter as it was, so the latency afterwards is still the one
    // for 44.1 kHz.
    for (const double bad : { 0.0, -48000.0, std::numeric_limits<double>::quiet_NaN(), 1e12 })
        EXPECT_FALSE (limiter.setSampleRate (bad));
    EXPECT_EQ (limiter.getLatency(), 189);
}

} // namespace ambiro::peakcap
