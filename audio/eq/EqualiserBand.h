#pragma once

#include <juce_dsp/juce_dsp.h>
#include <juce_graphics/juce_graphics.h>

#include <array>
#include <optional>
#include <vector>

namespace ambiro
{

/** The filter shapes a band of the six-band equaliser can take. The values are
    stored in the type parameters, so their order never changes.
*/
enum class FilterType
{
    noFilter = 0,
    highPass,
    firstOrderHighPass,
    lowShelf,
    bandPass,
    allPass,
    firstOrderAllPass,
    notch,
    peak,
    highShelf,
    firstOrderLowPass,
    lowPass
};

constexpr int filterTypeCount = 12;

/** Untranslated display names of the filter types, in FilterType order. */
juce::StringArray getFilterTypeNames();

/** One band's settings as last applied, with its response at the analysis frequencies. */
struct EqBand
{
    juce::String name;
    juce::Colour colour;
    int type = 0;
    float frequency = 1000.0f;
    float quality = 0.707f;
    float gain = 1.0f;
    bool active = true;
    std::vector<double> magnitudes;
};

constexpr int equaliserBandCount = 6;

/** The untranslated word that names band `index` in its parameter ids, or "unknown". */
juce::String getBandIdWord (int index);

/** The six bands the equaliser starts with (names translated). */
std::vector<EqBand> makeDefaultBands();

/** The limits of a band gain (and of a gain read from the state tree): +-24 dB. */
constexpr float maxBandGain = 15.848932f;
constexpr float minBandGain = 1.0f / maxBandGain;

/** A gain read from outside (the state tree) as a usable band gain: anything
    that is not a positive finite number becomes unity, the rest is held to
    +-24 dB, because zero or negative gains give no usable peak or shelf filter.
*/
float sanitiseBandGain (const juce::var& value);

/** A second-order section in the framework's normalised layout: b0, b1, b2, a1, a2.
    First-order shapes are stored with b2 = a2 = 0, so that every band keeps one
    filter order and the audio thread never has to resize a filter's state.
*/
using BiquadCoefficients = std::array<float, 5>;

constexpr BiquadCoefficients passThroughBiquad { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f };

/** The coefficients of one band's filter at a sample rate. */
struct BandResponse
{
    BiquadCoefficients coefficients;
    std::vector<double> magnitudes;
};

/** Designs a band's filter at `sampleRate` and evaluates its magnitude at the
    given frequencies. Returns nothing for a type outside the known range.
*/
std::optional<BandResponse> designBand (const EqBand& band, double sampleRate, const std::vector<double>& frequencies);

} // namespace ambiro
