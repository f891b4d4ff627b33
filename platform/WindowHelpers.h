#pragma once

#include "platform/GlobalHotKeyBackend.h"

#include <vector>

namespace ambiro
{

/** True when the window is the one the desktop reports as active (the window
    manager's _NET_ACTIVE_WINDOW, or the input focus without one).
*/
bool isForegroundWindow (NativeWindowHandle window);

/** Shows the window and raises it above its siblings without moving, resizing
    or activating it: the game keeps the keyboard focus. False when there is
    no display or the window does not exist.
*/
bool showWindowWithoutActivating (NativeWindowHandle window);

/** Lets mouse clicks pass through the window, and through the window
    manager's frame windows around it, to whatever lies below (an empty input shape),
    or restores normal input. False when there is no display or the window
    does not exist.
*/
bool setWindowClickThrough (NativeWindowHandle window, bool clickThrough);

/** True when a system tray (notification area) runs on the default screen:
    some client owns the selection _NET_SYSTEM_TRAY_S<screen>. False without
    a display. Any thread.
*/
bool isSystemTrayAvailable();

/** True when the (tray icon) window has been embedded by a tray: its parent
    is no longer the root window. False when there is no display or the
    window does not exist. Any thread.
*/
bool isDockedInTray (NativeWindowHandle window);

/** Sets the window's smallest size in its WM_NORMAL_HINTS (ICCCM). A tray
    reads these hints when it embeds an icon and, without them, lays the
    icon out one pixel wide. False when there is no display or the window
    does not exist. Any thread.
*/
bool setMinimumWindowSize (NativeWindowHandle window, int width, int height);

/** Marks a window that is not mapped yet so that mapping it leaves the
    keyboard focus where it is: _NET_WM_USER_TIME 0 (EWMH), which window
    managers read as "never focus on map". False when there is no display or
    the window does not exist.
*/
bool setMapsWithoutFocus (NativeWindowHandle window);

/** Keeps the framework's own focus requests for an unmanaged window (one
    that no window manager focuses) from taking effect: the server ignores a
    focus request stamped earlier than the last focus change, and the
    framework stamps its requests with the window's _NET_WM_USER_TIME, which
    this sets to 1. False when there is no display or the window does not exist.
*/
bool refuseFocusRequests (NativeWindowHandle window);

/** True when a compositing manager runs on the default screen: some client
    owns the selection _NET_WM_CM_S<screen>. False without a display. Any thread.
*/
bool isCompositorRunning();

/** One rectangle of a window shape, in the window's own pixels. */
struct ShapeRectangle
{
    int x = 0, y = 0, width = 0, height = 0;
};

/** Sets the window's bounding shape (the part of it that is drawn at all) to
    the union of the rectangles, or back to the whole window when the list is
    empty. Without a compositing manager this is how a window gets corners
    that show the desktop. False when there is no display or the window does
    not exist.
*/
bool setWindowBoundingShape (NativeWindowHandle window, const std::vector<ShapeRectangle>& rectangles);

} // namespace ambiro
