// The real program's close button and tray icon, under a window manager: a
// tray started after the program takes the icon in, close hides the window
// into it and the icon's menu brings it back; with no tray at all, close
// minimises and the window stays in the window manager's client list, so
// that it can always be found again.

#include "core/StateKeys.h"
#include "core/ViewId.h"
#include "tests/e2e/ProgramFixtures.h"
#include "tests/e2e/RunningProgram.h"
#include "tests/platform/Pactl.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <iostream>
#include <optional>

namespace ambiro::test
{
namespace
{
namespace K = StateKeys;

const juce::File program { AMBIRO_PROGRAM };

// The screens' close button, in the window's coordinates.
const juce::Point<int> closeButton { 593, 24 };

juce::String x11 (const juce::StringArray& arguments)
{
    return runCommand (arguments).trim();
}

/** The main window's id (decimal, as xdotool prints it), once it is shown. */
juce::String findShownMainWindow (int timeoutMs)
{
    juce::String id;
    pumpMessagesUntil (
        [&id]
        {
            id = x11 ({ "xdotool", "search", "--onlyvisible", "--name", "^Ambiro$" })
                     .upToFirstOccurrenceOf ("\n", false, false);
            return id.isNotEmpty();
        },
        timeoutMs);
    return id;
}

bool isShown (const juce::String& window)
{
    return x11 ({ "xwininfo", "-id", window }).contains ("Map State: IsViewable");
}

bool isInClientList (const juce::String& window)
{
    const auto hex = "0x" + juce::String::toHexString (window.getLargeIntValue());
    return x11 ({ "xprop", "-root", "_NET_CLIENT_LIST" }).containsIgnoreCase (hex);
}

bool isMinimised (const juce::String& window)
{
    return x11 ({ "xprop", "-id", window, "WM_STATE" }).contains ("Iconic");
}

void click (const juce::String& window, juce::Point<int> where, int button = 1)
{
    x11 ({ "xdotool", "mousemove", "--window", window, juce::String (where.x), juce::String (where.y) });
    pumpMessages (150);
    x11 ({ "xdotool", "click", juce::String (button) });
    pumpMessages (300);
}

/** The centre of the program's icon on the screen, once a tray holds it. */
std::optional<juce::Point<int>> findDockedIcon()
{
    for (const auto& tray : juce::StringArray::fromLines (x11 ({ "xdotool", "search", "--class", "trayer" })))
    {
        // A docked icon is a child of the tray's panel, of the program's class:
        //   0x40000a (has no name): ("Ambiro" "Ambiro")  22x24+0+0  +1897+1
        for (const auto& line : juce::StringArray::fromLines (x11 ({ "xwininfo", "-id", tray, "-tree" })))
        {
            if (! line.contains ("(\"Ambiro\" \"Ambiro\")"))
                continue;

            const auto size = line.fromFirstOccurrenceOf (")", false, false).trim().upToFirstOccurrenceOf ("+", false, false);
            const auto absolute = line.fromLastOccurrenceOf (" +", false, false);
            const auto width = size.upToFirstOccurrenceOf ("x", false, false).getIntValue();
            const auto height = size.fromFirstOccurrenceOf ("x", false, false).getIntValue();
            return juce::Point<int> (absolute.upToFirstOccurrenceOf ("+", false, false).getIntValue() + width / 2,
                                     absolute.fromFirstOccurrenceOf ("+", false, false).getIntValue() + height / 2);
        }
    }

    return std::nullopt;
}

class TrayProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_GE (loadNullSink ("phones_tray", "Headphones Tray", 2), 0);
        pactl ({ "set-default-sink", "phones_tray" });
    }

    void TearDown() override
    {
        tray.kill();
        home.deleteRecursively();
    }

    void writeUser (int viewState)
    {
        ASSERT_TRUE (writeRegisteredUser (dataFolderUnder (home),
                                          [viewState] (juce::ValueTree& saved, juce::DynamicObject&)
                                          {
                                              saved.setProperty (K::ViewState, viewState, nullptr);
                                              saved.setProperty (K::ShowHomeViewTutorial, false, nullptr);
                                              saved.setProperty (K::HeadTrackingTutorialSeen, true, nullptr);
                                          }));
    }

    bool startTray()
    {
        return tray.start (juce::StringArray { "trayer", "--edge", "top", "--align", "right" }, 0);
    }

    const juce::File home { makeUniqueTempFolder ("ambiro-tray") };
    juce::ChildProcess tray;
};
} // namespace

TEST_F (TrayProgram, TrayStartedLaterTakesTheIconCloseHidesIntoItAndItsMenuBringsTheWindowBack)
{
    writeUser (homeView);
    const auto started = juce::Time::getMillisecondCounter();
    RunningProgram ambiro (program, home);

    const auto window = findShownMainWindow (30000);
    ASSERT_TRUE (window.isNotEmpty());

    // The tray comes 3 s after the program.
    while (juce::Time::getMillisecondCounter() - started < 3000)
        pumpMessages (50);
    ASSERT_TRUE (startTray());

    std::optional<juce::Point<int>> icon;
    const auto docked = pumpMessagesUntil ([&icon] { return (icon = findDockedIcon()).has_value(); }, 15000);
    if (! docked)
        saveScreenScreenshot ("tray-icon-not-docked");
    if (! docked)
        for (const auto& id : juce::StringArray::fromLines (x11 ({ "xdotool", "search", "--class", "trayer" })))
            std::cout << x11 ({ "xwininfo", "-id", id, "-tree" }) << std::endl;
    ASSERT_TRUE (docked) << "the icon docks in the tray";
    pumpMessages (1000); // the tray lays its icons out

    click (window, closeButton);
    EXPECT_TRUE (pumpMessagesUntil ([&window] { return ! isShown (window); }, 5000)) << "close hides the window";
    saveScreenScreenshot ("tray-window-hidden");

    // The icon's menu: its first item shows the window again. (The framework
    // closes a menu when the tray moves its icons, as it may just after one
    // docks: the right click is tried again then, as a player would.)
    const auto findMenu = [&window]
    {
        juce::String menu;
        pumpMessagesUntil (
            [&menu, &window]
            {
                for (const auto& id : juce::StringArray::fromLines (
                         x11 ({ "xdotool", "search", "--onlyvisible", "--class", "Ambiro" })))
                {
                    const auto info = x11 ({ "xwininfo", "-id", id });
                    if (id != window && info.contains ("Map State: IsViewable")
                        && info.fromFirstOccurrenceOf ("Height: ", false, false).getIntValue() > 30)
                        menu = id;
                }
                return menu.isNotEmpty();
            },
            4000);
        return menu;
    };

    // A player clicks the icon once the tray has settled; should the menu go
    // before its item is clicked (the framework closes a menu when the tray
    // moves its icons), the player opens it again.
    bool back = false;
    juce::String menu, info;

    for (int attempt = 0; attempt < 3 && ! back; ++attempt)
    {
        pumpMessages (1000);
        x11 ({ "xdotool", "mousemove", juce::String (icon->x), juce::String (icon->y) });
        pumpMessages (150);
        x11 ({ "xdotool", "click", "3" });

        if ((menu = findMenu()).isEmpty())
            continue;

        saveScreenScreenshot ("tray-menu");

        // "Show / Hide", the first of the menu's two items.
        info = x11 ({ "xwininfo", "-id", menu });
        const auto field = [&info] (const char* name)
        { return info.fromFirstOccurrenceOf (name, false, false).getIntValue(); };
        pumpMessages (500);
        x11 ({ "xdotool", "mousemove", juce::String (field ("Absolute upper-left X: ") + field ("Width: ") / 2),
               juce::String (field ("Absolute upper-left Y: ") + field ("Height: ") / 4) });
        pumpMessages (300);
        x11 ({ "xdotool", "click", "1" });

        // The hidden window left the desktop: it comes back as a new native window.
        back = findShownMainWindow (3000).isNotEmpty();
    }

    EXPECT_TRUE (menu.isNotEmpty()) << "the icon's menu opens";
    EXPECT_TRUE (back) << "the menu's first item brings the window back; the menu was " << info;
    saveScreenScreenshot ("tray-window-back");

    ambiro.requestQuit();
    EXPECT_EQ (ambiro.waitForExit (30000), 0);
}

// (The update page's close follows the same rule; its test puts the page in
// a window of its own, since the running program shows that page only after
// an accepted update.)
TEST_F (TrayProgram, WithoutATrayCloseMinimisesAndTheWindowStaysListed)
{
    writeUser (homeView);
    RunningProgram ambiro (program, home);

    const auto window = findShownMainWindow (30000);
    ASSERT_TRUE (window.isNotEmpty());
    pumpMessages (2000);

    click (window, closeButton);
    EXPECT_TRUE (pumpMessagesUntil ([&window] { return isMinimised (window); }, 5000)) << "close minimises";
    pumpMessages (500);
    saveScreenScreenshot ("no-tray-minimised");
    EXPECT_TRUE (isInClientList (window)) << "the window manager still lists the window";
    EXPECT_TRUE (ambiro.isRunning());

    ambiro.requestQuit();
    EXPECT_EQ (ambiro.waitForExit (30000), 0);
}

} // namespace ambiro::test
