#include "ui/main/MainWindow.h"

#include "audio/engine/EndpointControl.h"
#include "core/Commands.h"
#include "core/DataLogger.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/ViewId.h"
#include "platform/EndpointBackend.h"
#include "platform/PulseAudioDeviceType.h"
#include "platform/VirtualDevice.h"
#include "platform/WindowHelpers.h"
#include "ui/eq/LimiterTuning.h"
#include "ui/main/HeadphoneOutputs.h"
#include "ui/toolkit/TrayComponent.h"

namespace ambiro
{
namespace
{
namespace Keys = StateKeys;

const juce::Colour normalBackground { 0xff000000 };
const juce::Colour sonarBackground { 0x00000000 };

/** A device list that empties may be a device being replaced (a headset
    switching profiles): it must stay empty this long before the program gives up.
*/
constexpr int noOutputsConfirmationMs = 2000;

juce::Array<juce::Rectangle<int>> getAllUserAreas()
{
    juce::Array<juce::Rectangle<int>> areas;

    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        areas.add (display.userArea);

    return areas;
}

juce::Rectangle<int> getMainUserArea()
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();

    if (const auto* main = displays.getPrimaryDisplay())
        return main->userArea;

    return displays.displays.isEmpty() ? juce::Rectangle<int> (0, 0, 1920, 1040)
                                       : displays.displays.getReference (0).userArea;
}

/** True when the sound server answers: with no server every list is empty,
    which says nothing about the user's devices.
*/
bool isSoundServerAnswering()
{
    return getEndpointBackend().getDefaultEndpointId (EndpointRole::console).has_value();
}
} // namespace

MainWindow::MainWindow (const juce::String& name, juce::ValueTree stateTree, Services servicesToUse)
    : juce::DocumentWindow (name, normalBackground,
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton, true)
    , tree (std::move (stateTree))
    , services (std::move (servicesToUse))
{
    // Every screen view draws its own title bar and buttons.
    setUsingNativeTitleBar (false);
    setTitleBarHeight (0);
    setDropShadowEnabled (false);

    auto content = std::make_unique<MainComponent> (tree, services.skin);
    content->onFirstPaint = [this]
    {
        if (services.onFirstPaint)
            services.onFirstPaint();
    };

    tree.addListener (this);
    setContentOwned (content.release(), true);

    // The output device type goes in before the manager picks its devices.
    auto engineServices = AudioComponent::Services::makeDefault();
    engineServices.createLimiterTuner = [] (juce::ValueTree t) -> std::unique_ptr<juce::Component>
    { return std::make_unique<LimiterTuningWindow> (std::move (t)); };

    deviceManager.addChangeListener (this);

    if (deviceManager.getAvailableDeviceTypes().isEmpty() && engineServices.registerDeviceType)
        engineServices.registerDeviceType (deviceManager);

    if (const auto error = deviceManager.initialise (0, 2, nullptr, true); error.isNotEmpty())
        writeLogLine ("Audio", "The default output did not open: " + error);

    initialOutputName = deviceManager.getAudioDeviceSetup().outputDeviceName;

    audioComponent = std::make_unique<AudioComponent> (deviceManager, tree, std::move (engineServices));
    tree.addListener (audioComponent.get());
    tree.setProperty (Keys::TEMP_AudioComponentIsSetUp, true, nullptr);

    setResizable (false, false);

    const juce::Point<int> saved { tree.getProperty (Keys::MainWindowX, -1), tree.getProperty (Keys::MainWindowY, -1) };
    setBounds (placeWindow (getBounds(), saved, getAllUserAreas(), getMainUserArea()));
    setAlwaysOnTop (false);

    attachNativeWindowHooks();
    valueTreePropertyChanged (tree, Keys::Visible);
    valueTreePropertyChanged (tree, Keys::GlobalHotkeys);

    auto* commandManager = getCommandManager();
    commandManager->registerAllCommandsForTarget (audioComponent.get());
    commandManager->registerAllCommandsForTarget (getMainComponent());
    audioComponent->setNextCommandTarget (getMainComponent());
    commandManager->setFirstCommandTarget (audioComponent.get());
}

MainWindow::~MainWindow()
{
    tree.removeListener (this);
    deviceManager.removeChangeListener (this);

    // Games must not be left playing into the virtual device: the output in
    // use becomes the system's default again, and a muted virtual device
    // leaves the headphones muted.
    if (virtualDeviceEnabled)
    {
        if (const auto outputName = deviceManager.getAudioDeviceSetup().outputDeviceName; outputName.isNotEmpty())
        {
            if (isVirtualDeviceMuted (tree))
                setCurrentOutputMuted (tree, true);

            restoreDefaultOutput (outputName);
        }
        else
        {
            restoreDefaultOutput (initialOutputName);
        }
    }

    // The manager keeps a plain pointer to its first target: never leave it dangling.
    if (auto* commandManager = getCommandManagerIfExists();
        commandManager != nullptr
        && (commandManager->getFirstCommandTarget (0) == getMainComponent()
            || commandManager->getFirstCommandTarget (0) == audioComponent.get()))
        commandManager->setFirstCommandTarget (nullptr);

    tree.removeListener (audioComponent.get());
    audioComponent->setNextCommandTarget (nullptr);
    audioComponent.reset();

    clearContentComponent();
}

MainComponent* MainWindow::getMainComponent() const
{
    return dynamic_cast<MainComponent*> (getContentComponent());
}

juce::Rectangle<int> MainWindow::placeWindow (juce::Rectangle<int> bounds, juce::Point<int> saved,
                                              const juce::Array<juce::Rectangle<int>>& userAreas,
                                              juce::Rectangle<int> mainUserArea)
{
    juce::Rectangle<int> box;

    for (const auto& area : userAreas)
        box = box.isEmpty() ? area : box.getUnion (area);

    if (saved.x >= 0 && saved.y >= 0 && saved.x <= box.getWidth() && saved.y <= box.getHeight())
        return bounds.withPosition (saved);

    return bounds.withCentre (mainUserArea.getCentre());
}

//==============================================================================
void MainWindow::closeButtonPressed()
{
    if (static_cast<bool> (tree.getProperty (Keys::CloseOnX, false)))
    {
        requestQuit();
        return;
    }

    // Into the tray where one runs (out of sight until the tray icon or a
    // second start shows it again); without a tray the window is minimised
    // instead, so that it can always be found again.
    hideToTrayOrMinimise (tree, *this);
}

int MainWindow::getDesktopWindowStyleFlags() const
{
    int flags = juce::ComponentPeer::windowAppearsOnTaskbar;

    if (isDropShadowEnabled())
        flags |= juce::ComponentPeer::windowHasDropShadow;

    if (isUsingNativeTitleBar())
    {
        flags |= juce::ComponentPeer::windowHasTitleBar;

        if (isResizable())
            flags |= juce::ComponentPeer::windowIsResizable;
    }

    if (clickThrough)
        flags |= juce::ComponentPeer::windowIgnoresMouseClicks | juce::ComponentPeer::windowIgnoresKeyPresses;

    return flags;
}

void MainWindow::requestQuit()
{
    if (services.requestQuit)
        services.requestQuit();
    else if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}

//==============================================================================
void MainWindow::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key)
{
    if (key == Keys::Visible)
    {
        applyVisible();
    }
    else if (key == Keys::GlobalHotkeys)
    {
        applyHotKeysEnabled();
    }
    else if (key == Keys::SonarHotKey || key == Keys::GameModeHotKey || key == Keys::TEMP_HotKeysSuspended)
    {
        applyHotKeyCombinations();
    }
    else if (key == Keys::TEMP_Parked)
    {
        applyParked();
    }
    else if (key == Keys::TEMP_ShouldEnableVAC)
    {
        virtualDeviceEnabled = tree.getProperty (Keys::TEMP_ShouldEnableVAC, false);
    }
    else if (key == Keys::ViewState)
    {
        // Posted: changing the window's form re-creates its native window,
        // which must not happen inside the tree notification.
        const bool toSonar = static_cast<int> (tree.getProperty (Keys::ViewState, 0)) == sonarView;

        if (toSonar || sonarForm)
            juce::MessageManager::callAsync (
                [safe = self, toSonar]
                {
                    if (auto* window = safe.getComponent())
                        toSonar ? window->enterSonarWindowMode() : window->leaveSonarWindowMode();
                });
    }
}

void MainWindow::applyVisible()
{
    const bool show = tree.getProperty (Keys::Visible, true);

    if (show)
    {
        setVisible (true); // back on the desktop first (visibilityChanged)
        setMinimised (false);
        toFront (true);
    }
    else
    {
        setVisible (false);

        // A hidden window keeps no native window: its frame timer and the
        // tooltip timer would otherwise run for nobody. The hot keys stay
        // registered and work while it is hidden.
        removeFromDesktop();
    }

    if (auto* content = getMainComponent())
        content->setTooltipsActive (show);
}

void MainWindow::visibilityChanged()
{
    // Shown again after being hidden (by Visible, or by a command while it
    // was hidden): it needs a native window again, with its hooks.
    if (isVisible() && ! isOnDesktop())
    {
        addToDesktop();
        attachNativeWindowHooks();
        applyHotKeysEnabled();

        if (auto* content = getMainComponent())
            content->setTooltipsActive (true);
    }

    juce::DocumentWindow::visibilityChanged();
}

//==============================================================================
void MainWindow::attachNativeWindowHooks()
{
    auto* peer = getPeer();

    if (peer == nullptr)
        return;

    hotKeyDispatch.sonarHandler = [this]
    {
        if (! static_cast<bool> (tree.getProperty (Keys::TEMP_Parked, false)))
            invokeCommandAsync (CommandIds::ToggleSonar);
    };
    hotKeyDispatch.gameModeHandler = [this]
    {
        tree.setProperty (Keys::GameModeSonar, tree.getProperty (Keys::GameMode), nullptr);
        invokeCommandAsync (CommandIds::IterateGameMode);
    };

    hotKeys.setWindow (peer->getNativeHandle());
    hotKeys.setMessageHandler ([this] (std::uint32_t code) { hotKeyDispatch.handleHotKey (code); });

    // The framework's style flag keeps clicks from this window; the input
    // shape lets them reach the window below.
    setWindowClickThrough (peer->getNativeHandle(), clickThrough);
}

void MainWindow::applyHotKeysEnabled()
{
    if (hotKeys.getWindow() != nullptr)
        hotKeys.setEnabled (tree.getProperty (Keys::GlobalHotkeys, true));

    applyHotKeyCombinations();
}

void MainWindow::applyHotKeyCombinations()
{
    const auto sonar = tree.getProperty (Keys::SonarHotKey, StateDefaults::sonarHotKey).toString();
    const auto gameMode = tree.getProperty (Keys::GameModeHotKey, StateDefaults::gameModeHotKey).toString();

    hotKeyDispatch.sonarCode = keyPressToHotKeyCode (sonar);
    hotKeyDispatch.gameModeCode = keyPressToHotKeyCode (gameMode);
    hotKeys.unregisterAll();

    // While the shortcut editor records, a press of a key in use must reach it.
    if (static_cast<bool> (tree.getProperty (Keys::TEMP_HotKeysSuspended, false)))
        return;

    hotKeys.registerGameModeHotKey (gameMode);
    hotKeys.registerSonarHotKey (sonar);

    // Combinations another program holds are told to whoever shows the keys.
    juce::Array<juce::var> refused;

    for (const auto& description : hotKeys.getRefusedHotKeys())
        refused.add (description);

    tree.setProperty (Keys::TEMP_RefusedHotKeys, refused, nullptr);
}

void MainWindow::applyParked()
{
    const bool parked = tree.getProperty (Keys::TEMP_Parked, false);
    setDraggable (! parked);
    clickThrough = parked;

    // Re-creates the native window with the new style flags.
    sendLookAndFeelChange();
    attachNativeWindowHooks();
    applyHotKeysEnabled();
}

//==============================================================================
void MainWindow::enterSonarWindowMode()
{
    setSonarForm (true);
}

void MainWindow::leaveSonarWindowMode()
{
    setSonarForm (false);
}

void MainWindow::setSonarForm (bool sonar)
{
    // Tracked by a flag: without a compositor the framework keeps the window
    // opaque, so the background colour cannot tell the two forms apart.
    sonarForm = sonar;
    setBackgroundColour (sonar ? sonarBackground : normalBackground);
    sendLookAndFeelChange();
    attachNativeWindowHooks();
    applyHotKeysEnabled();
    setAlwaysOnTop (sonar);

    // Always-on-top may have re-created the native window once more.
    attachNativeWindowHooks();
    applyHotKeysEnabled();
    toFront (true);
}

void MainWindow::restoreDefaultOutput (const juce::String& name)
{
    if (name.isNotEmpty() && ! setDefaultRenderEndpointByName (name, false))
        writeLogLine ("Audio", "Could not make \"" + name + "\" the default output again");
}

//==============================================================================
void MainWindow::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (virtualDeviceEnabled)
        keepOutputListUpToDate();
}

void MainWindow::refreshVirtualDeviceName()
{
    tree.setProperty (Keys::TEMP_VACoutputFriendlyName, findRenderEndpointByMarker (VirtualDevice::marker), nullptr);
}

void MainWindow::keepOutputListUpToDate()
{
    auto* type = deviceManager.getCurrentDeviceTypeObject();

    // Without a server every list is empty: the engine waits for it to return.
    if (type == nullptr || ! isSoundServerAnswering())
        return;

    const auto* pulseType = dynamic_cast<PulseAudioDeviceType*> (type);
    const auto firstDefault = pulseType != nullptr ? pulseType->getDefaultOutputName() : juce::String();

    refreshVirtualDeviceName();

    // The communications role has no endpoint of its own on this platform,
    // so making the virtual device visible never moves it: nothing to put back.

    const auto outputs = filterHeadphoneOutputs (type->getDeviceNames (false),
                                                 tree.getProperty (Keys::TEMP_VACoutputFriendlyName).toString());
    const auto stored = tree.getProperty (Keys::OutputDevices);

    if (! stored.isArray())
        return;

    if (headphoneOutputsDiffer (*stored.getArray(), outputs))
    {
        juce::Array<juce::var> list;

        for (const auto& name : outputs)
            list.add (name);

        tree.setProperty (Keys::OutputDevices, list, nullptr);
    }

    if (outputs.isEmpty())
    {
        // CurrentOutput keeps naming the lost device, which the engine opens
        // again if it comes back before the program gives up.
        confirmNoOutputs();
        return;
    }

    const auto current = tree.getProperty (Keys::CurrentOutput).toString();

    if (const auto chosen = chooseCurrentOutput (current, outputs); chosen != current)
    {
        writeLogLine ("Audio", "The output \"" + current + "\" went away; playing on \"" + chosen + "\"");
        tree.setProperty (Keys::CurrentOutput, chosen, nullptr);
    }

    tree.setProperty (Keys::CommunicationsOutput, firstDefault, nullptr);
}

void MainWindow::confirmNoOutputs()
{
    if (noOutputsCheckPending || noOutputsReported)
        return;

    noOutputsCheckPending = true;
    juce::Timer::callAfterDelay (noOutputsConfirmationMs,
                                 [safe = self]
                                 {
                                     auto* window = safe.getComponent();

                                     if (window == nullptr)
                                         return;

                                     window->noOutputsCheckPending = false;
                                     const auto stored = window->tree.getProperty (Keys::OutputDevices);

                                     if (window->virtualDeviceEnabled && isSoundServerAnswering()
                                         && stored.isArray() && stored.getArray()->isEmpty())
                                         window->runNoOutputsPath();
                                 });
}

void MainWindow::runNoOutputsPath()
{
    noOutputsReported = true;
    writeLogLine ("Audio", "No output device is left besides the virtual device");

    // Before anything else: the system's default must not stay on a device
    // that nobody hears.
    restorePreviousDefaultOutput();

    juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                      .withIconType (juce::MessageBoxIconType::NoIcon)
                                      .withTitle (localise ("WARN_NO_DEVICES_TITLE"))
                                      .withMessage (localise ("WARN_NO_DEVICES_MESSAGE"))
                                      .withButton (localise ("WARN_STEREO_OK_BUTTON")),
                                  [safe = self] (int)
                                  {
                                      if (auto* window = safe.getComponent())
                                          window->requestQuit();
                                  });
}

} // namespace ambiro
