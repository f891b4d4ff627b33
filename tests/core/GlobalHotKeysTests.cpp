/*
 * Checks how key descriptions become key codes, how GlobalHotKeys claims and releases the two
 * shortcut keys through its backend, and how HotKeyDispatch picks a handler for a pressed code.
 * The fixture hands GlobalHotKeys a fake backend and keeps a raw pointer to it, so a test drives
 * the public calls and then reads what reached the fake. Keys are claimed only with a window set
 * and the switch on, so a test that expects registrations calls setWindow before reregister.
 */
#include "core/GlobalHotKeys.h"
#include "tests/platform/FakeGlobalHotKeyBackend.h"

#include <gtest/gtest.h>

namespace ambiro
{
namespace
{
using test::FakeGlobalHotKeyBackend;

NativeWindowHandle const someWindow = reinterpret_cast<NativeWindowHandle> (0x2a00007);

struct HotKeysWithFake : ::testing::Test
{
    HotKeysWithFake()
    {
        auto owned = std::make_unique<FakeGlobalHotKeyBackend>();
        // The pointer is taken before the move, which leaves owned empty. hotKeys is the owner, so
        // fake is valid only while hotKeys exists.
        fake = owned.get();
        hotKeys = std::make_unique<GlobalHotKeys> (std::move (owned));
    }

    /** What the main window does on start and on each change of the keys. */
    void reregister (bool globalHotkeys, const juce::String& sonar = "alt + 3",
                     const juce::String& gameMode = "alt + 4")
    {
        // The switch comes first, because the register calls depend on it. Old keys are released
        // before new ones are claimed, so the ids start from 1 again. Game mode goes before Sonar:
        // it gets id 1, and it wins when both texts name the same combination.
        hotKeys->setEnabled (globalHotkeys);
        hotKeys->unregisterAll();
        hotKeys->registerGameModeHotKey (gameMode);
        hotKeys->registerSonarHotKey (sonar);
    }

    FakeGlobalHotKeyBackend* fake = nullptr;
    std::unique_ptr<GlobalHotKeys> hotKeys;
};
} // namespace

// The key sits in the upper 16 bits and the modifiers in the low ones: alt adds 1, ctrl 2, shift
// 4. For "alt + 3" the character '3' is 0x33, shifted to 0x330000, and alt makes it 0x330001.
// Function and cursor keys carry 0xff above their low byte, so cursor left is 0xff51 while Q is
// 0x51.
TEST (HotKeyCodes, PackKeyCodeAndSystemModifiers)
{
    struct Case
    {
        const char* description;
        std::uint32_t expected;
    };

    const Case cases[] = {
        { "alt + 3", 0x330001 },          // 3342337
        { "ALT + 4", 0x340001 },          // modifier words ignore case
        { "ctrl + shift + a", 0x410006 }, // a single character stands for its upper-case key
        { "command + 1", 0x310002 },      // "command" is ctrl here
        { "shift + F1", ((0xff00u | (0xffbe & 0xff)) << 16) | 4u },
        { "alt + cursor left", ((0xff00u | (0xff51 & 0xff)) << 16) | 1u },
        { "3", 0x330000 },
    };

    for (const auto& c : cases)
        EXPECT_EQ (keyPressToHotKeyCode (c.description), c.expected) << c.description;

    // An arrow key never collides with the letter that shares its low byte.
    EXPECT_NE (keyPressToHotKeyCode ("alt + cursor left"), keyPressToHotKeyCode ("alt + Q"));
}

TEST (HotKeyCodes, ModifierTableSetsNoOtherBits)
{
    using M = juce::ModifierKeys;
    EXPECT_EQ (hotKeyModifiersFromKeyPress (M::shiftModifier), 4u);
    EXPECT_EQ (hotKeyModifiersFromKeyPress (M::ctrlModifier), 2u);
    EXPECT_EQ (hotKeyModifiersFromKeyPress (M::altModifier), 1u);
    EXPECT_EQ (hotKeyModifiersFromKeyPress (M::ctrlModifier | M::shiftModifier), 6u);
    EXPECT_EQ (hotKeyModifiersFromKeyPress (M::leftButtonModifier | M::commandModifier), 2u);
    EXPECT_EQ (hotKeyModifiersFromKeyPress (0), 0u);
}

TEST_F (HotKeysWithFake, NothingHappensBeforeTheWindowIsSet)
{
    reregister (true);
    // The switch is on, yet isEnabled also needs a window. The empty attempts list shows that the
    // backend was not even asked, which a count of 0 alone would not prove.
    EXPECT_FALSE (hotKeys->isEnabled());
    EXPECT_EQ (hotKeys->getRegisteredCount(), 0);
    EXPECT_TRUE (fake->attempts.empty());
}

TEST_F (HotKeysWithFake, DisabledHotKeysRegisterNothing)
{
    hotKeys->setWindow (someWindow);
    reregister (false);
    reregister (false, "ctrl + 7");
    EXPECT_EQ (hotKeys->getRegisteredCount(), 0);
    EXPECT_TRUE (fake->attempts.empty());
}

TEST_F (HotKeysWithFake, GameModeTakesIdOneSonarIdTwoAndDisablingReleasesBoth)
{
    hotKeys->setWindow (someWindow);
    reregister (true);
    EXPECT_EQ (hotKeys->getRegisteredCount(), 2);
    ASSERT_EQ (fake->registrations.size(), 2u);
    EXPECT_EQ (fake->registrations[0].id, 1);
    EXPECT_EQ (fake->registrations[0].code, keyPressToHotKeyCode ("alt + 4"));
    EXPECT_EQ (fake->registrations[1].id, 2);
    EXPECT_EQ (fake->registrations[1].code, 0x330001u);

    reregister (false);
    EXPECT_EQ (hotKeys->getRegisteredCount(), 0);
    EXPECT_TRUE (fake->registrations.empty());
    // The first reregister also ran unregisterAll, with nothing held; a single 1 and a single 2
    // here mean that it released nothing.
    EXPECT_EQ (fake->unregistered, (std::vector<int> { 1, 2 }));

    reregister (true);
    EXPECT_EQ (fake->registeredIds(), (std::vector<int> { 1, 2 }));

    // The destructor releases every id; the fake goes with it, so its calls are
    // recorded here.
    std::vector<int> releasedByDestructor;
    fake->onUnregistered = [&releasedByDestructor] (int id) { releasedByDestructor.push_back (id); };
    // reset destroys the fake together with its owner, so the pointer is cleared first and the ids
    // go to a local vector. Sorting them leaves the order of release open.
    fake = nullptr;
    hotKeys.reset();
    std::sort (releasedByDestructor.begin(), releasedByDestructor.end());
    EXPECT_EQ (releasedByDestructor, (std::vector<int> { 1, 2 }));
}

TEST_F (HotKeysWithFake, RefusedKeyIsReportedAndNotCounted)
{
    fake->heldByOtherPrograms.insert (keyPressToHotKeyCode ("alt + 4"));
    hotKeys->setWindow (someWindow);
    reregister (true);

    EXPECT_EQ (hotKeys->getRefusedHotKeys(), juce::StringArray ("alt + 4"));
    EXPECT_EQ (hotKeys->getRegisteredCount(), 1);
    EXPECT_EQ (fake->registeredIds(), (std::vector<int> { 1 })); // the Sonar key took the free id

    // Refusals add up between two reregister calls: "alt + 4" is still listed, and the empty text
    // becomes the second.
    EXPECT_FALSE (hotKeys->registerGameModeHotKey ("")); // a text that names no key
    EXPECT_EQ (hotKeys->getRefusedHotKeys().size(), 2);

    reregister (true, "alt + 3", "alt + 5");
    EXPECT_TRUE (hotKeys->getRefusedHotKeys().isEmpty());
    EXPECT_EQ (hotKeys->getRegisteredCount(), 2);
}

TEST_F (HotKeysWithFake, KeysWithoutCtrlOrAltAreRefusedBeforeTheSystemIsAsked)
{
    // A hand-edited state file cannot take a bare key from every program.
    hotKeys->setWindow (someWindow);

    for (const auto* description : { "3", "shift + 3", "F5", "shift + F1" })
    {
        reregister (true, description, "ctrl + shift + 4");
        // Shift alone does not qualify a key. The list holds just this round's text, so earlier
        // refusals have been cleared.
        EXPECT_EQ (hotKeys->getRefusedHotKeys(), juce::StringArray (description)) << description;
        EXPECT_EQ (fake->registeredIds(), (std::vector<int> { 1 })) << description;
    }

    for (const auto* description : { "ctrl + 3", "alt + F5", "ctrl + alt + 7", "ctrl + shift + F5" })
    {
        reregister (true, description, "alt + 4");
        EXPECT_TRUE (hotKeys->getRefusedHotKeys().isEmpty()) << description;
        EXPECT_EQ (hotKeys->getRegisteredCount(), 2) << description;
    }
}

TEST_F (HotKeysWithFake, SameCombinationTwiceRunsTheSonarHandlerOnly)
{
    int sonarPresses = 0, gameModePresses = 0;
    HotKeyDispatch dispatch;
    dispatch.sonarCode = keyPressToHotKeyCode ("alt + 3");
    dispatch.gameModeCode = keyPressToHotKeyCode ("alt + 3");
    dispatch.sonarHandler = [&] { ++sonarPresses; };
    dispatch.gameModeHandler = [&] { ++gameModePresses; };

    // The lambda refers to locals of this body, while hotKeys belongs to the fixture and outlives
    // them, so presses must come before the body ends.
    hotKeys->setMessageHandler ([&] (std::uint32_t code) { dispatch.handleHotKey (code); });
    hotKeys->setWindow (someWindow);
    reregister (true, "alt + 3", "alt + 3");

    // Game mode registers first and holds the combination, so the refused one is Sonar's. The
    // press still runs the Sonar handler, because the dispatch goes by code and prefers Sonar when
    // both codes are equal.
    EXPECT_EQ (hotKeys->getRegisteredCount(), 1);
    EXPECT_EQ (hotKeys->getRefusedHotKeys(), juce::StringArray ("alt + 3"));

    EXPECT_TRUE (fake->press (0x330001));
    EXPECT_EQ (sonarPresses, 1);
    EXPECT_EQ (gameModePresses, 0);
}

TEST (HotKeyDispatch, RunsTheMatchingHandlerOnly)
{
    std::vector<juce::String> runs;
    HotKeyDispatch dispatch;
    dispatch.sonarCode = 0x330001;
    dispatch.gameModeCode = 0x340001;
    dispatch.sonarHandler = [&] { runs.push_back ("sonar"); };
    dispatch.gameModeHandler = [&] { runs.push_back ("game"); };

    dispatch.handleHotKey (0x340001);
    dispatch.handleHotKey (0x330001);
    dispatch.handleHotKey (0x350001);
    EXPECT_EQ (runs, (std::vector<juce::String> { "game", "sonar" }));

    dispatch.sonarHandler = nullptr; // a matching code without handler does nothing
    dispatch.handleHotKey (0x330001);
    EXPECT_EQ (runs.size(), 2u);
}

} // namespace ambiro
