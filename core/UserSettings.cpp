#include "core/UserSettings.h"

#include "core/DataLogger.h"
#include "core/SavedValueRanges.h"
#include "core/StartValues.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"

namespace ambiro
{

const std::vector<UserSettingKey>& getUserSettingKeys()
{
    using namespace StateKeys;

    static const std::vector<UserSettingKey> keys {
        { DoConvolution, do_convolution },
        { DoHeadTracking, do_head_tracking },
        { AmbiroLevel, ambiro_level },
        { GameMode, game_mode },
        { LaunchOnStart, launch_on_start },
        { CloseOnX, close_on_x },
        { GlobalHotkeys, global_hotkeys },
        { DetectAudioConfig, detect_audio_config },
        { UITheme, ui_theme },
        { UsingGenericHRTF, using_generic_hrtf },
        { EdgePanelShow, edge_panel_show },
        { EdgePanelColor, edge_panel_color },
        { EdgePanelLocation, edge_panel_location },
        { EdgePanelTopX, edge_panel_top_x },
        { EdgePanelTopY, edge_panel_top_y },
        { EdgePanelRightX, edge_panel_right_x },
        { EdgePanelRightY, edge_panel_right_y },
        { EdgePanelLeftX, edge_panel_left_x },
        { EdgePanelLeftY, edge_panel_left_y },
        { EdgePanelBottomX, edge_panel_bottom_x },
        { EdgePanelBottomY, edge_panel_bottom_y },
        { SonarWindowSize, sonar_window_size },
        { VisualizerSensitivity, visualizer_sensitivity },
        { SonarWindowTransparency, sonar_window_transparency },
        { SonarWindowX, sonar_window_x },
        { SonarWindowY, sonar_window_y },
        { UseDefaultSonarLocation, use_default_sonar_location },
        { EnableSonar, enable_sonar },
        { SonarHotKey, sonar_hot_key },
        { GameModeHotKey, game_mode_hot_key },
    };

    return keys;
}

juce::var getUserSettingDefault (const UserSettingKey& setting, juce::Rectangle<int> userArea)
{
    if (auto value = getDefaultStartValue (setting.treeKey); ! value.isVoid())
        return value;

    // The positions depend on the display: compute them as start-up does.
    juce::ValueTree positions { StateKeys::root };
    applyDisplayPositions (positions, {}, userArea);
    return positions.getProperty (setting.treeKey);
}

void initUserSettings (juce::ValueTree state, juce::Rectangle<int> userArea)
{
    const auto* users = state.getProperty (StateKeys::UserArray).getArray();

    if (users == nullptr)
        return;

    for (const auto& user : *users)
    {
        auto* record = user.getDynamicObject();

        if (record == nullptr)
            continue;

        for (const auto& setting : getUserSettingKeys())
            if (! record->hasProperty (setting.userKey))
                record->setProperty (setting.userKey, state.hasProperty (setting.treeKey)
                                                          ? state.getProperty (setting.treeKey)
                                                          : getUserSettingDefault (setting, userArea));
    }
}

void applyCurrentUserSettings (juce::ValueTree state)
{
    auto* record = getCurrentUserRecord (state);

    if (record == nullptr)
        return;

    // Copy the values first: a listener reacting to one key may replace the record.
    std::vector<std::pair<juce::Identifier, juce::var>> values;

    for (const auto& setting : getUserSettingKeys())
    {
        if (! record->hasProperty (setting.userKey))
            continue;

        const auto value = record->getProperty (setting.userKey);

        if (isWithinSavedRange (setting.treeKey, value))
        {
            values.emplace_back (setting.treeKey, value);
            continue;
        }

        // The record came from the state file too: a value outside the
        // setting's range is not used, and the record takes the tree's value
        // so that it is not saved back.
        writeLogLine ("Saved value out of range",
                      setting.userKey.toString() + " = " + describeSavedValue (value) + "; the current value is kept");

        if (state.hasProperty (setting.treeKey))
            record->setProperty (setting.userKey, state.getProperty (setting.treeKey));
        else
            record->removeProperty (setting.userKey);
    }

    for (const auto& [key, value] : values)
        state.setProperty (key, value, nullptr);
}

void applyDefaultSettings (juce::ValueTree state, juce::Rectangle<int> userArea)
{
    for (const auto& setting : getUserSettingKeys())
    {
        // Which catalogue a user listens with is not a preference to reset.
        if (setting.treeKey == StateKeys::UsingGenericHRTF)
            continue;

        setTreeAndUserProperty (state, setting.treeKey, setting.userKey, getUserSettingDefault (setting, userArea));
    }
}

} // namespace ambiro
