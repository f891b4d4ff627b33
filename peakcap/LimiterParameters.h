#pragma once

#include <cstdint>

namespace ambiro::peakcap
{

/** The main limiter's applied parameter block, addressed by index through the C interface. */
struct LimiterParameters
{
    enum Index
    {
        gainAlgorithmIndex = 0,
        thresholdIndex,
        kneeIndex,
        attackIndex,
        releaseIndex,
        midWeightIndex,
        lookAheadOptionIndex,
        midSideIndex,
        sideThresholdOffsetIndex,
        dryMixIndex,
        oversamplingIndex,
        numParameters
    };

    int32_t gainAlgorithm = -1;
    double threshold = 100.0; ///< dB
    double knee = 100.0;      ///< dB
    double attack = -1.0;     ///< look-ahead scale
    double release = -1.0;    ///< ms
    double midWeight = 100.0; ///< dB
    uint8_t lookAheadOption = 1;
    uint8_t midSide = 0;
    double sideThresholdOffset = 100.0; ///< dB
    double dryMix = -1.0;
    int32_t oversampling = 1;

    /** Values that no real setting equals, so that the next application treats every real value as a change. */
    static LimiterParameters sentinel() noexcept { return {}; }

    /** This block with entry `index` replaced by the stored form of `value`. A value that is not finite, where a
        number is expected, is ignored, and values far outside any use are clamped before they can reach an integer
        conversion or an allocation; an unknown index changes nothing. */
    LimiterParameters withValue (int index, double value) const noexcept;
};

/** The oversampling factors the limiter runs at; any other request runs without oversampling. */
int effectiveOversamplingFactor (int32_t requested) noexcept;

/** The sample rates a limiter accepts; anything else is ignored. */
bool isUsableSampleRate (double rate) noexcept;

} // namespace ambiro::peakcap
