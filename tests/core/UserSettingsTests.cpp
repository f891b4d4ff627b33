/*
 * Checks how settings travel between the state tree and the per-user records stored in it, along
 * with the default window positions, the display-edge test and the listening-mode cycle. Init
 * fills gaps in the records, applying copies the current user's record into the tree, and
 * resetting writes defaults to both. Several tests preset values that differ from the expected
 * ones, so that a skipped write shows. The positions depend on the display rectangle passed in,
 * and the modes on two HRTF flags in the tree.
 */
#include "core/ListeningModes.h"
#include "core/StartValues.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/UserSettings.h"

#include <gtest/gtest.h>

namespace ambiro
{
namespace
{
namespace K = StateKeys;

const juce::Rectangle<int> area { 0, 0, 1920, 1040 };

// The records start as empty objects, so a field found later was written by the test or by the
// code under test.
juce::ValueTree makeTree (int numUsers)
{
    juce::ValueTree tree { K::root };
    juce::Array<juce::var> users;

    for (int i = 0; i < numUsers; ++i)
        users.add (juce::var (new juce::DynamicObject()));

    tree.setProperty (K::UserArray, users, nullptr);
    tree.setProperty (K::CurrentUser, 0, nullptr);
    return tree;
}

/** Records the keys whose change the tree announces, in order. */
struct ChangeOrder final : juce::ValueTree::Listener
{
    // A ValueTree keeps its listeners per handle, not in the shared data, so the recorder holds
    // its own copy, registers on that one and unregisters from the same handle.
    explicit ChangeOrder (juce::ValueTree t) : tree (std::move (t)) { tree.addListener (this); }
    ~ChangeOrder() override { tree.removeListener (this); }

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key) override { keys.add (key.toString()); }

    juce::ValueTree tree;
    juce::StringArray keys;
};
} // namespace

TEST (UserSettings, InitFillsOnlyMissingFieldsFromTheTreeOrTheDefaults)
{
    auto tree = makeTree (2);
    // getDynamicObject returns the object the array element refers to, so this changes the record
    // inside the tree. Mode 2 differs from the tree's 1, which shows that init keeps an existing
    // field.
    tree[K::UserArray][0].getDynamicObject()->setProperty (K::game_mode, 2);
    tree[K::UserArray][0].getDynamicObject()->setProperty (K::ui_theme, 0);
    tree.setProperty (K::GameMode, 1, nullptr);
    tree.setProperty (K::DoConvolution, false, nullptr);
    tree.setProperty (K::UITheme, 0, nullptr);
    // The tree does have a value for this key, so its absence from the second record below is not
    // due to a missing source.
    tree.setProperty (K::UsingGenericHRTF, true, nullptr);

    initUserSettings (tree, area);

    const auto first = tree[K::UserArray][0];
    const auto second = tree[K::UserArray][1];
    EXPECT_EQ ((int) first[K::game_mode], 2);  // kept
    EXPECT_EQ ((int) first[K::ui_theme], 0);   // kept
    EXPECT_EQ ((int) second[K::game_mode], 1); // from the tree
    EXPECT_EQ ((int) second[K::ui_theme], 0);  // from the tree, not the default 1
    EXPECT_FALSE ((bool) second[K::do_convolution]);
    EXPECT_EQ (second[K::sonar_hot_key].toString(), "alt + 3"); // default
    EXPECT_EQ ((int) second[K::edge_panel_left_y], 148);        // default from the display
    // The centre of the 1920 wide display is 960, and the window starts 97 left of it: 960 - 97 =
    // 863.
    EXPECT_EQ ((int) second[K::sonar_window_x], 863);
    EXPECT_DOUBLE_EQ ((double) second[K::visualizer_sensitivity], 0.725);

    // Which HRTF catalogue a user listens with is never made up.
    EXPECT_FALSE (second.hasProperty (K::using_generic_hrtf));
    EXPECT_FALSE (second.hasProperty (K::generic_hrtf_day_counter));

    // The second record began empty, so after init it must hold exactly those table fields that
    // have a default.
    for (const auto& key : getUserSettingKeys())
        EXPECT_EQ (second.hasProperty (key.userKey), key.hasDefault) << key.userKey.toString();
}

TEST (UserSettings, ApplyCurrentWritesTheRecordInItsOrderAndSkipsWhatItLacks)
{
    auto tree = makeTree (1);
    tree.setProperty (K::AmbiroLevel, 1, nullptr);
    tree.setProperty (K::UITheme, 0, nullptr);

    auto* record = getCurrentUserRecord (tree);
    // The theme goes into the record first but must be announced last, so the order cannot come
    // from the record. It also differs from the tree's 0, since an equal value would bring no
    // notification.
    record->setProperty (K::ui_theme, 1);
    record->setProperty (K::game_mode, 2);
    record->setProperty (K::do_convolution, false);
    record->setProperty (K::sonar_window_x, 10);
    record->setProperty (K::generic_hrtf_day_counter, 4);

    ChangeOrder order (tree);
    applyCurrentUserSettings (tree);

    EXPECT_EQ ((int) tree[K::GameMode], 2);
    EXPECT_EQ ((int) tree[K::GameModeSonar], 2); // both modes from game_mode
    EXPECT_FALSE ((bool) tree[K::DoConvolution]);
    EXPECT_EQ ((int) tree[K::AmbiroLevel], 1); // the record has no value for it: left alone
    EXPECT_EQ ((int) tree[K::GenericHRTFdayCounter], 4);

    // Listeners see the settings in the fixed order, the theme last.
    EXPECT_EQ (order.keys.joinIntoString (","),
               "DoConvolution,GameMode,GameModeSonar,SonarWindowX,GenericHRTFdayCounter,UITheme");

    juce::ValueTree noUsers { K::root };
    applyCurrentUserSettings (noUsers);
    EXPECT_EQ (noUsers.getNumProperties(), 0);
}

TEST (UserSettings, DefaultsResetPreferencesButKeepFactsAndOtherPanelEdges)
{
    auto tree = makeTree (1);
    auto* record = getCurrentUserRecord (tree);
    record->setProperty (K::using_generic_hrtf, true);
    record->setProperty (K::disable_bad_ht_calibration_alert, true);
    tree.setProperty (K::EdgePanelLeftX, 77, nullptr);
    tree.setProperty (K::SurroundType, 2, nullptr);
    tree.setProperty (K::HTCameraName, "cam", nullptr);
    tree.setProperty (K::SonarHotKey, "alt + 9", nullptr);
    // With this flag mode 0 is available, so the reset can choose it; the next test clears the
    // flag and gets another mode.
    tree.setProperty (K::TEMP_HRTFhasCFIR, true, nullptr);
    tree.setProperty (K::GameMode, 1, nullptr);

    const juce::Rectangle<int> second { 1920, 0, 1280, 1024 };
    applyDefaultSettings (tree, second, { area, second });

    struct Written
    {
        const juce::Identifier& treeKey;
        const juce::Identifier& userKey;
        juce::var value;
    };

    // cx = 1920 + 640 = 2560; the Sonar window at its medium size.
    const Written written[] = {
        { K::EdgePanelTopX, K::edge_panel_top_x, 2435 },
        { K::EdgePanelTopY, K::edge_panel_top_y, 0 },
        { K::SonarWindowX, K::sonar_window_x, 2463 },
        { K::SonarWindowY, K::sonar_window_y, 20 },
        { K::DoConvolution, K::do_convolution, true },
        { K::GameMode, K::game_mode, 0 },
        { K::UITheme, K::ui_theme, 1 },
        { K::SonarWindowSize, K::sonar_window_size, 1 },
        { K::VisualizerSensitivity, K::visualizer_sensitivity, 0.725 },
        { K::SonarHotKey, K::sonar_hot_key, "alt + 3" },
        { K::GameModeHotKey, K::game_mode_hot_key, "alt + 4" },
    };

    for (const auto& w : written)
    {
        // Each of these defaults has to reach both places. The record pointer dates from before
        // the reset, so it reads the same object, updated in place.
        EXPECT_EQ (tree[w.treeKey], w.value) << w.treeKey.toString();
        EXPECT_EQ (record->getProperty (w.userKey), w.value) << w.userKey.toString();
    }

    EXPECT_EQ ((int) tree[K::GameModeSonar], 0);
    EXPECT_EQ ((int) tree[K::SurroundType], 8);
    EXPECT_EQ (tree[K::HTCameraName].toString(), "");
    EXPECT_FALSE ((bool) record->getProperty (K::disable_bad_ht_calibration_alert));
    EXPECT_TRUE ((bool) record->getProperty (K::using_generic_hrtf)); // not a preference
    EXPECT_EQ ((int) tree[K::EdgePanelLeftX], 77);                  // not touched
    EXPECT_FALSE (record->hasProperty (K::edge_panel_left_x));
    EXPECT_FALSE ((bool) tree[K::PanelDisplayEdgeIsCommon]); // side by side: no shared edge
}

TEST (UserSettings, DefaultModeIsOneTheHrtfOffers)
{
    auto tree = makeTree (1);
    // Without the flag mode 0 is ruled out, and awaken is the mode that needs no flag, so it
    // becomes the default in tree and record alike.
    tree.setProperty (K::TEMP_HRTFhasCFIR, false, nullptr);
    tree.setProperty (K::GameMode, 1, nullptr);

    applyDefaultSettings (tree, area, { area });

    EXPECT_EQ ((int) tree[K::GameMode], ListeningModes::awaken);
    EXPECT_EQ ((int) getCurrentUserRecord (tree)->getProperty (K::game_mode), ListeningModes::awaken);
}

TEST (UserSettings, PanelDisplayEdgeIsCommon)
{
    using R = juce::Rectangle<int>;

    struct Case
    {
        std::vector<R> others;
        bool common;
    };

    const Case cases[] = {
        { {}, false },                                     // one display
        { { area }, false },                               // the same centre: the same display
        { { R (1920, 0, 1280, 1024) }, false },            // beside it, nothing shared
        { { R (300, -1080, 1920, 1080) }, true },          // above it: its bottom is this top
        { { R (0, 1040, 1280, 1024) }, true },             // below it, the same left edge
        { { R (1920, 0, 1280, 1024), R (-800, 0, 800, 600) }, false },
    };

    for (const auto& c : cases)
    {
        // The list holds the display itself as well, so the function has to tell it apart from its
        // neighbours; otherwise its own edges would count as shared and the first case would be
        // true.
        juce::Array<R> all { area };

        for (const auto& other : c.others)
            all.add (other);

        EXPECT_EQ (isPanelDisplayEdgeCommon (area, all), c.common) << all.size();
    }
}

TEST (UserSettings, RecordValuesOutsideTheirRangeAreNotApplied)
{
    auto tree = makeTree (1);
    // The tree's level and hot key are what the rejected record values fall back to.
    // VisualizerSensitivity has no tree value, so its rejected field is removed from the record
    // instead.
    tree.setProperty (K::AmbiroLevel, 1, nullptr);
    tree.setProperty (K::SonarHotKey, "alt + 3", nullptr);

    auto* record = getCurrentUserRecord (tree);
    record->setProperty (K::ambiro_level, 2147483647);
    record->setProperty (K::sonar_hot_key, juce::String::repeatedString ("x", 100 * 1024));
    // This is still a finite double, so a check for infinity alone would let it through.
    record->setProperty (K::visualizer_sensitivity, 1.0e308);
    record->setProperty (K::game_mode, 1);

    applyCurrentUserSettings (tree);

    // In range: applied. Outside: the tree keeps its value and the record takes it over.
    EXPECT_EQ ((int) tree[K::GameMode], 1);
    EXPECT_EQ ((int) tree[K::AmbiroLevel], 1);
    EXPECT_EQ ((int) record->getProperty (K::ambiro_level), 1);
    EXPECT_EQ (tree[K::SonarHotKey].toString(), "alt + 3");
    EXPECT_EQ (record->getProperty (K::sonar_hot_key).toString(), "alt + 3");
    EXPECT_FALSE (tree.hasProperty (K::VisualizerSensitivity));
    EXPECT_FALSE (record->hasProperty (K::visualizer_sensitivity)); // init fills it again
}

TEST (UserSettings, OneRuleForTheDefaultSonarPosition)
{
    const juce::Rectangle<int> display { 100, 50, 1920, 1040 }; // cx 1060

    struct Case
    {
        int size, side, x;
    };

    // x is the centre minus half the side, rounded down, minus 10: for side 175 that is 1060 - 87
    // - 10 = 963. y is the display's top plus 20, so 50 + 20 = 70. Size 7 gets the same values as
    // size 1.
    const Case cases[] = {
        { 0, 125, 1060 - 72 },
        { 1, 175, 1060 - 97 },
        { 2, 225, 1060 - 122 },
        { 7, 175, 1060 - 97 },
    };

    for (const auto& c : cases)
    {
        EXPECT_EQ (getSonarWindowSide (c.size), c.side);
        EXPECT_EQ (getDefaultSonarWindowPosition (display, c.size), juce::Point<int> (c.x, 70)) << c.size;
    }

    // Start-up places it by the same rule, for the saved size.
    juce::ValueTree state { K::root };
    juce::ValueTree loaded { K::root };
    loaded.setProperty (K::SonarWindowSize, 2, nullptr);
    // The loaded tree has a size but no position, so both coordinates must be computed: size 2
    // gives x = 1060 - 122 = 938.
    applyStartValues (state, loaded, display);
    EXPECT_EQ ((int) state[K::SonarWindowX], 1060 - 122);
    EXPECT_EQ ((int) state[K::SonarWindowY], 70);
}

TEST (ListeningModes, AvailabilityAndTheCycle)
{
    struct Case
    {
        bool cfir, nfir;
        int mode, next;
    };

    // The cycle runs 1, 0, 2 and skips what the HRTF lacks; 2 is always there.
    const Case cases[] = {
        { true, true, 1, 0 },   { true, true, 0, 2 },   { true, true, 2, 1 },
        { false, true, 1, 2 },  { false, true, 2, 1 },  { false, true, 0, 2 },
        { true, false, 2, 0 },  { true, false, 0, 2 },  { true, false, 1, 0 },
        { false, false, 2, 2 }, { false, false, 0, 2 }, { false, false, 1, 2 },
        { true, true, 5, 5 },   { true, true, -1, -1 },
    };

    for (const auto& c : cases)
    {
        juce::ValueTree state { K::root };
        state.setProperty (K::TEMP_HRTFhasCFIR, c.cfir, nullptr);
        state.setProperty (K::TEMP_HRTFhasNFIR, c.nfir, nullptr);

        // The search starts from the given mode's place in the cycle, even when that mode is
        // unavailable: with neither flag, 0 leads to 2, and 2 comes round to itself. With only
        // nfir, 1 passes over 0 to 2. The numbers outside the cycle, 5 and -1, come back
        // unchanged.
        EXPECT_EQ (getNextListeningMode (state, c.mode), c.next)
            << "cfir " << c.cfir << " nfir " << c.nfir << " mode " << c.mode;
        EXPECT_EQ (isListeningModeAvailable (state, ListeningModes::ambiro), c.cfir);
        EXPECT_EQ (isListeningModeAvailable (state, ListeningModes::closeCombat), c.nfir);
        EXPECT_TRUE (isListeningModeAvailable (state, ListeningModes::awaken));
        EXPECT_FALSE (isListeningModeAvailable (state, 3));
    }

    // A tree that knows nothing of the HRTF offers the main set only.
    EXPECT_EQ (getNextListeningMode (juce::ValueTree { K::root }, 1), 2);
}

} // namespace ambiro
