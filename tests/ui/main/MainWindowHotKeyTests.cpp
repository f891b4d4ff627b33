// The main window's hot keys end to end on the private X display: a key
// press made with xdotool reaches the window's handlers, which invoke the
// Sonar and game-mode commands, and GlobalHotkeys switches that off and on.
#include "core/Commands.h"
#include "core/StateKeys.h"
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

    // Back on, with the Sonar key moved to another combination.
    state.setProperty (StateKeys::SonarHotKey, "ctrl + shift + 9", nullptr);
    state.setProperty (StateKeys::GlobalHotkeys, true, nullptr);
    ASSERT_TRUE (pressKeys ("ctrl+shift+9"));
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return recorder.sonar == 2; }, 3000));

    getCommandManager()->setFirstCommandTarget (nullptr);
    window.reset();
}

} // namespace ambiro
