#pragma once

#include "DelayLine.h"
#include "Filters.h"
#include "GainCurves.h"
#include "SlidingMinimumTree.h"
#include "VectorMath.h"

#include <cmath>
#include <cstdint>

namespace ambiro::peakcap
{

/** A sliding minimum over W gains followed by a smoothing low-pass: the gain falls L frames before a peak and holds
    for about W - L frames after it. */
template <int Channels>
class LookAheadWindow
{
public:
    using FrameType = Frame<Channels>;

    LookAheadWindow() { smoother.reset (1.0); }

    /** Sizes the window for `seconds` of look-ahead. A tree that is reallocated starts at unity gain, so that a change
        of attack or rate never mutes frames. */
    void setup (double seconds, double sampleRate, double ratio)
    {
        const auto newLookAhead = static_cast<uint32_t> (std::ceil (seconds * sampleRate));
        const auto newWindow = static_cast<uint32_t> (std::ceil (seconds * ratio * sampleRate));

        if (newWindow != tree.getLength())
            tree.setLength (newWindow, 1.0);

        // 0.48... = sqrt(3) * 0.2777...: places the smoother's corner so its delay matches the look-ahead.
        smoother.setCoefficients (designBiquadLowpass (0.4811252243246881 / static_cast<double> (newLookAhead)));

        lookAheadLength = newLookAhead;
    }

    uint32_t getLookAheadLength() const noexcept { return lookAheadLength; }
    uint32_t getWindowLength() const noexcept { return tree.getLength(); }

    void reset() noexcept
    {
        tree.fill (1.0);
        smoother.reset (1.0);
    }

    FrameType process (const FrameType& x) noexcept { return smoother.processSample (tree.push (x)); }

private:
    SlidingMinimumTree<Channels> tree;
    BiquadFilter<Channels> smoother;
    uint32_t lookAheadLength = 0;
};

/** The look-ahead gain shaper of one band: a knee, a look-ahead window with its post-smoother, and the two delay lines
    that keep audio (and, when no window is used, gains) aligned with the shaped gain. */
template <int Channels>
class LookAheadDetector
{
public:
    using FrameType = Frame<Channels>;

    static constexpr double lookAheadSecondsPerAttack = 1.344e-4;
    static constexpr double windowRatio = 4.687500000000001;
    static constexpr double postSmootherSecondsPerAttack = 0.0054975;

    LookAheadDetector()
    {
        knee = KneeSet::fromKneeFactor (defaultKneeFactor());
        postSmoother.reset (1.0);
    }

    void setAttack (double sampleRate, double attack)
    {
        window.setup (attack * lookAheadSecondsPerAttack, sampleRate, windowRatio);

        // Resizing keeps the newest history, so a change of attack while running opens no gap.
        const auto l = window.getLookAheadLength();
        audioDelay.setLength (l, filledFrame<Channels> (0.0));
        gainDelay.setLength (l, filledFrame<Channels> (1.0));

        postSmoother.setCoefficients (
            designBiquadLowpass ((1.0 / (attack * postSmootherSecondsPerAttack)) / sampleRate));
    }

    void setKneeFactor (double kneeFactor) noexcept { knee = KneeSet::fromKneeFactor (kneeFactor); }
    const KneeSet& getKnee() const noexcept { return knee; }

    uint32_t getLookAheadLength() const noexcept { return window.getLookAheadLength(); }
    uint32_t getWindowLength() const noexcept { return window.getWindowLength(); }

    void reset() noexcept
    {
        window.reset();
        audioDelay.clear (filledFrame<Channels> (0.0));
        gainDelay.clear (filledFrame<Channels> (1.0));
        postSmoother.reset (1.0);
    }

    /** Shapes the gains with the window and the instant-attack post-smoother, and delays the audio by L. */
    void processBlock (FrameType* audio, FrameType* gains, int n) noexcept
    {
        for (int i = 0; i < n; ++i)
            gains[i] = window.process (gains[i]);

        postSmoother.template processBlock<true> (gains, n);
        audioDelay.process (audio, audio, static_cast<uint32_t> (n));
    }

    /** Delays gains and audio alike, so each gain meets the audio it was computed from. */
    void alignBlock (FrameType* audio, FrameType* gains, int n) noexcept
    {
        gainDelay.process (gains, gains, static_cast<uint32_t> (n));
        audioDelay.process (audio, audio, static_cast<uint32_t> (n));
    }

private:
    KneeSet knee;
    LookAheadWindow<Channels> window;
    RingDelayLine<Channels> audioDelay;
    RingDelayLine<Channels> gainDelay;
    BiquadFilter<Channels> postSmoother;
};

/** Turns a gain in decibels into a smoothed linear gain: a Bessel pre-smoother, then a one-pole that follows falls
    at once and recovers at the release rate. */
template <int Channels>
class ReleaseFollower
{
public:
    using FrameType = Frame<Channels>;

    void setRelease (double f) noexcept { release.setCoefficients (designOnePoleLowpass (f)); }
    void setSmoother (double f) noexcept { preSmoother.setCoefficients (designBesselSmoother (f)); }

    void reset() noexcept
    {
        release.reset (0.0);
        preSmoother.reset (0.0);
    }

    void processBlock (const FrameType* gainDb, FrameType* out, int n) noexcept
    {
        std::array<ReleaseFollower*, 1> one { this };
        FrameType* outs[1] = { out };
        processTogether (one, gainDb, outs, n);
    }

    /** Runs several followers over the same decibel block, frame by frame side by side: their filters are
        independent, so the processor overlaps their recurrences. Each follower computes exactly what its own
        processBlock would. */
    template <size_t count>
    static void processTogether (const std::array<ReleaseFollower*, count>& followers, const FrameType* gainDb,
                                 FrameType* const* out, int n) noexcept
    {
        using L = FrameLanes<Channels>;
        typename BesselSmoother<Channels>::Registers smoothing[count];
        typename OnePoleLowpass<Channels>::Registers releasing[count];

        for (size_t k = 0; k < count; ++k)
        {
            smoothing[k] = followers[k]->preSmoother.getRegisters();
            releasing[k] = followers[k]->release.getRegisters();
        }

        for (int i = 0; i < n; ++i)
        {
            const auto x = L::load (gainDb[i]);

            for (size_t k = 0; k < count; ++k)
            {
                const auto smoothed = followers[k]->preSmoother.step (smoothing[k], x);
                L::store (out[k][i], followers[k]->release.template step<true> (releasing[k], smoothed));
            }
        }

        for (size_t k = 0; k < count; ++k)
        {
            followers[k]->preSmoother.setRegisters (smoothing[k]);
            followers[k]->release.setRegisters (releasing[k]);
            decibelsToGains (out[k][0].data(), out[k][0].data(), static_cast<size_t> (n * Channels));
        }
    }

private:
    OnePoleLowpass<Channels> release;
    BesselSmoother<Channels> preSmoother;
};

} // namespace ambiro::peakcap
