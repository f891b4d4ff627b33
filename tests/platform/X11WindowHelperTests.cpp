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
