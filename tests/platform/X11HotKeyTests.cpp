// Global hot keys against a real X server (run under the private Xvfb): the
// keys are grabbed through X11 and pressed through XTEST with xdotool.
#include "core/GlobalHotKeys.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace ambiro
{
namespace
{
// No window is ever created for this handle. The tests only hand it to the registration calls, and
// unregisterHotKey gets the same value and id as the registerHotKey it undoes.
NativeWindowHandle const mainWindow = reinterpret_cast<NativeWindowHandle> (0x1);

// True only if xdotool started, ended within five seconds and returned 0. A tool that is absent or
// stuck therefore fails at the press itself instead of looking like a hot key that did not arrive.
bool pressKeys (const juce::String& keys)
{
    juce::ChildProcess xdotool;
    return xdotool.start (juce::StringArray ("xdotool", "key", keys)) && xdotool.waitForProcessToFinish (5000)
           && xdotool.getExitCode() == 0;
}

struct X11HotKeys : ::testing::Test
{
    X11HotKeys()
    {
        // These texts match the ones reregister() registers, so the code reported for a press can
        // be matched to its handler.
        dispatch.sonarCode = keyPressToHotKeyCode ("alt + 3");
        dispatch.gameModeCode = keyPressToHotKeyCode ("alt + 4");
        dispatch.sonarHandler = [this] { ++sonarPresses; };
        dispatch.gameModeHandler = [this] { ++gameModePresses; };

        hotKeys.setMessageHandler ([this] (std::uint32_t code) { dispatch.handleHotKey (code); });
        hotKeys.setWindow (mainWindow);
    }

    // The switch is set before the old grabs are dropped and both keys are registered anew. With
    // false, the two register calls leave the count at 0.
    void reregister (bool enabled)
    {
        hotKeys.setEnabled (enabled);
        hotKeys.unregisterAll();
        hotKeys.registerGameModeHotKey ("alt + 4");
        hotKeys.registerSonarHotKey ("alt + 3");
    }

    GlobalHotKeys hotKeys;
    HotKeyDispatch dispatch;
    int sonarPresses = 0;
    int gameModePresses = 0;
};
} // namespace

TEST_F (X11HotKeys, AltThreeReachesTheSonarHandlerUntilHotKeysAreSwitchedOff)
{
    reregister (true);
    ASSERT_EQ (hotKeys.getRegisteredCount(), 2);

    ASSERT_TRUE (pressKeys ("alt+3"));
    EXPECT_TRUE (test::pumpMessagesUntil ([this] { return sonarPresses == 1; }, 3000));

    ASSERT_TRUE (pressKeys ("alt+4"));
    EXPECT_TRUE (test::pumpMessagesUntil ([this] { return gameModePresses == 1; }, 3000));
    EXPECT_EQ (sonarPresses, 1);

    // With NumLock on the grab still matches.
    ASSERT_TRUE (pressKeys ("Num_Lock"));
    // X11 compares a grab with the exact modifier state, and NumLock is itself a modifier there. A
    // grab for Alt alone would miss this press.
    ASSERT_TRUE (pressKeys ("alt+3"));
    EXPECT_TRUE (test::pumpMessagesUntil ([this] { return sonarPresses == 2; }, 3000));
    // The lock state lives in the X server, so a second press puts it back for whatever runs next.
    ASSERT_TRUE (pressKeys ("Num_Lock"));

    reregister (false);
    EXPECT_EQ (hotKeys.getRegisteredCount(), 0);
    ASSERT_TRUE (pressKeys ("alt+3"));
    // No event is expected, so there is no condition to wait for. Half a second gives a stray
    // press time to arrive.
    test::pumpMessages (500);
    EXPECT_EQ (sonarPresses, 2);

    reregister (true);
    ASSERT_TRUE (pressKeys ("alt+3"));
    EXPECT_TRUE (test::pumpMessagesUntil ([this] { return sonarPresses == 3; }, 3000));
}

TEST_F (X11HotKeys, CombinationHeldByAnotherClientIsRefusedAndReported)
{
    // Another program's grab, through a connection of its own.
    const auto otherProgram = createSystemHotKeyBackend();
    ASSERT_TRUE (otherProgram->registerHotKey (mainWindow, 1, HotKeyModifiers::alt, '4'));

    reregister (true);
    EXPECT_EQ (hotKeys.getRefusedHotKeys(), juce::StringArray ("alt + 4"));
    EXPECT_EQ (hotKeys.getRegisteredCount(), 1);

    // The refused grab left nothing behind: once the other program lets go,
    // registering again succeeds.
    otherProgram->unregisterHotKey (mainWindow, 1);
    reregister (true);
    EXPECT_TRUE (hotKeys.getRefusedHotKeys().isEmpty());
    EXPECT_EQ (hotKeys.getRegisteredCount(), 2);

    ASSERT_TRUE (pressKeys ("alt+4"));
    EXPECT_TRUE (test::pumpMessagesUntil ([this] { return gameModePresses == 1; }, 3000));
}

TEST_F (X11HotKeys, KeyThatTheKeyboardLacksIsRefused)
{
    // Switched on first, so that the refusal below is due to the key and not to disabled hot keys.
    hotKeys.setEnabled (true);
    EXPECT_FALSE (hotKeys.registerSonarHotKey (juce::String::fromUTF8 ("alt + \xe2\x98\x83"))); // a snowman key
    EXPECT_EQ (hotKeys.getRegisteredCount(), 0);
}

} // namespace ambiro
