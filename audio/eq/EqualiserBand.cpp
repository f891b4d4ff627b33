/*
 * Turns the settings of an equaliser band into filter coefficients and a magnitude curve, and
 * supplies the default bands and names. A design limits the settings to what the filter formulas
 * accept, lets the JUCE designer for the type compute the filter, then packs the result into the
 * fixed five-value layout. The functions keep no state between calls; the only shared data is the
 * constant table of defaults.
 */
#include "audio/eq/EqualiserBand.h"

#include <cmath>

namespace ambiro
{

namespace
{
using Coefficients = juce::dsp::IIR::Coefficients<float>;

struct DefaultBand
{
    const char* idWord;
    juce::uint32 argb;
    FilterType type;
    float frequency;
    bool active;
};

// The row number is the band index. The words serve both as parameter id parts and as translation
// keys, so changing one changes the ids built from it.
constexpr std::array<DefaultBand, equaliserBandCount> defaultBands { {
    { "Lowest", 0xff0000ff, FilterType::highPass, 20.0f, false },
    { "Low", 0xffa52a2a, FilterType::lowShelf, 250.0f, true },
    { "Low Mids", 0xff008000, FilterType::peak, 750.0f, true },
    { "High Mids", 0xffff7f50, FilterType::peak, 1000.0f, false },
    { "High", 0xffffa500, FilterType::highShelf, 2000.0f, true },
    { "Highest", 0xffff0000, FilterType::lowPass, 12000.0f, false },
} };

constexpr float defaultQuality = 0.707f;

// Only the shelves and the peak use the gain, and the first-order shapes ignore the quality as
// well. A value that matches no enumerator falls through the switch to the null result.
Coefficients::Ptr makeCoefficients (FilterType type, double rate, float frequency, float quality, float gain)
{
    switch (type)
    {
        case FilterType::noFilter:
            // Numerator 1, 0 over denominator 1, 0: a first-order section that returns its input
            // unchanged.
            return new Coefficients (1.0f, 0.0f, 1.0f, 0.0f);
        case FilterType::highPass:
            return Coefficients::makeHighPass (rate, frequency, quality);
        case FilterType::firstOrderHighPass:
            return Coefficients::makeFirstOrderHighPass (rate, frequency);
        case FilterType::lowShelf:
            return Coefficients::makeLowShelf (rate, frequency, quality, gain);
        case FilterType::bandPass:
            return Coefficients::makeBandPass (rate, frequency, quality);
        case FilterType::allPass:
            return Coefficients::makeAllPass (rate, frequency, quality);
        case FilterType::firstOrderAllPass:
            return Coefficients::makeFirstOrderAllPass (rate, frequency);
        case FilterType::notch:
            return Coefficients::makeNotch (rate, frequency, quality);
        case FilterType::peak:
            return Coefficients::makePeakFilter (rate, frequency, quality, gain);
        case FilterType::highShelf:
            return Coefficients::makeHighShelf (rate, frequency, quality, gain);
        case FilterType::firstOrderLowPass:
            return Coefficients::makeFirstOrderLowPass (rate, frequency);
        case FilterType::lowPass:
            return Coefficients::makeLowPass (rate, frequency, quality);
    }

    return nullptr;
}

// JUCE divides by a0 and does not store it, so a first-order set holds just b0, b1, a1. Its third
// value is therefore a1 and has to move to the fourth slot: the noFilter set 1, 0, 0 becomes 1, 0,
// 0, 0, 0, which equals passThroughBiquad.
BiquadCoefficients toBiquad (const Coefficients& set)
{
    const auto* raw = set.coefficients.begin();

    if (set.getFilterOrder() == 1)
        return { raw[0], raw[1], 0.0f, raw[2], 0.0f };

    return { raw[0], raw[1], raw[2], raw[3], raw[4] };
}
} // namespace

// The type number indexes this list, so a new filter type needs its name at the same position
// here.
juce::StringArray getFilterTypeNames()
{
    return { "No Filter",    "High Pass", "1st High Pass", "Low Shelf",  "Band Pass",    "All Pass",
             "1st All Pass", "Notch",     "Peak",          "High Shelf", "1st Low Pass", "Low Pass" };
}

juce::String getBandIdWord (int index)
{
    if (juce::isPositiveAndBelow (index, equaliserBandCount))
        return defaultBands[(size_t) index].idWord;

    return "unknown";
}

std::vector<EqBand> makeDefaultBands()
{
    std::vector<EqBand> bands;
    bands.reserve (defaultBands.size());

    for (const auto& d : defaultBands)
    {
        EqBand band;
        // Only the display name is translated; the parameter ids keep the plain word whatever the
        // language.
        band.name = juce::translate (d.idWord);
        band.colour = juce::Colour (d.argb);
        band.type = (int) d.type;
        band.frequency = d.frequency;
        band.quality = defaultQuality;
        band.gain = 1.0f;
        band.active = d.active;
        bands.push_back (std::move (band));
    }

    return bands;
}

// Strings, booleans and missing values fail the type test and give unity. Of the numbers, -2 and 0
// also give 1, 100 is held to about 15.85 and 0.01 is raised to about 0.063.
float sanitiseBandGain (const juce::var& value)
{
    if (! (value.isInt() || value.isInt64() || value.isDouble()))
        return 1.0f;

    const auto gain = static_cast<double> (value);

    if (! std::isfinite (gain) || gain <= 0.0)
        return 1.0f;

    return juce::jlimit (minBandGain, maxBandGain, static_cast<float> (gain));
}

// The settings are limited for the design only and the band itself is left as it was. At 32000 Hz,
// for example, a corner of 20000 Hz is designed at 15968 Hz.
std::optional<BandResponse> designBand (const EqBand& band, double sampleRate, const std::vector<double>& frequencies)
{
    if (! juce::isPositiveAndBelow (band.type, filterTypeCount) || sampleRate <= 0.0)
        return std::nullopt;

    // The designers need a corner strictly inside (0, Nyquist) and a positive
    // quality and gain; the parameter ranges allow 20 kHz even at low rates.
    const auto frequency = juce::jlimit (1.0f, (float) (sampleRate * 0.499), band.frequency);
    const auto quality = juce::jmax (0.01f, band.quality);
    const auto gain = juce::jlimit (minBandGain, maxBandGain, band.gain);

    const auto set = makeCoefficients ((FilterType) band.type, sampleRate, frequency, quality, gain);

    if (set == nullptr)
        return std::nullopt;

    BandResponse response;
    response.coefficients = toBiquad (*set);
    response.magnitudes.resize (frequencies.size());
    // The curve is taken from the designed set, before packing, and holds linear factors rather
    // than decibels, one for each requested frequency in the same order.
    set->getMagnitudeForFrequencyArray (frequencies.data(), response.magnitudes.data(), frequencies.size(), sampleRate);
    return response;
}

} // namespace ambiro
