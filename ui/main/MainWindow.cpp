#include "ui/main/MainWindow.h"

#include "app/Commands.h"
#include "app/StateKeys.h"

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
    auto* commandManager = getCommandManager();
    commandManager->registerAllCommandsForTarget (content.get());
    commandManager->setFirstCommandTarget (content.get());
    setContentOwned (content.release(), true);

    const juce::Point<int> saved { state.getProperty (StateKeys::MainWindowX, -1),
                                   state.getProperty (StateKeys::MainWindowY, -1) };
    setBounds (placeWindow (getBounds(), saved));

    deviceManager.addChangeListener (this);
    state.addListener (this);
    setVisible (state.getProperty (StateKeys::Visible, true));
}

MainWindow::~MainWindow()
{
    state.removeListener (this);
    deviceManager.removeChangeListener (this);

    // The manager keeps a plain pointer to its first target: never leave it dangling.
    if (auto* commandManager = getCommandManagerIfExists();
        commandManager != nullptr && commandManager->getFirstCommandTarget (0) == getMainComponent())
        commandManager->setFirstCommandTarget (nullptr);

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

void MainWindow::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key)
{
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
