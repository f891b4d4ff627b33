#pragma once

#include "platform/GlobalHotKeyBackend.h"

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

/** Lets mouse clicks pass through the window to whatever lies below (an empty
    input shape), or restores normal input. False when there is no display or
    the window does not exist.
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

} // namespace ambiro
