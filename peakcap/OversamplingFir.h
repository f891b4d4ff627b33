#pragma once

#include "DelayLine.h"
#include "DspTypes.h"
#include "FirDesign.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace ambiro::peakcap
{

/** Dot product of zero-padded taps (a multiple of 8) with frames, newest first. The partial sums run in a fixed
    order (8 lanes for one channel, 4 for a pair) so that any vectorised build adds exactly as the scalar one does. */
template <int Channels>
inline Frame<Channels> paddedDotProduct (const double* taps, const Frame<Channels>* x, size_t paddedCount) noexcept
{
    constexpr int lanes = 8 / Channels;
    double acc[lanes][Channels] = {};

    for (size_t i = 0; i < paddedCount; i += lanes)
        for (int j = 0; j < lanes; ++j)
            for (int c = 0; c < Channels; ++c)
                acc[j][c] += taps[i + (size_t) j] * x[i + (size_t) j][c];

    Frame<Channels> sum {};
    for (int c = 0; c < Channels; ++c)
    {
        double s = 0.0;
        for (int j = 0; j < lanes; ++j)
            s += acc[j][c];
        sum[c] = s;
    }
    return sum;
}

/** One half-band stage: doubles the rate (interpolator, gain 2) or halves it (decimator, gain 1) of one channel or a
    channel pair. Only the non-zero phase of the prototype is convolved; the other phase is a single tap, the centre.

    The input history keeps the newest `historyLength` frames contiguous, newest first, above 32 spare slots: a block
    is a plain copy below the current position, and the run is moved up only when the spare room is used up. */
template <int Channels>
class OversamplingFir
{
public:
    using FrameType = Frame<Channels>;

    OversamplingFir (uint32_t numTaps, double gain)
        : prototype (designWindowedSincFir (numTaps, 4.0, static_cast<int> (FirWindow::blackmanHarris7), 0))
    {
        const auto n = static_cast<uint32_t> (prototype.size());
        centre = n / 2;
        centreCoefficient = gain * prototype[centre];

        // The branch holds the taps whose parity differs from the centre's; the others are the sinc's exact zeros.
        for (uint32_t i = (centre + 1) % 2; i < n; i += 2)
            branch.push_back (gain * prototype[i]);

        branchLength = static_cast<uint32_t> (branch.size());
        branch.resize (RingDelayLine<1>::roundUpToMultipleOf8 (branchLength), 0.0);

        historyLength = centre + 1;
        // Spare room below, the doubled run, and slack above for the padded taps' reads.
        history.assign (spare + 2 * historyLength + branch.size(), FrameType {});
        position = historyLength;

        centreDelay.setLength ((branchLength + 1) / 2 - 1, FrameType {});
    }

    const std::vector<double>& getPrototype() const noexcept { return prototype; }
    uint32_t getBranchLength() const noexcept { return branchLength; }
    uint32_t getCentreDelay() const noexcept { return centreDelay.getLength(); }

    void reset() noexcept
    {
        std::fill (history.begin(), history.end(), FrameType {});
        position = historyLength;
        centreDelay.clear();
    }

    /** n input frames become 2n output frames. */
    void interpolate (const FrameType* in, FrameType* out, int n) noexcept
    {
        // a even: the centre tap sits a/2 inputs back and the branch makes the odd outputs; a odd: the centre sits
        // (a+1)/2 back and makes the even outputs one input later.
        const auto centreLag = (centre + 1) / 2;

        for (int done = 0; done < n;)
        {
            const auto count = std::min (maxBlockFrames, n - done);
            const auto* window = writeBlock (in + done, count);

            for (int m = 0; m < count; ++m)
            {
                // window[k] is x[m - k] for this output pair.
                const auto* x = window + (count - 1 - m);
                const auto branchOut = paddedDotProduct<Channels> (branch.data(), x, branch.size());
                auto& even = out[2 * (done + m)];
                auto& odd = out[2 * (done + m) + 1];

                for (int c = 0; c < Channels; ++c)
                    even[c] = centreCoefficient * x[centreLag][c];

                odd = branchOut;
            }

            finishBlock (count);
            done += count;
        }
    }

    /** 2n input frames become n output frames. */
    void decimate (const FrameType* in, FrameType* out, int n) noexcept
    {
        for (int done = 0; done < n;)
        {
            const auto count = std::min (maxBlockFrames, n - done);
            FrameType firsts[maxBlockFrames];
            FrameType seconds[maxBlockFrames];

            for (int j = 0; j < count; ++j)
            {
                firsts[j] = in[2 * (done + j)];
                seconds[j] = in[2 * (done + j) + 1];
            }

            centreDelay.process (firsts, firsts, static_cast<uint32_t> (count));
            const auto* window = writeBlock (seconds, count);

            for (int j = 0; j < count; ++j)
            {
                const auto* x = window + (count - 1 - j);
                auto y = paddedDotProduct<Channels> (branch.data(), x, branch.size());

                for (int c = 0; c < Channels; ++c)
                    y[c] = centreCoefficient * firsts[j][c] + y[c];

                out[done + j] = y;
            }

            finishBlock (count);
            done += count;
        }
    }

private:
    static constexpr uint32_t spare = maxBlockFrames;

    /** Writes a block below the position (oldest at position - 1) and returns the slot of the newest input. */
    const FrameType* writeBlock (const FrameType* in, int count) noexcept
    {
        auto* base = history.data() + spare;

        for (int i = 0; i < count; ++i)
            base[(long) position - 1 - i] = in[i];

        return base + ((long) position - count);
    }

    void finishBlock (int count) noexcept
    {
        auto* base = history.data() + spare;

        if ((long) position < count)
        {
            std::copy (base + ((long) position - count), base + ((long) position - count + historyLength),
                       base + historyLength);
            position = historyLength;
        }
        else
        {
            position -= (uint32_t) count;
        }
    }

    std::vector<double> prototype;
    uint32_t centre = 0;
    double centreCoefficient = 0.0;
    std::vector<double> branch;
    uint32_t branchLength = 0;
    std::vector<FrameType> history;
    uint32_t historyLength = 0;
    uint32_t position = 0;
    RingDelayLine<Channels> centreDelay;
};

/** Halves the rate twice (51-tap stage, then 345-tap stage), with one intermediate frame carried between calls so
    that the second stage's pairs line up with the chain's latency. */
template <int Channels>
class FourTimesDecimator
{
public:
    using FrameType = Frame<Channels>;

    FourTimesDecimator() : first (51, 1.0), second (345, 1.0) { }

    void reset() noexcept
    {
        first.reset();
        second.reset();
        carried = FrameType {};
    }

    /** 4n input frames become n output frames (n at most maxBlockFrames). */
    void process (const FrameType* in, FrameType* out, int n) noexcept
    {
        FrameType intermediate[2 * maxBlockFrames + 1];
        intermediate[0] = carried;
        first.decimate (in, intermediate + 1, 2 * n);
        carried = intermediate[2 * n];
        second.decimate (intermediate, out, n);
    }

private:
    OversamplingFir<Channels> first;
    OversamplingFir<Channels> second;
    FrameType carried {};
};

} // namespace ambiro::peakcap
