#pragma once

// A reference true-peak meter for the tests: the signal between samples is rebuilt 16 times over with a long
// Kaiser-windowed sinc, much closer to the ideal reconstruction than the short filters of broadcast meters, so that
// a reading over the ceiling is the limiter's and not the meter's.

#include <algorithm>
#include <cmath>
#include <vector>

namespace ambiro::peakcap::test
{

class ReconstructionMeter
{
public:
    static constexpr int phases = 16;
    static constexpr int halfLength = 256; ///< samples on each side of the point rebuilt

    ReconstructionMeter()
    {
        constexpr double beta = 14.0;
        constexpr double pi = 3.141592653589793;
        taps.resize (2 * halfLength * phases);

        // Tap j of phase p weighs sample n + j - halfLength + 1 for the point n + p / phases; stored tap-major so
        // that the phases of one tap are adjacent.
        for (int j = 0; j < 2 * halfLength; ++j)
            for (int p = 0; p < phases; ++p)
            {
                const auto t = (double) (j - halfLength + 1) - (double) p / phases;
                const auto sinc = t == 0.0 ? 1.0 : std::sin (pi * t) / (pi * t);
                const auto r = t / (halfLength + 1.0);
                taps[(size_t) (j * phases + p)]
                    = sinc * besselI0 (beta * std::sqrt (std::max (0.0, 1.0 - r * r))) / besselI0 (beta);
            }
    }

    /** The largest magnitude of the rebuilt signal over the sample periods [first, last), with the whole signal as
        context; in dB relative to full scale. */
    double peakDb (const std::vector<double>& x, size_t first = 0, size_t last = SIZE_MAX) const
    {
        last = std::min (last, x.size());
        double peak = 0.0;

        for (size_t n = first; n < last; ++n)
        {
            double points[phases] = {};
            const auto offset = (long) n - halfLength + 1;
            const auto begin = std::max (0L, -offset);
            const auto end = std::min<long> (2 * halfLength, (long) x.size() - offset);

            for (auto j = begin; j < end; ++j)
            {
                const auto v = x[(size_t) (offset + j)];
                const auto* t = taps.data() + j * phases;
                for (int p = 0; p < phases; ++p)
                    points[p] += t[p] * v;
            }

            for (const auto v : points)
                peak = std::max (peak, std::abs (v));
        }

        return 20.0 * std::log10 (std::max (peak, 1e-30));
    }

    template <typename Signal>
    double peakDb (const Signal& s, size_t first = 0, size_t last = SIZE_MAX) const
    {
        return std::max (peakDb (s.left, first, last), peakDb (s.right, first, last));
    }

private:
    static double besselI0 (double x)
    {
        double sum = 1.0, term = 1.0;
        for (int k = 1; k < 60; ++k)
        {
            term *= (x / (2.0 * k)) * (x / (2.0 * k));
            sum += term;
        }
        return sum;
    }

    std::vector<double> taps;
};

} // namespace ambiro::peakcap::test
