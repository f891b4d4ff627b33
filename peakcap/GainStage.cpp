/*
 * Computes and applies a limiter's gains to blocks of one or two channels in two ways. Mode two
 * splits the signal into three bands and reduces them separately; the other mode applies one
 * wideband gain per channel. processBlock runs the modes on separate copies of the input and
 * blends audio and gains with the same crossfade position, skipping a mode fully faded out. Both
 * modes draw their gains from the soft knee, optionally shape them with release followers, and
 * pass signal and gain through detectors before multiplying. State carries over between blocks, so
 * they must arrive in stream order.
 */
#include "GainStage.h"

#include "VectorMath.h"

#include <algorithm>
#include <cmath>

namespace ambiro::peakcap
{
namespace
{
constexpr double lowSplitHz = 162.0;
constexpr double highSplitHz = 6410.0;
constexpr std::array<double, 3> bandEnvelopeHz { 16.666666666666668, 25.0, 50.0 };
constexpr std::array<double, 3> bandFollowerSmootherHz { 50.0, 250.0, 500.0 };
constexpr std::array<double, 3> wideFollowerSmootherHz { 33.333333333333336, 200.0, 500.0 };
constexpr std::array<double, 3> followerReleaseDivisors { 10.0, 2.5, 1.0 };
constexpr double wideGainSmootherHz = 1000.0;
constexpr double crossfadeSeconds = 0.3;

/** A triple of followers over the same decibel block, side by side. */
template <int Channels>
void followTogether (std::array<ReleaseFollower<Channels>, 3>& followers, const Frame<Channels>* gainDb,
                     Frame<Channels> (&followed)[3][maxBlockFrames + 1], int n) noexcept
{
    Frame<Channels>* const outs[3] = { followed[0], followed[1], followed[2] };
    ReleaseFollower<Channels>::processTogether (std::array { &followers[0], &followers[1], &followers[2] }, gainDb,
                                                outs, n);
}

double bandKneeFactor() noexcept
{
    // -3 dB is a factor of about 0.708; computeKneeBandGains uses it to lower the threshold of the
    // single bands.
    static const double factor = decibelsToGain (-3.0);
    return factor;
}
} // namespace

// Shares one wideband reduction among three bands. The gains have the form 1 / (1 + lambda * r),
// so a band with a larger share r of the envelope is turned down more, and lambda is sought so
// that the reduced magnitudes add up to wideGain * s. The caller passes s as xl + xm + xh.
std::array<double, 3> allocateBandGains (double xl, double xm, double xh, double s, double wideGain, double el,
                                         double em, double eh) noexcept
{
    const std::array<double, 3> unity { 1.0, 1.0, 1.0 };
    const auto e = el + em + eh;

    // Nothing to share out, or no envelope to derive shares from; the second test also avoids 0/0
    // below.
    if (wideGain == 1.0 || e == 0.0)
        return unity;

    const std::array<double, 3> x { xl, xm, xh };
    // The floor of 0.01 lets a band with hardly any envelope still be reduced, and keeps the slope
    // df from vanishing when the signal sits only in such a band. The shares may therefore add up
    // to slightly more than 1.
    const std::array<double, 3> r { std::max (0.01, el / e), std::max (0.01, em / e), std::max (0.01, eh / e) };
    const auto target = wideGain * s;
    // First-order estimate of lambda. Since 1 / (1 + a) is at least 1 - a, it starts at or below
    // the root, from where Newton's steps climb without overshooting. With x = (1, 0, 0), shares
    // (1, 0.01, 0.01) and wideGain 0.5, lambda goes 0.5, 0.875, 0.992 and on to 1, so the low band
    // gets 0.5 and the others about 0.99.
    auto lambda = (1.0 - wideGain) * s / (r[0] * xl + r[1] * xm + r[2] * xh);

    // Newton on sum x_k / (1 + lambda r_k) = G s; the function is convex and falling, so it converges quickly.
    for (int step = 0; step < 10; ++step)
    {
        double f = -target;
        double df = 0.0;

        for (int k = 0; k < 3; ++k)
        {
            const auto q = 1.0 + lambda * r[k];
            f += x[k] / q;
            df -= x[k] * r[k] / (q * q);
        }

        const auto delta = f / df;
        lambda -= delta;

        if (std::abs (delta) < 1e-8)
            break;
    }

    if (! (lambda >= 0.0)) // also catches a NaN from an all-zero band sum
        return unity;

    return { 1.0 / (1.0 + lambda * r[0]), 1.0 / (1.0 + lambda * r[1]), 1.0 / (1.0 + lambda * r[2]) };
}

template <int Channels>
GainStage<Channels>::GainStage()
{
    // The smoother holds a gain, so its neutral state is 1; the default zeros would fade the
    // signal in from silence.
    wideGainSmoother.reset (1.0);
}

// Recomputes what depends on the rate, including the attack, which is why that value is stored.
// The release of the followers is not touched here.
template <int Channels>
void GainStage<Channels>::prepare (double newSampleRate)
{
    sampleRate = newSampleRate;
    lowSplitFilter.setCoefficients (designOnePoleLowpass (lowSplitHz / sampleRate));
    highSplitFilter.setCoefficients (designOnePoleLowpass (highSplitHz / sampleRate));

    for (auto& d : bandDetectors)
        d.setAttack (sampleRate, attack);
    wideDetector.setAttack (sampleRate, attack);

    for (size_t k = 0; k < 3; ++k)
    {
        bandEnvelopeSmoothers[k].setCoefficients (designBesselSmoother (bandEnvelopeHz[k] / sampleRate));
        bandFollowers[k].setSmoother (bandFollowerSmootherHz[k] / sampleRate);
        wideFollowers[k].setSmoother (wideFollowerSmootherHz[k] / sampleRate);
    }

    wideGainSmoother.setCoefficients (designBesselSmoother (wideGainSmootherHz / sampleRate));
    // Rounded to the nearest frame: 14400 at 48 kHz.
    crossfadeLength = static_cast<uint32_t> (std::floor (crossfadeSeconds * sampleRate + 0.5));
    // The position is counted in frames of crossfadeLength, so it is set anew once the length has
    // changed.
    crossfadePosition = crossfadeStart();
}

// Clears signal history only; coefficients, thresholds and the chosen algorithm stay as they are.
template <int Channels>
void GainStage<Channels>::reset() noexcept
{
    for (auto& d : bandDetectors)
        d.reset();
    wideDetector.reset();

    lowSplitFilter.reset();
    highSplitFilter.reset();

    for (size_t k = 0; k < 3; ++k)
    {
        bandEnvelopeSmoothers[k].reset();
        bandFollowers[k].reset();
        wideFollowers[k].reset();
    }

    wideGainSmoother.reset (1.0);

    // Mode two meets a loud onset with its release followers alone, which let the first milliseconds through; the
    // wideband gain acts from the first frame. A stage cleared of its history therefore always starts on the wideband
    // algorithm and, with mode two chosen, fades over to it, whichever order the rate, the reset and the parameters
    // came in. (Set from the target mode, a reset after the parameters would start on mode two and pass a loud
    // start for about 2 ms.)
    crossfadePosition = 0;
}

template <int Channels>
void GainStage<Channels>::setAttack (double newAttack)
{
    attack = newAttack;

    for (auto& d : bandDetectors)
        d.setAttack (sampleRate, attack);
    wideDetector.setAttack (sampleRate, attack);
}

template <int Channels>
void GainStage<Channels>::setThresholds (const FrameType& thresholdGains, bool useLookAheadOption) noexcept
{
    thresholds = thresholdGains;
    lookAheadOption = useLookAheadOption;
}

template <int Channels>
void GainStage<Channels>::setReleaseAndAlgorithm (double f, int algorithm) noexcept
{
    for (size_t k = 0; k < 3; ++k)
    {
        bandFollowers[k].setRelease (f / followerReleaseDivisors[k]);
        wideFollowers[k].setRelease (f / followerReleaseDivisors[k]);
    }

    // Algorithm 0 is the other mode without followers, 2 is mode two with followers, and any
    // further value is the other mode with followers.
    followersEnabled = algorithm != 0;
    // Only the target changes: a switch fades on from wherever the crossfade stands.
    fadingToOtherMode = algorithm != 2;
}

template <int Channels>
void GainStage<Channels>::setKneeFactor (double kneeFactor) noexcept
{
    for (auto& d : bandDetectors)
        d.setKneeFactor (kneeFactor);
    wideDetector.setKneeFactor (kneeFactor);
}

// Handles at most maxBlockFrames frames, the room its stack buffers are made for. Input is read
// from io before the result is written back there.
template <int Channels>
void GainStage<Channels>::processBlock (FrameType* io, FrameType* gainOut, int n) noexcept
{
    FrameType modeTwo[maxBlockFrames + 1];
    FrameType modeTwoGains[maxBlockFrames + 1];
    FrameType other[maxBlockFrames + 1];
    FrameType otherGains[maxBlockFrames + 1];

    std::copy (io, io + n, modeTwo);
    std::copy (io, io + n, other);

    // When mode two is skipped, modeTwoGains stays unwritten; crossfadeModes tests the same
    // condition and overwrites it. Keep the two conditions in step.
    if (! (fadingToOtherMode && crossfadePosition == 0))
        processModeTwo (modeTwo, modeTwoGains, n);

    // The mirror case: otherGains stays unwritten and crossfadeModes returns before reading it.
    if (! (! fadingToOtherMode && crossfadePosition == crossfadeLength))
        processOtherMode (other, otherGains, n);

    crossfadeModes (modeTwo, modeTwoGains, other, otherGains, n);

    std::copy (modeTwo, modeTwo + n, io);
    std::copy (modeTwoGains, modeTwoGains + n, gainOut);
}

template <int Channels>
void GainStage<Channels>::crossfadeModes (FrameType* modeTwo, FrameType* modeTwoGains, const FrameType* other,
                                          const FrameType* otherGains, int n) noexcept
{
    if (crossfadePosition == 0 && fadingToOtherMode)
    {
        std::copy (other, other + n, modeTwo);
        std::copy (otherGains, otherGains + n, modeTwoGains);
        return;
    }

    if (crossfadePosition == crossfadeLength && (crossfadePosition == 0) == fadingToOtherMode)
        return;

    for (int i = 0; i < n; ++i)
    {
        // t is the weight of mode two: position 3600 of 14400 gives 0.25, so three quarters still
        // come from the other mode. A change of target in mid-fade only reverses the counting, so
        // the weights do not jump.
        const auto t = static_cast<double> (crossfadePosition) / static_cast<double> (crossfadeLength);

        for (int c = 0; c < Channels; ++c)
        {
            modeTwo[i][c] = other[i][c] * (1.0 - t) + modeTwo[i][c] * t;
            modeTwoGains[i][c] = otherGains[i][c] * (1.0 - t) + modeTwoGains[i][c] * t;
        }

        if (fadingToOtherMode)
        {
            // Stopping at the ends keeps t within 0 to 1 when the fade finishes in the middle of a
            // block.
            if (crossfadePosition > 0)
                --crossfadePosition;
        }
        else if (crossfadePosition < crossfadeLength)
        {
            ++crossfadePosition;
        }
    }
}

/** One block of mode two: the three bands (low, mid, high), their rectified values, their envelopes, the wideband
    gain of the rectified sum and the gain of each band. */
template <int Channels>
struct GainStage<Channels>::BandBlock
{
    FrameType bands[3][maxBlockFrames + 1];
    FrameType rectified[3][maxBlockFrames + 1];
    FrameType envelopes[3][maxBlockFrames + 1];
    // Filled only when followers or look-ahead are on; the remaining path does not read it.
    FrameType wide[maxBlockFrames + 1];
    FrameType bandGains[3][maxBlockFrames + 1];
};

// Four option pairs decide the band gains. Look-ahead alone uses the allocated gains, followers
// alone use the followed gains, both together merge the two, and neither leaves a separate knee
// for each band. That last case can still occur with algorithm 0, while mode two fades out.
template <int Channels>
void GainStage<Channels>::processModeTwo (FrameType* io, FrameType* gains, int n) noexcept
{
    BandBlock block;
    splitIntoBands (io, block, n);

    if (followersEnabled || lookAheadOption)
        computeWideGains (block, n);

    // Must come before followBandGains, which merges its own result into the gains written here.
    if (lookAheadOption)
        allocateLookAheadGains (block, n);

    // Without the look-ahead option the followers' gains are already where the delayed bands will be.
    bool aligned = false;

    if (followersEnabled)
    {
        followBandGains (block, n);
        aligned = ! lookAheadOption;
    }
    else if (! lookAheadOption)
    {
        computeKneeBandGains (block, n);
    }

    for (size_t k = 0; k < 3; ++k)
    {
        if (aligned)
            bandDetectors[k].alignBlock (block.bands[k], block.bandGains[k], n);
        else
            bandDetectors[k].processBlock (block.bands[k], block.bandGains[k], n);
    }

    const auto& [low, mid, high] = block.bands;

    for (int i = 0; i < n; ++i)
        for (int c = 0; c < Channels; ++c)
        {
            const auto gl = block.bandGains[0][i][c], gm = block.bandGains[1][i][c], gh = block.bandGains[2][i][c];
            io[i][c] = low[i][c] * gl + mid[i][c] * gm + high[i][c] * gh;
            // The reported gain is the plain mean of the bands, whatever their levels: 0.4, 0.7
            // and 1.0 give 0.7.
            gains[i][c] = (gl + gm + gh) / 3.0;
        }
}

template <int Channels>
void GainStage<Channels>::splitIntoBands (const FrameType* io, BandBlock& block, int n) noexcept
{
    auto& [low, mid, high] = block.bands;
    auto& rectified = block.rectified;
    auto& envelopes = block.envelopes;

    // Band split: the three bands sum exactly to the input.
    lowSplitFilter.processBlock (io, low, n);
    // high first holds everything above the low split. The second filter takes mid out of it, and
    // subtracting mid then leaves the high band, so these steps cannot change places.
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < Channels; ++c)
            high[i][c] = io[i][c] - low[i][c];
    highSplitFilter.processBlock (high, mid, n);

    for (int i = 0; i < n; ++i)
    {
        for (int c = 0; c < Channels; ++c)
        {
            high[i][c] -= mid[i][c];
            rectified[0][i][c] = std::abs (low[i][c]);
            rectified[1][i][c] = std::abs (mid[i][c]);
            rectified[2][i][c] = std::abs (high[i][c]);
            envelopes[0][i][c] = rectified[0][i][c];
            // The weight touches the envelope only; the rectified values stay unweighted because
            // their sum must match the real band magnitudes.
            envelopes[1][i][c] = rectified[1][i][c] * midWeightInverse;
            envelopes[2][i][c] = rectified[2][i][c];
        }
    }
}

template <int Channels>
void GainStage<Channels>::computeWideGains (BandBlock& block, int n) noexcept
{
    // setKneeFactor gives the three band detectors the same knee, so the first can stand for them.
    const auto& knee = bandDetectors[0].getKnee();
    const auto& rectified = block.rectified;

    for (int i = 0; i < n; ++i)
        for (int c = 0; c < Channels; ++c)
        {
            // Adding magnitudes bounds the output whatever the signs of the bands. Bands of 0.6,
            // -0.3 and 0.3 add up to 0.6 but give s = 1.2; at threshold 0.5 and a knee around 1,
            // the gain is 1 / 2.4, which brings s down to 0.5.
            const auto s = rectified[0][i][c] + rectified[1][i][c] + rectified[2][i][c];
            block.wide[i][c] = softKneeGain (knee, s / thresholds[(size_t) c]);
        }
}

template <int Channels>
void GainStage<Channels>::allocateLookAheadGains (BandBlock& block, int n) noexcept
{
    auto& envelopes = block.envelopes;
    const auto& rectified = block.rectified;

    // Smoothing in place works because the filter loads a frame before it stores the result.
    for (size_t k = 0; k < 3; ++k)
        bandEnvelopeSmoothers[k].processBlock (envelopes[k], envelopes[k], n);

    for (int i = 0; i < n; ++i)
        for (int c = 0; c < Channels; ++c)
        {
            const auto xl = rectified[0][i][c], xm = rectified[1][i][c], xh = rectified[2][i][c];
            // A smoothed envelope can dip slightly below zero, which would make a share negative
            // and distort the sum, so it is clamped.
            const auto g
                = allocateBandGains (xl, xm, xh, xl + xm + xh, block.wide[i][c], std::max (0.0, envelopes[0][i][c]),
                                     std::max (0.0, envelopes[1][i][c]), std::max (0.0, envelopes[2][i][c]));
            for (size_t k = 0; k < 3; ++k)
                block.bandGains[k][i][c] = g[k];
        }
}

template <int Channels>
void GainStage<Channels>::followBandGains (BandBlock& block, int n) noexcept
{
    FrameType wideDb[maxBlockFrames + 1];
    // Frames are plain arrays of doubles lying one after another, so the block is converted as one
    // run of n * Channels values.
    gainsToDecibels (block.wide[0].data(), wideDb[0].data(), static_cast<size_t> (n * Channels));

    FrameType followed[3][maxBlockFrames + 1];
    followTogether<Channels> (bandFollowers, wideDb, followed, n);

    // The three followers receive the same wideband gain; the bands differ through their own
    // release and smoother settings. With look-ahead, softMinimum keeps the stronger reduction and
    // goes a little lower when the two are close: 0.9 and 0.9 give 0.8775.
    for (size_t k = 0; k < 3; ++k)
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < Channels; ++c)
                block.bandGains[k][i][c]
                    = lookAheadOption ? softMinimum (block.bandGains[k][i][c], followed[k][i][c]) : followed[k][i][c];
}

template <int Channels>
void GainStage<Channels>::computeKneeBandGains (BandBlock& block, int n) noexcept
{
    const auto& knee = bandDetectors[0].getKnee();

    for (int i = 0; i < n; ++i)
        for (int c = 0; c < Channels; ++c)
        {
            // Each band is judged alone here, against a threshold lowered by 3 dB, and uses its
            // unsmoothed envelope, since smoothing happens only with look-ahead.
            const auto t = bandKneeFactor() * thresholds[(size_t) c];
            for (size_t k = 0; k < 3; ++k)
                block.bandGains[k][i][c] = softKneeGain (knee, block.envelopes[k][i][c] / t);
        }
}

template <int Channels>
void GainStage<Channels>::processOtherMode (FrameType* io, FrameType* gains, int n) noexcept
{
    const auto& knee = wideDetector.getKnee();

    for (int i = 0; i < n; ++i)
        for (int c = 0; c < Channels; ++c)
            gains[i][c] = softKneeGain (knee, std::abs (io[i][c]) / thresholds[(size_t) c]);

    if (followersEnabled)
    {
        FrameType gainDb[maxBlockFrames + 1];
        gainsToDecibels (gains[0].data(), gainDb[0].data(), static_cast<size_t> (n * Channels));

        FrameType followed[3][maxBlockFrames + 1];
        followTogether<Channels> (wideFollowers, gainDb, followed, n);

        // The instantaneous gain is merged with the three followers in turn, so a fast peak still
        // acts at once while the slowest recovering follower holds the gain down afterwards.
        for (size_t k = 0; k < 3; ++k)
            for (int i = 0; i < n; ++i)
                for (int c = 0; c < Channels; ++c)
                    gains[i][c] = softMinimum (gains[i][c], followed[k][i][c]);

        if (lookAheadOption)
            wideDetector.processBlock (io, gains, n);
        else
            wideDetector.alignBlock (io, gains, n);
    }
    else
    {
        wideDetector.processBlock (io, gains, n);

        // This smoother runs only with followers and look-ahead both off, and after the detector
        // has worked on the gains.
        if (! lookAheadOption)
            wideGainSmoother.processBlock (gains, gains, n);
    }

    // Multiplied last, because the detector has to handle signal and gain separately before they
    // meet.
    for (int i = 0; i < n; ++i)
        for (int c = 0; c < Channels; ++c)
            io[i][c] *= gains[i][c];
}

// The member bodies live in this source file, so the channel counts used elsewhere have to be
// instantiated here.
template class GainStage<1>;
template class GainStage<2>;

} // namespace ambiro::peakcap
