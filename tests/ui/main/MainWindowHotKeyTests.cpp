// The main window's hot keys end to end on the private X display: a key
// press made with xdotool reaches the window's handlers, which invoke the
// Sonar and game-mode commands, and GlobalHotkeys switches that off and on.
#include "core/Commands.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/ViewId.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"
#include "ui/main/MainWindow.h"

#include <gtest/gtest.h>

namespace ambiro
{
namespace
{
bool pressKeys (const juce::String& keys)
{
    juce::ChildProcess xdotool;
    return xdotool.start (juce::StringArray ("xdotool", "key", keys)) && xdotool.waitForProcessToFinish (5000)
           && xdotool.getExitCode() == 0;
}

/** Stands in front of the main component and counts the two commands. */
struct CommandRecorder final : juce::ApplicationCommandTarget
{
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return next; }

    void getAllCommands (juce::Array<juce::CommandID>& commands) override
    {
        commands.addArray ({ CommandIds::ToggleSonar, CommandIds::IterateGameMode });
    }

    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        info.setInfo ("test " + juce::String (id), {}, "Test", 0);
    }

    bool perform (const InvocationInfo& info) override
    {
        (info.commandID == CommandIds::ToggleSonar ? sonar : gameMode)++;
        return true;
    }

    juce::ApplicationCommandTarget* next = nullptr;
    int sonar = 0;
    int gameMode = 0;
};
} // namespace

TEST (MainWindowHotKeys, PressesInvokeTheCommandsWhileHotKeysAreOn)
{
    juce::ValueTree state (StateKeys::root);
    state.setProperty (StateKeys::GlobalHotkeys, true, nullptr);
    state.setProperty (StateKeys::SonarHotKey, "alt + 3", nullptr);
    state.setProperty (StateKeys::GameModeHotKey, "alt + 4", nullptr);
    state.setProperty (StateKeys::GameMode, 1, nullptr);

    auto window = std::make_unique<MainWindow> ("Ambiro", state);
    CommandRecorder recorder;
    recorder.next = window->getMainComponent();
    getCommandManager()->setFirstCommandTarget (&recorder);

    EXPECT_EQ (window->getGlobalHotKeys().getRegisteredCount(), 2);
    EXPECT_TRUE (state[StateKeys::TEMP_RefusedHotKeys].isArray());
    EXPECT_EQ (state[StateKeys::TEMP_RefusedHotKeys].size(), 0);

    ASSERT_TRUE (pressKeys ("alt+3"));
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return recorder.sonar == 1; }, 3000));

    ASSERT_TRUE (pressKeys ("alt+4"));
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return recorder.gameMode == 1; }, 3000));
    EXPECT_EQ ((int) state.getProperty (StateKeys::GameModeSonar), 1);

    // A parked Sonar window ignores its hot key.
    state.setProperty (StateKeys::TEMP_Parked, true, nullptr);
    ASSERT_TRUE (pressKeys ("alt+3"));
    test::pumpMessages (400);
    EXPECT_EQ (recorder.sonar, 1);
    state.setProperty (StateKeys::TEMP_Parked, false, nullptr);

    state.setProperty (StateKeys::GlobalHotkeys, false, nullptr);
    EXPECT_EQ (window->getGlobalHotKeys().getRegisteredCount(), 0);
    ASSERT_TRUE (pressKeys ("alt+3"));
    test::pumpMessages (400);
    EXPECT_EQ (recorder.sonar, 1);

    // While the shortcut editor records, the window holds no key.
    state.setProperty (StateKeys::GlobalHotkeys, true, nullptr);
    EXPECT_EQ (window->getGlobalHotKeys().getRegisteredCount(), 2);
    state.setProperty (StateKeys::TEMP_HotKeysSuspended, true, nullptr);
    EXPECT_EQ (window->getGlobalHotKeys().getRegisteredCount(), 0);
    ASSERT_TRUE (pressKeys ("alt+3"));
    test::pumpMessages (400);
    EXPECT_EQ (recorder.sonar, 1);
    state.setProperty (StateKeys::TEMP_HotKeysSuspended, false, nullptr);
    EXPECT_EQ (window->getGlobalHotKeys().getRegisteredCount(), 2);
    state.setProperty (StateKeys::GlobalHotkeys, false, nullptr);

    // Back on, with the Sonar key moved to another combination: stored while
    // off, registered once on.
    state.setProperty (StateKeys::SonarHotKey, "ctrl + shift + 9", nullptr);
    EXPECT_EQ (window->getGlobalHotKeys().getRegisteredCount(), 0);
    state.setProperty (StateKeys::GlobalHotkeys, true, nullptr);
    ASSERT_TRUE (pressKeys ("ctrl+shift+9"));
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return recorder.sonar == 2; }, 3000));

    getCommandManager()->setFirstCommandTarget (nullptr);
    window.reset();
    deleteCommandManager();
}

TEST (MainWindowHotKeys, CombinationAnotherProgramHoldsIsReportedAndTheOtherStillWorks)
{
    // Another program's grab, through a connection of its own.
    const auto otherProgram = createSystemHotKeyBackend();
    const auto otherWindow = reinterpret_cast<NativeWindowHandle> (0x1);
    ASSERT_TRUE (otherProgram->registerHotKey (otherWindow, 1, HotKeyModifiers::alt, '4'));

    juce::ValueTree state (StateKeys::root);
    state.setProperty (StateKeys::GlobalHotkeys, true, nullptr);
    state.setProperty (StateKeys::SonarHotKey, "alt + 3", nullptr);
    state.setProperty (StateKeys::GameModeHotKey, "alt + 4", nullptr);

    auto window = std::make_unique<MainWindow> ("Ambiro", state);
    CommandRecorder recorder;
    recorder.next = window->getMainComponent();
    getCommandManager()->setFirstCommandTarget (&recorder);

    EXPECT_EQ (state[StateKeys::TEMP_RefusedHotKeys], juce::var (juce::Array<juce::var> { "alt + 4" }));
    EXPECT_EQ (window->getGlobalHotKeys().getRegisteredCount(), 1);

    ASSERT_TRUE (pressKeys ("alt+3"));
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return recorder.sonar == 1; }, 3000));

    // Once the other program lets go, choosing the keys again takes both.
    otherProgram->unregisterHotKey (otherWindow, 1);
    state.setProperty (StateKeys::GameModeHotKey, "alt + 5", nullptr);
    state.setProperty (StateKeys::GameModeHotKey, "alt + 4", nullptr);
    EXPECT_EQ (state[StateKeys::TEMP_RefusedHotKeys].size(), 0);
    EXPECT_EQ (window->getGlobalHotKeys().getRegisteredCount(), 2);

    getCommandManager()->setFirstCommandTarget (nullptr);
    window.reset();
    deleteCommandManager();
}

TEST (MainWindowHotKeys, AltThreeTurnsTheWindowIntoTheSonarSquareAndBack)
{
    installLocalisationTable (UILanguages::english);
    juce::ValueTree state (StateKeys::root);
    state.setProperty (StateKeys::Visible, true, nullptr);
    state.setProperty (StateKeys::ViewState, homeView, nullptr);
    state.setProperty (StateKeys::EnableSonar, true, nullptr);
    state.setProperty (StateKeys::GlobalHotkeys, true, nullptr);
    state.setProperty (StateKeys::SonarHotKey, "alt + 3", nullptr);
    state.setProperty (StateKeys::GameModeHotKey, "alt + 4", nullptr);

    auto window = std::make_unique<MainWindow> ("Ambiro", state);
    test::pumpMessages (200);
    const auto mainBounds = window->getBounds();
    EXPECT_EQ (mainBounds.getWidth(), 620);
    EXPECT_EQ (mainBounds.getHeight(), 617);

    // The whole chain: the key, its handler, the command manager, the
    // command, the screen change, the window's form.
    ASSERT_TRUE (pressKeys ("alt+3"));
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return window->isInSonarForm(); }, 3000));
    EXPECT_EQ ((int) state[StateKeys::ViewState], sonarView);
    EXPECT_EQ (window->getWidth(), window->getHeight());
    EXPECT_LT (window->getWidth(), 620);
    EXPECT_TRUE (window->isAlwaysOnTop());
    test::pumpMessages (300);
    test::saveScreenScreenshot ("main-window-sonar-by-hot-key");

    // The hot keys were registered again on the new native window.
    EXPECT_EQ (window->getGlobalHotKeys().getRegisteredCount(), 2);
    ASSERT_TRUE (pressKeys ("alt+3"));
    ASSERT_TRUE (test::pumpMessagesUntil ([&] { return ! window->isInSonarForm(); }, 3000));
    EXPECT_EQ ((int) state[StateKeys::ViewState], homeView);
    EXPECT_EQ (window->getBounds(), mainBounds);
    EXPECT_FALSE (window->isAlwaysOnTop());

    window.reset();
    deleteCommandManager();
}

} // namespace ambiro
