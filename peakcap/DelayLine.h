#pragma once

#include "DspTypes.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <vector>

namespace ambiro::peakcap
{

/** A ring of frames that delays a signal by exactly its length.

    Resizing keeps the newest history, so a change of delay while audio runs continues the delayed signal without a
    gap. Memory is only touched by setLength(); processing never allocates. */
template <int Channels>
class RingDelayLine
{
public:
    using FrameType = Frame<Channels>;

    uint32_t getLength() const noexcept { return length; }

    /** Sets the delay; slots that the old history cannot fill take `fill`. An unchanged length keeps everything. */
    void setLength (uint32_t newLength, const FrameType& fill)
    {
        if (newLength == length)
            return;

        std::vector<FrameType> resized (roundUpToMultipleOf8 (newLength), fill);
        const auto kept = std::min (length, newLength);

        // The newest old sample goes to the last slot, the one before it to the slot before, and so on; reading
        // then starts at slot 0 with the oldest.
        for (uint32_t i = 0; i < kept; ++i)
            resized[newLength - 1 - i] = slots[(position + length - 1 - i) % length];

        slots = std::move (resized);
        length = newLength;
        position = 0;
    }

    /** Sets every slot to `value` and rewinds. */
    void clear (const FrameType& value = FrameType {}) noexcept
    {
        std::fill (slots.begin(), slots.end(), value);
        position = 0;
    }

    /** Returns the frame written `length` calls ago and stores `in`. */
    FrameType processSample (const FrameType& in) noexcept
    {
        if (length == 0)
            return in;

        const auto out = slots[position];
        slots[position] = in;

        if (++position == length)
            position = 0;

        return out;
    }

    /** `in` and `out` may be the same buffer. */
    void process (const FrameType* in, FrameType* out, uint32_t numFrames) noexcept
    {
        if (length == 0)
        {
            if (in != out)
                std::copy (in, in + numFrames, out);
            return;
        }

        // A run at a time up to the end of the ring: each frame out is the slot it replaces.
        for (uint32_t i = 0; i < numFrames;)
        {
            const auto run = std::min (numFrames - i, length - position);
            auto* slot = slots.data() + position;

            if (in == out)
            {
                std::swap_ranges (slot, slot + run, out + i);
            }
            else
            {
                std::copy (slot, slot + run, out + i);
                std::copy (in + i, in + i + run, slot);
            }

            i += run;
            position += run;

            if (position == length)
                position = 0;
        }
    }

    static uint32_t roundUpToMultipleOf8 (uint32_t n) noexcept { return (n + 7u) & ~7u; }

private:
    std::vector<FrameType> slots;
    uint32_t length = 0;
    uint32_t position = 0;
};

using DelayLine = RingDelayLine<1>;
using StereoDelayLine = RingDelayLine<2>;

/** A mono delay line that also knows the minimum of what it holds, kept per group of 8 slots so that a query scans
    only length / 8 values. */
class BlockMinimumDelayLine
{
public:
    uint32_t getLength() const noexcept { return length; }

    /** Resizes like RingDelayLine::setLength (newest history kept, the rest `fill`), then rebuilds the group minima. */
    void setLength (uint32_t newLength, double fill)
    {
        if (newLength != length)
        {
            std::vector<double> resized (RingDelayLine<1>::roundUpToMultipleOf8 (newLength), fill);
            const auto kept = std::min (length, newLength);

            for (uint32_t i = 0; i < kept; ++i)
                resized[newLength - 1 - i] = slots[(position + length - 1 - i) % length];

            std::vector<double> minima (resized.size() / 8, fill);
            slots = std::move (resized);
            groupMinima = std::move (minima);
            length = newLength;
            position = 0;
        }

        fillPadding();
        recomputeAllGroups();
    }

    void clear (double value) noexcept
    {
        std::fill (slots.begin(), slots.end(), value);
        fillPadding();
        recomputeAllGroups();
        position = 0;
    }

    /** Replaces the oldest value by `x` and returns the minimum of the `length` values now held. */
    double pushAndGetMinimum (double x) noexcept
    {
        if (length == 0)
            return x;

        slots[position] = x;
        recomputeGroup (position / 8);

        if (++position == length)
            position = 0;

        auto m = groupMinima[0];
        for (size_t g = 1; g < groupMinima.size(); ++g)
            m = std::min (m, groupMinima[g]);

        return m;
    }

private:
    void fillPadding() noexcept
    {
        // Slots past the length never win a minimum.
        for (auto i = static_cast<size_t> (length); i < slots.size(); ++i)
            slots[i] = DBL_MAX;
    }

    void recomputeGroup (size_t group) noexcept
    {
        const auto* s = slots.data() + group * 8;
        groupMinima[group] = std::min ({ s[0], s[1], s[2], s[3], s[4], s[5], s[6], s[7] });
    }

    void recomputeAllGroups() noexcept
    {
        for (size_t g = 0; g < groupMinima.size(); ++g)
            recomputeGroup (g);
    }

    std::vector<double> slots;
    std::vector<double> groupMinima;
    uint32_t length = 0;
    uint32_t position = 0;
};

} // namespace ambiro::peakcap
