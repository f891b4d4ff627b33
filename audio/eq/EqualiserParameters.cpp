/*
 * Builds the parameter layout of the equaliser and converts its values to display text and back.
 * createLayout makes an output group, then one group per default band, and gives the parameters
 * lambdas that wrap the conversion functions. Text typed by the user has its unit stripped, is
 * parsed strictly, and is turned into a plain value; when that fails, the lambda's current-value
 * source supplies the result. Because the lambdas run long after createLayout has returned, they
 * hold copies of the ids, names and source they need.
 */
#include "audio/eq/EqualiserParameters.h"

#include "audio/eq/EqualiserBand.h"

#include <charconv>
#include <cmath>
#include <optional>

namespace ambiro::EqualiserParameters
{

namespace
{
// Both directions share this floor: gainToText prints nothing lower, and decibelsToGain maps it to
// exactly 0. Silence shown as "-100.0 dB" therefore reads back as 0 and not as 0.00001.
constexpr float silenceDecibels = -100.0f;

/** The whole text as a finite number, or nothing: "12abc" is not 12. The
        parse does not depend on the process locale.
    */
std::optional<double> parseNumber (const juce::String& text)
{
    auto digits = text.trim().toStdString();

    // std::from_chars accepts a leading minus but no leading plus, so "+3" would be refused
    // without this.
    if (! digits.empty() && digits.front() == '+')
        digits.erase (0, 1);

    if (digits.empty())
        return std::nullopt;

    double value = 0.0;
    const auto* end = digits.data() + digits.size();
    const auto result = std::from_chars (digits.data(), end, value);

    // The end pointer check rejects trailing characters. The finite check is needed because
    // from_chars also accepts "inf" and "nan" as valid numbers.
    if (result.ec != std::errc() || result.ptr != end || ! std::isfinite (value))
        return std::nullopt;

    return value;
}

/** Removes `unit` from the end of the trimmed text when it is there. */
bool stripUnit (juce::String& text, const juce::String& unit)
{
    // The comparison is case-sensitive. When the unit is missing the caller's text stays
    // untouched; when it is found, a space before it may remain ("6.0 dB" becomes "6.0 "), which
    // parseNumber trims.
    const auto trimmed = text.trim();

    if (! trimmed.endsWith (unit))
        return false;

    text = trimmed.dropLastCharacters (unit.length());
    return true;
}

float decibelsToGain (double decibels)
{
    // 20 dB gives 10^(20/20) = 10, 0 dB gives 1 and -20 dB gives 0.1.
    return decibels > silenceDecibels ? (float) std::pow (10.0, decibels / 20.0) : 0.0f;
}

/** A linear range whose legal values are whole multiples of `step`, not
        steps counted from `start`: a gain range starting at -24 dB would
        otherwise have no legal value at exactly 0 dB.
    */
juce::NormalisableRange<float> makeLinearRangeOnGrid (float start, float end, float step)
{
    // The third function snaps: with a step of 0.001, 1.2344 rounds to 1234 steps and becomes
    // 1.234. Limiting comes after rounding because the ends need not lie on the grid: for a start
    // of 0.0631, rounding gives 0.063, which is lifted back to 0.0631.
    juce::NormalisableRange<float> range {
        start, end, [] (float low, float high, float proportion) { return low + (high - low) * proportion; },
        [] (float low, float high, float value) { return (value - low) / (high - low); },
        [step] (float low, float high, float value)
        { return juce::jlimit (low, high, std::round (value / step) * step); }
    };
    // The constructor that takes functions leaves the interval at zero, so the step is stored for
    // code that asks the range for it. Snapping itself goes through the function above.
    range.interval = step;
    return range;
}

// With no source installed, unreadable text falls back to 0, which the parameter then treats like
// a typed value.
float currentOr (const CurrentValueSource& source, const juce::String& id)
{
    return source != nullptr ? source (id) : 0.0f;
}

using ValueToText = juce::String (*) (float);
using TextToValue = float (*) (const juce::String&, float);

std::unique_ptr<juce::AudioParameterFloat> makeFloatParameter (const juce::String& id, const juce::String& name,
                                                               const juce::String& label,
                                                               juce::NormalisableRange<float> range, float defaultValue,
                                                               ValueToText toText, TextToValue fromText,
                                                               CurrentValueSource current)
{
    // The id is captured with the source so that the fallback is looked up when text is converted,
    // not when the parameter is built.
    auto attributes = juce::AudioParameterFloatAttributes()
                          .withLabel (juce::translate (label))
                          .withStringFromValueFunction ([toText] (float value, int) { return toText (value); })
                          .withValueFromStringFunction ([id, fromText, current] (const juce::String& text)
                                                        { return fromText (text, currentOr (current, id)); });

    return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 1 }, juce::translate (name), range,
                                                        defaultValue, attributes);
}

std::unique_ptr<juce::AudioProcessorParameterGroup> makeBandGroup (int index, const EqBand& band,
                                                                   const CurrentValueSource& current)
{
    const auto typeId = parameterIdFor (index, typeField);
    const auto frequencyId = parameterIdFor (index, frequencyField);
    const auto qualityId = parameterIdFor (index, qualityField);
    const auto gainId = parameterIdFor (index, gainField);
    const auto activeId = parameterIdFor (index, activeField);

    auto typeNames = getFilterTypeNames();

    // Translated before the lambdas copy the list, so the choices shown, the value texts and the
    // lookup of typed text use the same words.
    for (auto& name : typeNames)
        name = juce::translate (name);

    auto typeAttributes = juce::AudioParameterChoiceAttributes()
                              .withStringFromValueFunction ([typeNames] (int value, int) { return typeNames[value]; })
                              .withValueFromStringFunction (
                                  [typeNames, typeId, current] (const juce::String& text)
                                  {
                                      // indexOf gives -1 for text that matches no type name; the
                                      // band then keeps its current type index.
                                      const auto index = typeNames.indexOf (text);
                                      return index >= 0 ? index : (int) currentOr (current, typeId);
                                  });

    auto type = std::make_unique<juce::AudioParameterChoice> (
        juce::ParameterID { typeId, 1 }, juce::translate ("Filter Type"), typeNames, band.type, typeAttributes);

    auto frequency = makeFloatParameter (frequencyId, "Frequency", "Frequency",
                                         juce::NormalisableRange<float> { 20.0f, 20000.0f, 1.0f }, band.frequency,
                                         frequencyToText, textToFrequency, current);

    auto quality
        = makeFloatParameter (qualityId, "Quality", "Quality", juce::NormalisableRange<float> { 0.1f, 100.0f, 0.1f },
                              band.quality, qualityToText, textToQuality, current);

    auto gain
        = makeFloatParameter (gainId, "Gain", "Band Gain", makeLinearRangeOnGrid (minBandGain, maxBandGain, 0.001f),
                              band.gain, gainToText, textToGain, current);

    // A bool parameter's plain value is a float, so 0.5 separates on from off, as it does in
    // SixBandEqualiser::parameterChanged.
    auto activeAttributes
        = juce::AudioParameterBoolAttributes()
              .withLabel (juce::translate ("Band Active"))
              .withStringFromValueFunction ([] (bool value, int) { return activeToText (value); })
              .withValueFromStringFunction ([activeId, current] (const juce::String& text)
                                            { return textToActive (text, currentOr (current, activeId) >= 0.5f); });

    auto active = std::make_unique<juce::AudioParameterBool> (
        juce::ParameterID { activeId, 1 }, juce::translate ("Active"), band.active, activeAttributes);

    return std::make_unique<juce::AudioProcessorParameterGroup> (
        "band" + juce::String (index), band.name, "|", std::move (type), std::move (frequency), std::move (quality),
        std::move (gain), std::move (active));
}
} // namespace

juce::String parameterIdFor (int bandIndex, const juce::String& field)
{
    return getBandIdWord (bandIndex) + "-" + field;
}

int bandIndexForParameter (const juce::String& parameterId)
{
    // The "-" is part of the comparison so that a word which merely begins another cannot match:
    // "Low-" does not begin "Low Mids-gain".
    for (int i = 0; i < equaliserBandCount; ++i)
        if (parameterId.startsWith (getBandIdWord (i) + "-"))
            return i;

    return -1;
}

juce::String gainToText (float gain)
{
    // The test keeps zero and negative gains away from log10, and NaN fails it too. Tiny gains are
    // raised to the floor: 0.000001 is -120 dB and shows as -100.
    const auto decibels = gain > 0.0f ? juce::jmax (silenceDecibels, 20.0f * std::log10 (gain)) : silenceDecibels;
    return juce::String (decibels, 1) + " dB";
}

float textToGain (const juce::String& text, float currentGain)
{
    auto number = text;
    // The result is ignored because the unit is optional: "6" and "6 dB" both give about 1.995.
    stripUnit (number, "dB");

    if (const auto decibels = parseNumber (number))
        return decibelsToGain (*decibels);

    return currentGain;
}

juce::String frequencyToText (float frequency)
{
    if (frequency < 1000.0f)
        return juce::String (frequency) + " Hz";

    // Two decimals lose detail: 1234 Hz shows as "1.23 kHz", which textToFrequency reads back as
    // 1230.
    return juce::String (frequency / 1000.0f, 2) + " kHz";
}

float textToFrequency (const juce::String& text, float currentFrequency)
{
    auto number = text;
    // "kHz" has to be tried before "Hz", since it ends in "Hz" too: stripping the shorter unit
    // from "2.5 kHz" would leave "2.5 k", which does not parse.
    const auto kilohertz = stripUnit (number, "kHz");

    if (! kilohertz)
        stripUnit (number, "Hz");

    if (const auto value = parseNumber (number))
        return (float) (kilohertz ? *value * 1000.0 : *value);

    return currentFrequency;
}

juce::String qualityToText (float quality)
{
    return juce::String (quality, 1);
}

float textToQuality (const juce::String& text, float currentQuality)
{
    if (const auto value = parseNumber (text))
        return (float) *value;

    return currentQuality;
}

juce::String activeToText (bool active)
{
    return juce::translate (active ? "active" : "bypassed");
}

bool textToActive (const juce::String& text, bool currentActive)
{
    // Only the exact translated words count, so these must stay the same keys that activeToText
    // uses.
    if (text == juce::translate ("active"))
        return true;

    if (text == juce::translate ("bypassed"))
        return false;

    return currentActive;
}

juce::AudioProcessorValueTreeState::ParameterLayout createLayout (CurrentValueSource currentValue)
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    // The output is a linear gain from 0 to 2 shown in decibels, so its top reads "6.0 dB" and its
    // default of 1 reads "0.0 dB".
    auto output
        = makeFloatParameter (outputId, "Output", "Output level", juce::NormalisableRange<float> { 0.0f, 2.0f, 0.01f },
                              1.0f, gainToText, textToGain, currentValue);

    layout.add (std::make_unique<juce::AudioProcessorParameterGroup> ("global", juce::translate ("Globals"), "|",
                                                                      std::move (output)));

    const auto bands = makeDefaultBands();

    // The position in the default list becomes the band index in ids and group names, so
    // reordering that list changes which band an index means.
    for (int i = 0; i < (int) bands.size(); ++i)
        layout.add (makeBandGroup (i, bands[(size_t) i], currentValue));

    return layout;
}

} // namespace ambiro::EqualiserParameters
