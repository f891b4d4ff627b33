/*
 * Moves per-user settings between the state tree, which the running program reads, and the user
 * records, which keep each user's values. One table pairs the tree keys with the record fields and
 * drives two of the directions: initUserSettings fills gaps in the records from the tree or the
 * defaults, and applyCurrentUserSettings copies the current record into the tree after a range
 * check. applyDefaultSettings does not use the table; it writes its own list of values, so a new
 * setting has to be added in both places if it is to be reset too.
 */
#include "core/UserSettings.h"

#include "core/DataLogger.h"
#include "core/ListeningModes.h"
#include "core/SavedValueRanges.h"
#include "core/StartValues.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/SurroundLayout.h"

namespace ambiro
{

const std::vector<UserSettingKey>& getUserSettingKeys()
{
    using namespace StateKeys;

    // Each entry holds references to its two identifiers, not copies, so those must outlive this
    // static list. A third value of false marks a setting without a default.
    static const std::vector<UserSettingKey> keys {
        { DoConvolution, do_convolution },
        { DoHeadTracking, do_head_tracking },
        { GameMode, game_mode },
        { GameModeSonar, game_mode },
        { AmbiroLevel, ambiro_level },
        { LaunchOnStart, launch_on_start },
        { CloseOnX, close_on_x },
        { GlobalHotkeys, global_hotkeys },
        { EnableSonar, enable_sonar },
        { DetectAudioConfig, detect_audio_config },

        { EdgePanelShow, edge_panel_show },
        { EdgePanelLocation, edge_panel_location },
        { EdgePanelColor, edge_panel_color },
        { SonarWindowSize, sonar_window_size },
        { VisualizerSensitivity, visualizer_sensitivity },
        { SonarWindowTransparency, sonar_window_transparency },

        { EdgePanelTopX, edge_panel_top_x },
        { EdgePanelTopY, edge_panel_top_y },
        { EdgePanelBottomX, edge_panel_bottom_x },
        { EdgePanelBottomY, edge_panel_bottom_y },
        { EdgePanelLeftX, edge_panel_left_x },
        { EdgePanelLeftY, edge_panel_left_y },
        { EdgePanelRightX, edge_panel_right_x },
        { EdgePanelRightY, edge_panel_right_y },
        { SonarWindowX, sonar_window_x },
        { SonarWindowY, sonar_window_y },
        { UseDefaultSonarLocation, use_default_sonar_location },

        { UsingGenericHRTF, using_generic_hrtf, false },
        { GenericHRTFdayCounter, generic_hrtf_day_counter, false },
        { SonarHotKey, sonar_hot_key },
        { GameModeHotKey, game_mode_hot_key },
        { UITheme, ui_theme },
    };

    return keys;
}

juce::var getUserSettingDefault (const UserSettingKey& setting, juce::Rectangle<int> userArea, int sonarWindowSize)
{
    if (! setting.hasDefault)
        return {};

    // Fixed start values come first; only a setting that has none falls through to the position
    // calculation.
    if (auto value = getDefaultStartValue (setting.treeKey); ! value.isVoid())
        return value;

    // The positions depend on the display: computed as start-up does.
    juce::ValueTree positions { StateKeys::root };
    // The size goes in before the positions are computed, because the Sonar window's place is
    // worked out for it. This is a scratch tree, so no listener of the real state hears of it.
    positions.setProperty (StateKeys::SonarWindowSize, sonarWindowSize, nullptr);
    applyDisplayPositions (positions, {}, userArea);
    return positions.getProperty (setting.treeKey);
}

bool isPanelDisplayEdgeCommon (juce::Rectangle<int> userArea, const juce::Array<juce::Rectangle<int>>& allUserAreas)
{
    for (const auto& other : allUserAreas)
    {
        // The list may contain the display itself. It is recognised by its centre, since its own
        // left edge would otherwise match at once.
        if (other.getCentre() == userArea.getCentre())
            continue;

        // For an area at (0, 0) sized 1920 x 1040, a display at (1920, 0) sized 1920 x 1080 gives
        // false: its left edge is 1920 and its bottom 1080. One at (300, -1080) with the same size
        // ends at 0, where this area begins, and gives true.
        if (other.getX() == userArea.getX() || other.getBottom() == userArea.getY())
            return true;
    }

    return false;
}

void initUserSettings (juce::ValueTree state, juce::Rectangle<int> mainUserArea)
{
    const auto* users = state.getProperty (StateKeys::UserArray).getArray();

    if (users == nullptr)
        return;

    // Read once for all users; 1 stands in when the tree has no size yet.
    const int sonarWindowSize = state.getProperty (StateKeys::SonarWindowSize, 1);

    for (const auto& user : *users)
    {
        auto* record = user.getDynamicObject();

        if (record == nullptr)
            continue;

        for (const auto& setting : getUserSettingKeys())
        {
            // Presence counts, not the value: a stored false or 0 is kept. `GameMode` comes before
            // `GameModeSonar` in the table, so it fills `game_mode` and the second entry finds the
            // field present.
            if (! setting.hasDefault || record->hasProperty (setting.userKey))
                continue;

            record->setProperty (setting.userKey, state.hasProperty (setting.treeKey)
                                                      ? state.getProperty (setting.treeKey)
                                                      : getUserSettingDefault (setting, mainUserArea, sonarWindowSize));
        }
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

        // The range belongs to the tree key, so a field shared by two keys is checked once for
        // each.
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

        // The repair takes effect within this same loop. If `game_mode` is rejected for `GameMode`
        // while the tree holds 2, the record becomes 2, and the later `GameModeSonar` entry reads
        // that 2 instead of the rejected value. With nothing in the tree the field is removed, and
        // the later entry skips it.
        if (state.hasProperty (setting.treeKey))
            record->setProperty (setting.userKey, state.getProperty (setting.treeKey));
        else
            record->removeProperty (setting.userKey);
    }

    // The record is not touched from here on, so listeners may replace it while the values are
    // written in table order.
    for (const auto& [key, value] : values)
        state.setProperty (key, value, nullptr);
}

void applyDefaultSettings (juce::ValueTree state, juce::Rectangle<int> userArea,
                           const juce::Array<juce::Rectangle<int>>& allUserAreas)
{
    using namespace StateKeys;

    // Written before the positions, so a listener reacting to a new panel position already finds
    // the flag for this display.
    state.setProperty (PanelDisplayEdgeIsCommon, isPanelDisplayEdgeCommon (userArea, allUserAreas), nullptr);

    const int cx = userArea.getX() + userArea.getWidth() / 2;
    // The size passed here must stay equal to the `SonarWindowSize` set below, or the window's
    // default place would be computed for another size.
    const auto sonar = getDefaultSonarWindowPosition (userArea, 1);
    const auto mode = isListeningModeAvailable (state, ListeningModes::ambiro) ? ListeningModes::ambiro
                                                                                : ListeningModes::awaken;

    const auto set = [&state] (const juce::Identifier& treeKey, const juce::Identifier& userKey, juce::var value)
    { setTreeAndUserProperty (state, treeKey, userKey, value); };

    // For an area starting at x = 1920 and 1920 wide, cx is 2880 and the panel's x becomes 2755.
    set (EdgePanelTopX, edge_panel_top_x, cx - 125);
    set (EdgePanelTopY, edge_panel_top_y, userArea.getY());
    set (SonarWindowX, sonar_window_x, sonar.x);
    set (SonarWindowY, sonar_window_y, sonar.y);
    set (DoConvolution, do_convolution, true);
    set (DoHeadTracking, do_head_tracking, false);
    set (EnableSonar, enable_sonar, false);
    set (GameMode, game_mode, mode);
    // Tree only, because `GameModeSonar` has no field of its own: the line above already stored
    // the mode in `game_mode`.
    state.setProperty (GameModeSonar, mode, nullptr);
    set (LaunchOnStart, launch_on_start, true);
    set (CloseOnX, close_on_x, false);
    set (GlobalHotkeys, global_hotkeys, true);
    set (UITheme, ui_theme, 1);
    set (DetectAudioConfig, detect_audio_config, true);
    set (AmbiroLevel, ambiro_level, 0);
    set (EdgePanelShow, edge_panel_show, true);
    set (EdgePanelLocation, edge_panel_location, 0);
    set (EdgePanelColor, edge_panel_color, 8);
    set (SonarWindowSize, sonar_window_size, 1);
    set (VisualizerSensitivity, visualizer_sensitivity, 0.725);
    set (SonarWindowTransparency, sonar_window_transparency, 0.379);
    set (UseDefaultSonarLocation, use_default_sonar_location, true);
    set (SonarHotKey, sonar_hot_key, juce::String (StateDefaults::sonarHotKey));
    set (GameModeHotKey, game_mode_hot_key, juce::String (StateDefaults::gameModeHotKey));

    state.setProperty (SurroundType, surround71Layout, nullptr);
    state.setProperty (HTCameraIndex, -1, nullptr);
    // With an empty name no camera is chosen: saveCameraCalibration then stores nothing and
    // loadCameraCalibration returns zeros. Calibrations already in the record stay.
    state.setProperty (HTCameraName, juce::String(), nullptr);
    state.setProperty (FlipHTCameraPreview, false, nullptr);
    state.setProperty (ScalingFactor, 1.0, nullptr);
    state.setProperty (AspectRatioFactor, -1.0, nullptr);
    state.setProperty (SelectedTutorialIdx, 0, nullptr);

    // This flag is not in the settings table, so it is written to the record directly, and only
    // when there is a current user.
    if (auto* record = getCurrentUserRecord (state))
        record->setProperty (disable_bad_ht_calibration_alert, false);
}

} // namespace ambiro
