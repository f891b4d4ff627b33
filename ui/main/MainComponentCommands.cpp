// The interface commands of the main component.

#include "core/Commands.h"
#include "core/ListeningModes.h"
#include "core/Localisation.h"
#include "core/StartValues.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/SurroundLayout.h"
#include "core/UserSettings.h"
#include "core/ViewId.h"
#include "platform/WindowHelpers.h"
#include "ui/main/MainComponent.h"
#include "ui/toolkit/AlertWindows.h"

namespace ambiro
{
namespace
{
namespace Keys = StateKeys;

/** The commands in the order getAllCommands lists them. */
constexpr CommandEntry commandTable[] = {
    { CommandIds::ToggleAmbiro, "ToggleAmbiro", "Toggle to activate / deactivate Ambiro" },
    { CommandIds::EnableAmbiro, "EnableAmbiro", "Activate Ambiro" },
    { CommandIds::DisableAmbiro, "DisableAmbiro", "Deactivate Ambiro" },
    { CommandIds::ToggleSonar, "ToggleSonar", "Toggle Sonar" },
    { CommandIds::ToggleSurround, "ToggleSurround", "Cycle through surround config modes" },
    { CommandIds::AlertNoNetwork, "AlertNoNetwork", "" },
    { CommandIds::AlertPullsExhausted, "AlertPullsExhausted", "" },
    { CommandIds::AlertPushExhausted, "AlertPushExhausted", "" },
    { CommandIds::AlertDeprecatedProduct, "AlertDeprecatedProduct", "" },
    { CommandIds::AlertUpdateAvailable, "AlertUpdateAvailable", "" },
    { CommandIds::AlertNoHTDependencies, "AlertNoHTDependencies", "" },
    { CommandIds::AlertNeedPullAndPullsExhausted, "AlertNeedPullAndPullsExhausted", "" },
    { CommandIds::IterateGameMode, "IterateGameMode", "Toggle Mode" },
    { CommandIds::ApplyDefaultSettings, "ApplyDefaultSettings", "Apply Default Settings" },
    { CommandIds::InitUserSettings, "InitUserSettings", "Initialize Current User Settings" },
    { CommandIds::ApplyCurrentUserSettings, "ApplyCurrentUserSettings", "Apply Current User" },
    { CommandIds::ExitFTUI, "ExitFTUI", "Remove TEMP IDs from value tree, changeViewState to HomeView" },
};

// Gives null for an id that is not in `commandTable`. `perform` relies on this to reject foreign
// ids, and `getCommandInfo` to leave `info` untouched, so a command without a row in the table
// can't be run, even if a switch below has a case for it.
const CommandEntry* findCommand (juce::CommandID id)
{
    return findCommandEntry (commandTable, id);
}

const juce::Displays& getDisplays()
{
    return juce::Desktop::getInstance().getDisplays();
}

// Falls back in steps: the primary display, then the first display in the list if none is marked
// as primary, then an empty rectangle if no display is connected. Callers must therefore cope with
// a zero-sized area. The user area leaves out space taken by taskbars and panels.
juce::Rectangle<int> getMainDisplayUserArea()
{
    const auto& displays = getDisplays();

    if (const auto* main = displays.getPrimaryDisplay())
        return main->userArea;

    return displays.displays.isEmpty() ? juce::Rectangle<int>() : displays.displays.getReference (0).userArea;
}

// Takes a desktop position, not one relative to a component. With no display for the point, the
// result is that of `getMainDisplayUserArea`, which may be empty.
juce::Rectangle<int> getUserAreaAt (juce::Point<int> point)
{
    if (const auto* display = getDisplays().getDisplayForPoint (point))
        return display->userArea;

    return getMainDisplayUserArea();
}

// Copies the areas in the order of the desktop's display list. The array is a snapshot, empty when
// no display is connected, and does not follow later display changes.
juce::Array<juce::Rectangle<int>> getAllUserAreas()
{
    juce::Array<juce::Rectangle<int>> areas;

    for (const auto& display : getDisplays().displays)
        areas.add (display.userArea);

    return areas;
}

// A range test with both ends included, so it depends on the order of the `ViewId` values: a setup
// view numbered outside welcome to finish would not count as one, and `toggleSonar` would then let
// the Sonar window open over it.
bool isFirstTimeSetupView (int view)
{
    return view >= ftuiWelcomeView && view <= ftuiFinishView;
}
} // namespace

// The command manager calls this while registering the target and then asks `getCommandInfo` about
// each id, so both must draw on the same table.
void MainComponent::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    for (const auto& entry : commandTable)
        commands.add (entry.id);
}

void MainComponent::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    if (const auto* entry = findCommand (id))
        info.setInfo (entry->shortName, entry->description, id == CommandIds::AlertNoHTDependencies ? "HT" : "UI", 0);
}

bool MainComponent::perform (const InvocationInfo& info)
{
    const auto id = info.commandID;

    // Tested before the thread check, so that a foreign id gets false at once on whichever thread
    // it arrives.
    if (findCommand (id) == nullptr)
        return false;

    // Every command changes the tree or opens a window: on another thread it
    // is handed to the message thread instead of locking it.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        // Only the id is passed on; the other fields of `info` are lost. True here means that the
        // command was accepted, not that it has already run.
        invokeCommandAsync (id);
        return true;
    }

    // The alert switch goes first and reports whether it knew the id; the remaining ids go to the
    // setting switch. An id that has a table row but no case in either switch would do nothing and
    // still return true, so a new command needs both a row and a case.
    if (! performAlertCommand (id))
        performSettingCommand (id);

    return true;
}

// True means that the id belongs here, even if no alert was opened: a deprecation notice held back
// on the update page still returns true, which keeps `perform` from trying the setting commands.
bool MainComponent::performAlertCommand (juce::CommandID id)
{
    switch (id)
    {
        case CommandIds::AlertNoNetwork:
            showSingleAlert (noNetworkAlertShown, "WARN_TIMEOUT_TITLE", "WARN_CONNECT_TO_INTERNET_MESSAGE");
            return true;
        case CommandIds::AlertPullsExhausted:
            showLocalisedAlert ("WARN_EXHAUSTED_LIMITS_TITLE", "WARN_EXHAUSTED_PULLS_MESSAGE");
            return true;
        case CommandIds::AlertPushExhausted:
            showLocalisedAlert ("WARN_EXHAUSTED_LIMITS_TITLE", "WARN_EXHAUSTED_PUSH_MESSAGE");
            return true;
        case CommandIds::AlertDeprecatedProduct:
            // Not over the update page, which says it already.
            if (static_cast<int> (tree.getProperty (Keys::ViewState)) != autoUpdateView)
                showUpdateAlert ("WARN_DEPRECATED_PRODUCT");
            return true;
        case CommandIds::AlertUpdateAvailable:
            showUpdateAlert ("WARN_UPDATE_AVAILABLE");
            return true;
        case CommandIds::AlertNoHTDependencies:
            showLocalisedAlert ("WARN_HT_DEPENDENCIES_MISSING_TITLE", "WARN_HT_DEPENDENCIES_MISSING_MESSAGE");
            // Head tracking is switched off in the tree and for the user as soon as the alert is
            // requested, without waiting for the user to close it.
            setTreeAndUserProperty (tree, Keys::DoHeadTracking, Keys::do_head_tracking, false);
            return true;
        case CommandIds::AlertNeedPullAndPullsExhausted:
            if (! needPullAlertShown)
            {
                // Set before posting, so that a repeat arriving before the posted call runs is
                // dropped. For two commands in a row, the first sets the flag and posts, the
                // second finds it set and does nothing, and one alert appears.
                needPullAlertShown = true;
                juce::MessageManager::callAsync (
                    [safe = self]
                    {
                        if (auto* component = safe.getComponent())
                            component->showNeedPullExhaustedAlert();
                    });
            }
            return true;
        default:
            return false;
    }
}

void MainComponent::performSettingCommand (juce::CommandID id)
{
    switch (id)
    {
        case CommandIds::ToggleAmbiro:
            // A missing `DoConvolution` reads as false, so the first toggle then asks for
            // activation.
            setAmbiroActive (! static_cast<bool> (tree.getProperty (Keys::DoConvolution)));
            break;
        case CommandIds::EnableAmbiro:
            setAmbiroActive (true);
            break;
        case CommandIds::DisableAmbiro:
            setAmbiroActive (false);
            break;
        case CommandIds::ToggleSonar:
            toggleSonar();
            break;
        case CommandIds::ToggleSurround:
            toggleSurround();
            break;
        case CommandIds::IterateGameMode:
            iterateGameMode();
            break;
        case CommandIds::InitUserSettings:
            // Uses the main display, whereas `ApplyDefaultSettings` below uses the display that
            // the window is on and passes the areas of all displays too.
            initUserSettings (tree, getMainDisplayUserArea());
            break;
        case CommandIds::ApplyCurrentUserSettings:
            applyCurrentUserSettings (tree);
            break;
        case CommandIds::ApplyDefaultSettings:
        {
            // Never null: a component without a parent is its own top-level component.
            auto* window = getTopLevelComponent();
            applyDefaultSettings (tree, getUserAreaAt (window->getScreenPosition()), getAllUserAreas());
            break;
        }
        case CommandIds::ExitFTUI:
            exitFirstTimeSetup();
            break;
        default:
            break;
    }
}

//==============================================================================
void MainComponent::toggleSonar()
{
    auto* window = getTopLevelComponent();
    const int view = tree.getProperty (Keys::ViewState, 0);

    // Entering needs `EnableSonar`, but leaving does not: if the option is turned off while the
    // Sonar view is shown, the toggle still leads back to the main window. In a setup view the
    // toggle does nothing.
    if (static_cast<bool> (tree.getProperty (Keys::EnableSonar, false)) && ! isFirstTimeSetupView (view)
        && view != sonarView)
        enterSonarWindow (*window);
    else if (view == sonarView)
        leaveSonarWindow (*window);
}

void MainComponent::enterSonarWindow (juce::Component& window)
{
    // The main window and the Sonar window are one and the same native window, so its position
    // must be stored before it moves. `leaveSonarWindow` reads these two values to put it back.
    const auto bounds = window.getBounds();
    tree.setProperty (Keys::MainWindowX, bounds.getX(), nullptr);
    tree.setProperty (Keys::MainWindowY, bounds.getY(), nullptr);

    juce::Point<int> target { tree.getProperty (Keys::SonarWindowX, 0), tree.getProperty (Keys::SonarWindowY, 0) };

    if (useDefaultSonarLocation)
    {
        // Top centre of the display the main window is on; from now on the
        // Sonar window returns where the user leaves it.
        const auto area = getUserAreaAt (bounds.getPosition());
        // Replaces the stored position read above. The edge panel is placed from the same area:
        // with an area starting at x = 1920 and 1920 wide, `cx` is 1920 + 960 = 2880 and the
        // panel's left edge is 2755. Adding `area.getX()` keeps it on the right display when
        // several stand side by side.
        target = getDefaultSonarWindowPosition (area, tree.getProperty (Keys::SonarWindowSize, 1));

        const int cx = area.getX() + area.getWidth() / 2;
        setTreeAndUserProperty (tree, Keys::EdgePanelTopX, Keys::edge_panel_top_x, cx - 125);
        setTreeAndUserProperty (tree, Keys::EdgePanelTopY, Keys::edge_panel_top_y, area.getY());
        setTreeAndUserProperty (tree, Keys::UseDefaultSonarLocation, Keys::use_default_sonar_location, false);
    }

    // Over a game: the window comes up on top but never takes the keyboard.
    window.setVisible (false);
    window.setBounds (bounds.withPosition (target));
    window.setAlwaysOnTop (true);
    // The tree notifies its listeners within this call, but `MainWindow` only posts its change to
    // the Sonar form, so that part runs after this method has returned.
    changeViewState (tree, sonarView);

    // Fetched only now because `setAlwaysOnTop` may re-create the native window, which would make
    // an earlier handle stale. There is no peer if the window had been taken off the desktop while
    // hidden; `setVisible` below then creates one through `MainWindow::visibilityChanged`.
    if (auto* peer = window.getPeer())
        setMapsWithoutFocus (peer->getNativeHandle());

    window.setVisible (true);
}

void MainComponent::leaveSonarWindow (juce::Component& window)
{
    // Read before the window moves, as this is where the user left the Sonar window. It is stored
    // for the user as well as in the tree, unlike the main window's position in
    // `enterSonarWindow`.
    const auto bounds = window.getBounds();
    setTreeAndUserProperty (tree, Keys::SonarWindowX, Keys::sonar_window_x, bounds.getX());
    setTreeAndUserProperty (tree, Keys::SonarWindowY, Keys::sonar_window_y, bounds.getY());

    window.setVisible (false);
    // Only the position changes here; the size is still that of the Sonar view until the view
    // change below brings in the next view.
    window.setBounds (bounds.withPosition (tree.getProperty (Keys::MainWindowX, 0),
                                           tree.getProperty (Keys::MainWindowY, 0)));
    window.toFront (true);
    window.setAlwaysOnTop (false);
    // Goes back to the view kept in `PrevViewState`, or to the home view if none is stored.
    changeViewState (tree, tree.getProperty (Keys::PrevViewState, homeView));
    window.setVisible (true);
}

void MainComponent::toggleSurround()
{
    // 7.1, then stereo, then 5.1, and again.
    const int surround = tree.getProperty (Keys::SurroundType, surround71Layout);
    // Any value other than 7.1 or stereo leads to 7.1, so an unknown stored layout also gets back
    // into the cycle.
    const auto next = surround == surround71Layout ? stereoLayout
                                                   : (surround == stereoLayout ? surround51Layout : surround71Layout);
    tree.setProperty (Keys::SurroundType, next, nullptr);

    // With detection already off, the new layout is all there is to change, and the warning stays
    // due for a later time.
    if (! static_cast<bool> (tree.getProperty (Keys::DetectAudioConfig, false)))
        return;

    tree.setProperty (Keys::DetectAudioConfig, false, nullptr);

    // Said once: choosing a layout by hand turns the detection off.
    if (static_cast<bool> (tree.getProperty (Keys::WarnDisableDetection, false)))
    {
        showLocalisedAlert ("WARN_SETTINGS_DISABLE_DETECT_TITLE", "WARN_SETTINGS_DISABLE_DETECT_MESSAGE");
        tree.setProperty (Keys::WarnDisableDetection, false, nullptr);
    }
}

// Does nothing while binaural processing is off. `getNextListeningMode` may return the current
// mode, in which case nothing is written.
void MainComponent::iterateGameMode()
{
    if (! static_cast<bool> (tree.getProperty (Keys::DoConvolution, false)))
        return;

    const int mode = tree.getProperty (Keys::GameMode, 0);
    const int next = getNextListeningMode (tree, mode);

    if (next == mode)
        return;

    setTreeAndUserProperty (tree, Keys::GameMode, Keys::game_mode, next);
    // Kept in step with `GameMode`, but in the tree only. The hot key handler in `MainWindow`
    // first sets it to the old mode, so going from mode 1 to 2 by hot key takes it to 1 and then
    // to 2.
    tree.setProperty (Keys::GameModeSonar, next, nullptr);
}

// Builds four text keys from the prefix: "WARN_UPDATE_AVAILABLE" gives
// "WARN_UPDATE_AVAILABLE_TITLE", and likewise "_MESSAGE", "_OK_BUTTON" and "_CANCEL_BUTTON". A new
// prefix needs all four texts. No flag guards this alert, so each call opens another one.
void MainComponent::showUpdateAlert (const juce::String& keyPrefix)
{
    auto options = juce::MessageBoxOptions()
                       .withIconType (juce::MessageBoxIconType::NoIcon)
                       .withTitle (localise (keyPrefix + "_TITLE"))
                       .withMessage (localise (keyPrefix + "_MESSAGE"))
                       .withButton (localise (keyPrefix + "_OK_BUTTON"))
                       .withButton (localise (keyPrefix + "_CANCEL_BUTTON"));

    juce::AlertWindow::showAsync (options,
                                  [safe = self] (int result)
                                  {
                                      if (auto* component = safe.getComponent())
                                          component->updateAlertCallback (result);
                                  });
}

// `shownFlag` must be a member of this component, because its address is kept until the alert is
// answered; a local variable would be gone by then.
void MainComponent::showSingleAlert (bool& shownFlag, const juce::String& titleKey, const juce::String& messageKey)
{
    if (shownFlag)
        return;

    shownFlag = true;
    auto options = juce::MessageBoxOptions()
                       .withIconType (juce::MessageBoxIconType::NoIcon)
                       .withTitle (localise (titleKey))
                       .withMessage (localise (messageKey))
                       .withButton (localise ("WARN_STEREO_OK_BUTTON"));

    // The flag lives as long as this component; the alert may outlive it.
    juce::AlertWindow::showAsync (options,
                                  [safe = self, flag = &shownFlag] (int result)
                                  {
                                      // The component is checked before the flag is touched, since
                                      // the flag dies with it. Only result 0 lets the alert appear
                                      // again; after any other result the flag stays set and later
                                      // calls return early.
                                      if (safe.getComponent() != nullptr && result == 0)
                                          *flag = false;
                                  });
}

// Runs from the call posted by `performAlertCommand`, which has already set the flag. Without
// clearing it, `showSingleAlert` would take the alert as shown and return.
void MainComponent::showNeedPullExhaustedAlert()
{
    needPullAlertShown = false; // showSingleAlert sets it again while the alert is open
    showSingleAlert (needPullAlertShown, "WARN_EXHAUSTED_LIMITS_TITLE", "WARN_EXHAUSTED_PULLS_NEED_PULL_MESSAGE");
}

// The view changes last: tree listeners are called during each write, so those reacting to the
// home view already find the temporary sign-in values removed and the registration marked
// complete.
void MainComponent::exitFirstTimeSetup()
{
    tree.removeProperty (Keys::TEMP_FTUIusername, nullptr);
    tree.removeProperty (Keys::TEMP_FTUIuserpass, nullptr);
    tree.setProperty (Keys::FirstRegistrationComplete, true, nullptr);
    tree.setProperty (Keys::LastActiveViewState, "HOME", nullptr);
    // Listeners hear of this only if the value was not already true, because setting a property to
    // an equal value sends no notification.
    tree.setProperty (Keys::TEMP_ResetAudioCheckTimer, true, nullptr);
    changeViewState (tree, homeView);
}

} // namespace ambiro
