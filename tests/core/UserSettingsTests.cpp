#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/UserSettings.h"

#include <gtest/gtest.h>

namespace ambiro
{
namespace
{
const juce::Rectangle<int> area { 0, 0, 1920, 1040 };

juce::ValueTree makeTree (int numUsers)
{
    juce::ValueTree tree { StateKeys::root };
    juce::Array<juce::var> users;

    for (int i = 0; i < numUsers; ++i)
        users.add (juce::var (new juce::DynamicObject()));

    tree.setProperty (StateKeys::UserArray, users, nullptr);
    tree.setProperty (StateKeys::CurrentUser, 0, nullptr);
    return tree;
}
} // namespace

TEST (UserSettings, InitFillsOnlyMissingFieldsFromTheTreeOrTheDefaults)
{
    auto tree = makeTree (2);
    tree[StateKeys::UserArray][0].getDynamicObject()->setProperty (StateKeys::game_mode, 2);
    tree.setProperty (StateKeys::GameMode, 1, nullptr);
    tree.setProperty (StateKeys::DoConvolution, false, nullptr);

    initUserSettings (tree, area);

    const auto first = tree[StateKeys::UserArray][0];
    const auto second = tree[StateKeys::UserArray][1];
    EXPECT_EQ ((int) first[StateKeys::game_mode], 2);  // kept
    EXPECT_EQ ((int) second[StateKeys::game_mode], 1); // from the tree
    EXPECT_FALSE ((bool) second[StateKeys::do_convolution]);
    EXPECT_EQ (second[StateKeys::sonar_hot_key].toString(), "alt + 3"); // default
    EXPECT_EQ ((int) second[StateKeys::edge_panel_left_y], 148);        // default from the display
    EXPECT_DOUBLE_EQ ((double) second[StateKeys::visualizer_sensitivity], 0.725);

    for (const auto& key : getUserSettingKeys())
        EXPECT_TRUE (second.hasProperty (key.userKey)) << key.userKey.toString();
}

TEST (UserSettings, ApplyCurrentAndDefaults)
{
    auto tree = makeTree (1);
    auto* record = getCurrentUserRecord (tree);
    record->setProperty (StateKeys::game_mode, 2);
    record->setProperty (StateKeys::do_convolution, false);
    record->setProperty (StateKeys::using_generic_hrtf, true);

    applyCurrentUserSettings (tree);
    EXPECT_EQ ((int) tree[StateKeys::GameMode], 2);
    EXPECT_FALSE ((bool) tree[StateKeys::DoConvolution]);
    EXPECT_FALSE (tree.hasProperty (StateKeys::AmbiroLevel)); // the record has no value for it

    applyDefaultSettings (tree, area);
    EXPECT_EQ ((int) tree[StateKeys::GameMode], 0);
    EXPECT_EQ ((int) record->getProperty (StateKeys::game_mode), 0);
    EXPECT_TRUE ((bool) record->getProperty (StateKeys::do_convolution));
    EXPECT_EQ ((int) record->getProperty (StateKeys::sonar_window_x), 863);
    EXPECT_TRUE ((bool) record->getProperty (StateKeys::using_generic_hrtf)); // not a preference

    juce::ValueTree noUsers { StateKeys::root };
    applyCurrentUserSettings (noUsers);
    EXPECT_EQ (noUsers.getNumProperties(), 0);
}

TEST (UserSettings, RecordValuesOutsideTheirRangeAreNotApplied)
{
    auto tree = makeTree (1);
    tree.setProperty (StateKeys::AmbiroLevel, 1, nullptr);
    tree.setProperty (StateKeys::SonarHotKey, "alt + 3", nullptr);

    auto* record = getCurrentUserRecord (tree);
    record->setProperty (StateKeys::ambiro_level, 2147483647);
    record->setProperty (StateKeys::sonar_hot_key, juce::String::repeatedString ("x", 100 * 1024));
    record->setProperty (StateKeys::visualizer_sensitivity, 1.0e308);
    record->setProperty (StateKeys::game_mode, 1);

    applyCurrentUserSettings (tree);

    // In range: applied. Outside: the tree keeps its value and the record takes it over.
    EXPECT_EQ ((int) tree[StateKeys::GameMode], 1);
    EXPECT_EQ ((int) tree[StateKeys::AmbiroLevel], 1);
    EXPECT_EQ ((int) record->getProperty (StateKeys::ambiro_level), 1);
    EXPECT_EQ (tree[StateKeys::SonarHotKey].toString(), "alt + 3");
    EXPECT_EQ (record->getProperty (StateKeys::sonar_hot_key).toString(), "alt + 3");
    EXPECT_FALSE (tree.hasProperty (StateKeys::VisualizerSensitivity));
    EXPECT_FALSE (record->hasProperty (StateKeys::visualizer_sensitivity)); // init fills it again
}

} // namespace ambiro
