/*
 * Carries the General page's choices to the state tree and the current user's settings, and keeps
 * the controls in step with the tree. Most switches follow one path: a click writes a property,
 * and valueTreePropertyChanged sets the control from it without a notification. Launch at log-on
 * differs because the truth lies in the autostart store: the store is changed first, the key is
 * written after success, and the switch is set from what the store reports. Shortcuts are recorded
 * in the editors and reach the tree through saveShortcut.
 */
#include "ui/settings/SettingsGeneralViewCon.h"

#include "core/Commands.h"
#include "core/DataLogger.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/ViewId.h"

namespace ambiro
{
namespace Keys = StateKeys;

SettingsGeneralViewCon::Services SettingsGeneralViewCon::Services::makeDefault()
{
    Services s;
    static_cast<SettingsPageServices&> (s) = SettingsPageServices::makeDefault();
    // Held by a shared pointer, so copies of the services work on the same store.
    s.autostart = std::make_shared<XdgAutostartStore>();
    s.getExecutablePath = []
    { return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName(); };
    return s;
}

SettingsGeneralViewCon::SettingsGeneralViewCon (juce::ValueTree stateTree, Services servicesToUse)
    : SettingsGeneralView (std::move (stateTree)), services (std::move (servicesToUse))
{
    updatesAlertIcon.setVisible (false);
    tree.addListener (this);
    attachSettingsFrameActions (*this, settingsGeneralView, services);

    // The framework calls a button's state-change callback on hover and press
    // too: the write below changes nothing then.
    activateButton.onStateChange = [this]
    {
        setTreeAndUserProperty (tree, Keys::GlobalHotkeys, Keys::global_hotkeys,
                                activateButton.getToggleState() ? 1 : 0);
    };
    startupButton.onClick = [this] { startupClicked(); };
    darkmodeButton.onClick = [this]
    { setTreeAndUserProperty (tree, Keys::UITheme, Keys::ui_theme, darkmodeButton.getToggleState() ? 1 : 0); };
    closeOnXButton.onClick = [this]
    { setTreeAndUserProperty (tree, Keys::CloseOnX, Keys::close_on_x, closeOnXButton.getToggleState() ? 1 : 0); };
    languageSelector.onChange = [this]
    {
        // An id of 0 means that no item is selected, and then the stored language is kept.
        if (const auto id = languageSelector.getSelectedId(); id > 0)
            tree.setProperty (Keys::UILanguage, id, nullptr);
    };
    applyDefaultSettingsButton.onClick = [this]
    {
        if (services.invokeCommand)
            services.invokeCommand (CommandIds::ApplyDefaultSettings);
    };
    tutorialButton.onClick = [this] { playTour(); };
    editSonarKeMappingsButton.onClick = [this] { sonarKeyEditor.showForEditing(); };
    editGameplayKeyMappingsButton.onClick = [this] { gameModeKeyEditor.showForEditing(); };
    sonarKeyEditor.saveButton.onClick = [this]
    { saveShortcut (sonarKeyEditor, Keys::SonarHotKey, Keys::sonar_hot_key); };
    gameModeKeyEditor.saveButton.onClick = [this]
    { saveShortcut (gameModeKeyEditor, Keys::GameModeHotKey, Keys::game_mode_hot_key); };

    // Replaying LaunchOnStart does more than set a switch: it enables or disables autostart to
    // match the stored value, so building the page can touch the store. The shortcuts are absent
    // because the base constructor has already put them on their buttons.
    for (const auto& key : { Keys::GlobalHotkeys, Keys::CloseOnX, Keys::LaunchOnStart, Keys::UILanguage, Keys::UITheme })
        valueTreePropertyChanged (tree, key);
}

SettingsGeneralViewCon::~SettingsGeneralViewCon()
{
    tree.removeListener (this);
}

void SettingsGeneralViewCon::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key)
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (followFrameKey (key))
        return;

    if (key == Keys::GlobalHotkeys)
    {
        // A missing value counts as on here, whereas a missing CloseOnX counts as off.
        activateButton.setToggleState ((int) tree.getProperty (Keys::GlobalHotkeys, 1) != 0, juce::dontSendNotification);
    }
    else if (key == Keys::CloseOnX)
    {
        closeOnXButton.setToggleState ((int) tree.getProperty (Keys::CloseOnX, 0) != 0, juce::dontSendNotification);
    }
    else if (key == Keys::LaunchOnStart)
    {
        // The result can be ignored because the refresh below asks the store for the actual state,
        // which also covers a failure.
        applyLaunchOnStart (tree.getProperty (Keys::LaunchOnStart, false));
        // The switch shows what will happen at log-on, not only what was asked.
        refreshLaunchOnStartButton();
    }
    else if (key == Keys::Visible)
    {
        refreshLaunchOnStartButton();
    }
    else if (key == Keys::UILanguage)
    {
        // The notification is delivered after this handler has returned. onChange then writes the
        // id the tree already holds, which causes no further change.
        languageSelector.setSelectedId (tree.getProperty (Keys::UILanguage, 0), juce::sendNotificationAsync);
    }
    else if (key == Keys::UITheme)
    {
        darkmodeButton.setToggleState ((int) tree.getProperty (Keys::UITheme, 0) == 1, juce::dontSendNotification);
    }
    else if (key == Keys::CurrentUser)
    {
        // Texts are set before the layout because the edit buttons change their width with their
        // text.
        updateLocalisedTexts();
        resized();
    }
    else if (key == Keys::ViewState)
    {
        // Leaving or changing the page hides both editors without saving what was recorded.
        sonarKeyEditor.setVisible (false);
        gameModeKeyEditor.setVisible (false);
    }
    else if (key == Keys::SonarHotKey || key == Keys::GameModeHotKey || key == Keys::TEMP_RefusedHotKeys)
    {
        // The refused list can concern either shortcut, so both buttons are updated whichever of
        // the three keys changed.
        showHotKeyOn (editSonarKeMappingsButton, Keys::SonarHotKey, "SG_EDIT_KEY_MAPPINGS_SONAR_BUTTON");
        showHotKeyOn (editGameplayKeyMappingsButton, Keys::GameModeHotKey, "SG_EDIT_KEY_MAPPINGS_GAMEPLAY_BUTTON");
        resized();
    }
}

void SettingsGeneralViewCon::visibilityChanged()
{
    if (! isVisible())
        return;

    // No branch above handles this key; it is passed to followFrameKey, which is tried first.
    valueTreePropertyChanged (tree, Keys::DriverUpdateMessage);
    // The autostart state lives outside the tree and can change without a notification, so it is
    // read again each time the page is shown.
    refreshLaunchOnStartButton();
}

void SettingsGeneralViewCon::refreshLaunchOnStartButton()
{
    // Without a store the switch shows off.
    const auto shown = services.autostart != nullptr && services.autostart->willLaunchAtLogOn();
    startupButton.setToggleState (shown, juce::dontSendNotification);
}

void SettingsGeneralViewCon::playTour()
{
    // The flag is set before the view changes, so the home view finds it already in place.
    tree.setProperty (Keys::ShowHomeViewTutorial, true, nullptr);
    changeViewState (tree, homeView);
}

void SettingsGeneralViewCon::saveShortcut (KeyMapAlertWindow& editor, const juce::Identifier& treeKey,
                                           const juce::Identifier& userKey)
{
    // Saving with nothing recorded leaves the stored shortcut alone and just closes the editor.
    if (editor.hasRecordingToSave())
    {
        setTreeAndUserProperty (tree, treeKey, userKey, editor.getRecordedCombination());
        updateLocalisedTexts();
        resized();
    }

    editor.setVisible (false);
}

void SettingsGeneralViewCon::startupClicked()
{
    const auto on = startupButton.getToggleState();

    // The store is tried before the key is written. If enabling fails, the switch that has just
    // flipped to on goes back to off, is then checked against the store, and the key keeps its old
    // value.
    if (! applyLaunchOnStart (on))
    {
        // Nothing changed on disk: the switch and the key stay as they were.
        startupButton.setToggleState (! on, juce::dontSendNotification);
        refreshLaunchOnStartButton();
        return;
    }

    // When this changes the key, the LaunchOnStart branch calls applyLaunchOnStart again with the
    // same value. One click can therefore run the store operation twice, so enabling and disabling
    // must both be repeatable.
    setTreeAndUserProperty (tree, Keys::LaunchOnStart, Keys::launch_on_start, on);
}

bool SettingsGeneralViewCon::applyLaunchOnStart (bool on)
{
    // A missing store counts as a failure, but is not logged.
    if (services.autostart == nullptr)
        return false;

    // The executable path is looked up just for enabling; without a path function an empty string
    // is passed on.
    const auto result = on ? services.autostart->enable (services.getExecutablePath ? services.getExecutablePath()
                                                                                     : juce::String())
                           : services.autostart->disable();

    // Failures are logged here for both callers, the click and the tree change, so neither has to
    // report the error itself.
    if (result.failed())
        writeLogLine ("Launch on Startup", juce::String (on ? "enabling" : "disabling") + " failed: "
                                               + result.getErrorMessage());

    return result.wasOk();
}

} // namespace ambiro
