/*
 * Converts raw numbers addressed by index into the form a parameter block stores, and decides
 * which oversampling factors and sample rates are accepted. withValue works on a copy, so the
 * caller can compare the old block with the result to find what changed. Raising attack to at
 * least 1 and knee to at least 0 is left to LookAheadLimiter.
 */
#include "LimiterParameters.h"

#include <algorithm>
#include <cmath>

namespace ambiro::peakcap
{
namespace
{
// Levels beyond +-200 dB have no audible meaning and would overflow the conversions to gains.
constexpr double decibelLimit = 200.0;
// An attack scale sizes the look-ahead windows: 100 already means 13 ms of look-ahead.
constexpr double maxAttack = 100.0;
constexpr double maxRelease = 1.0e7;
// Lies inside the int32_t range of about 2.147e9, so the cast after clamping cannot overflow.
constexpr double integerLimit = 1.0e9;

double clampDecibels (double dB) noexcept
{
    return std::clamp (dB, -decibelLimit, decibelLimit);
}

int32_t truncateToInteger (double value) noexcept
{
    return static_cast<int32_t> (std::trunc (std::clamp (value, -integerLimit, integerLimit)));
}

// Switches keep their rule that anything but zero (NaN included) means on.
uint8_t toSwitch (double value) noexcept
{
    return value != 0.0 ? 1 : 0;
}
} // namespace

LimiterParameters LimiterParameters::withValue (int index, double value) const noexcept
{
    auto p = *this;
    const bool isSwitch = index == lookAheadOptionIndex || index == midSideIndex;

    // This check has to come before the clamps: std::clamp passes NaN through, and converting NaN
    // to an integer is undefined. Switches skip it because NaN counts as on.
    if (! isSwitch && ! std::isfinite (value))
        return p;

    switch (index)
    {
        case gainAlgorithmIndex:
            p.gainAlgorithm = truncateToInteger (value);
            break;
        case thresholdIndex:
            p.threshold = clampDecibels (value);
            break;
        case kneeIndex:
            p.knee = clampDecibels (value);
            break;
        case attackIndex:
            p.attack = std::min (value, maxAttack);
            break;
        case releaseIndex:
            p.release = std::min (value, maxRelease);
            break;
        case midWeightIndex:
            p.midWeight = clampDecibels (value);
            break;
        case lookAheadOptionIndex:
            p.lookAheadOption = toSwitch (value);
            break;
        case midSideIndex:
            p.midSide = toSwitch (value);
            break;
        case sideThresholdOffsetIndex:
            p.sideThresholdOffset = clampDecibels (value);
            break;
        case dryMixIndex:
            p.dryMix = std::clamp (value, 0.0, 1.0);
            break;
        case oversamplingIndex:
            // Truncation comes first, so 2.9 is stored as 2, while 3 or 8 is stored as 1.
            p.oversampling = effectiveOversamplingFactor (truncateToInteger (value));
            break;
        default:
            break;
    }

    return p;
}

int effectiveOversamplingFactor (int32_t requested) noexcept
{
    return requested == 2 || requested == 4 ? requested : 1;
}

bool isUsableSampleRate (double rate) noexcept
{
    return std::isfinite (rate) && rate >= 1000.0 && rate <= 768000.0;
}

} // namespace ambiro::peakcap
