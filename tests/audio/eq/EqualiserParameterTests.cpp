/*
 * Checks how the equaliser's settings are named, shown as text and read back, first through plain
 * functions alone and then through the parameters of a live equaliser. The function tests walk
 * tables and stream the input into the failure message, so a broken row can be found. The reading
 * functions take the current value as second argument and hand it back when the text makes no
 * sense. The fixture tests look parameters up by string id, so they rest on the id scheme checked
 * first.
 */
#include "audio/eq/EqualiserParameters.h"
#include "audio/eq/SixBandEqualiser.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ambiro
{
namespace
{

namespace P = EqualiserParameters;

// The word must match up to the dash, case included. "Low Mids-gain" has to give 2 although it
// also begins with "Low", and "Lowest-frequency" has to give 0 for the same reason. An unknown
// word, or a band word with no dash after it, gives -1.
TEST (EqualiserParameterIds, MapToTheBandWhoseWordBeginsTheId)
{
    const struct
    {
        const char* id;
        int band;
    } cases[] = {
        { "Low Mids-gain", 2 },
        { "Low-gain", 1 },
        { "High-type", 4 },
        { "Lowest-frequency", 0 },
        { "High Mids-active", 3 },
        { "Highest-quality", 5 },
        { "Mid-gain", -1 },
        { "output", -1 },
        { "", -1 },
        { "Low", -1 },
        { "low-gain", -1 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (P::bandIndexForParameter (c.id), c.band) << c.id;
}

TEST (EqualiserParameterIds, AreTheBandWordADashAndTheField)
{
    EXPECT_EQ (P::parameterIdFor (2, "gain"), "Low Mids-gain");
    EXPECT_EQ (P::parameterIdFor (5, "type"), "Highest-type");
    EXPECT_EQ (SixBandEqualiser::bandIdWord (3), "High Mids");
    EXPECT_EQ (SixBandEqualiser::bandIdWord (6), "unknown");
    EXPECT_EQ (SixBandEqualiser::bandIdWord (-1), "unknown");
}

// Decibels are 20 * log10 (gain), so 2.0 gives 6.02 and prints as 6.0. The logarithm is not finite
// at 0 or below, so those rows expect the floor of -100 dB; 1.0e-9 would be -180 dB and lands on
// the same floor.
TEST (EqualiserParameterTexts, GainToText)
{
    const struct
    {
        float gain;
        const char* text;
    } cases[] = {
        { 1.0f, "0.0 dB" },     { 2.0f, "6.0 dB" },       { 0.5f, "-6.0 dB" },       { 0.0f, "-100.0 dB" },
        { -1.0f, "-100.0 dB" }, { 1.0e-9f, "-100.0 dB" }, { 15.848932f, "24.0 dB" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (P::gainToText (c.gain), c.text) << c.gain;
}

// A readable text becomes 10 ^ (dB / 20), so 6 dB gives 1.9952623, and -100 dB or less gives 0.
// Trailing words, a foreign unit, a unit with no number, and numbers that are not finite or
// overflow, such as 1e400, keep the current value.
TEST (EqualiserParameterTexts, TextToGainReadsTheWholeTextAndKeepsTheValueOtherwise)
{
    constexpr float current = 0.25f;
    const struct
    {
        const char* text;
        float gain;
    } cases[] = {
        { "-100 dB", 0.0f },   { "-120 dB", 0.0f },  { "6 dB", 1.9952623f },  { "6", 1.9952623f },
        { "6dB", 1.9952623f }, { " 0.0 dB ", 1.0f }, { "+6 dB", 1.9952623f }, { "-6.0 dB", 0.5011872f },
        { "abc", current },    { "", current },      { "12 Hz", current },    { "6 dB extra", current },
        { "inf dB", current }, { "nan", current },   { "1e400", current },    { "dB", current },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (P::textToGain (c.text, current), c.gain, 1.0e-5f) << c.text;
}

TEST (EqualiserParameterTexts, FrequencyToText)
{
    const struct
    {
        float frequency;
        const char* text;
    } cases[] = {
        { 20.0f, "20 Hz" },      { 250.0f, "250 Hz" },    { 999.0f, "999 Hz" },
        { 1000.0f, "1.00 kHz" }, { 2500.0f, "2.50 kHz" }, { 12000.0f, "12.00 kHz" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (P::frequencyToText (c.frequency), c.text) << c.frequency;
}

// kHz multiplies by 1000, while Hz or no unit leaves the number as it stands. The unit's case
// counts, so "2.5 KHZ" is unreadable and gives the current 123.
TEST (EqualiserParameterTexts, TextToFrequencyStripsAUnitOnlyWhenPresent)
{
    constexpr float current = 123.0f;
    const struct
    {
        const char* text;
        float frequency;
    } cases[] = {
        { "2.5 kHz", 2500.0f },  { "2.5kHz", 2500.0f },  { "440 Hz", 440.0f }, { "440", 440.0f },
        { "1.00 kHz", 1000.0f }, { " 80 Hz ", 80.0f },   { "abc", current },   { "440 dB", current },
        { "kHz", current },      { "2.5 KHZ", current }, { "", current },
    };

    for (const auto& c : cases)
        EXPECT_FLOAT_EQ (P::textToFrequency (c.text, current), c.frequency) << c.text;
}

// Quality has no unit, so a trailing Hz makes the text unreadable. "maybe" is tried with both
// current values, which shows that it keeps the state rather than falling to a fixed one.
TEST (EqualiserParameterTexts, QualityAndActive)
{
    EXPECT_EQ (P::qualityToText (0.707f), "0.7");
    EXPECT_EQ (P::qualityToText (12.34f), "12.3");
    EXPECT_FLOAT_EQ (P::textToQuality ("2.5", 1.0f), 2.5f);
    EXPECT_FLOAT_EQ (P::textToQuality ("2.5 Hz", 1.0f), 1.0f);
    EXPECT_FLOAT_EQ (P::textToQuality ("steep", 1.0f), 1.0f);

    EXPECT_EQ (P::activeToText (true), "active");
    EXPECT_EQ (P::activeToText (false), "bypassed");
    EXPECT_TRUE (P::textToActive ("active", false));
    EXPECT_FALSE (P::textToActive ("bypassed", true));
    EXPECT_TRUE (P::textToActive ("maybe", true));
    EXPECT_FALSE (P::textToActive ("maybe", false));
}

class EqualiserParameterTable : public ::testing::Test
{
protected:
    // Throws on an unknown id, because a reference cannot be null; googletest then reports the
    // test as failed instead of the process crashing.
    juce::RangedAudioParameter& parameter (const juce::String& id)
    {
        auto* p = equaliser.parameterState().getParameter (id);

        if (p == nullptr)
            throw std::runtime_error (("no parameter " + id).toStdString());

        return *p;
    }

    // Reads the value in the parameter's own units, not in the 0 to 1 form. JUCE returns null for
    // an unknown id, so the id must exist.
    float plainValue (const juce::String& id) { return equaliser.parameterState().getRawParameterValue (id)->load(); }

    SixBandEqualiser equaliser;
};

TEST_F (EqualiserParameterTable, HasTheOutputAndFiveParametersPerBandWithTheBandDefaults)
{
    // One output plus six bands of five parameters: 1 + 6 * 5 = 31.
    EXPECT_EQ (equaliser.getParameters().size(), 31);

    const struct
    {
        int type;
        float frequency;
        bool active;
    } defaults[] = {
        { 1, 20.0f, false },   { 3, 250.0f, true },  { 8, 750.0f, true },
        { 8, 1000.0f, false }, { 9, 2000.0f, true }, { 11, 12000.0f, false },
    };

    for (int i = 0; i < 6; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ ((int) plainValue (P::parameterIdFor (i, "type")), defaults[i].type);
        EXPECT_FLOAT_EQ (plainValue (P::parameterIdFor (i, "frequency")), defaults[i].frequency);
        // The quality's 0.1 steps hold 0.707 as 0.7.
        EXPECT_NEAR (plainValue (P::parameterIdFor (i, "quality")), 0.7f, 1.0e-6f);
        EXPECT_FLOAT_EQ (plainValue (P::parameterIdFor (i, "gain")), 1.0f);
        // The flag is held as a float, so 0.5 divides off from on.
        EXPECT_EQ (plainValue (P::parameterIdFor (i, "active")) >= 0.5f, defaults[i].active);
    }

    EXPECT_FLOAT_EQ (plainValue ("output"), 1.0f);

    const auto& gainRange = equaliser.parameterState().getParameterRange ("Low-gain");
    // 15.848932 is 10 ^ (24 / 20), so the range runs from -24 dB to +24 dB.
    EXPECT_NEAR (gainRange.start, 1.0f / 15.848932f, 1.0e-6f);
    EXPECT_NEAR (gainRange.end, 15.848932f, 1.0e-4f);

    const auto& outputRange = equaliser.parameterState().getParameterRange ("output");
    EXPECT_FLOAT_EQ (outputRange.start, 0.0f);
    EXPECT_FLOAT_EQ (outputRange.end, 2.0f);
}

TEST_F (EqualiserParameterTable, NamesLabelsAndGroups)
{
    EXPECT_EQ (parameter ("output").getName (100), "Output");
    EXPECT_EQ (parameter ("output").getLabel(), "Output level");
    EXPECT_EQ (parameter ("Low-type").getName (100), "Filter Type");
    EXPECT_EQ (parameter ("Low-frequency").getLabel(), "Frequency");
    EXPECT_EQ (parameter ("Low-quality").getLabel(), "Quality");
    EXPECT_EQ (parameter ("Low-gain").getName (100), "Gain");
    EXPECT_EQ (parameter ("Low-gain").getLabel(), "Band Gain");
    EXPECT_EQ (parameter ("Low-active").getLabel(), "Band Active");

    // Passing false keeps the search to the top level. The global group comes first, so band i
    // sits at groups[i + 1] and groups[3] is band 2.
    const auto& groups = equaliser.getParameterTree().getSubgroups (false);
    ASSERT_EQ (groups.size(), 7);
    EXPECT_EQ (groups[0]->getID(), "global");
    EXPECT_EQ (groups[0]->getName(), "Globals");
    EXPECT_EQ (groups[3]->getID(), "band2");
    EXPECT_EQ (groups[3]->getName(), "Low Mids");
    EXPECT_EQ (groups[3]->getParameters (false).size(), 5);
}

TEST_F (EqualiserParameterTable, ParametersShowAndReadTheirTexts)
{
    auto& frequency = parameter ("Low Mids-frequency");
    EXPECT_EQ (frequency.getCurrentValueAsText(), "750 Hz");
    // getValueForText returns the 0 to 1 form, so it is converted back to hertz before comparing.
    EXPECT_FLOAT_EQ (frequency.convertFrom0to1 (frequency.getValueForText ("2.5 kHz")), 2500.0f);

    // A text that cannot be read leaves the parameter where it is.
    EXPECT_FLOAT_EQ (frequency.convertFrom0to1 (frequency.getValueForText ("loud")), 750.0f);

    auto& gain = parameter ("Low-gain");
    EXPECT_EQ (gain.getCurrentValueAsText(), "0.0 dB");
    EXPECT_NEAR (gain.convertFrom0to1 (gain.getValueForText ("6 dB")), 1.995f, 1.0e-3f);
    EXPECT_FLOAT_EQ (gain.convertFrom0to1 (gain.getValueForText ("six")), 1.0f);

    // -100 dB reads as a gain of 0, which the range raises to -24 dB.
    EXPECT_NEAR (gain.convertFrom0to1 (gain.getValueForText ("-100 dB")), 1.0f / 15.848932f, 1.0e-4f);

    auto& type = parameter ("High-type");
    EXPECT_EQ (type.getCurrentValueAsText(), "High Shelf");
    EXPECT_EQ ((int) type.convertFrom0to1 (type.getValueForText ("Notch")), 7);
    // An unknown type name keeps the current 9, the High Shelf shown above.
    EXPECT_EQ ((int) type.convertFrom0to1 (type.getValueForText ("Wobble")), 9);

    auto& active = parameter ("Lowest-active");
    EXPECT_EQ (active.getCurrentValueAsText(), "bypassed");
    EXPECT_EQ (active.getValueForText ("active"), 1.0f);
    EXPECT_EQ (active.getValueForText ("on?"), 0.0f);

    EXPECT_EQ (parameter ("Low-quality").getCurrentValueAsText(), "0.7");
}

} // namespace
} // namespace ambiro
