#include "peakcap/GainCurves.h"

#include "peakcap/DspTypes.h"

#include <algorithm>
#include <cmath>

namespace ambiro::peakcap
{

double defaultKneeFactor() noexcept
{
    static const double factor = decibelsToGain (-1.5);
    return factor;
}

double softKneeGain (const KneeSet& knee, double x) noexcept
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

double softMinimum (double a, double b) noexcept
{
    static const double lowestKnee = decibelsToGain (-3.0);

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
