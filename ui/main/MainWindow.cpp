#include "ui/main/MainWindow.h"

#include "core/Commands.h"
#include "core/StateKeys.h"
#include "ui/eq/LimiterTuning.h"

namespace ambiro
{

MainWindow::MainWindow (const juce::String& name, juce::ValueTree stateTree)
    : juce::DocumentWindow (name, juce::Colour (0xff1b1d22),
                            juce::DocumentWindow::minimiseButton | juce::DocumentWindow::closeButton)
    , state (std::move (stateTree))
{
    setUsingNativeTitleBar (true);
    setResizable (false, false);

    auto content = std::make_unique<MainComponent> (state);
    auto engineServices = AudioComponent::Services::makeDefault();
    engineServices.createLimiterTuner = [] (juce::ValueTree tree) -> std::unique_ptr<juce::Component>
    { return std::make_unique<LimiterTuningWindow> (std::move (tree)); };
    audioComponent = std::make_unique<AudioComponent> (deviceManager, state, std::move (engineServices));
    state.addListener (audioComponent.get());

    auto* commandManager = getCommandManager();
    commandManager->registerAllCommandsForTarget (audioComponent.get());
    commandManager->registerAllCommandsForTarget (content.get());
    audioComponent->setNextCommandTarget (content.get());
    commandManager->setFirstCommandTarget (audioComponent.get());
    setContentOwned (content.release(), true);

    const juce::Point<int> saved { state.getProperty (StateKeys::MainWindowX, -1),
                                   state.getProperty (StateKeys::MainWindowY, -1) };
    setBounds (placeWindow (getBounds(), saved));

    deviceManager.addChangeListener (this);
    state.addListener (this);
    setVisible (state.getProperty (StateKeys::Visible, true));
    installHotKeys();
}

MainWindow::~MainWindow()
{
    state.removeListener (this);
    deviceManager.removeChangeListener (this);

    // The manager keeps a plain pointer to its first target: never leave it dangling.
    if (auto* commandManager = getCommandManagerIfExists();
        commandManager != nullptr
        && (commandManager->getFirstCommandTarget (0) == getMainComponent()
            || commandManager->getFirstCommandTarget (0) == audioComponent.get()))
        commandManager->setFirstCommandTarget (nullptr);

    state.removeListener (audioComponent.get());
    audioComponent->setNextCommandTarget (nullptr);
    audioComponent.reset();
    clearContentComponent();
}

MainComponent* MainWindow::getMainComponent() const
{
    return dynamic_cast<MainComponent*> (getContentComponent());
}

juce::Rectangle<int> MainWindow::placeWindow (juce::Rectangle<int> bounds, juce::Point<int> saved)
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const auto placed = bounds.withPosition (saved);

    if (saved.x >= 0 && saved.y >= 0)
        for (const auto& display : displays.displays)
            if (display.userArea.contains (saved))
                return placed;

    const auto* main = displays.getPrimaryDisplay();
    const auto area = main != nullptr ? main->userArea : juce::Rectangle<int> (0, 0, 1920, 1040);
    return bounds.withCentre (area.getCentre());
}

void MainWindow::closeButtonPressed()
{
    if (static_cast<bool> (state.getProperty (StateKeys::CloseOnX, false)))
    {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();

        return;
    }

    state.setProperty (StateKeys::Visible, false, nullptr);
}

void MainWindow::installHotKeys()
{
    // The window is on the desktop from construction, shown or not.
    auto* peer = getPeer();
    if (peer == nullptr)
        return;

    hotKeyDispatch.sonarHandler = [this]
    {
        if (! static_cast<bool> (state.getProperty (StateKeys::TEMP_Parked, false)))
            invokeCommandAsync (CommandIds::ToggleSonar);
    };
    hotKeyDispatch.gameModeHandler = [this]
    {
        state.setProperty (StateKeys::GameModeSonar, state.getProperty (StateKeys::GameMode), nullptr);
        invokeCommandAsync (CommandIds::IterateGameMode);
    };

    hotKeys.setWindow (peer->getNativeHandle());
    hotKeys.setMessageHandler ([this] (std::uint32_t code) { hotKeyDispatch.handleHotKey (code); });
    applyHotKeySettings (true);
}

void MainWindow::applyHotKeySettings (bool enabledChanged)
{
    if (enabledChanged)
        hotKeys.setEnabled (state.getProperty (StateKeys::GlobalHotkeys, true));

    const auto sonar = state.getProperty (StateKeys::SonarHotKey, StateDefaults::sonarHotKey).toString();
    const auto gameMode = state.getProperty (StateKeys::GameModeHotKey, StateDefaults::gameModeHotKey).toString();

    hotKeyDispatch.sonarCode = keyPressToHotKeyCode (sonar);
    hotKeyDispatch.gameModeCode = keyPressToHotKeyCode (gameMode);
    hotKeys.unregisterAll();
    hotKeys.registerGameModeHotKey (gameMode);
    hotKeys.registerSonarHotKey (sonar);
}

void MainWindow::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key)
{
    if (key == StateKeys::GlobalHotkeys || key == StateKeys::SonarHotKey || key == StateKeys::GameModeHotKey)
        applyHotKeySettings (key == StateKeys::GlobalHotkeys);

    if (key == StateKeys::Visible)
    {
        const bool show = state.getProperty (StateKeys::Visible, true);
        setVisible (show);

        if (show)
            toFront (true);
    }
}

void MainWindow::changeListenerCallback (juce::ChangeBroadcaster*)
{
    rebuildOutputDevices();
}

void MainWindow::rebuildOutputDevices()
{
    juce::Array<juce::var> names;

    if (auto* type = deviceManager.getCurrentDeviceTypeObject())
        for (const auto& name : type->getDeviceNames (false))
            if (! name.containsIgnoreCase ("Ambiro"))
                names.add (name);

    state.setProperty (StateKeys::OutputDevices, names, nullptr);
}

} // namespace ambiro
