#include "audio/hrtf/HrtfSet.h"

#include <algorithm>
#include <cmath>

namespace ambiro
{
namespace
{
bool isRate (double rate, double target) noexcept
{
    return std::abs (rate - target) < 0.5;
}

// Additional sets are short by design; longer responses are cut to these.
int getExtraSetLengthCap (double filterRate) noexcept
{
    return isRate (filterRate, 48000.0) ? 218 : 200;
}

// Lengths of the level table and of additional sets are given at 44100 Hz.
int scaleLengthFrom44100 (int length, double filterRate) noexcept
{
    if (isRate (filterRate, 44100.0) || filterRate <= 0.0)
        return length;

    return (int) std::floor ((double) length * filterRate / 44100.0 + 1.0e-9);
}

HRTFFilterPair makePair (const std::vector<float>& left, const std::vector<float>& right, int length)
{
    length = std::min ({ length, (int) left.size(), (int) right.size() });

    if (length <= 0)
        return {};

    HRTFFilterPair pair (2, length);
    pair.copyFrom (0, 0, left.data(), length);
    pair.copyFrom (1, 0, right.data(), length);
    return pair;
}

bool isValidMeasurement (const HrtfResponses& responses, int measurement) noexcept
{
    return measurement >= 0 && measurement < responses.getNumMeasurements()
           && measurement < (int) responses.right.size();
}
} // namespace

const HrtfResponses& HrtfRateCopies::atRate (double fileRate, double filterRate) const noexcept
{
    if (isRate (filterRate, 44100.0) && ! at44100.isEmpty())
        return at44100;

    if (isRate (filterRate, 48000.0) && ! at48000.isEmpty())
        return at48000;

    juce::ignoreUnused (fileRate);
    return stored;
}

int HrtfSet::getMaxDistance() const noexcept
{
    return levelLengths.size() < 2 ? 3 : (int) levelLengths.size();
}

bool HrtfSet::hasUsableMainSet() const noexcept
{
    const auto& s = main.stored;
    return ! s.left.empty() && s.left.size() == s.right.size() && ! s.left.front().empty()
           && s.left.front().size() == s.right.front().size();
}

HRTFFilterPair HrtfSet::getFilter (int measurement, int level, int mode, double filterRate) const
{
    if ((mode == 0 && extra.isPresent()) || (mode == 1 && nearField.isPresent()))
        return getExtraSetFilter (measurement, level, mode, filterRate);

    return getMainSetFilter (measurement, level, filterRate);
}

HRTFFilterPair HrtfSet::getExtraSetFilter (int measurement, int level, int mode, double filterRate) const
{
    const auto* set = mode == 0 ? &extra : (mode == 1 ? &nearField : nullptr);

    if (set == nullptr || ! set->isPresent())
        return {};

    const auto numDistances = (int) set->perDistance.size();
    const auto distance = std::clamp (level, 0, numDistances - 1);
    const auto& responses = set->perDistance[(size_t) distance].atRate (fileRate, filterRate);

    if (! isValidMeasurement (responses, measurement))
        return {};

    const auto& first = set->perDistance.front().atRate (fileRate, filterRate).left.front();
    const auto length = std::min ((int) first.size(), getExtraSetLengthCap (filterRate));

    return makePair (responses.left[(size_t) measurement], responses.right[(size_t) measurement], length);
}

HRTFFilterPair HrtfSet::getMainSetFilter (int measurement, int level, double filterRate) const
{
    const auto& responses = main.atRate (fileRate, filterRate);

    if (responses.isEmpty() || ! isValidMeasurement (responses, measurement))
        return {};

    level = std::max (0, level);
    const auto fullLength = (int) responses.left.front().size();

    // Without a length table every level renders the whole response; a level
    // beyond the table takes its last (shortest-listed) entry.
    auto cutLength = fullLength;

    if (! levelLengths.empty())
    {
        const auto entry = levelLengths[(size_t) std::min (level, (int) levelLengths.size() - 1)];
        cutLength = scaleLengthFrom44100 ((int) entry, filterRate);
    }

    const auto length = std::min (fullLength, cutLength);
    auto pair = makePair (responses.left[(size_t) measurement], responses.right[(size_t) measurement], length);

    constexpr int fadeLength = 512;

    // A response cut short ends in a fade rather than a step.
    if (length < fullLength && length > fadeLength && level > 0)
        for (int channel = 0; channel < pair.getNumChannels(); ++channel)
            pair.applyGainRamp (channel, length - fadeLength, fadeLength, 1.0f, 0.0f);

    return pair;
}

} // namespace ambiro
