/*
 * Keeps hot-key registrations in plain vectors, so a test can drive key presses without the
 * operating system. Registering and unregistering edit one list, while handlers sit in a map with
 * one entry for each window. A press looks up the code in the list and then the window in the map,
 * so it needs both a registration and a handler. The fields are public so that a test can preset
 * or inspect them.
 */
#pragma once

#include "platform/GlobalHotKeyBackend.h"

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <vector>

namespace ambiro::test
{

/** A hot-key service in memory: records registrations, refuses combinations
    that "another program" holds or that are already registered, and delivers
    presses to the registering window's handler.
*/
class FakeGlobalHotKeyBackend final : public GlobalHotKeyBackend
{
public:
    struct Registration
    {
        NativeWindowHandle window;
        int id;
        std::uint32_t code;
    };

    bool registerHotKey (NativeWindowHandle window, int id, std::uint32_t modifiers, int keyCode) override
    {
        // packHotKeyCode takes the key first and the modifiers second, the reverse of this
        // method's parameters. press and heldByOtherPrograms must use the same packed form.
        const auto code = packHotKeyCode (keyCode, modifiers);
        // Recorded before the checks, so refused attempts appear here too.
        attempts.push_back ({ window, id, code });

        // A code can be held once across all windows, while an id has to be unique only within its
        // window.
        const auto clash = std::any_of (registrations.begin(), registrations.end(),
                                        [&] (const Registration& r)
                                        { return r.code == code || (r.window == window && r.id == id); });

        if (clash || heldByOtherPrograms.count (code) > 0)
            return false;

        registrations.push_back ({ window, id, code });
        return true;
    }

    void unregisterHotKey (NativeWindowHandle window, int id) override
    {
        // Noted even when nothing matches. The callback runs before the erase, so it still finds
        // the entry in registrations.
        unregistered.push_back (id);

        if (onUnregistered)
            onUnregistered (id);

        registrations.erase (std::remove_if (registrations.begin(), registrations.end(),
                                             [&] (const Registration& r) { return r.window == window && r.id == id; }),
                             registrations.end());
    }

    void setMessageHandler (NativeWindowHandle window, MessageHandler handler) override
    {
        if (handler)
            handlers[window] = std::move (handler);
        else
            handlers.erase (window);
    }

    /** A press of a combination: reaches the handler only when registered. */
    bool press (std::uint32_t code)
    {
        for (const auto& r : registrations)
            if (r.code == code)
                if (const auto it = handlers.find (r.window); it != handlers.end())
                {
                    it->second (code);
                    return true;
                }
        return false;
    }

    std::vector<int> registeredIds() const
    {
        std::vector<int> ids;
        for (const auto& r : registrations)
            ids.push_back (r.id);
        return ids;
    }

    std::set<std::uint32_t> heldByOtherPrograms;
    std::vector<Registration> registrations;
    std::vector<Registration> attempts;
    std::vector<int> unregistered;
    std::function<void (int id)> onUnregistered; // also called for releases made while the fake is destroyed
    std::map<NativeWindowHandle, MessageHandler> handlers;
};

} // namespace ambiro::test
