#pragma once

#include "DspTypes.h"

#include <algorithm>
#include <cfloat>
#include <cstdint>
#include <vector>

namespace ambiro::peakcap
{

/** The minimum of the last N values pushed, kept in a tree of 8-way minima so that a push costs one group of 8 per
    level (log base 8 of N levels) however long the window is.

    Level 0 holds the N leaves padded to a multiple of 8; each further level holds the minima of the groups of 8
    below it, padded the same way, until a single root cell remains. Padding cells hold +DBL_MAX so they never win. */
template <int Channels>
class SlidingMinimumTree
{
public:
    using FrameType = Frame<Channels>;

    uint32_t getLength() const noexcept { return length; }

    /** Index of the root cell (the number of cells of all levels below it, padding included). */
    size_t getRootIndex() const noexcept { return rootIndex; }

    /** Allocates the tree for a window of `newLength` (at least 1) and fills it with `value`. */
    void setLength (uint32_t newLength, double value)
    {
        const auto leaves = std::max<uint32_t> (1, newLength);
        size_t root = 0;

        for (auto n = leaves; n > 1; n = paddedSize (n) / 8)
            root += paddedSize (n);

        // Allocated before anything changes, so a failed allocation leaves the old tree whole.
        std::vector<FrameType> newCells (root + 1);
        cells = std::move (newCells);
        length = leaves;
        rootIndex = root;
        fill (value);
    }

    /** Every live cell takes `value`, every padding cell +DBL_MAX; the write position rewinds. */
    void fill (double value) noexcept
    {
        // Before the first setLength there is nothing to fill (a reset may come before any rate).
        if (cells.empty())
            return;

        const auto v = filledFrame<Channels> (value);
        const auto padding = filledFrame<Channels> (DBL_MAX);
        size_t base = 0;

        for (auto n = length; n > 1; n = paddedSize (n) / 8)
        {
            const auto p = paddedSize (n);
            std::fill (cells.begin() + (long) base, cells.begin() + (long) (base + n), v);
            std::fill (cells.begin() + (long) (base + n), cells.begin() + (long) (base + p), padding);
            base += p;
        }

        cells[rootIndex] = v;
        writePosition = 0;
    }

    /** Stores x as the newest value and returns the minimum of the last N values (per channel). */
    FrameType push (const FrameType& x) noexcept
    {
        const auto p = writePosition;
        cells[p] = x;
        writePosition = (p + 1 == length) ? 0 : p + 1;

        size_t idx = p;
        size_t base = 0;

        for (auto n = length; n > 1;)
        {
            const auto padded = paddedSize (n);
            const auto group = idx / 8;
            const auto* g = cells.data() + base + 8 * group;
            auto m = g[0];

            for (int j = 1; j < 8; ++j)
                for (int c = 0; c < Channels; ++c)
                    m[c] = std::min (m[c], g[j][c]);

            cells[base + padded + group] = m;
            base += padded;
            idx = group;
            n = padded / 8;
        }

        return cells[rootIndex];
    }

private:
    static uint32_t paddedSize (uint32_t n) noexcept { return (n + 7u) & ~7u; }

    std::vector<FrameType> cells;
    size_t rootIndex = 0;
    uint32_t length = 0;
    uint32_t writePosition = 0;
};

} // namespace ambiro::peakcap
