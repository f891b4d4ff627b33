#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>

namespace ambiro
{

/** Parameter ids of the six-band equaliser and the texts its parameters show
    and accept.

    Every text-to-value conversion takes the parameter's current value and gives
    it back for a text it cannot read, so a typo in a text box never resets a
    band to the bottom of its range.
*/
namespace EqualiserParameters
{
inline const juce::String outputId { "output" };

inline const juce::String typeField { "type" };
inline const juce::String frequencyField { "frequency" };
inline const juce::String qualityField { "quality" };
inline const juce::String gainField { "gain" };
inline const juce::String activeField { "active" };

/** The band's id word, "-" and the field word, e.g. "Low Mids-gain". */
juce::String parameterIdFor (int bandIndex, const juce::String& field);

/** The first band whose id word followed by "-" begins `parameterId`, or -1. */
int bandIndexForParameter (const juce::String& parameterId);

/** "6.0 dB" for 2.0; "-100.0 dB" for zero, negative and very small gains. */
juce::String gainToText (float gain);

/** A level in dB (with or without " dB") as a linear gain; -100 dB and below give 0. */
float textToGain (const juce::String& text, float currentGain);

/** "250 Hz" below 1 kHz, "2.50 kHz" from 1 kHz on. */
juce::String frequencyToText (float frequency);

/** Reads "2.5 kHz", "440 Hz" and a plain "440" (taken as Hz). */
float textToFrequency (const juce::String& text, float currentFrequency);

/** The quality with one decimal. */
juce::String qualityToText (float quality);

float textToQuality (const juce::String& text, float currentQuality);

/** The translated "active" or "bypassed". */
juce::String activeToText (bool active);

bool textToActive (const juce::String& text, bool currentActive);

/** Gives the current plain (not normalised) value of a parameter by id. The
        text conversions call it, so it must stay valid as long as the parameters.
    */
using CurrentValueSource = std::function<float (const juce::String& parameterId)>;

/** The output parameter and, per band, its type, frequency, quality, gain
        and active parameters, grouped as "global" and "band0" to "band5".
    */
juce::AudioProcessorValueTreeState::ParameterLayout createLayout (CurrentValueSource currentValue);
} // namespace EqualiserParameters

} // namespace ambiro
