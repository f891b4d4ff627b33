#pragma once

#include <juce_core/juce_core.h>

namespace ambiro::test
{

/** Runs a command with an argument vector (no shell) and returns its
    standard output; an empty text when it failed or ran past the time-out.
*/
juce::String runCommand (const juce::StringArray& arguments, int timeoutMs = 5000);

/** Runs pactl with the arguments against the test's private server. */
juce::String pactl (const juce::StringArray& arguments);

/** Loads a null sink and returns its module index (-1 on failure). */
int loadNullSink (const juce::String& name, const juce::String& description, int channels,
                  const juce::String& extraProperties = {});

/** The marked 8-channel null sink that stands for the virtual device. */
int loadMarkedVirtualSink (const juce::String& name);

/** A property of a sink as "pactl list sinks" prints it (for example
    "Mute" or "Volume"); empty when the sink is unknown.
*/
juce::String getSinkField (const juce::String& sinkName, const juce::String& field);

/** The names of every sink. */
juce::StringArray listSinkNames();

juce::String getDefaultSinkName();

/** Starts a new daemon on the socket that the test wrapper's daemon used
    (after that one was killed). It runs until the test program ends (or the
    next replacement starts).
*/
bool startReplacementServer();

} // namespace ambiro::test
