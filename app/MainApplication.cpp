#include "app/MainApplication.h"
#include "app/SetupScreens.h"
#include "app/UserFlows.h"

#include "app/QuitSignalWatcher.h"

#include "audio/engine/EndpointControl.h"
#include "audio/hrtf/HRTFManager.h"
#include "audio/hrtf/HrtfSelection.h"
#include "core/AppPaths.h"
#include "core/Commands.h"
#include "core/DataLogger.h"
#include "core/Localisation.h"
#include "core/StateFile.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/Version.h"
#include "core/ViewId.h"
#include "headtracking/HeadTrackingManager.h"
#include "platform/EndpointBackend.h"
#include "platform/X11ErrorPolicy.h"
#include "ui/home/QuenorHomeView.h"
#include "ui/main/MainWindow.h"
#include "ui/settings/QuenorAutoUpdateView.h"
#include "ui/settings/QuenorSettingsHeadTrackingView.h"
#include "ui/settings/QuenorSettingsTutorialsView.h"
#include "ui/settings/QuenorSettingsUpdatesView.h"
#include "ui/settings/QuenorSettingsUsersView.h"
#include "ui/setup/QuenorFTUIHeadTrackingView.h"
#include "ui/settings/QuenorSettingsAudioView.h"
#include "ui/settings/QuenorSettingsGeneralView.h"
#include "ui/settings/QuenorSettingsSonarView.h"
#include "ui/setup/QuenorWebStoreView.h"
#include "ui/sonar/QuenorSonarView.h"
#include "ui/toolkit/AlertWindows.h"
#include "ui/toolkit/LookAndFeelSingletons.h"
#include "web/ResourceManager.h"
#include "web/ResourceReaders.h"
#include "web/ServiceSettings.h"
#include "web/StatusCheck.h"
#include "web/WebAlerts.h"
#include "web/WebWorkers.h"

#include <iostream>

namespace ambiro
{
namespace
{
juce::Rectangle<int> getMainDisplayUserArea()
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();

    if (const auto* main = displays.getPrimaryDisplay())
        return main->userArea;

    if (! displays.displays.isEmpty())
        return displays.displays.getReference (0).userArea;

    return {};
}

MainApplication* getRunningApplication()
{
    return dynamic_cast<MainApplication*> (juce::JUCEApplicationBase::getInstance());
}

/** Asks the running application, on the message thread, to save and quit. */
void postQuitRequest()
{
    juce::MessageManager::callAsync (
        []
        {
            if (auto* app = getRunningApplication())
                app->systemRequestedQuit();
        });
}

/** The skin reads the stored resources while it builds its views; the
    resource manager gets the tree first, for its update request and for the
    headphone correction it hands on.
*/
void addResourceReaders (QuenorSkin::Services& skin, juce::ValueTree state)
{
    skin.readHeadsetDatabase = [tree = state] (HeadsetDatabase& database)
    {
        auto& resources = ResourceManager::getInstance();
        resources.setStateTree (tree);
        readHeadsetDatabase (resources, database);
    };
    skin.readTutorialDatabase = [tree = state]
    {
        auto& resources = ResourceManager::getInstance();
        resources.setStateTree (tree);
        readTutorialDatabase (resources);
    };
}

/** Home, the settings pages, Sonar, the web store and the update page. */
void addMainScreens (QuenorSkin::Services& skin)
{
    skin.screens[homeView] = [] (juce::ValueTree tree) -> std::unique_ptr<ViewBase>
    { return std::make_unique<QuenorHomeView> (std::move (tree)); };
    skin.screens[autoUpdateView] = [] (juce::ValueTree tree) -> std::unique_ptr<ViewBase>
    { return std::make_unique<QuenorAutoUpdateView> (std::move (tree)); };
    skin.screens[settingsHeadTrackingView] = [] (juce::ValueTree tree) -> std::unique_ptr<ViewBase>
    { return std::make_unique<QuenorSettingsHeadTrackingView> (tree, QuenorSettingsHeadTrackingView::Services::makeDefault (tree)); };
    skin.screens[settingsUsersView] = [] (juce::ValueTree tree) -> std::unique_ptr<ViewBase>
    {
        // The quota request belongs to the program's top: the page only asks.
        return std::make_unique<QuenorSettingsUsersView> (
            tree, QuenorSettingsUsersView::Services::makeDefault (
                      [] (const juce::String& userId) -> std::optional<SettingsUsersViewCon::Quota>
                      {
                          const auto info = fetchUserHrtfInfo (userId);

                          if (! info.isValid())
                              return std::nullopt;

                          return SettingsUsersViewCon::Quota { info.imagesAllowed, info.imagesSubmitted };
                      }));
    };
    skin.screens[settingsUpdatesView] = [] (juce::ValueTree tree) -> std::unique_ptr<ViewBase>
    { return std::make_unique<QuenorSettingsUpdatesView> (tree, QuenorSettingsUpdatesView::Services::makeDefault()); };
    skin.screens[settingsTutorialsView] = [] (juce::ValueTree tree) -> std::unique_ptr<ViewBase>
    { return std::make_unique<QuenorSettingsTutorialsView> (tree, QuenorSettingsTutorialsView::Services::makeDefault()); };
    skin.screens[ftuiHeadTrackingView] = [] (juce::ValueTree tree) -> std::unique_ptr<ViewBase>
    { return std::make_unique<QuenorFTUIHeadTrackingView> (tree, QuenorFTUIHeadTrackingView::Services::makeDefault (tree)); };
    skin.screens[settingsGeneralView] = [] (juce::ValueTree tree) -> std::unique_ptr<ViewBase>
    { return std::make_unique<QuenorSettingsGeneralView> (std::move (tree)); };
    skin.screens[settingsAudioView] = [] (juce::ValueTree tree) -> std::unique_ptr<ViewBase>
    { return std::make_unique<QuenorSettingsAudioView> (std::move (tree)); };
    skin.screens[settingsSonarView] = [] (juce::ValueTree tree) -> std::unique_ptr<ViewBase>
    { return std::make_unique<QuenorSettingsSonarView> (std::move (tree)); };
    skin.screens[sonarView] = [] (juce::ValueTree tree) -> std::unique_ptr<ViewBase>
    { return std::make_unique<QuenorSonarView> (std::move (tree)); };
    skin.screens[webStoreView] = [] (juce::ValueTree tree) -> std::unique_ptr<ViewBase>
    { return std::make_unique<QuenorWebStoreView> (std::move (tree)); };
}

} // namespace

MainApplication::MainApplication() : state (StateKeys::root) { }

MainApplication::~MainApplication()
{
    mainWindow.reset();
}

const juce::String MainApplication::getApplicationVersion()
{
    return getApplicationVersionText();
}

bool MainApplication::handOverToRunningInstance()
{
    const auto key = juce::String::toHexString (AppPaths::getDataFolder().getFullPathName().hashCode64());
    handover = std::make_unique<InstanceHandover> (InstanceHandover::getDefaultRuntimeFolder(), key);

    const auto role = handover->claim (
        []
        {
            juce::MessageManager::callAsync (
                []
                {
                    if (auto* app = getRunningApplication())
                        app->anotherInstanceStarted ({});
                });
        });

    if (role == InstanceHandover::Role::primary)
        return false;

    handover.reset();

    if (role == InstanceHandover::Role::failed)
    {
        std::cerr << "Ambiro is already running but did not answer; not starting a second instance." << std::endl;
        setApplicationReturnValue (1);
    }

    quit();
    return true;
}

void MainApplication::initialise (const juce::String&)
{
    installQuitHandlers();

    if (handOverToRunningInstance())
        return;

    // The log first, so that every later line reaches it.
    const auto startMs = juce::Time::getMillisecondCounterHiRes();
    services.openLog (state);

    // A previous run that crashed left the system default on the virtual
    // device, where nobody hears anything: give it back before anything
    // else (enabling the virtual device moves it again as usual).
    restorePreviousDefaultOutput();

    std::cout << productCode << getApplicationVersion() << std::endl;

    const auto loaded = loadSavedState();
    startServices (loaded);
    const auto startView = resolveStartView (state, loaded, selectUserHrtf);

    createMainWindow (startMs);
    becomeFirstCommandTarget();
    reactToHeadTrackingDependencies();

    if (startView == StartViewOutcome::hrtfNotSelected)
        explainUnselectedHrtf();
}

void MainApplication::installQuitHandlers()
{
    // A termination request is an ordinary quit: it runs once the message
    // loop runs, so the settings are saved and the log closed. One that came
    // while the framework started is handed on now.
    if (auto* quitSignals = QuitSignalWatcher::getInstance())
    {
        quitSignals->installHandlers();
        quitSignals->setQuitHandler (postQuitRequest);
    }

    // Losing the X server (the session ends) quits the same way, instead of
    // exiting from inside Xlib with the program half running.
    setX11ConnectionLossHandler (postQuitRequest);
}

juce::ValueTree MainApplication::loadSavedState()
{
    const auto dataFolder = AppPaths::getDataFolder();
    clearTempFilesAsync();

    // A stale browser profile of an earlier version; never follow its links.
    if (const auto browserData = dataFolder.getChildFile ("EBWebView"); browserData.exists())
        browserData.deleteRecursively (false);

    const auto load = loadStateFile (AppPaths::getStateFile());
    writeLogLine ("Loaded Data From File", {});

    if (load.status == StateFileLoadResult::Status::corrupt)
        writeLogLine ("State file refused", load.problem + "; kept as " + load.keptAs.getFullPathName());

    if (load.status == StateFileLoadResult::Status::loadedWithoutUsers)
        writeLogLine ("Saved user list refused",
                      load.problem + "; the file is kept as " + load.keptAs.getFullPathName());

    for (const auto& value : load.outOfRange)
        writeLogLine ("Saved value out of range", value + "; the start value is used");

    applyStartValues (state, load.tree, getMainDisplayUserArea());
    return load.tree;
}

void MainApplication::startServices (const juce::ValueTree& loaded)
{
    // The web client learns where the service is before anything may ask it.
    applyWebServiceSettings (state, loaded);
    setWebAlertHandler (showLocalisedAlert);
    HRTFManager::getInstance().setAlertHandler (
        [] (const juce::String& title, const juce::String& message)
        { juce::MessageManager::callAsync ([title, message] { showQueuedAlert (title, message); }); });
    setProfileUpdateStarter ([] (const juce::String& hrtfId, const juce::String& imageId)
                             { HRTFManager::getInstance().beginBackgroundHRTFUpdate (hrtfId, imageId); });

    if (static_cast<bool> (loaded.getProperty (StateKeys::FirstRegistrationComplete, false)))
        ResourceManager::getInstance().requestStart();

    applyLanguage();

    services.startServices (state);
}

void MainApplication::createMainWindow (double startMs)
{
    MainWindow::Services windowServices;
    windowServices.onFirstPaint = [startMs]
    {
        const auto elapsed = juce::roundToInt (juce::Time::getMillisecondCounterHiRes() - startMs);
        writeLogLine ("First paint", juce::String (elapsed) + " ms after start");
    };

    addResourceReaders (windowServices.skin, state);
    addMainScreens (windowServices.skin);
    addSetupScreens (windowServices.skin);
    mainWindow = std::make_unique<MainWindow> (getApplicationName(), state, std::move (windowServices));

    state.addListener (this);
    channelDetector.setState (state);
    state.addListener (&channelDetector);
    state.setProperty (StateKeys::TEMP_TreeIsGrown, true, nullptr);
}

void MainApplication::becomeFirstCommandTarget()
{
    auto* commandManager = getCommandManager();
    nextCommandTarget = commandManager->getFirstCommandTarget (0);
    commandManager->registerAllCommandsForTarget (this);
    commandManager->setFirstCommandTarget (this);

    invokeCommandAsync (CommandIds::InitUserSettings);
    invokeCommandAsync (CommandIds::ApplyCurrentUserSettings);
}

void MainApplication::explainUnselectedHrtf()
{
    // A user whose HRTF cannot be loaded still gets a working program; say why
    // nothing sounds personal instead of ending the program. A file that is
    // being fetched in the background is waited for: only its failure counts.
    HRTFManager::getInstance().whenSelectionSettles (
        [] (bool selected)
        {
            if (selected)
                return;

            writeLogLine ("HRTF of the saved user could not be selected", {});

            // The manager has said so already when a file was refused:
            // one alert for one fault.
            if (getShownQueuedAlert() == nullptr && getNumWaitingAlerts() == 0)
                showLocalisedAlert ("WARN_WE_HAVE_A_PROBLEM_TITLE", "WARN_AUDIO_NO_HRTF_MESSAGE");
        });
}

void MainApplication::shutdown()
{
    // The program is quitting: another signal or a lost display changes nothing.
    if (auto* quitSignals = QuitSignalWatcher::getInstance())
        quitSignals->ignoreFurtherRequests();

    setX11ConnectionLossHandler (nullptr);

    // Transfers in flight end now, rather than holding the quit for a server.
    abortWebWork();

    // The services go in their owner's order; the window (and the engine in
    // it) goes while the log still records its teardown.
    services.stop (
        [this]
        {
            if (mainWindow == nullptr)
                return;

            if (const auto position = getMainWindowPosition())
            {
                state.setProperty (StateKeys::MainWindowX, position->x, nullptr);
                state.setProperty (StateKeys::MainWindowY, position->y, nullptr);
            }

            saveState();
            deleteCommandManager();

            state.removeListener (this);
            state.removeListener (&channelDetector);
            mainWindow.reset();
        });

    handover.reset();
}

void MainApplication::anotherInstanceStarted (const juce::String&)
{
    writeLogLine ("Another instance started", {});
    state.setProperty (StateKeys::Visible, true, nullptr);

    // Where no tray runs, the close button minimises and the window stays
    // Visible: a second start brings it back all the same.
    if (mainWindow != nullptr && mainWindow->isMinimised())
    {
        mainWindow->setMinimised (false);
        mainWindow->toFront (true);
    }
}

void MainApplication::systemRequestedQuit()
{
    saveState();
    quit();
}

std::optional<juce::Point<int>> MainApplication::getMainWindowPosition() const
{
    if (mainWindow == nullptr)
        return std::nullopt;

    return mainWindow->getScreenPosition();
}

void MainApplication::saveState()
{
    saveStateFile (state, AppPaths::getStateFile(), getMainWindowPosition());
}

void MainApplication::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    commands.add (CommandIds::SaveLocalUserData);
    commands.add (CommandIds::ClearTempFiles);
}

void MainApplication::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info)
{
    if (id == CommandIds::SaveLocalUserData)
        info.setInfo ("SaveLocalUserData", "Save all user data", "Main", 0);
    else if (id == CommandIds::ClearTempFiles)
        info.setInfo ("ClearTempFiles", "Delete temp files from program data", "Main", 0);
}

bool MainApplication::perform (const InvocationInfo& info)
{
    switch (info.commandID)
    {
        case CommandIds::SaveLocalUserData:
            saveState();
            return true;
        case CommandIds::ClearTempFiles:
            deleteTempFiles (AppPaths::getDataFolder());
            return true;
        default:
            return false;
    }
}

void MainApplication::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key)
{
    if (key == StateKeys::UserArray)
    {
        // The window and the tree belong to the message thread: a write from a worker saves there.
        if (juce::MessageManager::existsAndIsCurrentThread())
            saveState();
        else
            juce::MessageManager::callAsync (
                []
                {
                    if (auto* app = getRunningApplication())
                        app->saveState();
                });
    }
    else if (key == StateKeys::CurrentUser)
    {
        if (const auto* record = getCurrentUserRecord (state))
            selectUserHrtf (state, record->getProperty (StateKeys::curr_hrtf));
    }
    else if (key == StateKeys::UILanguage)
    {
        applyLanguage();
    }
    else if (key == StateKeys::TEMP_HasHTDependencies)
    {
        reactToHeadTrackingDependencies();
    }
}

void MainApplication::applyLanguage()
{
    installLocalisationTable (state.getProperty (StateKeys::UILanguage, UILanguages::english));

    if (mainWindow == nullptr)
        return;

    // The views heard of the change before the new table was installed: they read their texts again now.
    if (auto* content = mainWindow->getMainComponent(); content != nullptr)
        content->updateLocalisedTexts();
}

void MainApplication::reactToHeadTrackingDependencies()
{
    // No tracking library ships for Linux: its absence is the normal state (the
    // manager logs it). The alert is for a library beside the program that
    // cannot be used.
    if (! static_cast<bool> (state.getProperty (StateKeys::TEMP_HasHTDependencies, false))
        && HeadTrackingManager::getInstance().wasLibraryFound())
        invokeCommandAsync (CommandIds::AlertNoHTDependencies);
}

} // namespace ambiro
