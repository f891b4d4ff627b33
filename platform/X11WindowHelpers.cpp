#include "platform/WindowHelpers.h"

#include <juce_core/juce_core.h>

#include "platform/X11ErrorPolicy.h"
#include "platform/X11ErrorTrap.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <string>
#include <vector>

namespace ambiro
{
namespace
{
/** A connection of our own for the helpers: X lets any client restack, map or
    shape any window, and our requests never interleave with the framework's.
*/
Display* getHelperDisplay()
{
    struct Connection
    {
        Connection() : display ((installX11ErrorPolicy(), XOpenDisplay (nullptr))) { guardX11Connection (display); }
        ~Connection()
        {
            if (display != nullptr)
                XCloseDisplay (display);
        }
        Display* display;
    };

    static Connection connection;
    return connection.display;
}

Window toWindow (NativeWindowHandle handle)
{
    return (Window) reinterpret_cast<juce::pointer_sized_uint> (handle);
}

bool windowExists (Display* display, Window window)
{
    const X11ErrorTrap trap (display);
    XWindowAttributes attributes {};
    const auto status = XGetWindowAttributes (display, window, &attributes);
    return status != 0 && ! trap.sawError();
}

/** The handle's window while it exists on the server, None otherwise (or
    without a display). */
Window findExistingWindow (Display* display, NativeWindowHandle handle)
{
    const auto window = toWindow (handle);
    return display != nullptr && window != None && windowExists (display, window) ? window : None;
}

Window readActiveWindow (Display* display)
{
    const auto property = XInternAtom (display, "_NET_ACTIVE_WINDOW", True);
    if (property == None)
        return None;

    Atom type = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    Window active = None;

    if (XGetWindowProperty (display, DefaultRootWindow (display), property, 0, 1, False, XA_WINDOW, &type, &format,
                            &count, &remaining, &data)
            == Success
        && data != nullptr)
    {
        if (type == XA_WINDOW && format == 32 && count == 1)
            active = (Window) * reinterpret_cast<unsigned long*> (data);
        XFree (data);
    }

    return active;
}

bool isSameOrAncestor (Display* display, Window candidate, Window window)
{
    // Without a window manager the focus may sit on a child of the window.
    for (auto current = window; current != None;)
    {
        if (current == candidate)
            return true;

        Window root = None, parent = None;
        Window* children = nullptr;
        unsigned int childCount = 0;

        if (XQueryTree (display, current, &root, &parent, &children, &childCount) == 0)
            return false;

        if (children != nullptr)
            XFree (children);

        if (parent == root)
            return false;

        current = parent;
    }

    return false;
}
} // namespace

bool isForegroundWindow (NativeWindowHandle handle)
{
    auto* display = getHelperDisplay();
    const auto window = toWindow (handle);

    if (display == nullptr || window == None)
        return false;

    if (const auto active = readActiveWindow (display); active != None)
        return active == window;

    Window focus = None;
    int revert = 0;
    XGetInputFocus (display, &focus, &revert);

    if (focus == None || focus == PointerRoot)
        return false;

    const X11ErrorTrap trap (display);
    const auto result = isSameOrAncestor (display, window, focus);
    return result && ! trap.sawError();
}

bool showWindowWithoutActivating (NativeWindowHandle handle)
{
    auto* display = getHelperDisplay();
    const auto window = findExistingWindow (display, handle);

    if (window == None)
        return false;

    const X11ErrorTrap trap (display);

    // A window manager focuses a newly mapped window unless its last user
    // interaction time says 0 (EWMH), which is the one way to map without focus.
    XWindowAttributes attributes {};
    XGetWindowAttributes (display, window, &attributes);

    if (attributes.map_state == IsUnmapped)
    {
        if (const auto userTime = XInternAtom (display, "_NET_WM_USER_TIME", False); userTime != None)
        {
            const long zero = 0;
            XChangeProperty (display, window, userTime, XA_CARDINAL, 32, PropModeReplace,
                             reinterpret_cast<const unsigned char*> (&zero), 1);
        }

        XMapWindow (display, window);
    }

    XRaiseWindow (display, window);

    // A window manager decides the stacking of managed windows: ask it as a
    // pager would, which raises without handing over the focus.
    if (const auto restack = XInternAtom (display, "_NET_RESTACK_WINDOW", True); restack != None)
    {
        XEvent event {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = restack;
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2; // source: pager
        event.xclient.data.l[1] = None;
        event.xclient.data.l[2] = Above;
        XSendEvent (display, DefaultRootWindow (display), False, SubstructureRedirectMask | SubstructureNotifyMask,
                    &event);
    }

    return ! trap.sawError();
}

bool setWindowClickThrough (NativeWindowHandle handle, bool clickThrough)
{
    auto* display = getHelperDisplay();
    const auto window = findExistingWindow (display, handle);

    if (window == None)
        return false;

    const X11ErrorTrap trap (display);

    // A window manager's frame around the window (and the windows it nests
    // inside that frame) would take the clicks the window lets through: every
    // ancestor below the root is shaped the same way.
    std::vector<Window> shaped { window };

    for (auto current = window;;)
    {
        Window root = None, parent = None, *children = nullptr;
        unsigned int count = 0;

        if (XQueryTree (display, current, &root, &parent, &children, &count) == 0)
            break;

        if (children != nullptr)
            XFree (children);

        if (parent == None || parent == root)
            break;

        shaped.push_back (parent);
        current = parent;
    }

    for (const auto target : shaped)
    {
        if (clickThrough)
        {
            XRectangle none {};
            XShapeCombineRectangles (display, target, ShapeInput, 0, 0, &none, 0, ShapeSet, Unsorted);
        }
        else
        {
            XShapeCombineMask (display, target, ShapeInput, 0, 0, None, ShapeSet);
        }
    }

    XSync (display, False);
    return ! trap.sawError();
}

bool isSystemTrayAvailable()
{
    auto* display = getHelperDisplay();
    if (display == nullptr)
        return false;

    const auto name = "_NET_SYSTEM_TRAY_S" + std::to_string (DefaultScreen (display));
    const auto selection = XInternAtom (display, name.c_str(), False);
    return XGetSelectionOwner (display, selection) != None;
}

bool isDockedInTray (NativeWindowHandle handle)
{
    auto* display = getHelperDisplay();
    const auto window = toWindow (handle);

    if (display == nullptr || window == None)
        return false;

    // A tray icon window is left unmanaged by the window manager: its parent
    // is the root until a tray embeds it.
    const X11ErrorTrap trap (display);
    Window root = None, parent = None, *children = nullptr;
    unsigned int count = 0;
    const auto ok = XQueryTree (display, window, &root, &parent, &children, &count) != 0;
    if (children != nullptr)
        XFree (children);
    return ok && parent != None && parent != root;
}

bool setMinimumWindowSize (NativeWindowHandle handle, int width, int height)
{
    auto* display = getHelperDisplay();
    const auto window = findExistingWindow (display, handle);

    if (window == None)
        return false;

    const X11ErrorTrap trap (display);
    XSizeHints hints {};
    long supplied = 0;
    XGetWMNormalHints (display, window, &hints, &supplied);
    hints.flags |= PMinSize;
    hints.min_width = width;
    hints.min_height = height;
    XSetWMNormalHints (display, window, &hints);
    XSync (display, False);
    return ! trap.sawError();
}

namespace
{
bool setUserTime (NativeWindowHandle handle, long time)
{
    auto* display = getHelperDisplay();
    const auto window = findExistingWindow (display, handle);

    if (window == None)
        return false;

    const X11ErrorTrap trap (display);
    const auto userTime = XInternAtom (display, "_NET_WM_USER_TIME", False);
    XChangeProperty (display, window, userTime, XA_CARDINAL, 32, PropModeReplace,
                     reinterpret_cast<const unsigned char*> (&time), 1);

    // Read back by the framework and the window manager from their own
    // connections: it must reach the server before the window is mapped.
    XSync (display, False);
    return ! trap.sawError();
}
} // namespace

bool setMapsWithoutFocus (NativeWindowHandle handle)
{
    return setUserTime (handle, 0);
}

bool refuseFocusRequests (NativeWindowHandle handle)
{
    return setUserTime (handle, 1);
}

bool isCompositorRunning()
{
    auto* display = getHelperDisplay();
    if (display == nullptr)
        return false;

    const auto name = "_NET_WM_CM_S" + std::to_string (DefaultScreen (display));
    const auto selection = XInternAtom (display, name.c_str(), False);
    return XGetSelectionOwner (display, selection) != None;
}

bool setWindowBoundingShape (NativeWindowHandle handle, const std::vector<ShapeRectangle>& rectangles)
{
    auto* display = getHelperDisplay();
    const auto window = findExistingWindow (display, handle);

    if (window == None)
        return false;

    const X11ErrorTrap trap (display);

    if (rectangles.empty())
    {
        XShapeCombineMask (display, window, ShapeBounding, 0, 0, None, ShapeSet);
    }
    else
    {
        std::vector<XRectangle> shape;
        shape.reserve (rectangles.size());

        for (const auto& r : rectangles)
            if (r.width > 0 && r.height > 0)
                shape.push_back ({ (short) r.x, (short) r.y, (unsigned short) r.width, (unsigned short) r.height });

        XShapeCombineRectangles (display, window, ShapeBounding, 0, 0, shape.data(), (int) shape.size(), ShapeSet,
                                 Unsorted);
    }

    XSync (display, False);
    return ! trap.sawError();
}

} // namespace ambiro
