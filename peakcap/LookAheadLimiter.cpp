/*
 * Runs audio through a gain stage, optionally at two or four times the base rate, and mixes in a
 * dry copy delayed by the same latency. A parameter change arrives as a whole block, is compared
 * with the applied one, and reaches the stages only where values differ. Audio is checked, encoded
 * to mid/side if wanted, limited, decoded and mixed. The stereo and mono paths get the same
 * settings but keep separate histories. A sample rate has to be set before parameters can reach
 * the stages.
 */
#include "LookAheadLimiter.h"

#include "ChunkedProcessing.h"

#include <algorithm>
#include <cmath>

namespace ambiro::peakcap
{
namespace
{
// The threshold sits this much below the requested level so that the soft knee's overshoot stays under it.
constexpr double thresholdMargin = 1.006;
// Branch lengths of the 345-tap and 51-tap half-band stages, which fix the oversampling chains' delays.
constexpr uint32_t longBranchLength = 172;
constexpr uint32_t shortBranchLength = 26;
} // namespace

// Clears the resamplers of both factors, not just the one in use, so a later change of factor
// cannot bring back signal from before the reset.
template <int Channels>
void LookAheadLimiter::Path<Channels>::reset() noexcept
{
    stage.reset();
    up2.reset();
    down2.reset();
    up4First.reset();
    up4Second.reset();
    down4.reset();
    alignmentDelay.clear();
    dryDelay.clear();
}

LookAheadLimiter::LookAheadLimiter() = default;

bool LookAheadLimiter::setSampleRate (double rate)
{
    if (! isUsableSampleRate (rate))
        return false;

    const bool rateChanged = rate != baseRate;
    // Needed even though applyParameters can prepare the stages too: the sentinel's factor is 1,
    // so a saved factor of 1 looks unchanged there and would leave the stages at the old rate.
    prepareStages (applied.oversampling * rate);
    // Comparing the saved block with the sentinel makes its real settings count as changes, so
    // values that depend on the rate are computed again.
    const auto saved = applied;
    applied = LimiterParameters::sentinel();
    baseRate = rate;
    applyParameters (saved);

    // Filter states left from another rate would meet coefficients designed for this one: the gain smoothers' poles
    // move, and their old history then rings far beyond full scale. A new rate starts from silence.
    if (rateChanged)
        reset();

    return true;
}

void LookAheadLimiter::setParameter (int index, double value)
{
    applyParameters (applied.withValue (index, value));
}

void LookAheadLimiter::prepareStages (double rate)
{
    stereo.stage.prepare (rate);
    mono.stage.prepare (rate);
}

void LookAheadLimiter::applyParameters (const LimiterParameters& p)
{
    if (! isPrepared())
    {
        // Without a rate nothing can be sized; setSampleRate applies the block.
        applied = p;
        return;
    }

    // Each step touches the stages only where its values changed, in this order: a new oversampling factor
    // re-prepares the stages and so forces attack and release to be set again.
    const auto factor = effectiveOversamplingFactor (p.oversampling);
    applyOversampling (factor);
    applyAttackAndWeight (p);
    applyThresholds (p);
    applyReleaseAndKnee (p);
    applied.dryMix = p.dryMix;
    resizeDelays (factor);
}

void LookAheadLimiter::applyOversampling (int factor)
{
    auto& a = applied;

    if (factor != a.oversampling)
    {
        a.oversampling = factor;
        prepareStages (stageRate());
        // Only the applied block is invalidated. The requested values are still in the caller's
        // separate block, and the steps that follow read them from there.
        a.attack = -1.0;
        a.release = -1.0;
    }
}

void LookAheadLimiter::applyAttackAndWeight (const LimiterParameters& p)
{
    auto& a = applied;

    if (p.attack != a.attack)
    {
        const auto attack = std::max (1.0, p.attack);
        stereo.stage.setAttack (attack);
        mono.stage.setAttack (attack);
        // Stores the raised value, not the request: after a request of 0.5 the block holds 1, and
        // later changes to other parameters see no difference here.
        a.attack = attack;
    }

    if (p.midWeight != a.midWeight)
    {
        const auto inverse = 1.0 / decibelsToGain (p.midWeight);
        stereo.stage.setMidWeightInverse (inverse);
        mono.stage.setMidWeightInverse (inverse);
        a.midWeight = p.midWeight;
    }
}

void LookAheadLimiter::applyThresholds (const LimiterParameters& p)
{
    auto& a = applied;

    if (p.threshold != a.threshold || p.lookAheadOption != a.lookAheadOption
        || p.sideThresholdOffset != a.sideThresholdOffset || p.midSide != a.midSide)
    {
        const auto first = decibelsToGain (p.threshold) / thresholdMargin;
        // With mid/side on, the second channel carries the side signal and gets its own threshold:
        // -6 dB with an offset of -3 dB gives -9 dB, less the margin. With it off, the offset has
        // no effect and both channels share one threshold.
        const auto second
            = p.midSide != 0 ? decibelsToGain (p.threshold + p.sideThresholdOffset) / thresholdMargin : first;
        stereo.stage.setThresholds ({ first, second }, p.lookAheadOption != 0);
        mono.stage.setThresholds ({ first }, p.lookAheadOption != 0);
        a.threshold = p.threshold;
        a.lookAheadOption = p.lookAheadOption;
        a.sideThresholdOffset = p.sideThresholdOffset;
        a.midSide = p.midSide;
    }
}

void LookAheadLimiter::applyReleaseAndKnee (const LimiterParameters& p)
{
    auto& a = applied;

    // One setter takes both values, so a change of either sends both. The frequency is relative to
    // the stage rate: 100 ms is 10 Hz, which at 88200 Hz becomes about 0.000113.
    if (p.gainAlgorithm != a.gainAlgorithm || p.release != a.release)
    {
        // A release of zero or less gives a negative or infinite frequency: the follower then passes its input.
        const auto f = (1000.0 / p.release) / stageRate();
        stereo.stage.setReleaseAndAlgorithm (f, p.gainAlgorithm);
        mono.stage.setReleaseAndAlgorithm (f, p.gainAlgorithm);
        a.release = p.release;
        a.gainAlgorithm = p.gainAlgorithm;
    }

    if (p.knee != a.knee)
    {
        const auto knee = std::max (0.0, p.knee);
        // A knee of 0 dB gives a factor of 1, and wider knees give smaller factors, about 0.5 for
        // 6 dB.
        const auto kneeFactor = decibelsToGain (-knee);
        stereo.stage.setKneeFactor (kneeFactor);
        mono.stage.setKneeFactor (kneeFactor);
        a.knee = knee;
    }
}

void LookAheadLimiter::resizeDelays (int factor)
{
    uint32_t alignment = stereo.alignmentDelay.getLength();

    if (factor != 1)
    {
        const auto f = static_cast<uint32_t> (factor);
        // Pads the look-ahead to a multiple of the factor, so that it is a whole number of frames
        // at the base rate. With factor 4, a look-ahead of 7 gets 1 extra frame and one of 8 gets
        // none. This reads the length set by the attack step, which therefore has to run earlier.
        alignment = (f - stereo.stage.getLookAheadLength() % f) % f;
        stereo.alignmentDelay.setLength (alignment, {});
        mono.alignmentDelay.setLength (alignment, {});
    }

    const auto latency = computeLatency (alignment);

    // Checking one line is enough, because both dry delays are always resized together.
    if (latency != mono.dryDelay.getLength())
    {
        stereo.dryDelay.setLength (latency, {});
        mono.dryDelay.setLength (latency, {});
    }
}

uint32_t LookAheadLimiter::computeLatency (uint32_t alignment) const noexcept
{
    const auto l = stereo.stage.getLookAheadLength();

    switch (applied.oversampling)
    {
        case 2:
            return (l + alignment) / 2 + longBranchLength - 1;
        case 4:
            // Counts in base-rate frames; the first division is exact thanks to the alignment. A
            // look-ahead of 24 with no padding gives 6 + 12 + 172 = 190, where 25 / 2 rounds down
            // to 12.
            return (l + alignment) / 4 + (shortBranchLength - 1) / 2 + longBranchLength;
        default:
            return l;
    }
}

int32_t LookAheadLimiter::getLatency() const noexcept
{
    const auto alignment = applied.oversampling != 1 ? stereo.alignmentDelay.getLength() : 0u;
    return static_cast<int32_t> (computeLatency (alignment));
}

void LookAheadLimiter::reset() noexcept
{
    stereo.reset();
    mono.reset();
}

template <int Channels>
void LookAheadLimiter::processOversampledBlock (Path<Channels>& path, SampleBlock<Channels>& block) noexcept
{
    using FrameType = Frame<Channels>;
    const auto n = block.count;
    auto* frames = block.frames.data();
    FrameType gains[maxBlockFrames + 1];

    switch (applied.oversampling)
    {
        case 2:
        {
            FrameType up[2 * maxBlockFrames];
            path.up2.interpolate (frames, up, n);

            // The stage accepts at most maxBlockFrames + 1 frames per call, so the longer
            // oversampled block goes through in consecutive parts of n. Each part overwrites
            // gains, which is not used afterwards.
            for (int part = 0; part < 2; ++part)
                path.stage.processBlock (up + part * n, gains, n);

            // Has to run before decimation, while single oversampled frames can still be added to
            // the delay.
            path.alignmentDelay.process (up, up, static_cast<uint32_t> (2 * n));
            path.down2.decimate (up, frames, n);
            break;
        }

        case 4:
        {
            FrameType half[2 * maxBlockFrames];
            FrameType up[4 * maxBlockFrames];
            path.up4First.interpolate (frames, half, n);
            path.up4Second.interpolate (half, up, 2 * n);

            for (int part = 0; part < 4; ++part)
                path.stage.processBlock (up + part * n, gains, n);

            path.alignmentDelay.process (up, up, static_cast<uint32_t> (4 * n));
            path.down4.process (up, frames, n);
            break;
        }

        default:
            path.stage.processBlock (frames, gains, n);
            break;
    }
}

template <int Channels>
void LookAheadLimiter::processChunk (Path<Channels>& path, SampleBlock<Channels>& block) noexcept
{
    const auto n = block.count;
    auto* frames = block.frames.data();

    // Checked before the signal reaches a filter state or the dry path.
    silenceUnusableChunk (block);

    Frame<Channels> dry[maxBlockFrames + 1];
    // Copied before mid/side encoding, so the dry signal stays left/right and matches the decoded
    // output.
    std::copy (frames, frames + n, dry);

    const bool midSide = Channels == 2 && applied.midSide != 0;

    if (midSide)
        for (int i = 0; i < n; ++i)
        {
            // Channels - 1 is 1 for stereo, and it keeps the index in range when this template is
            // compiled for one channel. Left 0.8 and right 0.2 become mid 0.5 and side 0.3, and
            // the decoding below restores them by sum and difference.
            const auto l = frames[i][0], r = frames[i][Channels - 1];
            frames[i][0] = (l + r) / 2.0;
            frames[i][Channels - 1] = (l - r) / 2.0;
        }

    processOversampledBlock (path, block);

    if (midSide)
        for (int i = 0; i < n; ++i)
        {
            const auto m = frames[i][0], s = frames[i][Channels - 1];
            frames[i][0] = m + s;
            frames[i][Channels - 1] = m - s;
        }

    // Runs even when the mix is 0, so the delay holds current signal at the moment the dry mix is
    // turned up.
    path.dryDelay.process (dry, dry, static_cast<uint32_t> (n));

    // A mix of 0.25 gives 0.75 of the limited signal plus 0.25 of the dry one.
    if (const auto a = applied.dryMix; a != 0.0)
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < Channels; ++c)
                frames[i][c] = frames[i][c] * (1.0 - a) + dry[i][c] * a;
}

template <typename Sample>
void LookAheadLimiter::processStereo (const Sample* inL, const Sample* inR, Sample* outL, Sample* outR,
                                      int32_t n) noexcept
{
    processStereoInChunks (inL, inR, outL, outR, n, isPrepared(),
                           [this] (StereoSampleBlock& block) { processChunk (stereo, block); });
}

template <typename Sample>
void LookAheadLimiter::processMono (const Sample* in, Sample* out, int32_t n) noexcept
{
    processMonoInChunks (in, out, n, isPrepared(), [this] (MonoSampleBlock& block) { processChunk (mono, block); });
}

// The template bodies are defined in this source file, so other source files can link only to the
// sample types instantiated here.
template void LookAheadLimiter::processStereo<float> (const float*, const float*, float*, float*, int32_t) noexcept;
template void LookAheadLimiter::processStereo<double> (const double*, const double*, double*, double*,
                                                       int32_t) noexcept;
template void LookAheadLimiter::processMono<float> (const float*, float*, int32_t) noexcept;
template void LookAheadLimiter::processMono<double> (const double*, double*, int32_t) noexcept;

} // namespace ambiro::peakcap
