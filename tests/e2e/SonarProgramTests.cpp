// The Sonar window over a game, with the real program on the private X
// display (openbox) and sound server: the hot key brings up the small ring
// and the edge panel above the game while the game keeps the keyboard, a
// raised game goes back under them while sound plays, the panel's locks park
// and unpark the ring (a parked ring lets clicks reach the game), and a
// dragged panel snaps to the left edge and is found there after a restart.

#include "core/StateKeys.h"
#include "platform/WindowHelpers.h"
#include "tests/e2e/ProgramFixtures.h"
#include "tests/e2e/RunningProgram.h"
#include "tests/platform/Pactl.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <atomic>
#include <cstdlib>

namespace ambiro
{
namespace
{
namespace K = StateKeys;

juce::String run (const juce::StringArray& arguments)
{
    juce::ChildProcess process;

    // Standard output only: xdotool reports a window that went away during a
    // search on standard error, which must not be read as a window id.
    if (! process.start (arguments, juce::ChildProcess::wantStdOut))
        return {};

    auto output = process.readAllProcessOutput();
    process.waitForProcessToFinish (5000);
    return output.trim();
}

/** A signed-in user with a personal HRTF and Sonar switched on. */
void writeSonarUser (const juce::File& dataFolder)
{
    ASSERT_TRUE (test::writeRegisteredUser (dataFolder,
                                            [] (juce::ValueTree&, juce::DynamicObject& user)
                                            {
                                                user.setProperty (K::game_mode, 0);
                                                user.setProperty (K::enable_sonar, true);
                                            }));
}

/** A stand-in for a game, nearly the screen's size: it counts the presses that reach it. */
struct Game final : juce::DocumentWindow
{
    struct Surface final : juce::Component
    {
        void paint (juce::Graphics& g) override
        {
            for (int x = 0; x < getWidth(); x += 40)
            {
                g.setColour ((x / 40) % 2 == 0 ? juce::Colour (0xff2d6a4f) : juce::Colour (0xff40916c));
                g.fillRect (x, 0, 40, getHeight());
            }
        }
        void mouseDown (const juce::MouseEvent&) override { ++presses; }
        std::atomic<int> presses { 0 };
    };

    Game() : juce::DocumentWindow ("Game", juce::Colours::black, 0)
    {
        // Borderless, so that no frame lies under the panel on the top edge
        // (a double click on the lock that lands on a title bar un-maximises
        // the game), and short of the screen's size: a borderless window of
        // the screen's size is full screen to the window manager, which
        // stacks it above every other window (the Sonar window too).
        setUsingNativeTitleBar (false);
        setTitleBarHeight (0);
        setContentNonOwned (&surface, false);
        setBounds (0, 60, 1920, 1000);
        setVisible (true);
    }

    ~Game() override { clearContentComponent(); }

    NativeWindowHandle handle() const { return getPeer()->getNativeHandle(); }
    juce::String id() const { return juce::String ((juce::pointer_sized_uint) handle()); }

    bool takeFocus()
    {
        for (int attempt = 0; attempt < 30 && ! isForegroundWindow (handle()); ++attempt)
        {
            toFront (true);
            test::pumpMessages (100);
        }
        return isForegroundWindow (handle());
    }

    Surface surface;
};

struct XConnection
{
    XConnection() : display (XOpenDisplay (nullptr)) { }
    ~XConnection() { XCloseDisplay (display); }
    Display* display;
};

/** The window's ancestor that is a child of the root (its frame, when managed). */
Window topLevelOf (Display* display, Window window)
{
    for (auto current = window;;)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, current, &root, &parent, &children, &count) == 0)
            return None;
        if (children != nullptr)
            XFree (children);
        if (parent == root || parent == None)
            return current;
        current = parent;
    }
}

/** Where the window's top level lies in the root's stacking order (bottom 0). */
int stackIndex (const juce::String& window)
{
    XConnection x;
    const auto top = topLevelOf (x.display, (Window) window.getLargeIntValue());
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    int index = -1;
    if (XQueryTree (x.display, DefaultRootWindow (x.display), &root, &parent, &children, &count) != 0)
    {
        for (unsigned int i = 0; i < count; ++i)
            if (children[i] == top)
                index = (int) i;
        XFree (children);
    }
    return index;
}

int inputRectangles (const juce::String& window)
{
    XConnection x;
    int count = 0, ordering = 0;
    if (auto* rectangles
        = XShapeGetRectangles (x.display, (Window) window.getLargeIntValue(), ShapeInput, &count, &ordering))
        XFree (rectangles);
    return count;
}

/** A window's place and size on the screen, from xwininfo. */
juce::Rectangle<int> geometry (const juce::String& window)
{
    juce::Rectangle<int> r;
    for (const auto& line : juce::StringArray::fromLines (run ({ "xwininfo", "-id", window })))
    {
        const auto value = line.fromFirstOccurrenceOf (":", false, false).trim().getIntValue();
        if (line.contains ("Absolute upper-left X"))
            r.setX (value);
        else if (line.contains ("Absolute upper-left Y"))
            r.setY (value);
        else if (line.trim().startsWith ("Width:"))
            r.setWidth (value);
        else if (line.trim().startsWith ("Height:"))
            r.setHeight (value);
    }
    return r;
}

/** The program's shown window of the given size, or empty. */
juce::String findShownWindow (pid_t pid, juce::Point<int> size)
{
    for (const auto& w :
         juce::StringArray::fromLines (run ({ "xdotool", "search", "--onlyvisible", "--pid", juce::String (pid) })))
        if (w.containsOnly ("0123456789") && w.isNotEmpty() && geometry (w).getWidth() == size.x
            && geometry (w).getHeight() == size.y)
            return w;
    return {};
}

juce::String findPanel()
{
    const auto found = juce::StringArray::fromLines (run ({ "xdotool", "search", "--onlyvisible", "--name", "EdgePanelWindow" }));
    return found.isEmpty() ? juce::String() : found[0];
}

struct Session
{
    Session (const juce::File& home) : ambiro (juce::File (AMBIRO_PROGRAM), home), log (test::dataFolderUnder (home).getChildFile ("ambiro_log.txt")) { }

    bool started()
    {
        if (! test::waitForFileText (log, "[FIRST PAINT]", 30000))
            return false;
        test::pumpMessages (2500);
        return true;
    }

    test::RunningProgram ambiro;
    juce::File log;
};

/** Presses the Sonar hot key and waits for the ring and the panel. */
std::pair<juce::String, juce::String> showSonar (pid_t pid)
{
    juce::String sonar, panel;
    const auto shown = [&]
    {
        sonar = findShownWindow (pid, { 175, 175 });
        panel = findPanel();
        return sonar.isNotEmpty() && panel.isNotEmpty();
    };

    // The hot key is registered once the user's settings are applied, which
    // a busy machine may not have done yet: a press that found none is repeated.
    for (int attempt = 0; attempt < 3 && ! shown(); ++attempt)
    {
        run ({ "xdotool", "key", "alt+3" });
        test::pumpMessagesUntil (shown, 5000);
    }
    test::pumpMessages (500);
    return { sonar, panel };
}

void doubleClickAt (juce::Point<int> p)
{
    run ({ "xdotool", "mousemove", juce::String (p.x), juce::String (p.y) });
    test::pumpMessages (200);
    run ({ "xdotool", "click", "--repeat", "2", "--delay", "60", "1" });
}
} // namespace

TEST (SonarProgram, RingAndPanelOverAGameThatKeepsTheKeyboardThenLockDragAndRestart)
{
    ASSERT_TRUE (test::realSofa.existsAsFile());
    ASSERT_GE (test::loadNullSink ("phones_sonar", "Headphones", 2), 0);
    test::pactl ({ "set-default-sink", "phones_sonar" });

    const auto home = test::makeUniqueTempFolder ("ambiro-sonar");
    writeSonarUser (test::dataFolderUnder (home));

    Game game;
    ASSERT_TRUE (game.takeFocus());

    juce::Rectangle<int> droppedAt;

    {
        Session session (home);
        ASSERT_TRUE (session.started()) << session.log.loadFileAsString();
        const auto pid = session.ambiro.getProcessId();
        ASSERT_TRUE (game.takeFocus());

        auto [sonar, panel] = showSonar (pid);
        ASSERT_TRUE (sonar.isNotEmpty()) << "no 175 x 175 window";
        ASSERT_TRUE (panel.isNotEmpty()) << "no edge panel";
        test::saveScreenScreenshot ("sonar-program-over-game");

        EXPECT_TRUE (isForegroundWindow (game.handle())) << "the game keeps the keyboard";
        EXPECT_GT (stackIndex (sonar), stackIndex (game.id()));
        EXPECT_GT (stackIndex (panel), stackIndex (game.id()));

        // Raising the game: both come back on top while sound plays.
        {
            // White noise on every speaker.
            test::SurroundPlayer noise (test::makeSurroundNoise (20.0, false, 7));
            test::pumpMessages (1500);
            run ({ "xdotool", "windowraise", game.id() });
            XConnection x;
            XRaiseWindow (x.display, topLevelOf (x.display, (Window) game.id().getLargeIntValue()));
            XSync (x.display, False);
            EXPECT_TRUE (test::pumpMessagesUntil (
                [&] { return stackIndex (sonar) > stackIndex (game.id()) && stackIndex (panel) > stackIndex (game.id()); },
                5000))
                << stackIndex (sonar) << " " << stackIndex (panel) << " " << stackIndex (game.id());
            EXPECT_TRUE (isForegroundWindow (game.handle()));
        }

        // The open lock (double click) parks: clicks on the ring reach the game.
        const auto panelBounds = geometry (panel);
        ASSERT_EQ (panelBounds.getWidth(), 250) << "the panel starts on the top edge";
        const auto lock = panelBounds.getPosition() + juce::Point<int> (154, 24);
        doubleClickAt (lock);

        juce::String parkedSonar;
        ASSERT_TRUE (test::pumpMessagesUntil (
            [&]
            {
                parkedSonar = findShownWindow (pid, { 175, 175 });
                return parkedSonar.isNotEmpty() && inputRectangles (parkedSonar) == 0;
            },
            5000))
            << "the ring did not park";

        // The window manager frames the new window a moment after it is shown.
        test::pumpMessages (2000);
        test::saveScreenScreenshot ("sonar-program-parked");

        // Neither the window nor any window the window manager nests it in takes input.
        {
            XConnection x;
            for (auto current = (Window) parkedSonar.getLargeIntValue(); current != None;)
            {
                EXPECT_EQ (inputRectangles (juce::String ((juce::int64) current)), 0) << "window " << (juce::int64) current;
                Window root = 0, parent = 0, *children = nullptr;
                unsigned int count = 0;
                if (XQueryTree (x.display, current, &root, &parent, &children, &count) == 0)
                    break;
                if (children != nullptr)
                    XFree (children);
                current = parent == root ? None : parent;
            }
        }

        // A click on the ring is meant for the game, which lies under it.
        const auto ring = geometry (parkedSonar).getCentre();
        ASSERT_TRUE (game.getBounds().contains (ring)) << ring.toString();
        const int pressesBefore = game.surface.presses;
        run ({ "xdotool", "mousemove", juce::String (ring.x), juce::String (ring.y), "click", "1" });
        EXPECT_TRUE (test::pumpMessagesUntil ([&] { return game.surface.presses > pressesBefore; }, 3000))
            << "a click on the parked ring did not reach the game; under the pointer: "
            << run ({ "xdotool", "getmouselocation", "--shell" }).replaceCharacters ("\n", " ");
        ASSERT_TRUE (game.takeFocus());

        // The closed lock, in the same place, unparks.
        doubleClickAt (lock);
        EXPECT_TRUE (test::pumpMessagesUntil (
            [&]
            {
                const auto w = findShownWindow (pid, { 175, 175 });
                return w.isNotEmpty() && inputRectangles (w) > 0;
            },
            5000))
            << "the ring did not unpark";

        // Dragged by its background near the left edge: it snaps there.
        const auto grip = panelBounds.getPosition() + juce::Point<int> (40, 25);
        run ({ "xdotool", "mousemove", juce::String (grip.x), juce::String (grip.y), "mousedown", "1" });
        test::pumpMessages (150);
        for (const auto& step : { juce::Point<int> (500, 200), juce::Point<int> (200, 400), juce::Point<int> (40, 500) })
        {
            run ({ "xdotool", "mousemove", juce::String (step.x), juce::String (step.y) });
            test::pumpMessages (150);
        }
        run ({ "xdotool", "mouseup", "1" });

        EXPECT_TRUE (test::pumpMessagesUntil (
            [&]
            {
                droppedAt = geometry (findPanel());
                return droppedAt.getX() == -10 && droppedAt.getWidth() == 50;
            },
            5000))
            << droppedAt.toString();
        EXPECT_GE (droppedAt.getY(), 0);
        EXPECT_LE (droppedAt.getBottom(), 1080);
        test::saveScreenScreenshot ("sonar-program-panel-left");

        // Quit while the Sonar window shows.
        session.ambiro.requestQuit();
        EXPECT_EQ (session.ambiro.waitForExit (20000), 0);
    }

    {
        Session session (home);
        ASSERT_TRUE (session.started()) << session.log.loadFileAsString();
        ASSERT_TRUE (game.takeFocus());
        const auto [sonar, panel] = showSonar (session.ambiro.getProcessId());
        test::saveScreenScreenshot ("sonar-program-after-restart");
        ASSERT_TRUE (sonar.isNotEmpty()) << "no 175 x 175 window after the restart";
        ASSERT_TRUE (panel.isNotEmpty()) << "no edge panel after the restart";
        EXPECT_EQ (geometry (panel), droppedAt) << "the panel is where it was left";
        EXPECT_TRUE (isForegroundWindow (game.handle()));

        session.ambiro.requestQuit();
        EXPECT_EQ (session.ambiro.waitForExit (20000), 0);
    }

    home.deleteRecursively();
}

} // namespace ambiro
