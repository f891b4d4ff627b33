// Window helpers against a real X server and window manager (private Xvfb
// with openbox). The checks read the server's state with Xlib directly.
#include "platform/WindowHelpers.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace ambiro
{
namespace
{
struct XConnection
{
    XConnection() : display (XOpenDisplay (nullptr)) { }
    ~XConnection() { XCloseDisplay (display); }
    Display* display;
};

bool isViewable (NativeWindowHandle handle)
{
    XConnection x;
    XWindowAttributes attributes {};
    XGetWindowAttributes (x.display, (Window) reinterpret_cast<juce::pointer_sized_uint> (handle), &attributes);
    return attributes.map_state == IsViewable;
}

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
        game->toFront (true);
        test::pumpMessages (100);
    }
    ASSERT_TRUE (isForegroundWindow (gameHandle));

    auto sonar = makeWindow ("Sonar", { 200, 150, 175, 175 });
    sonar->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    auto* sonarHandle = sonar->getPeer()->getNativeHandle();
    test::pumpMessages (200);
    ASSERT_FALSE (isViewable (sonarHandle));

    EXPECT_TRUE (showWindowWithoutActivating (sonarHandle));
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return isViewable (sonarHandle); }, 3000));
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
    EXPECT_EQ (countInputRectangles (handle), 0);

    ASSERT_TRUE (setWindowClickThrough (handle, false));
    EXPECT_EQ (countInputRectangles (handle), 1);

    EXPECT_FALSE (setWindowClickThrough (reinterpret_cast<NativeWindowHandle> (0x7fffff1), true));
}

} // namespace ambiro

namespace ambiro
{
namespace
{
/** Collects what is logged while it lives. */
struct LogCapture : juce::Logger
{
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

    LogCapture log;
    XConnection x;
    constexpr Window noSuchWindow = 0x1fffffe;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    XQueryTree (x.display, noSuchWindow, &root, &parent, &children, &count);
    XSync (x.display, False);

    EXPECT_EQ (children, nullptr);
    ASSERT_EQ (log.lines.size(), 1);
    EXPECT_TRUE (log.lines[0].startsWith ("X error ignored: BadWindow")) << log.lines[0];
    EXPECT_TRUE (log.lines[0].contains ("request 15.")) << log.lines[0];
}

} // namespace ambiro
