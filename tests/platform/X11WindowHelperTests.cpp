// Window helpers against a real X server and window manager (private Xvfb
// with openbox). The checks read the server's state with Xlib directly.
#include "platform/WindowHelpers.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <string>

namespace ambiro
{
namespace
{
// Opens a connection of its own for each check, so the answers come from the server and not from
// state the framework keeps on its connection.
struct XConnection
{
    XConnection() : display (XOpenDisplay (nullptr)) { }
    ~XConnection() { XCloseDisplay (display); }
    Display* display;
};

// A window is viewable only when it and all its ancestors are mapped, so a frame added by the
// window manager counts too. The attributes start zeroed, and zero means unmapped, so a failed
// query reads as not viewable.
bool isViewable (NativeWindowHandle handle)
{
    XConnection x;
    XWindowAttributes attributes {};
    XGetWindowAttributes (x.display, (Window) reinterpret_cast<juce::pointer_sized_uint> (handle), &attributes);
    return attributes.map_state == IsViewable;
}

// An empty input shape gives 0. A window that never had one set gives 1, its default region. The
// array belongs to the caller and must go back through XFree.
int countInputRectangles (NativeWindowHandle handle)
{
    XConnection x;
    int count = 0, ordering = 0;
    auto* rectangles = XShapeGetRectangles (x.display, (Window) reinterpret_cast<juce::pointer_sized_uint> (handle),
                                            ShapeInput, &count, &ordering);
    if (rectangles != nullptr)
        XFree (rectangles);
    return count;
}

int countShapeRectangles (NativeWindowHandle handle, int kind)
{
    XConnection x;
    int count = 0, ordering = 0;
    auto* rectangles = XShapeGetRectangles (x.display, (Window) reinterpret_cast<juce::pointer_sized_uint> (handle),
                                            kind, &count, &ordering);
    if (rectangles != nullptr)
        XFree (rectangles);
    return count;
}

// The window comes back invisible. Switching to the native title bar replaces its peer, so a
// handle must be fetched after this function, not kept from before.
std::unique_ptr<juce::DocumentWindow> makeWindow (const juce::String& name, juce::Rectangle<int> bounds)
{
    auto window = std::make_unique<juce::DocumentWindow> (name, juce::Colours::darkgrey, 0);
    window->setUsingNativeTitleBar (true);
    window->setBounds (bounds);
    return window;
}
} // namespace

TEST (X11WindowHelpers, ShowWithoutActivatingLeavesTheFocusWhereItIs)
{
    auto game = makeWindow ("Game", { 100, 100, 400, 300 });
    game->setVisible (true);
    auto* gameHandle = game->getPeer()->getNativeHandle();

    // The window manager may take a moment to manage a new window before it
    // grants it the focus.
    for (int attempt = 0; attempt < 50 && ! isForegroundWindow (gameHandle); ++attempt)
    {
        // The request is repeated because one made too early can be lost. Fifty rounds of 100 ms
        // give the window manager about five seconds.
        game->toFront (true);
        test::pumpMessages (100);
    }
    ASSERT_TRUE (isForegroundWindow (gameHandle));

    auto sonar = makeWindow ("Sonar", { 200, 150, 175, 175 });
    // The style flags can give the component a new peer, so the handle is read after this call.
    sonar->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    auto* sonarHandle = sonar->getPeer()->getNativeHandle();
    test::pumpMessages (200);
    // Being on the desktop does not yet mean being mapped. Without this check, a window already
    // showing would let the test pass with nothing shown by the helper.
    ASSERT_FALSE (isViewable (sonarHandle));

    EXPECT_TRUE (showWindowWithoutActivating (sonarHandle));
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return isViewable (sonarHandle); }, 3000));
    // Focus may move a little after the mapping, so messages run on before the focus is checked.
    test::pumpMessages (300);
    EXPECT_TRUE (isForegroundWindow (gameHandle));
    EXPECT_FALSE (isForegroundWindow (sonarHandle));

    EXPECT_FALSE (showWindowWithoutActivating (nullptr));
    EXPECT_FALSE (showWindowWithoutActivating (reinterpret_cast<NativeWindowHandle> (0x7fffff1)));
    EXPECT_FALSE (isForegroundWindow (nullptr));
}

TEST (X11WindowHelpers, ClickThroughEmptiesAndRestoresTheInputShape)
{
    auto sonar = makeWindow ("Sonar", { 200, 150, 175, 175 });
    sonar->setVisible (true);
    auto* handle = sonar->getPeer()->getNativeHandle();
    test::pumpMessages (100);

    ASSERT_TRUE (setWindowClickThrough (handle, true));
    // With no input rectangle left, the server passes clicks to whatever lies below, while the
    // window stays visible.
    EXPECT_EQ (countInputRectangles (handle), 0);

    ASSERT_TRUE (setWindowClickThrough (handle, false));
    EXPECT_EQ (countInputRectangles (handle), 1);

    EXPECT_FALSE (setWindowClickThrough (reinterpret_cast<NativeWindowHandle> (0x7fffff1), true));
}

TEST (X11WindowHelpers, AWindowMarkedBeforeMappingIsMappedWithoutTheFocus)
{
    auto game = makeWindow ("Game", { 100, 100, 400, 300 });
    game->setVisible (true);
    auto* gameHandle = game->getPeer()->getNativeHandle();

    for (int attempt = 0; attempt < 50 && ! isForegroundWindow (gameHandle); ++attempt)
    {
        game->toFront (true);
        test::pumpMessages (100);
    }
    ASSERT_TRUE (isForegroundWindow (gameHandle));

    // A managed window, mapped by the framework itself once marked.
    auto sonar = makeWindow ("Sonar", { 200, 150, 175, 175 });
    sonar->addToDesktop (juce::ComponentPeer::windowAppearsOnTaskbar);
    auto* sonarHandle = sonar->getPeer()->getNativeHandle();
    // The mark has to be in place before the window is mapped, because the window manager decides
    // about the focus when it handles the map request.
    ASSERT_TRUE (setMapsWithoutFocus (sonarHandle));
    sonar->getPeer()->setVisible (true);

    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return isViewable (sonarHandle); }, 3000));
    test::pumpMessages (500);
    EXPECT_TRUE (isForegroundWindow (gameHandle));

    EXPECT_FALSE (setMapsWithoutFocus (reinterpret_cast<NativeWindowHandle> (0x7fffff1)));
    EXPECT_FALSE (refuseFocusRequests (nullptr));
}

TEST (X11WindowHelpers, BoundingShapeIsSetAndCleared)
{
    auto ring = makeWindow ("Ring", { 200, 150, 175, 175 });
    ring->setVisible (true);
    auto* handle = ring->getPeer()->getNativeHandle();
    test::pumpMessages (100);

    // Values are x, y, width, height. The first covers rows 0 to 4 and the second rows 5 to 34;
    // they touch but differ in width, so they stay two. The third has width 0 and covers nothing,
    // which leaves a count of 2.
    ASSERT_TRUE (setWindowBoundingShape (handle, { { 10, 0, 20, 5 }, { 0, 5, 40, 30 }, { 5, 5, 0, 10 } }));
    EXPECT_EQ (countShapeRectangles (handle, ShapeBounding), 2);

    ASSERT_TRUE (setWindowBoundingShape (handle, {}));
    // An empty list removes the shape, and the server then reports the default region as one
    // rectangle. A shape set to no rectangles would count 0 and make the window invisible.
    EXPECT_EQ (countShapeRectangles (handle, ShapeBounding), 1);

    EXPECT_FALSE (setWindowBoundingShape (reinterpret_cast<NativeWindowHandle> (0x7fffff1), {}));
}

TEST (X11WindowHelpers, MinimumSizeGoesIntoTheNormalHints)
{
    auto window = makeWindow ("Icon", { 40, 40, 30, 30 });
    window->addToDesktop (0);
    auto* handle = window->getPeer()->getNativeHandle();

    // Width and height differ so that swapped arguments would show up below.
    ASSERT_TRUE (setMinimumWindowSize (handle, 22, 24));
    XConnection x;
    XSizeHints hints {};
    long supplied = 0;
    ASSERT_NE (
        XGetWMNormalHints (x.display, (Window) reinterpret_cast<juce::pointer_sized_uint> (handle), &hints, &supplied),
        0);
    // The minimum fields count only when this flag is set, so it is checked before the values are
    // compared.
    EXPECT_NE (hints.flags & PMinSize, 0);
    EXPECT_EQ (hints.min_width, 22);
    EXPECT_EQ (hints.min_height, 24);

    EXPECT_FALSE (setMinimumWindowSize (reinterpret_cast<NativeWindowHandle> (0x7fffff1), 22, 22));
}

TEST (X11WindowHelpers, CompositorIsSeenWhileOneOwnsTheSelection)
{
    // Under the tests' Xvfb no compositing manager runs until one starts.
    EXPECT_FALSE (isCompositorRunning());

    XConnection x;
    // A compositing manager announces itself by owning a selection named after its screen: for
    // screen 0 the name is _NET_WM_CM_S0.
    const auto selection
        = XInternAtom (x.display, ("_NET_WM_CM_S" + std::to_string (DefaultScreen (x.display))).c_str(), False);
    // A selection is owned by a window, so a tiny one that is never mapped serves as the owner.
    const auto owner = XCreateSimpleWindow (x.display, DefaultRootWindow (x.display), 0, 0, 1, 1, 0, 0, 0);
    XSetSelectionOwner (x.display, selection, owner, CurrentTime);
    // Xlib buffers requests. Without the sync, the helper could ask the server before the new
    // owner is known there.
    XSync (x.display, False);
    EXPECT_TRUE (isCompositorRunning());

    // The server clears a selection when its owner window is destroyed, so no separate release is
    // needed.
    XDestroyWindow (x.display, owner);
    XSync (x.display, False);
    EXPECT_FALSE (isCompositorRunning());
}

} // namespace ambiro

namespace ambiro
{
namespace
{
/** Collects what is logged while it lives. */
struct LogCapture : juce::Logger
{
    // The logger in place is remembered before this one takes over, so the destructor can restore
    // it and the global pointer does not outlast this object.
    LogCapture() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (previous); }
    void logMessage (const juce::String& message) override { lines.add (message); }

    juce::Logger* previous;
    juce::StringArray lines;
};
} // namespace

TEST (X11ErrorPolicy, AnErrorOnAnyConnectionIsLoggedAndTheProgramGoesOn)
{
    // The framework's own display and a connection of the test's: neither may
    // end the process when a request names a window that does not exist.
    juce::Component window;
    window.setSize (50, 50);
    window.addToDesktop (0);

    // Installed once the window is up, so messages from creating it do not add to the single line
    // expected below.
    LogCapture log;
    XConnection x;
    constexpr Window noSuchWindow = 0x1fffffe;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    XQueryTree (x.display, noSuchWindow, &root, &parent, &children, &count);
    XSync (x.display, False);

    // The query fails without writing its results, so the pointer keeps its initial null and there
    // is nothing to free.
    EXPECT_EQ (children, nullptr);
    ASSERT_EQ (log.lines.size(), 1);
    EXPECT_TRUE (log.lines[0].startsWith ("X error ignored: BadWindow")) << log.lines[0];
    // 15 is the core protocol's number for QueryTree, which ties the logged line to the request
    // made above.
    EXPECT_TRUE (log.lines[0].contains ("request 15.")) << log.lines[0];
}

} // namespace ambiro
