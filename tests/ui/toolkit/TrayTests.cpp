#include "core/Commands.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/ViewId.h"
#include "platform/WindowHelpers.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/TestEnvironment.h"
#include "ui/toolkit/QuenorSkin.h"
#include "ui/toolkit/TrayComponent.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

namespace ambiro
{
namespace Keys = StateKeys;
using namespace test;

namespace
{
juce::MouseEvent clickOn (juce::Component& component, juce::ModifierKeys mods)
{
    return mouseEventOn (component, { 2.0f, 2.0f }, mods);
}

const juce::ModifierKeys rightButton (juce::ModifierKeys::rightButtonModifier);
const juce::ModifierKeys leftButton (juce::ModifierKeys::leftButtonModifier);

juce::StringArray itemTexts (const juce::PopupMenu& menu)
{
    juce::StringArray texts;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        texts.add (juce::String (it.getItem().itemID) + ":" + it.getItem().text);
    return texts;
}

/** The command target that stands in for the main component. */
struct TestCommandTarget : juce::ApplicationCommandTarget
{
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& commands) override { commands.add (CommandIds::ToggleSonar); }
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        info.setInfo ("toggle sonar", {}, {}, 0);
        info.commandID = id;
    }
    bool perform (const InvocationInfo& info) override
    {
        invoked.add (info.commandID);
        return true;
    }
    juce::Array<juce::CommandID> invoked;
};

struct Tray : ::testing::Test
{
    Tray()
    {
        installLocalisationTable (UILanguages::english);
        tree.setProperty (Keys::Visible, true, nullptr);
    }

    juce::ValueTree tree { Keys::root };
    juce::LookAndFeel_V4 look;
};

/** Runs trayer, the tray host of the tests, on the test's display until destroyed. */
struct TrayHost
{
    TrayHost()
    {
        if (! juce::File ("/usr/bin/trayer").existsAsFile())
            return;
        started = process.start (juce::StringArray { "/usr/bin/trayer", "--edge", "top", "--align", "right" }, 0);
        started = started && pumpMessagesUntil ([] { return isSystemTrayAvailable(); }, 10000);
    }
    ~TrayHost()
    {
        // The next test must not meet a tray that is still going away.
        process.kill();
        pumpMessagesUntil ([] { return ! isSystemTrayAvailable(); }, 5000);
    }

    juce::ChildProcess process;
    bool started = false;
};

/** The window's parent on the X server (the tray's socket once docked). */
bool isReparented (void* handle)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    const auto window = (Window) reinterpret_cast<juce::pointer_sized_uint> (handle);
    const auto ok = XQueryTree (display, window, &root, &parent, &children, &count) != 0;
    if (children != nullptr)
        XFree (children);
    XCloseDisplay (display);
    return ok && parent != root;
}
/** Another program's window holding the keyboard focus, as the player's
    game does when the tray icon is clicked. */
struct ForeignWindow
{
    ForeignWindow()
    {
        if (display == nullptr)
            return;
        window = XCreateSimpleWindow (display, DefaultRootWindow (display), 300, 300, 200, 100, 0, 0, 0);
        XMapWindow (display, window);
        XSync (display, False);
    }
    ~ForeignWindow()
    {
        if (display == nullptr)
            return;
        if (window != 0)
            XDestroyWindow (display, window);
        XCloseDisplay (display);
    }
    bool isViewable() const
    {
        XWindowAttributes attributes {};
        return display != nullptr && XGetWindowAttributes (display, window, &attributes) != 0
               && attributes.map_state == IsViewable;
    }
    void takeFocus() const
    {
        XSetInputFocus (display, window, RevertToParent, CurrentTime);
        XSync (display, False);
    }

    Display* display = XOpenDisplay (nullptr);
    Window window = 0;
};

/** The top-level window that holds the given one (its tray's, once docked). */
Window topLevelOf (Display* display, Window window)
{
    for (;;)
    {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        if (XQueryTree (display, window, &root, &parent, &children, &count) == 0)
            return 0;
        if (children != nullptr)
            XFree (children);
        if (parent == root || parent == 0)
            return window;
        window = parent;
    }
}

/** True once the top-level window holding the given one has kept its place
    and size for a quarter of a second (the tray has laid its icons out). */
bool topLevelGeometryIsSteady (void* handle)
{
    auto* display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return false;
    const auto geometry = [display, handle]
    {
        XWindowAttributes attributes {};
        const auto top = topLevelOf (display, (Window) reinterpret_cast<juce::pointer_sized_uint> (handle));
        if (top == 0 || XGetWindowAttributes (display, top, &attributes) == 0)
            return juce::Rectangle<int>();
        return juce::Rectangle<int> (attributes.x, attributes.y, attributes.width, attributes.height);
    };
    const auto before = geometry();
    pumpMessages (250);
    const auto steady = ! before.isEmpty() && geometry() == before;
    XCloseDisplay (display);
    return steady;
}
} // namespace

TEST_F (Tray, LeftClickTogglesTheWindow)
{
    TrayComponent tray (tree, &look);
    tray.mouseUp (clickOn (tray, leftButton));
    EXPECT_FALSE ((bool) tree[Keys::Visible]);
    tray.mouseUp (clickOn (tray, leftButton));
    EXPECT_TRUE ((bool) tree[Keys::Visible]);
}

TEST_F (Tray, MenusFollowViewAndState)
{
    struct Case
    {
        int viewState, previous;
        bool parked;
        const char* expected;
    };
    const Case cases[] = {
        { homeView, 0, false, "1:Show / Hide|2:Exit" },
        { settingsGeneralView, 1, true, "1:Show / Hide|2:Exit" },
        { sonarView, 3, false, "1:Lock UI|2:Back to Settings|3:Show / Hide|4:Exit" },
        { sonarView, 1, true, "1:Unlock UI|2:Back to Home Page|3:Show / Hide|4:Exit" },
        { sonarView, 8, false, "1:Lock UI|2:Back to Settings|3:Show / Hide|4:Exit" },
        { sonarView, 9, false, "1:Lock UI|2:Back|3:Show / Hide|4:Exit" },
        { sonarView, 0, false, "1:Lock UI|2:Back|3:Show / Hide|4:Exit" },
    };

    TrayComponent tray (tree, &look);
    for (const auto& c : cases)
    {
        tree.setProperty (Keys::ViewState, c.viewState, nullptr);
        tree.setProperty (Keys::PrevViewState, c.previous, nullptr);
        tree.setProperty (Keys::TEMP_Parked, c.parked, nullptr);
        tray.buildMenu();
        EXPECT_EQ (itemTexts (tray.menu).joinIntoString ("|"), c.expected) << c.viewState << " " << c.previous;
    }

    installLocalisationTable (UILanguages::japanese);
    tray.buildMenu();
    EXPECT_FALSE (itemTexts (tray.menu).joinIntoString ("|").contains ("Lock UI")) << "texts follow the language";
    installLocalisationTable (UILanguages::english);
}

TEST_F (Tray, SonarMenuChoices)
{
    TestCommandTarget target;
    getCommandManager()->registerAllCommandsForTarget (&target);
    getCommandManager()->setFirstCommandTarget (&target);

    int quits = 0;
    TrayComponent tray (tree, &look);
    tray.quit = [&quits] { ++quits; };
    tree.setProperty (Keys::ViewState, (int) sonarView, nullptr);

    tray.handleSonarMenuResult (0);
    EXPECT_FALSE (tree.hasProperty (Keys::TEMP_Parked)) << "dismissing changes nothing";
    EXPECT_TRUE ((bool) tree[Keys::Visible]);

    tray.handleSonarMenuResult (TrayComponent::lockItem);
    EXPECT_TRUE ((bool) tree[Keys::TEMP_Parked]);
    tray.buildMenu();
    EXPECT_TRUE (itemTexts (tray.menu)[0].endsWith ("Unlock UI"));

    tray.handleSonarMenuResult (TrayComponent::toggleViewItem);
    EXPECT_TRUE (target.invoked.isEmpty()) << "invoked asynchronously";
    pumpMessagesUntil ([&target] { return ! target.invoked.isEmpty(); }, 2000);
    EXPECT_EQ (target.invoked, juce::Array<juce::CommandID> { CommandIds::ToggleSonar });

    tray.handleSonarMenuResult (TrayComponent::showHideItem);
    EXPECT_FALSE ((bool) tree[Keys::Visible]);
    tray.handleSonarMenuResult (TrayComponent::exitItem);
    EXPECT_EQ (quits, 1);

    tray.handleMainMenuResult (0);
    tray.handleMainMenuResult (1);
    EXPECT_TRUE ((bool) tree[Keys::Visible]);
    tray.handleMainMenuResult (2);
    EXPECT_EQ (quits, 2);

    getCommandManager()->setFirstCommandTarget (nullptr);
    deleteCommandManager();
}

TEST_F (Tray, RightClickOpensTheMenuLater)
{
    TrayComponent tray (tree, &look);
    tray.mouseUp (clickOn (tray, rightButton));
    EXPECT_FALSE (juce::PopupMenu::dismissAllActiveMenus()) << "the menu is posted, not shown at once";
    pumpMessagesUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }, 10000);
    EXPECT_TRUE (juce::PopupMenu::dismissAllActiveMenus());
    pumpMessages (50);
    EXPECT_TRUE ((bool) tree[Keys::Visible]) << "dismissing changes nothing";
}

TEST_F (Tray, WithoutATrayHidingMinimises)
{
    if (isSystemTrayAvailable())
        GTEST_SKIP() << "a tray runs on this display";

    TrayComponent tray (tree, &look);
    EXPECT_FALSE (tray.isIconShown());

    juce::DocumentWindow window ("main", juce::Colours::black, 0);
    window.setBounds (100, 100, 200, 100);
    window.setVisible (true);
    pumpMessagesUntil ([&window] { return window.getPeer() != nullptr && window.isOnDesktop(); }, 2000);

    hideToTrayOrMinimise (tree, window);
    EXPECT_TRUE ((bool) tree[Keys::Visible]) << "the window is not hidden where nothing could bring it back";
    pumpMessagesUntil ([&window] { return window.isMinimised(); }, 3000);
    EXPECT_TRUE (window.isMinimised());
}

// With trayer as the host the icon docks, hiding goes into the tray, and a
// right click opens the menu, which stays open while no window of ours has
// the keyboard focus (the usual case: the player's game has it).
//
// The framework closes an open menu whenever a top-level window holding one
// of our windows is moved or resized (it takes that for a title bar being
// dragged): the tray laying out its icons after one docks, and the window
// manager placing a window just shown, do that. The menu is opened once both
// have settled, as when a player clicks the icon.
TEST_F (Tray, IconDocksInARunningTray)
{
    TrayHost host;
    if (! host.started)
        GTEST_SKIP() << "trayer is not installed (scripts/test installs it)";

    juce::DocumentWindow window ("main", juce::Colours::black, 0);
    window.setBounds (100, 100, 200, 100);
    window.setVisible (true);
    ASSERT_TRUE (pumpMessagesUntil ([&window] { return window.getPeer() != nullptr && window.isOnDesktop(); }, 2000));

    TrayComponent tray (tree, &look);
    EXPECT_TRUE (tray.isIconShown());
    ASSERT_TRUE (pumpMessagesUntil ([&tray] { return isReparented (tray.getWindowHandle()); }, 5000))
        << "the tray took the icon in";
    // The window manager must not take the icon back out of the tray (it
    // did, a moment after the tray took it, while the window was one it
    // managed).
    pumpMessages (300);
    EXPECT_TRUE (tray.isDocked()) << "the icon stays in the tray";

    hideToTrayOrMinimise (tree, window);
    EXPECT_FALSE ((bool) tree[Keys::Visible]) << "with a tray, the window hides into it";
    window.setVisible (false); // as the main window does when Visible turns false
    ASSERT_TRUE (pumpMessagesUntil ([&tray] { return topLevelGeometryIsSteady (tray.getWindowHandle()); }, 5000));

    // Some time later, with a game holding the keyboard, the player clicks
    // the icon.
    ForeignWindow game;
    ASSERT_TRUE (pumpMessagesUntil ([&game] { return game.isViewable(); }, 5000));
    game.takeFocus();
    ASSERT_TRUE (pumpMessagesUntil ([] { return ! juce::Process::isForegroundProcess(); }, 5000));

    tray.mouseUp (clickOn (tray, rightButton));
    EXPECT_TRUE (pumpMessagesUntil (
        [] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }, 2000))
        << "the menu opens";
    pumpMessages (400);
    EXPECT_EQ (juce::ModalComponentManager::getInstance()->getNumModalComponents(), 1) << "and stays open";
    juce::PopupMenu::dismissAllActiveMenus();
    pumpMessages (50);
}

// A tray that starts after the program gets the icon; one that goes takes
// the icon down with it (no stray window is left on the desktop).
TEST_F (Tray, IconFollowsATrayThatComesAndGoes)
{
    if (isSystemTrayAvailable())
        GTEST_SKIP() << "a tray already runs on this display";

    TrayComponent tray (tree, &look);
    EXPECT_FALSE (tray.isIconShown());
    {
        TrayHost host;
        if (! host.started)
            GTEST_SKIP() << "trayer is not installed (scripts/test installs it)";
        EXPECT_TRUE (
            pumpMessagesUntil ([&tray] { return tray.isIconShown() && isDockedInTray (tray.getWindowHandle()); }, 8000))
            << "the icon is put up in the tray that started";
    }
    EXPECT_TRUE (pumpMessagesUntil ([&tray] { return ! tray.isIconShown() && ! tray.isOnDesktop(); }, 8000))
        << "the icon is taken down with the tray";
}

// The skin makes its one tray component whether or not a tray runs: a tray
// started later gets the icon, and only then does hiding go into it.
TEST_F (Tray, SkinsIconDocksInATrayStartedLater)
{
    if (isSystemTrayAvailable())
        GTEST_SKIP() << "a tray already runs on this display";

    QuenorSkin skin (tree);
    auto* tray = dynamic_cast<TrayComponent*> (skin.getTrayComponent());
    ASSERT_NE (tray, nullptr) << "made although no tray runs";
    EXPECT_FALSE (TrayComponent::isAnyIconDocked());

    juce::DocumentWindow window ("main", juce::Colours::black, 0);
    window.setBounds (100, 100, 200, 100);
    window.setVisible (true);
    ASSERT_TRUE (pumpMessagesUntil ([&window] { return window.getPeer() != nullptr && window.isOnDesktop(); }, 2000));

    {
        TrayHost host;
        if (! host.started)
            GTEST_SKIP() << "trayer is not installed (scripts/test installs it)";

        EXPECT_TRUE (pumpMessagesUntil ([tray] { return tray->isDocked(); }, 8000)) << "the icon docks";
        EXPECT_TRUE (TrayComponent::isAnyIconDocked());

        hideToTrayOrMinimise (tree, window);
        EXPECT_FALSE ((bool) tree[Keys::Visible]) << "with the icon docked, the window hides into the tray";
        tree.setProperty (Keys::Visible, true, nullptr);
    }

    EXPECT_TRUE (pumpMessagesUntil ([] { return ! TrayComponent::isAnyIconDocked(); }, 8000));
    hideToTrayOrMinimise (tree, window);
    EXPECT_TRUE ((bool) tree[Keys::Visible]) << "the tray went: the window is minimised instead";
    EXPECT_TRUE (pumpMessagesUntil ([&window] { return window.isMinimised(); }, 3000));
}

TEST (TrayIcon, PictureIsDrawnFromTheArt)
{
    const auto image = getTrayIconImage (32);
    ASSERT_TRUE (image.isValid());
    EXPECT_EQ (image.getWidth(), 32);
    EXPECT_EQ (image.getPixelAt (16, 16).getAlpha(), 255);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0) << "rounded corners";
}

} // namespace ambiro
