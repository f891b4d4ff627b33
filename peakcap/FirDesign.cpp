/*
 * Builds low-pass FIR taps by sampling a sinc, shaping it with the chosen window over the full
 * length, cutting the ends and scaling what is left to unit sum.
 */
#include "FirDesign.h"

#include <cmath>

namespace ambiro::peakcap
{
namespace
{
constexpr double pi = 3.141592653589793;

double windowValue (int window, double c) noexcept
{
    switch (static_cast<FirWindow> (window))
    {
        case FirWindow::blackmanHarris4:
            return 0.358750287312166 - 0.4882901074726 * std::cos (2.0 * pi * c)
                   + 0.141279712970519 * std::cos (4.0 * pi * c) - 0.011679892244715 * std::cos (6.0 * pi * c);

        case FirWindow::blackmanHarris7:
            return 0.2712203605850388 - 0.4334446123274422 * std::cos (2.0 * pi * c)
                   + 0.2180041228929303 * std::cos (4.0 * pi * c) - 0.06578534329560609 * std::cos (6.0 * pi * c)
                   + 0.01076186730534183 * std::cos (8.0 * pi * c) - 0.0007700127105808265 * std::cos (10.0 * pi * c)
                   + 0.00001368088305992921 * std::cos (12.0 * pi * c);

        case FirWindow::hann:
            return (1.0 - std::cos (2.0 * pi * c)) / 2.0;

        case FirWindow::lanczos:
        {
            // Maps c from 0..1 to -pi..pi, the main lobe of a sinc; the middle is handled apart to
            // avoid 0/0.
            const auto t = pi * (2.0 * c - 1.0);
            return t == 0.0 ? 1.0 : std::sin (t) / t;
        }

        case FirWindow::rectangular:
        default:
            return 1.0;
    }
}
} // namespace

std::vector<double> designWindowedSincFir (uint32_t numTaps, double ratio, int window, uint32_t trim)
{
    // Two taps are the least for which numTaps - 1 can divide below. The 64-bit product keeps a
    // large trim from wrapping round, and the negated test rejects a NaN ratio.
    if (numTaps < 2 || 2ull * trim >= numTaps || ! (ratio > 0.0))
        return {};

    std::vector<double> h (numTaps);
    const auto centre = (static_cast<double> (numTaps) - 1.0) / 2.0;

    for (uint32_t i = 0; i < numTaps; ++i)
    {
        // Distance from the centre in zero crossings: 5 taps at ratio 4 give -1, -0.5, 0, 0.5, 1,
        // so the outer two vanish.
        const auto t = (static_cast<double> (i) - centre) * 2.0 / ratio;
        double v;

        if (t == 0.0)
            v = 1.0;
        else if (std::floor (t) == t)
            v = 0.0; // the sinc's zeros are exact, so half-band taps vanish exactly
        else
            v = std::sin (pi * t) / (pi * t);

        h[i] = v * windowValue (window, static_cast<double> (i) / (static_cast<double> (numTaps) - 1.0));
    }

    std::vector<double> kept (h.begin() + trim, h.end() - trim);

    double sum = 0.0;
    for (auto v : kept)
        sum += v;

    // Normalising comes after the trim, as the removed taps would otherwise be missing from the DC
    // gain.
    for (auto& v : kept)
        v /= sum;

    return kept;
}

} // namespace ambiro::peakcap
