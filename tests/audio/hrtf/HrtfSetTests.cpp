/*
 * Checks which impulse responses an HrtfSet hands out for a measurement, level, mode and filter
 * rate. Synthetic sets with known values are built first, then each returned pair is compared with
 * the stored copy for the same filter rate, so a wrong set, distance, ear or length shows up. The
 * parameter tables cover the cuts of the main set and the caps of the additional sets; the
 * remaining tests cover fallbacks, bad indices and the largest distance.
 */
#include "tests/audio/hrtf/HrtfTestSupport.h"

#include <gtest/gtest.h>

namespace ambiro::test
{
namespace
{
struct MainLengthCase
{
    int responseLength;
    std::vector<float> levelLengths;
    int level;
    double filterRate;
    int expectedLength;
    bool expectFade;
};

class MainSetLength : public ::testing::TestWithParam<MainLengthCase>
{
};

TEST_P (MainSetLength, CutsToTheLevelAndFadesLongCuts)
{
    // Measurement 1 is used, not 0, so that a filter taken from the start of the data by mistake
    // would differ.
    const auto& c = GetParam();
    const auto set = makeMainOnlySet (c.responseLength, c.levelLengths);
    const auto pair = set.getMainSetFilter (1, c.level, c.filterRate);

    ASSERT_EQ (pair.getNumSamples(), c.expectedLength);
    ASSERT_EQ (pair.getNumChannels(), 2);

    const auto& source = set.main.atRate (44100.0, c.filterRate);
    const auto last = c.expectedLength - 1;
    const auto unfadedLast = source.left[1][(size_t) last];

    // A fade ends at 1/512 of the response; without one the response is copied as it is.
    if (c.expectFade)
    {
        EXPECT_NEAR (pair.getSample (0, last), unfadedLast / 512.0f, 1.0e-6f);
        // The fade covers the last 512 samples. For a cut to 600, last is 599, so sample 87 is the
        // final one before the fade and must be unchanged.
        EXPECT_FLOAT_EQ (pair.getSample (1, last - 512), source.right[1][(size_t) (last - 512)]);
    }
    else
    {
        EXPECT_FLOAT_EQ (pair.getSample (0, last), unfadedLast);
    }

    EXPECT_FLOAT_EQ (pair.getSample (0, 0), source.left[1][0]);
    EXPECT_FLOAT_EQ (pair.getSample (1, 0), source.right[1][0]);
}

// A fade needs both a real cut and room for it: 1024 to 600 fades, 256 to 200 does not, and an
// uncut 1024 does not either. Scaled lengths are rounded down: 200 * 48000 / 44100 = 217.7 gives
// 217, and 600 gives 653. A negative level acts as level 0.
INSTANTIATE_TEST_SUITE_P (LevelTable, MainSetLength,
                          ::testing::Values (MainLengthCase { 256, { 256, 200, 128 }, 1, 44100.0, 200, false },
                                             MainLengthCase { 256, { 256, 200, 128 }, 2, 44100.0, 128, false },
                                             MainLengthCase { 1024, { 1024, 600 }, 1, 44100.0, 600, true },
                                             MainLengthCase { 1024, { 1024, 600 }, 0, 44100.0, 1024, false },
                                             // Beyond the table: its last entry, not an empty pair.
                                             MainLengthCase { 1024, { 1024, 600 }, 5, 44100.0, 600, true },
                                             MainLengthCase { 1024, { 1024, 600 }, -3, 44100.0, 1024, false },
                                             // No table: the full response at every level.
                                             MainLengthCase { 512, {}, 2, 44100.0, 512, false },
                                             MainLengthCase { 512, {}, 0, 48000.0, 557, false },
                                             // At 48 kHz both the response and the cut grow by 48000/44100.
                                             MainLengthCase { 1024, { 1024, 600 }, 0, 48000.0, 1114, false },
                                             MainLengthCase { 1024, { 1024, 600 }, 1, 48000.0, 653, true },
                                             MainLengthCase { 256, { 256, 200, 128 }, 1, 48000.0, 217, false }));

struct ExtraCase
{
    int mode;
    int level;
    double filterRate;
    int expectedLength;
    int expectedDistance; // -1 for the main set
};

class AdditionalSets : public ::testing::TestWithParam<ExtraCase>
{
};

TEST_P (AdditionalSets, ChooseSetDistanceAndCappedLength)
{
    const auto& c = GetParam();
    auto set = makeMainOnlySet (512, {});
    // The two sets differ in length and number of distances, so a mix-up of the modes changes the
    // result.
    set.nearField = makeDistanceSet (256, 3, 2);
    set.extra = makeDistanceSet (150, 2, 2);

    const auto pair = set.getFilter (1, c.level, c.mode, c.filterRate);

    ASSERT_EQ (pair.getNumSamples(), c.expectedLength);

    const auto& additional = c.mode == 0 ? set.extra : set.nearField;
    const auto& source = c.expectedDistance < 0
                             ? set.main.atRate (44100.0, c.filterRate)
                             : additional.perDistance[(size_t) c.expectedDistance].atRate (44100.0, c.filterRate);

    // The comparison is exact at both ends: a capped response is cut without a fade.
    for (const int t : { 0, c.expectedLength - 1 })
    {
        EXPECT_EQ (pair.getSample (0, t), source.left[1][(size_t) t]);
        EXPECT_EQ (pair.getSample (1, t), source.right[1][(size_t) t]);
    }
}

// The cap is 200 samples at 44.1 kHz and 218 at 48 kHz, one more than the 217 that the main set's
// level table gives for 200. Responses below the cap keep their own length: 150 * 48000 / 44100 =
// 163.3 gives 163.
INSTANTIATE_TEST_SUITE_P (Caps, AdditionalSets,
                          ::testing::Values (ExtraCase { 1, 0, 44100.0, 200, 0 }, // near-field, 256 samples capped
                                             ExtraCase { 1, 1, 48000.0, 218, 1 }, // the 48 kHz copy, capped at 218
                                             ExtraCase { 1, 7, 44100.0, 200, 2 }, // beyond the distances: the last one
                                             ExtraCase { 0, 1, 44100.0, 150, 1 }, // the extra set, shorter than the cap
                                             ExtraCase { 0, 0, 48000.0, 163, 0 }, // 150 at 48 kHz
                                             ExtraCase { 2, 0, 44100.0, 512, -1 })); // the main set

TEST (AdditionalSets, MissingSetsFallBackToTheMainSet)
{
    const auto set = makeMainOnlySet (300, {});

    for (const int mode : { 0, 1, 2 })
        EXPECT_EQ (set.getFilter (0, 1, mode, 44100.0).getNumSamples(), 300) << "mode " << mode;

    // Asked directly, a missing set gives a pair without channels; the fallback to the main set
    // happens in getFilter.
    EXPECT_EQ (set.getExtraSetFilter (0, 0, 1, 44100.0).getNumChannels(), 0);
    EXPECT_EQ (set.getExtraSetFilter (0, 0, 5, 44100.0).getNumChannels(), 0);
}

TEST (HrtfSetFilters, MeasurementsOutsideTheSetGiveEmptyPairs)
{
    auto set = makeMainOnlySet (64, {});
    set.nearField = makeDistanceSet (64, 1, 2);

    // Both sets hold measurements 0 and 1, so 2 is the first index past the end.
    for (const int measurement : { -1, 2, 1000 })
    {
        EXPECT_EQ (set.getFilter (measurement, 0, 2, 44100.0).getNumSamples(), 0);
        EXPECT_EQ (set.getFilter (measurement, 0, 1, 44100.0).getNumSamples(), 0);
    }
}

TEST (HrtfSetFilters, MaxDistanceFollowsTheLevelTable)
{
    // Tables with fewer than three entries still give 3; with five entries the table size decides.
    EXPECT_EQ (makeMainOnlySet (8, {}).getMaxDistance(), 3);
    EXPECT_EQ (makeMainOnlySet (8, { 8 }).getMaxDistance(), 3);
    EXPECT_EQ (makeMainOnlySet (8, { 8, 7, 6, 5, 4 }).getMaxDistance(), 5);
}
} // namespace
} // namespace ambiro::test
