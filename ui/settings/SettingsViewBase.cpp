/*
 * Builds the settings frame's shared widgets, fills their texts and connects their clicks to
 * navigation, help pages and commands. The constructor makes the texts and visible widgets, and a
 * page then calls attachSettingsFrameActions once to give the buttons their actions. State flows
 * one way: tree properties are read into the update badge and the title-bar Sonar button, either
 * by a full text refresh or when a page's listener passes a changed key to followFrameKey. Clicks
 * go out through the service functions or a view-state change, so the frame keeps no copy of the
 * state it shows.
 */
#include "ui/settings/SettingsViewBase.h"

#include "core/Commands.h"
#include "core/CoreHelpers.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/ViewId.h"
#include "platform/ExternalUrl.h"
#include "ui/toolkit/SkinAddresses.h"

namespace ambiro
{
namespace Keys = StateKeys;

// During construction the virtual call to updateLocalisedTexts runs this class's version, even for
// a derived page. A page with texts of its own must therefore fill them from its own constructor
// or a later refresh.
SettingsViewBase::SettingsViewBase (juce::ValueTree stateTree) : ViewBase (std::move (stateTree))
{
    updateLocalisedTexts();

    for (auto* component : std::initializer_list<juce::Component*> {
             &settingsLabel, &headlineLabel, &backButton, &helpButton, &supportButton, &generalButton, &audioButton,
             &headTrackingButton, &usersButton, &sonarButton, &tutorialsButton, &updatesButton, &updatesAlertIcon })
        addAndMakeVisible (component);

    // The badge peeks out from behind the Updates tab, which takes the clicks.
    updatesAlertIcon.toBehind (&updatesButton);

    // A press on a label reaches the view, which hands it to the window for dragging.
    settingsLabel.setInterceptsMouseClicks (false, true);
    // With false and true, the label itself ignores clicks while its child components could still
    // receive them.
    headlineLabel.setInterceptsMouseClicks (false, true);
}

SettingsViewBase::~SettingsViewBase()
{
    // Components do not own their look-and-feel, so each pointer is cleared here. The list mirrors
    // the constructor's; a widget added there belongs here too.
    for (auto* component : std::initializer_list<juce::Component*> {
             &settingsLabel, &headlineLabel, &backButton, &helpButton, &supportButton, &generalButton, &audioButton,
             &headTrackingButton, &usersButton, &sonarButton, &tutorialsButton, &updatesButton, &updatesAlertIcon })
        component->setLookAndFeel (nullptr);
}

void SettingsViewBase::updateLocalisedTexts()
{
    const auto label = [] (juce::Label& l, const char* key)
    {
        l.setText (localise (key), juce::dontSendNotification);
        // The tooltip key is derived from the text key: SET_SETTINGS_LABEL gives
        // SET_SETTINGS_LABEL_TOOLTIP. A new widget needs both entries in the texts.
        l.setTooltip (localise (juce::String (key) + "_TOOLTIP"));
    };
    const auto button = [] (juce::Button& b, const char* key)
    {
        b.setButtonText (localise (key));
        b.setTooltip (localise (juce::String (key) + "_TOOLTIP"));
    };

    label (settingsLabel, "SET_SETTINGS_LABEL");
    // Each page's own refresh fills the headline.
    headlineLabel.setText ({}, juce::dontSendNotification);
    headlineLabel.setTooltip (localise ("SET_HEADLINE_LABEL_TOOLTIP"));
    button (backButton, "SET_BACK_BUTTON");
    button (helpButton, "SET_HELP_BUTTON");
    button (supportButton, "SET_SUPPORT_BUTTON");
    button (generalButton, "SET_GENERAL_BUTTON");
    button (audioButton, "SET_AUDIO_BUTTON");
    button (headTrackingButton, "SET_HEADTRACKING_BUTTON");
    button (usersButton, "SET_USERS_BUTTON");
    button (sonarButton, "SET_SONAR_BUTTON");
    button (tutorialsButton, "SET_TUTORIALS_BUTTON");
    button (updatesButton, "SET_UPDATES_BUTTON");
    updatesAlertIcon.setTooltip (localise ("SET_UPDATES_ALERT_ICON_TOOLTIP"));

    // Besides setting texts, this brings the Sonar button in line with the tree, so the state is
    // right from construction on, before any key has changed.
    refreshSonarButton();
}

// A driver message wins regardless of progress, while a running update hides only the program's
// own message. With an empty driver text, a filled program text and progress true, the result is
// false; once progress turns false it becomes true. Missing properties count as empty text and
// false.
bool SettingsViewBase::shouldShowUpdateBadge (const juce::ValueTree& tree)
{
    const auto driver = tree.getProperty (Keys::DriverUpdateMessage).toString();
    const auto ambiro = tree.getProperty (Keys::AmbiroUpdateMessage).toString();
    const auto inProgress = static_cast<bool> (tree.getProperty (Keys::TEMP_ambiroUpdateInProgress, false));
    return driver.isNotEmpty() || (ambiro.isNotEmpty() && ! inProgress);
}

void SettingsViewBase::refreshUpdateBadge()
{
    updatesAlertIcon.setVisible (shouldShowUpdateBadge (tree));
}

// Does no thread switching, so a listener called on another thread must move to the message thread
// first. A false result leaves the key for the page to handle itself.
bool SettingsViewBase::followFrameKey (const juce::Identifier& key)
{
    if (key == Keys::DriverUpdateMessage || key == Keys::AmbiroUpdateMessage || key == Keys::TEMP_ambiroUpdateInProgress)
    {
        refreshUpdateBadge();
        return true;
    }

    if (key == Keys::EnableSonar)
    {
        refreshSonarButton();
        return true;
    }

    return false;
}

// This concerns sonarTextButton in the title bar, not sonarButton, which is a tab and stays
// clickable. A missing property counts as disabled.
void SettingsViewBase::refreshSonarButton()
{
    const auto enabled = static_cast<bool> (tree.getProperty (Keys::EnableSonar, false));
    sonarTextButton.setEnabled (enabled);
    sonarTextButton.setAlpha (enabled ? 1.0f : 0.4f);
}

juce::TextButton* SettingsViewBase::getTabFor (int viewId) noexcept
{
    switch (viewId)
    {
        case settingsGeneralView: return &generalButton;
        case settingsAudioView: return &audioButton;
        case settingsHeadTrackingView: return &headTrackingButton;
        case settingsUsersView: return &usersButton;
        case settingsSonarView: return &sonarButton;
        case settingsTutorialsView: return &tutorialsButton;
        case settingsUpdatesView: return &updatesButton;
        default: return nullptr;
    }
}

// An index into this array is a position in the column, not a ViewId; use getTabFor to go from an
// id to its tab.
std::array<juce::TextButton*, 7> SettingsViewBase::getTabsInColumnOrder() noexcept
{
    return { &generalButton, &usersButton, &audioButton, &headTrackingButton, &sonarButton, &tutorialsButton,
             &updatesButton };
}

//==============================================================================
SettingsPageServices SettingsPageServices::makeDefault()
{
    SettingsPageServices services;
    services.invokeCommand = [] (int id) { invokeCommandAsync (id); };
    services.openUrl = [] (const juce::String& url) { return openExternalUrl (url); };
    return services;
}

void attachSettingsFrameActions (SettingsViewBase& page, int ownViewId, const SettingsPageServices& services)
{
    // A ValueTree copy refers to the same shared data, so the handlers can capture it by value and
    // still see later changes.
    auto tree = page.tree;

    page.backButton.onClick = [tree] { changeViewState (tree, homeView); };

    // The loop relies on the settings ViewIds being consecutive from general to updates. On the
    // users page, for instance, the users tab gets an empty function and the other six switch the
    // view.
    for (int id = settingsGeneralView; id <= settingsUpdatesView; ++id)
        if (auto* tab = page.getTabFor (id))
            tab->onClick = id == ownViewId ? std::function<void()>() : [tree, id] { changeViewState (tree, id); };

    // A page that cannot be opened is not reported: the browser is the user's.
    page.helpButton.onClick = [tree, open = services.openUrl]
    {
        // The address is built at the click, from the tree's values at that moment. An empty
        // openUrl makes the button do nothing.
        if (open)
            open (getHelpCentreUrl (tree));
    };
    page.supportButton.onClick = [tree, open = services.openUrl]
    {
        if (open)
            open (buildHelpPageUrl (tree));
    };
    page.sonarTextButton.onClick = [invoke = services.invokeCommand]
    {
        if (invoke)
            invoke (CommandIds::ToggleSonar);
    };
}

} // namespace ambiro
