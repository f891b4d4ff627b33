#pragma once

#include "ui/settings/KeyMapAlertWindow.h"
#include "ui/settings/SettingsViewBase.h"
#include "ui/toolkit/AnimatedTextButton.h"
#include "ui/toolkit/FixedComboBox.h"

namespace ambiro
{

/** The General settings page's components (ViewId 2): the shortcut, log-on,
    dark-theme and close-button switches, the two shortcut rows with their
    editors, the language selector, "Restore Defaults" and "Play Tour".
    The two editors are hidden children, each directly after its edit button.
    Message thread only.
*/
class SettingsGeneralView : public SettingsViewBase
{
public:
    explicit SettingsGeneralView (juce::ValueTree tree);
    ~SettingsGeneralView() override;

    void updateLocalisedTexts() override;

    /** The edit button's text for a stored hot key: the keys, marked when the
        system refused them (`TEMP_RefusedHotKeys`).
    */
    void showHotKeyOn (juce::TextButton& button, const juce::Identifier& treeKey, const char* tooltipKey);

    AnimatedTextButton activateButton { "activateButton" };
    AnimatedTextButton startupButton { "startupButton" };
    AnimatedTextButton darkmodeButton { "darkmodeButton" };
    AnimatedTextButton closeOnXButton { "closeOnXButton" };
    juce::Label activateShortcutLabel { "activateShortcutLabel" };
    juce::Label deactivateShortcutLabel { "deactivateShortcutLabel" };
    juce::Label sonarShortcutLabel { "sonarShortcutLabel" };
    juce::Label gameModeShortcutLabel { "gameModeShortcutLabel" };
    juce::Label activateShortcutKeysLabel { "activateShortcutKeysLabel" };
    juce::Label deactivateShortcutKeysLabel { "deactivateShortcutKeysLabel" };
    juce::Label sonarShortcutKeysLabel { "sonarShortcutKeysLabel" };
    juce::Label gameModeShortcutKeysLabel { "gameModeShortcutKeysLabel" };
    juce::Label languageLabel { "languageLabel" };
    FixedComboBox languageSelector { "languageSelector" };
    juce::TextButton applyDefaultSettingsButton { "applyDefaultSettingsButton" };
    juce::TextButton tutorialButton { "tutorialButton" };
    juce::TextButton editSonarKeMappingsButton { "editSonarKeMappingsButton" };
    KeyMapAlertWindow sonarKeyEditor { "Enable & Toggle Sonar Map", this };
    juce::TextButton editGameplayKeyMappingsButton { "editGameplayKeyMappingsButton" };
    KeyMapAlertWindow gameModeKeyEditor { "Change Gameplay Mode", this };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsGeneralView)
};

} // namespace ambiro
