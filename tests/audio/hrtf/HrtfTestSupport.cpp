/*
 * Builds the inputs that the HRTF tests share: file locations, a state tree and small synthetic
 * sets. The sets get their samples from one formula and pass through splitAndResampleIRs, so tests
 * can compare filters with stored copies for a filter rate. Static initialisation also names the
 * SOFA checker program.
 */
#include "tests/audio/hrtf/HrtfTestSupport.h"

#include "audio/hrtf/SofaChecker.h"
#include "audio/hrtf/SofaReader.h"
#include "core/StateKeys.h"
#include "tests/support/TestEnvironment.h"

namespace ambiro::test
{
namespace
{
// The test program is built away from the program's folder: it names the checker.
const bool checkerChosen = []
{
    SofaChecker::setProgram (juce::File (AMBIRO_SOFA_CHECKER));
    return true;
}();
} // namespace

juce::File getSofaChecker()
{
    // checkerChosen exists only for the side effect of its initialiser; this use keeps it from
    // being reported as unused.
    juce::ignoreUnused (checkerChosen);
    return juce::File (AMBIRO_SOFA_CHECKER);
}

juce::File getMitSofaFile()
{
    return juce::File ("/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa");
}

juce::File getSofaFixture (const juce::String& name)
{
    return getFixtureFolder().getChildFile ("sofa").getChildFile (name);
}

juce::ValueTree makeHrtfState (int gameMode, int level)
{
    juce::ValueTree tree ("root");
    // Both game mode keys get the same value, so the mode does not depend on which one is read.
    tree.setProperty (StateKeys::GameMode, gameMode, nullptr);
    tree.setProperty (StateKeys::GameModeSonar, gameMode, nullptr);
    tree.setProperty (StateKeys::AmbiroLevel, level, nullptr);
    return tree;
}

// Response r = 2 * m + ear starts at r * length. Measurement 1, right ear, sample 1 is (1 + 1 +
// 0.5) / 2 = 1.25.
std::vector<float> makeInterleavedResponses (int length, int measurements)
{
    std::vector<float> values;

    for (int m = 0; m < measurements; ++m)
        for (int ear = 0; ear < 2; ++ear)
            for (int t = 0; t < length; ++t)
                values.push_back ((1.0f + (float) m + 0.5f * (float) ear) / (1.0f + (float) t));

    return values;
}

HrtfSet makeMainOnlySet (int length, std::vector<float> levelLengths)
{
    HrtfSet set;
    set.fileRate = 44100.0;
    set.numSamples = length;
    set.numReceivers = 2;
    set.numMeasurements = 2;
    // The entries alternate between the two measurements, so each is a valid index below
    // numMeasurements.
    set.directionMeasurements = { 0, 1, 0, 1, 0, 1, 0 };
    const auto values = makeInterleavedResponses (length, 2);
    splitAndResampleIRs (values.data(), length, 2, 44100.0, set.main);
    set.levelLengths = std::move (levelLengths);
    return set;
}

HrtfDistanceSet makeDistanceSet (int length, int distances, int measurements)
{
    HrtfDistanceSet set;
    set.perDistance.resize ((size_t) distances);

    for (int d = 0; d < distances; ++d)
    {
        auto values = makeInterleavedResponses (length, measurements);

        // r * length is the first sample of response r, with two responses per measurement.
        // Distance index 1 therefore starts with 20 in both ears; the later samples stay the same
        // at each distance.
        for (int r = 0; r < 2 * measurements; ++r)
            values[(size_t) (r * length)] = 10.0f * (float) (d + 1);

        set.distances.push_back (0.5f * (float) (d + 1));
        splitAndResampleIRs (values.data(), length, measurements, 44100.0, set.perDistance[(size_t) d]);
    }

    return set;
}

} // namespace ambiro::test
