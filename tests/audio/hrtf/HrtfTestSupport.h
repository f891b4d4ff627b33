#pragma once

#include "audio/hrtf/HRTFManager.h"
#include "audio/hrtf/HrtfSet.h"

#include <juce_data_structures/juce_data_structures.h>

#include <vector>

namespace ambiro::test
{

/** The measured set that Debian's libmysofa ships (44.1 kHz, 512 samples, 710 measurements). */
juce::File getMitSofaFile();

/** The checker program built with the tests (every HRTF test uses it). */
juce::File getSofaChecker();

/** A file of the SOFA fixture folder. */
juce::File getSofaFixture (const juce::String& name);

/** A state tree with the keys the HRTF code reads. */
juce::ValueTree makeHrtfState (int gameMode = 2, int level = 0);

/** Interleaved (left, right) responses of `length` samples for `measurements`
    measurements; sample t of measurement m, ear e is (1 + m + 0.5 e) / (1 + t).
*/
std::vector<float> makeInterleavedResponses (int length, int measurements);

/** A set with only a main set (44.1 kHz) and the given level table. */
HrtfSet makeMainOnlySet (int length, std::vector<float> levelLengths);

/** An additional set with `distances` distance sets of `length`-sample responses
    whose first sample encodes the distance: 10 (d + 1).
*/
HrtfDistanceSet makeDistanceSet (int length, int distances, int measurements);

} // namespace ambiro::test
