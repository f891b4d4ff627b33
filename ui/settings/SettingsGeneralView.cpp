/*
 * Builds the General page's switches, labels, language list and shortcut editors, and fills in
 * everything that depends on the language. updateLocalisedTexts runs once from the constructor and
 * again whenever SettingsGeneralViewCon calls for it, so it has to work on an empty language list
 * as well as a filled one. It ends with showHotKeyOn, which reads the stored shortcuts from the
 * tree and puts them on the two edit buttons. Reactions to clicks are attached by the controller,
 * apart from the switches flipping themselves.
 */
#include "ui/settings/SettingsGeneralView.h"

#include "core/Localisation.h"
#include "core/StateKeys.h"

namespace ambiro
{
namespace Keys = StateKeys;

SettingsGeneralView::SettingsGeneralView (juce::ValueTree stateTree) : SettingsViewBase (std::move (stateTree))
{
    // These buttons flip before their click handlers run, so the controller can store
    // getToggleState directly.
    for (auto* toggle : { &activateButton, &startupButton, &darkmodeButton, &closeOnXButton })
        toggle->setClickingTogglesState (true);

    updateLocalisedTexts();

    for (auto* component : std::initializer_list<juce::Component*> {
             &activateButton, &startupButton, &darkmodeButton, &closeOnXButton, &activateShortcutLabel,
             &deactivateShortcutLabel, &sonarShortcutLabel, &gameModeShortcutLabel, &activateShortcutKeysLabel,
             &deactivateShortcutKeysLabel, &sonarShortcutKeysLabel, &gameModeShortcutKeysLabel, &languageLabel,
             &languageSelector, &applyDefaultSettingsButton, &tutorialButton, &editSonarKeMappingsButton })
        addAndMakeVisible (component);

    // Each editor sits directly above its edit button in the z-order.
    const auto addEditor = [this] (KeyMapAlertWindow& editor, const juce::Identifier& userKey,
                                   const juce::Identifier& ownKey, const juce::Identifier& otherKey)
    {
        // Added without being made visible; the controller opens an editor when its edit button is
        // clicked.
        addChildComponent (editor);
        editor.setUserKey (userKey);
        editor.setTreeKeys (ownKey, otherKey);
        editor.setStateTree (tree);
        editor.setVisible (false);
    };
    // The two editors receive the same pair of tree keys in opposite order, so each is given its
    // own shortcut first and the other one second.
    addEditor (sonarKeyEditor, Keys::sonar_hot_key, Keys::SonarHotKey, Keys::GameModeHotKey);
    // Left out of the list above because children added later lie higher: this button has to come
    // after the Sonar editor and before its own.
    addAndMakeVisible (editGameplayKeyMappingsButton);
    addEditor (gameModeKeyEditor, Keys::game_mode_hot_key, Keys::GameModeHotKey, Keys::SonarHotKey);

    for (auto* label : { &activateShortcutLabel, &deactivateShortcutLabel, &sonarShortcutLabel,
                         &gameModeShortcutLabel, &activateShortcutKeysLabel, &deactivateShortcutKeysLabel,
                         &sonarShortcutKeysLabel, &gameModeShortcutKeysLabel, &languageLabel })
        label->setInterceptsMouseClicks (false, true);
}

SettingsGeneralView::~SettingsGeneralView()
{
    // Detaches looks that the controls do not own before the controls themselves are destroyed.
    for (auto* component : std::initializer_list<juce::Component*> {
             &activateButton, &startupButton, &darkmodeButton, &closeOnXButton, &sonarShortcutLabel,
             &gameModeShortcutLabel, &sonarShortcutKeysLabel, &gameModeShortcutKeysLabel, &applyDefaultSettingsButton,
             &tutorialButton, &editSonarKeMappingsButton, &editGameplayKeyMappingsButton, &sonarKeyEditor,
             &gameModeKeyEditor })
        component->setLookAndFeel (nullptr);
}

void SettingsGeneralView::updateLocalisedTexts()
{
    SettingsViewBase::updateLocalisedTexts();
    headlineLabel.setText (localise ("SG_STR_HEADLINE_GENERAL"), juce::dontSendNotification);

    // One key provides both texts: SG_STARTUP_BUTTON gives the caption and
    // SG_STARTUP_BUTTON_TOOLTIP the tooltip.
    const auto button = [] (juce::Button& b, const char* key)
    {
        b.setButtonText (localise (key));
        b.setTooltip (localise (juce::String (key) + "_TOOLTIP"));
    };
    const auto label = [] (juce::Label& l, const char* key)
    {
        l.setText (localise (key), juce::dontSendNotification);
        l.setTooltip (localise (juce::String (key) + "_TOOLTIP"));
    };

    button (activateButton, "SG_ACTIVATE_BUTTON");
    button (startupButton, "SG_STARTUP_BUTTON");
    button (darkmodeButton, "SG_DARKMODE_BUTTON");
    button (closeOnXButton, "SG_CLOSEONX_BUTTON");
    label (activateShortcutLabel, "SG_ACTIVATE_SHORTCUT_LABEL");
    label (deactivateShortcutLabel, "SG_DEACTIVATE_SHORTCUT_LABEL");
    label (sonarShortcutLabel, "SG_SONAR_SHORTCUT_LABEL");
    label (gameModeShortcutLabel, "SG_GAME_MODE_SHORTCUT_LABEL");
    label (activateShortcutKeysLabel, "SG_ACTIVATE_SHORTCUT_KEYS_LABEL");
    label (deactivateShortcutKeysLabel, "SG_DEACTIVATE_SHORTCUT_KEYS_LABEL");
    label (sonarShortcutKeysLabel, "SG_SONAR_SHORTCUT_KEYS_LABEL");
    label (gameModeShortcutKeysLabel, "SG_GAME_MODE_SHORTCUT_KEYS_LABEL");
    label (languageLabel, "SG_LANGUAGE_LABEL");
    button (applyDefaultSettingsButton, "SG_APPLY_DEFAULT_SETTINGS_BUTTON");
    button (tutorialButton, "SG_TUTORIAL_BUTTON");

    languageSelector.setTextWhenNothingSelected (localise ("SG_LANGUAGE_SELECTOR_NOTHING_SELECTED"));
    languageSelector.setTextWhenNoChoicesAvailable (localise ("SG_LANGUAGE_SELECTOR_NO_CHOICES"));

    // With fewer than two entries the list is built from scratch. A language whose name has no
    // text is left out, but the other keeps its id, because the id is the value stored as
    // UILanguage.
    if (languageSelector.getNumItems() <= 1)
    {
        languageSelector.clear (juce::dontSendNotification);
        for (const auto& [id, key] : { std::pair { 1, "SG_STR_LANGUAGE_ENGLISH" }, { 2, "SG_STR_LANGUAGE_JAPANESE" } })
            if (const auto text = localise (key); text.isNotEmpty())
                languageSelector.addItem (text, id);
    }
    else
    {
        // Renaming in place keeps the ids and the selection, where a rebuild would lose the
        // selection.
        languageSelector.changeItemText (1, localise ("SG_STR_LANGUAGE_ENGLISH"));
        languageSelector.changeItemText (2, localise ("SG_STR_LANGUAGE_JAPANESE"));
        // UILanguage counts from 1 and item positions from 0, so language 2 is at index 1. An
        // unset language gives -1, for which the item text is empty.
        const auto index = (int) tree.getProperty (Keys::UILanguage, 0) - 1;
        // Renaming an item does not refresh the text already displayed, so it is set again,
        // without a notification that would look like a user's choice.
        languageSelector.setText (languageSelector.getItemText (index), juce::dontSendNotification);
    }

    showHotKeyOn (editSonarKeMappingsButton, Keys::SonarHotKey, "SG_EDIT_KEY_MAPPINGS_SONAR_BUTTON");
    showHotKeyOn (editGameplayKeyMappingsButton, Keys::GameModeHotKey, "SG_EDIT_KEY_MAPPINGS_GAMEPLAY_BUTTON");
}

// The refused list is compared with the whole stored combination. An absent list, or a property
// that is not an array, means nothing was refused.
void SettingsGeneralView::showHotKeyOn (juce::TextButton& button, const juce::Identifier& treeKey,
                                        const char* tooltipKey)
{
    const auto keys = tree.getProperty (treeKey).toString();
    const auto* refused = tree.getProperty (Keys::TEMP_RefusedHotKeys).getArray();

    // An empty shortcut is ruled out first, so an unassigned key is shown as blank with its normal
    // tooltip and not as refused.
    if (keys.isNotEmpty() && refused != nullptr && refused->contains (keys))
    {
        button.setButtonText (localiseWithArgument ("SG_SHORTCUT_REFUSED_BUTTON_", keys));
        button.setTooltip (localise ("SG_SHORTCUT_REFUSED_BUTTON_TOOLTIP"));
    }
    else
    {
        button.setButtonText (keys);
        button.setTooltip (localise (tooltipKey));
    }

    // Must follow the text, since the width is computed from it. Callers that change a shortcut
    // later run resized to place the button at its new width.
    button.changeWidthToFitText();
}

} // namespace ambiro
