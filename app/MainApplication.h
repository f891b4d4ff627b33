#pragma once

#include "app/AppServices.h"
#include "app/InstanceHandover.h"
#include "audio/engine/ChannelDetector.h"
#include "core/StartValues.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <optional>

namespace ambiro
{

class MainWindow;

/** The one application object of Ambiro.

    Owns the state tree, builds its start values from the state file and the
    defaults, decides the first screen, creates the main window, and reacts to a
    few keys for the whole program: a changed user list is saved at once, a
    changed current user re-selects that user's HRTF, a changed language swaps
    the translation table. It is also the first command target, with two
    commands of its own (save the state file, delete old temporary files).
*/
class MainApplication final
    : public juce::JUCEApplication
    , private juce::ValueTree::Listener
{
public:
    MainApplication();
    ~MainApplication() override;

    const juce::String getApplicationName() override { return applicationName; }
    const juce::String getApplicationVersion() override;

    /** Our own hand-over enforces one instance (see InstanceHandover); the
        framework's check would only take a lock in the home folder on Linux.
    */
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nextCommandTarget; }
    void getAllCommands (juce::Array<juce::CommandID>&) override;
    void getCommandInfo (juce::CommandID, juce::ApplicationCommandInfo&) override;
    bool perform (const InvocationInfo&) override;

    juce::ValueTree getState() const { return state; }
    MainWindow* getMainWindow() const noexcept { return mainWindow.get(); }

    /** Saves the state file when saving is allowed (see saveStateFile). */
    void saveState();

private:
    // The steps of initialise, in their order.
    void installQuitHandlers();
    juce::ValueTree loadSavedState();
    void startServices (const juce::ValueTree& loaded);
    void createMainWindow (double startMs);
    void becomeFirstCommandTarget();
    void explainUnselectedHrtf();

    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void applyLanguage();
    void reactToHeadTrackingDependencies();
    std::optional<juce::Point<int>> getMainWindowPosition() const;
    bool handOverToRunningInstance();

    const juce::String applicationName { "Ambiro" };
    juce::ApplicationCommandTarget* nextCommandTarget = nullptr;
    juce::ValueTree state;
    AppServices services;
    std::unique_ptr<MainWindow> mainWindow;
    ChannelDetector channelDetector;
    std::unique_ptr<InstanceHandover> handover;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainApplication)
};

} // namespace ambiro
