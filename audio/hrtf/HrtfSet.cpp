#include "audio/hrtf/HrtfSet.h"

#include "audio/hrtf/SofaValidation.h"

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

/** How a delay is applied: whole samples by a shift, a fraction by a short
    filter. bulkDelay samples are added to every response of a set whose
    delays have fractions, so that the filter's taps before its centre fall
    after time zero for every ear alike: the delays between responses stay
    exact.
*/
struct DelayFilter
{
    DelayFilter (double delay, int bulkDelay)
    {
        const auto whole = std::floor (delay);
        const auto fraction = delay - whole;

        if (fraction < fractionTolerance || fraction > 1.0 - fractionTolerance)
        {
            shift = (int) std::lround (delay) + bulkDelay;
            taps = { 1.0f };
            return;
        }

        // A Blackman-windowed sinc centred on the fraction, its taps summing to one.
        constexpr int half = SofaLimits::fractionalDelayHalfLength;
        shift = (int) whole - (half - 1) + bulkDelay;
        double sum = 0.0;

        for (int n = -(half - 1); n <= half; ++n)
        {
            const auto u = (double) n - fraction;
            const auto sinc = std::sin (juce::MathConstants<double>::pi * u) / (juce::MathConstants<double>::pi * u);
            const auto phase = juce::MathConstants<double>::pi * u / half;
            const auto window = 0.42 + 0.5 * std::cos (phase) + 0.08 * std::cos (2.0 * phase);
            taps.push_back ((float) (sinc * window));
            sum += sinc * window;
        }

        for (auto& tap : taps)
            tap = (float) (tap / sum);
    }

    static bool hasFraction (double delay) noexcept
    {
        const auto fraction = delay - std::floor (delay);
        return fraction >= fractionTolerance && fraction <= 1.0 - fractionTolerance;
    }

    /** Samples the delayed response has beyond the input's length. */
    int getExtraLength() const noexcept { return std::max (0, shift + (int) taps.size() - 1); }

    void apply (const float* input, int length, float* output, int outputLength) const noexcept
    {
        for (int k = 0; k < length; ++k)
            for (size_t n = 0; n < taps.size(); ++n)
                if (const auto t = k + shift + (int) n; t >= 0 && t < outputLength)
                    output[t] += input[k] * taps[n];
    }

    static constexpr double fractionTolerance = 1.0e-6;
    int shift = 0;
    std::vector<float> taps;
};

/** The pair with each ear delayed by its own delay (in samples); it grows to hold the later ear. */
HRTFFilterPair delayPair (const HRTFFilterPair& pair, double leftDelay, double rightDelay, int bulkDelay)
{
    const DelayFilter filters[] = { DelayFilter (leftDelay, bulkDelay), DelayFilter (rightDelay, bulkDelay) };
    const auto length = pair.getNumSamples();
    const auto delayedLength = length + std::max (filters[0].getExtraLength(), filters[1].getExtraLength());

    HRTFFilterPair delayed (2, delayedLength);
    delayed.clear();

    for (int ear = 0; ear < 2; ++ear)
        filters[ear].apply (pair.getReadPointer (ear), length, delayed.getWritePointer (ear), delayedLength);

    return delayed;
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

    if (delays.empty() || pair.getNumSamples() == 0)
        return pair;

    // Data.Delay counts samples at the file's rate; the copies run at their own.
    const auto responseRate
        = &responses == &main.at44100 ? 44100.0 : (&responses == &main.at48000 ? 48000.0 : fileRate);
    const auto scale = fileRate > 0.0 ? responseRate / fileRate : 1.0;
    const auto hasFractions = std::any_of (delays.begin(), delays.end(),
                                           [scale] (float d) { return DelayFilter::hasFraction (d * scale); });
    const auto bulkDelay = hasFractions ? SofaLimits::fractionalDelayHalfLength - 1 : 0;
    const auto index = (size_t) measurement * 2;
    return delayPair (pair, delays[index] * scale, delays[index + 1] * scale, bulkDelay);
}

} // namespace ambiro
