/*
 * Turns normalised cut-off frequencies into bilinear low-pass coefficients, falling back to the
 * structs' pass-through defaults when the frequency lies outside 0 to 0.5.
 */
#include "Filters.h"

#include <cmath>

namespace ambiro::peakcap
{
namespace
{
constexpr double pi = 3.141592653589793;

bool needsPassThrough (double f) noexcept
{
    // Negating the range test sends a NaN frequency to pass-through too, since a NaN fails both
    // comparisons.
    return ! (f > 0.0 && f < 0.5);
}
} // namespace

OnePoleCoefficients designOnePoleLowpass (double f) noexcept
{
    if (needsPassThrough (f))
        return {};

    const auto k = 1.0 / std::tan (pi * f);
    const auto b = 1.0 / (1.0 + k);
    return { b, b, (k - 1.0) / (k + 1.0) };
}

BesselCoefficients designBesselSmoother (double f) noexcept
{
    if (needsPassThrough (f))
        return {};

    // 1.7556... moves the analogue prototype's -3 dB point to f.
    const auto k = 1.75567236868121 / std::tan (pi * f);
    const auto k2 = k * k;
    const auto k3 = k2 * k;
    const auto d = k3 + 6.0 * k2 + 15.0 * k + 15.0;

    BesselCoefficients c;
    c.b0 = 15.0 / d;
    c.b1 = 45.0 / d;
    c.b2 = 45.0 / d;
    c.b3 = 15.0 / d;
    c.fb1 = (3.0 * k3 + 6.0 * k2 - 15.0 * k - 45.0) / d;
    c.fb2 = (-3.0 * k3 + 6.0 * k2 + 15.0 * k - 45.0) / d;
    c.fb3 = (k3 - 6.0 * k2 + 15.0 * k - 15.0) / d;
    return c;
}

BiquadCoefficients designBiquadLowpass (double f) noexcept
{
    if (needsPassThrough (f))
        return {};

    // With w = 2 pi f, this is the prototype 3 / (s^2 + 3s + 3) multiplied through by 2
    // cos^2(w/2), which leaves only cos w and sin w. The feedback terms are stored negated because
    // step() adds them.
    const auto c = std::cos (2.0 * pi * f);
    const auto s = std::sin (2.0 * pi * f);
    const auto d = 4.0 - 2.0 * c + 3.0 * s;

    BiquadCoefficients q;
    q.b0 = 3.0 * (1.0 - c) / d;
    q.b1 = 2.0 * q.b0;
    q.b2 = q.b0;
    q.fb1 = -(4.0 - 8.0 * c) / d;
    q.fb2 = -(4.0 - 2.0 * c - 3.0 * s) / d;
    return q;
}

} // namespace ambiro::peakcap
