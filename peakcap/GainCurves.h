#pragma once

#include <algorithm>
#include <cmath>

namespace ambiro::peakcap
{

/** The soft knee of a gain computer: below lo nothing happens, above hi the output is held at T, and in between a
    polynomial joins the two lines with matching slopes. */
struct KneeSet
{
    double threshold = 1.0;
    double kneeFactor = 1.0; ///< C = 10^(-knee/20)
    double lower = 1.0;      ///< T * C
    double upper = 1.0;      ///< T * (2 - C)
    double halfWidth = 0.0;

    static KneeSet fromKneeFactor (double kneeFactor, double threshold = 1.0) noexcept
    {
        KneeSet k;
        k.threshold = threshold;
        k.kneeFactor = kneeFactor;
        k.lower = threshold * kneeFactor;
        k.upper = threshold * (2.0 - kneeFactor);
        k.halfWidth = (k.upper - k.lower) / 2.0;
        return k;
    }
};

/** Knee factor of the default 1.5 dB knee. */
double defaultKneeFactor() noexcept;

/** 10^(-3/20): the lowest knee of softMinimum. */
constexpr double softMinimumLowestKnee = 0.7079457843841379;

/** The gain that takes x onto the soft-knee curve (1 below the knee, T/|x| above it). */
inline double softKneeGain (const KneeSet& knee, double x) noexcept
{
    const auto a = std::abs (x);

    if (a < knee.lower)
        return 1.0;

    if (a > knee.upper)
        return knee.threshold / a;

    if (knee.halfWidth == 0.0)
        return 1.0;

    const auto k = x > 0.0 ? knee.lower : -knee.lower;
    const auto u = (x - k) / knee.halfWidth;
    const auto u2 = u * u;
    const auto u4 = u2 * u2;
    const auto u6 = u4 * u2;
    const auto u8 = u4 * u4;
    const auto u10 = u8 * u2;
    const auto p = 1.0 - 0.173828125 * u4 + 0.07080078125 * u6 - 0.0115966796875 * u8 + 0.000701904296875 * u10;
    const auto y = k + knee.halfWidth * u * p;
    return y / x;
}

/** A smooth minimum of two gains: b well below a gives b, a well below b gives a, and close values meet below
    both, so that switching between two gain sources never shows a corner. */
inline double softMinimum (double a, double b) noexcept
{
    const auto lowestKnee = softMinimumLowestKnee;

    const auto m = std::min (a, b);
    const auto d = m >= 1.0 ? 1.0 : (m <= lowestKnee ? lowestKnee : m);
    const auto r = b / a;

    if (r <= d)
        return b;

    if (r >= 2.0 - d)
        return a;

    return a * ((r + d) * (r + d) / 4.0 - r) / (d - 1.0);
}

} // namespace ambiro::peakcap
