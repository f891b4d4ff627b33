#include "platform/GlobalHotKeyBackend.h"

#include <juce_events/juce_events.h>

// After the framework, whose headers undefine X11's KeyPress event name.
#include "platform/X11ErrorPolicy.h"
#include "platform/X11ErrorTrap.h"

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <algorithm>
#include <map>
#include <vector>

namespace ambiro
{
namespace
{
KeySym keySymForKeyCode (int keyCode)
{
    constexpr int extendedKeyFlag = 0x10000000;

    if ((keyCode & extendedKeyFlag) != 0)
        return 0xff00 | (keyCode & 0xff);

    // Latin-1 characters are their own keysyms; letters are stored upper-case,
    // and either case finds the same key.
    return (KeySym) (keyCode & 0xffff);
}

unsigned int xModifiersFor (std::uint32_t modifiers)
{
    unsigned int mask = 0;
    if ((modifiers & HotKeyModifiers::shift) != 0)
        mask |= ShiftMask;
    if ((modifiers & HotKeyModifiers::control) != 0)
        mask |= ControlMask;
    if ((modifiers & HotKeyModifiers::alt) != 0)
        mask |= Mod1Mask;
    return mask;
}

/** Grabs keys on the root window through a connection of its own, so that a
    refusal (another client holds the combination) comes back as an X error on
    our connection alone and the framework's connection is never disturbed.
*/
class X11GlobalHotKeyBackend final : public GlobalHotKeyBackend
{
public:
    X11GlobalHotKeyBackend()
    {
        installX11ErrorPolicy();
        display = XOpenDisplay (nullptr);
        guardX11Connection (display);

        if (display == nullptr)
        {
            juce::Logger::writeToLog ("Hot keys: no X display, global hot keys are unavailable");
            return;
        }

        root = DefaultRootWindow (display);
        lockVariants = { 0u, (unsigned int) LockMask };

        if (const auto numLock = findNumLockMask(); numLock != 0)
            lockVariants = { 0u, (unsigned int) LockMask, numLock, numLock | LockMask };

        juce::LinuxEventLoop::registerFdCallback (ConnectionNumber (display), [this] (int) { processEvents(); });
    }

    ~X11GlobalHotKeyBackend() override
    {
        if (display == nullptr)
            return;

        juce::LinuxEventLoop::unregisterFdCallback (ConnectionNumber (display));

        for (const auto& grab : grabs)
            ungrab (grab);

        XCloseDisplay (display);
    }

    bool registerHotKey (NativeWindowHandle window, int id, std::uint32_t modifiers, int keyCode) override
    {
        if (display == nullptr || findGrab (window, id) != grabs.end())
            return false;

        const auto xKeyCode = XKeysymToKeycode (display, keySymForKeyCode (keyCode));
        if (xKeyCode == 0)
            return false;

        Grab grab { window, id, modifiers, keyCode, xKeyCode, xModifiersFor (modifiers) };

        // X lets one client grab the same combination twice without complaint;
        // a second registration of a held combination must fail like any other.
        for (const auto& other : grabs)
            if (other.xKeyCode == grab.xKeyCode && other.xModifiers == grab.xModifiers)
                return false;

        const X11ErrorTrap trap (display);

        for (const auto variant : lockVariants)
            XGrabKey (display, grab.xKeyCode, grab.xModifiers | variant, root, False, GrabModeAsync, GrabModeAsync);

        if (trap.sawError())
        {
            ungrab (grab);
            XSync (display, False);
            return false;
        }

        grabs.push_back (grab);
        return true;
    }

    void unregisterHotKey (NativeWindowHandle window, int id) override
    {
        if (const auto it = findGrab (window, id); it != grabs.end())
        {
            ungrab (*it);
            XSync (display, False); // the combination is free for others once this returns
            grabs.erase (it);
        }
    }

    void setMessageHandler (NativeWindowHandle window, MessageHandler handler) override
    {
        if (handler)
            handlers[window] = std::move (handler);
        else
            handlers.erase (window);
    }

private:
    struct Grab
    {
        NativeWindowHandle window;
        int id;
        std::uint32_t modifiers;
        int keyCode;
        KeyCode xKeyCode;
        unsigned int xModifiers;
    };

    std::vector<Grab>::iterator findGrab (NativeWindowHandle window, int id)
    {
        return std::find_if (grabs.begin(), grabs.end(),
                             [&] (const Grab& g) { return g.window == window && g.id == id; });
    }

    void ungrab (const Grab& grab)
    {
        // Releases only this client's grabs, so it is harmless for variants we never held.
        for (const auto variant : lockVariants)
            XUngrabKey (display, grab.xKeyCode, grab.xModifiers | variant, root);
    }

    unsigned int findNumLockMask() const
    {
        const auto numLockKey = XKeysymToKeycode (display, XK_Num_Lock);
        auto* map = XGetModifierMapping (display);
        unsigned int mask = 0;

        if (map == nullptr || numLockKey == 0)
        {
            if (map != nullptr)
                XFreeModifiermap (map);
            return 0;
        }

        for (int modifier = 0; modifier < 8; ++modifier)
            for (int k = 0; k < map->max_keypermod; ++k)
                if (map->modifiermap[modifier * map->max_keypermod + k] == numLockKey)
                    mask = 1u << modifier;

        XFreeModifiermap (map);
        return mask;
    }

    void processEvents()
    {
        while (XPending (display) > 0)
        {
            XEvent event {};
            XNextEvent (display, &event);

            if (event.type == KeyPress)
                dispatch (event.xkey);
        }
    }

    void dispatch (const XKeyEvent& key)
    {
        const auto relevant = (unsigned int) (ShiftMask | ControlMask | Mod1Mask);

        for (const auto& grab : grabs)
        {
            if (grab.xKeyCode == key.keycode && (key.state & relevant) == grab.xModifiers)
            {
                if (const auto it = handlers.find (grab.window); it != handlers.end())
                {
                    auto handler = it->second; // the handler may replace itself
                    handler (packHotKeyCode (grab.keyCode, grab.modifiers));
                }
                return;
            }
        }
    }

    Display* display = nullptr;
    Window root = 0;
    std::vector<unsigned int> lockVariants;
    std::vector<Grab> grabs;
    std::map<NativeWindowHandle, MessageHandler> handlers;
};
} // namespace

std::unique_ptr<GlobalHotKeyBackend> createSystemHotKeyBackend()
{
    return std::make_unique<X11GlobalHotKeyBackend>();
}

} // namespace ambiro
