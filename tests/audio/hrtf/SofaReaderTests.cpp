/*
 * Tests how SOFA files become HrtfSet objects: which measurement serves each speaker direction,
 * how additional sets are split by distance, how copies at other rates and per-ear delays come
 * out, and which files are refused. Most generated fixtures carry a code in their first samples
 * that names the set, distance, measurement and ear, so a mixed-up index shows as a wrong value.
 * Nearest measurements in the real set are compared with libmysofa's own lookup. Files are loaded
 * through a helper that reports the reader's reason when a load fails.
 */
#include "tests/audio/hrtf/HrtfTestSupport.h"

#include "audio/hrtf/SofaReader.h"

#include <gtest/gtest.h>
#include <mysofa.h>

#include <cmath>
#include <complex>
#include <cstring>

// libmysofa 1.3 leaks the attributes of a file it refuses (its loader's error
// path frees the record but not what hangs off it): a few hundred bytes per
// refused file, which the rejection tests provoke on purpose.
extern "C" const char* __lsan_default_suppressions();
// LeakSanitizer looks this function up by its exact name, hence the C linkage. In builds without
// it, nothing calls the function.
extern "C" const char* __lsan_default_suppressions()
{
    // Matches by module name, so it covers leaks whose allocation stack passes through the library
    // and leaves the tests' own leaks visible.
    return "leak:libmysofa.so\n";
}

namespace ambiro::test
{
namespace
{
// Built once from a temporary manager and kept as a copy. The order of this list is the order of
// the measurement indices that the tests compare.
const std::vector<SpeakerPosition>& directions()
{
    static const auto list = HRTFManager().getSpeakerDirections();
    return list;
}

// Can return null after recording the failure, so callers that go on to use the set assert on it
// first.
std::unique_ptr<HrtfSet> load (const juce::File& file)
{
    juce::String reason;
    auto set = loadHrtfSetFromFile (file, directions(), reason);
    EXPECT_TRUE (set != nullptr) << file.getFileName() << ": " << reason;
    return set;
}

// How the fixture generator marks each response (set 0 main, 1 near-field, 2 extra).
float fixtureCode (int set, int distance, int measurement, int ear)
{
    // Each index has its own decimal place: set 1, distance 2, measurement 3, right ear gives 0.5
    // + 0.1 + 0.02 + 0.003 + 0.0001 = 0.6231. This stays unambiguous while the indices are below
    // 10.
    return (float) (0.5 + 0.1 * set + 0.01 * distance + 0.001 * measurement + 0.0001 * ear);
}

// The fixture measures at 0, 30, 90, 150, 180, 210, 270 and 330 degrees.
const std::vector<int> fixtureDirectionMeasurements { 1, 7, 0, 2, 6, 3, 5 };

/** The nearest measurements as libmysofa's own lookup finds them. */
std::vector<int> libraryLookup (const juce::File& file)
{
    int error = 0;
    auto* hrtf = mysofa_load (file.getFullPathName().toRawUTF8(), &error);
    EXPECT_NE (hrtf, nullptr);
    // Must come before the lookup is built, which expects Cartesian positions. The query points
    // below are converted the same way.
    mysofa_tocartesian (hrtf);
    auto* lookup = mysofa_lookup_init (hrtf);
    std::vector<int> result;

    for (const auto& d : directions())
    {
        float point[3] = { d.azimuth, d.elevation, d.distance };
        mysofa_s2c (point);
        result.push_back (mysofa_lookup (lookup, point));
    }

    mysofa_lookup_free (lookup);
    mysofa_free (hrtf);
    return result;
}

TEST (SofaReading, MeasuredSetHasNoAdditionalSetsAndFullLengthFilters)
{
    const auto set = load (getMitSofaFile());
    ASSERT_NE (set, nullptr);

    EXPECT_EQ (set->fileRate, 44100.0);
    EXPECT_EQ (set->numSamples, 512);
    EXPECT_EQ (set->numMeasurements, 710);
    EXPECT_FALSE (set->nearField.isPresent());
    EXPECT_FALSE (set->extra.isPresent());
    EXPECT_TRUE (set->levelLengths.empty());
    // A set without a table of level lengths still reports a maximum distance of 3.
    EXPECT_EQ (set->getMaxDistance(), 3);
    EXPECT_EQ (set->directionMeasurements, libraryLookup (getMitSofaFile()));

    // Stored responses are handed out as they are, at every level.
    for (const int level : { 0, 2, 9 })
    {
        // Level 9 lies beyond the reported maximum of 3 and must still give the full response.
        EXPECT_EQ (set->getFilter (5, level, 2, 44100.0).getNumSamples(), 512);
        // 512 * 48000 / 44100 is about 557.3, which gives 557 samples.
        EXPECT_EQ (set->getFilter (5, level, 0, 48000.0).getNumSamples(), 557);
    }

    // The 48 kHz copy keeps the response's summed gain.
    const auto& original = set->main.stored.left[100];
    const auto& copy = set->main.at48000.left[100];
    ASSERT_EQ (copy.size(), 557u);
    double sum44 = 0.0, sum48 = 0.0, magnitude = 0.0;

    for (auto v : original)
        sum44 += v, magnitude += std::abs (v);

    for (auto v : copy)
        sum48 += v;

    // The sum of a response is its gain at zero frequency. The tolerance follows the sum of
    // absolute values because positive and negative samples cancel, which can leave the plain sum
    // close to zero.
    EXPECT_NEAR (sum48, sum44, 1.0e-3 * magnitude);
}

TEST (SofaReading, FixtureSplitsEverySetPerDistance)
{
    const auto set = load (getSofaFixture ("full.sofa"));
    ASSERT_NE (set, nullptr);

    EXPECT_EQ (set->directionMeasurements, fixtureDirectionMeasurements);
    EXPECT_EQ (set->levelLengths, (std::vector<float> { 256, 200, 128 }));
    EXPECT_EQ (set->main.at48000.left.front().size(), 278u);

    // Ties each additional set to its number in the response code, its count of distances and its
    // response length, so one loop can check both.
    struct Expected
    {
        const HrtfDistanceSet* distanceSet;
        int setCode, distances, length;
    };

    for (const auto& e : { Expected { &set->nearField, 1, 3, 224 }, Expected { &set->extra, 2, 2, 64 } })
    {
        ASSERT_TRUE (e.distanceSet->isPresent());
        // Fatal, because the loop below indexes by the expected count.
        ASSERT_EQ ((int) e.distanceSet->perDistance.size(), e.distances);

        for (int d = 0; d < e.distances; ++d)
        {
            const auto& stored = e.distanceSet->perDistance[(size_t) d].stored;
            ASSERT_EQ (stored.getNumMeasurements(), 8);

            for (int m = 0; m < 8; ++m)
            {
                const auto& left = stored.left[(size_t) m];
                const auto& right = stored.right[(size_t) m];
                ASSERT_EQ ((int) left.size(), e.length);
                EXPECT_FLOAT_EQ (left[0], fixtureCode (e.setCode, d, m, 0));
                // The half-height sample moves with the distance: for distance 2 it is at sample
                // 3. A response filed under the wrong distance therefore fails on position as well
                // as on value.
                EXPECT_FLOAT_EQ (left[(size_t) (1 + d)], fixtureCode (e.setCode, d, m, 0) / 2);
                EXPECT_FLOAT_EQ (right[0], fixtureCode (e.setCode, d, m, 1));
            }
        }
    }

    for (int m = 0; m < 8; ++m)
    {
        // The main set is stored once and not per distance, so its codes use set 0 and distance 0.
        EXPECT_FLOAT_EQ (set->main.stored.left[(size_t) m][0], fixtureCode (0, 0, m, 0));
        EXPECT_FLOAT_EQ (set->main.stored.right[(size_t) m][0], fixtureCode (0, 0, m, 1));
    }
}

TEST (SofaReading, LevelTablesPositionsAndRates)
{
    const auto five = load (getSofaFixture ("five_levels_cartesian_48k.sofa"));
    ASSERT_NE (five, nullptr);
    EXPECT_EQ (five->getMaxDistance(), 5);
    EXPECT_EQ (five->fileRate, 48000.0);
    // Cartesian positions are used as they are.
    EXPECT_EQ (five->directionMeasurements, fixtureDirectionMeasurements);
    // Copies come from the file's own rate.
    EXPECT_TRUE (five->main.at48000.isEmpty());
    // 32 samples at 48 kHz become 32 * 44100 / 48000 = 29.4, which gives 29.
    EXPECT_EQ (five->main.at44100.left.front().size(), 29u);
    EXPECT_EQ (five->getMainSetFilter (0, 0, 48000.0).getNumSamples(), 32);

    const auto one = load (getSofaFixture ("one_level_empty_units.sofa"));
    ASSERT_NE (one, nullptr);
    EXPECT_EQ (one->getMaxDistance(), 3);
    EXPECT_EQ (one->directionMeasurements, fixtureDirectionMeasurements);
}

TEST (SofaReading, AttributesWithoutValueArePatched)
{
    juce::MemoryBlock data;
    ASSERT_TRUE (getSofaFixture ("one_level_empty_units.sofa").loadFileAsData (data));
    int error = 0;
    const auto record = readSofaHrtf (data, error);
    ASSERT_NE (record, nullptr);

    // Walks the attribute list anew at each call, so it shows the state before and after patching.
    // A missing attribute and one without a value give different texts, so a failure tells which
    // it was.
    const auto units = [&]
    {
        for (auto* a = record->get().SourcePosition.attributes; a != nullptr; a = a->next)
            if (std::strcmp (a->name, "Units") == 0)
                return juce::String (a->value != nullptr ? a->value : "(none)");

        return juce::String ("(missing)");
    };

    EXPECT_EQ (units(), "");
    patchSofaAttributes (*record);
    // One unit per coordinate: azimuth, elevation and distance.
    EXPECT_EQ (units(), "degree, degree, metre");
}

TEST (SofaReading, RejectsFilesThatCannotBeUsed)
{
    for (const auto* name :
         { "bad_conventions.sofa", "missing_dimension.sofa", "three_receivers.sofa", "short_ir.sofa", "not_hdf5.sofa",
           "does_not_exist.sofa", "negative_delay.sofa", "long_delay.sofa", "delay_count_mismatch.sofa" })
    {
        // Declared inside the loop, so a reason left by the previous file cannot pass for this
        // one's.
        juce::String reason;
        EXPECT_EQ (loadHrtfSetFromFile (getSofaFixture (name), directions(), reason), nullptr) << name;
        EXPECT_TRUE (reason.isNotEmpty()) << name;
    }

    juce::String reason;
    EXPECT_EQ (loadHrtfSetFromFile (getSofaFixture (""), directions(), reason), nullptr);
    int error = 0;
    // Having no data at all must end in a null record as well.
    EXPECT_EQ (readSofaHrtf ({}, error), nullptr);
}

/** The delay of a response against another of the same shape, from their
    phases at a low frequency (in samples).
*/
double phaseDelay (const float* later, const float* earlier, int length, double cyclesPerSample)
{
    // The phase of a single Fourier component, summed directly at the given frequency.
    const auto phase = [&] (const float* x)
    {
        std::complex<double> sum;

        for (int t = 0; t < length; ++t)
            sum += (double) x[t] * std::polar (1.0, -2.0 * juce::MathConstants<double>::pi * cyclesPerSample * t);

        return std::arg (sum);
    };

    // A delay of D samples lowers the phase by 2 * pi * f * D, so the difference divided by 2 * pi
    // * f gives D. At 500 / 44100 cycles per sample, 2.5 samples are about 0.18 radians. The
    // result holds only while the phases do not wrap around pi.
    return (phase (earlier) - phase (later)) / (2.0 * juce::MathConstants<double>::pi * cyclesPerSample);
}

TEST (SofaReading, DelaysMoveEachEar)
{
    // Whole samples per measurement and ear: a shift, nothing else.
    const auto whole = load (getSofaFixture ("delays_48k.sofa"));
    ASSERT_NE (whole, nullptr);
    // One delay for each of 8 measurements and 2 ears.
    ASSERT_EQ (whole->delays.size(), 16u);
    const auto pair = whole->getMainSetFilter (3, 0, 48000.0);
    // Measurement 3 has delays 3 and 13. Both channels grow by the larger one, so the later ear
    // keeps its full 32 samples.
    ASSERT_EQ (pair.getNumSamples(), 32 + 13);
    EXPECT_FLOAT_EQ (pair.getSample (0, 3), fixtureCode (0, 0, 3, 0));
    EXPECT_FLOAT_EQ (pair.getSample (1, 13), fixtureCode (0, 0, 3, 1));
    EXPECT_FLOAT_EQ (pair.getSample (1, 14), fixtureCode (0, 0, 3, 1) / 2);
    // Exactly zero before the onset: a whole-sample delay must not smear the response.
    EXPECT_EQ (pair.getMagnitude (1, 0, 13), 0.0f);

    // One delay per ear for every measurement, with a fraction: every
    // response also comes later by the filter's first half, the right ear
    // 2.5 samples after the left.
    const auto fractional = load (getSofaFixture ("fractional_delay.sofa"));
    ASSERT_NE (fractional, nullptr);

    for (const int measurement : { 0, 5 })
    {
        const auto delayed = fractional->getMainSetFilter (measurement, 0, 44100.0);
        // The left ear keeps its exact code with pure zeros before it, so it is only shifted. The
        // fraction falls on the right ear alone.
        EXPECT_FLOAT_EQ (delayed.getSample (0, 15), fixtureCode (0, 0, measurement, 0));
        EXPECT_EQ (delayed.getMagnitude (0, 0, 15), 0.0f);

        const auto* left = delayed.getReadPointer (0);
        const auto* right = delayed.getReadPointer (1);
        EXPECT_NEAR (phaseDelay (right, left, delayed.getNumSamples(), 500.0 / 44100.0), 2.5, 0.01);

        // The filter passes low frequencies at unit gain.
        double sum = 0.0;

        for (int t = 0; t < delayed.getNumSamples(); ++t)
            sum += right[t];

        // A response is its code followed by half of it, so it sums to 1.5 times the code: for
        // measurement 5 and the right ear, 1.5 * 0.5051 = 0.75765.
        EXPECT_NEAR (sum, 1.5 * fixtureCode (0, 0, measurement, 1), 1.0e-4);
    }

    // Files without delays hand out their responses untouched.
    EXPECT_TRUE (load (getSofaFixture ("plain.sofa"))->delays.empty());
}

TEST (SofaReading, InconsistentAdditionalSetsCountAsAbsent)
{
    // The last name is the control: a file with no additional sets must look the same to callers
    // as one whose additional set was dropped.
    for (const auto* name : { "near_count_mismatch.sofa", "near_flagged_empty.sofa", "plain.sofa" })
    {
        const auto set = load (getSofaFixture (name));
        ASSERT_NE (set, nullptr) << name;
        EXPECT_FALSE (set->nearField.isPresent()) << name;
        // Checked besides isPresent, so that a dropped set leaves no distances behind.
        EXPECT_TRUE (set->nearField.distances.empty()) << name;
        EXPECT_FALSE (set->extra.isPresent()) << name;
        // Filters still come from the main set.
        EXPECT_EQ (set->getFilter (0, 0, 1, 44100.0).getNumSamples(), 32) << name;
    }
}
} // namespace
} // namespace ambiro::test
