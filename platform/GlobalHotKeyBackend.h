#pragma once

#include <cstdint>
#include <functional>
#include <memory>

namespace ambiro
{

/** The native handle of a top-level window, as juce::ComponentPeer::getNativeHandle
    gives it (an X11 window id on Linux).
*/
using NativeWindowHandle = void*;

/** System modifier bits of a hot key: the low 16 bits of a hot-key code. */
namespace HotKeyModifiers
{
inline constexpr std::uint32_t alt = 1;
inline constexpr std::uint32_t control = 2;
inline constexpr std::uint32_t shift = 4;
} // namespace HotKeyModifiers

/** Packs a framework key code and system modifier bits into one hot-key code:
    key in the upper 16 bits, modifiers in the lower 16. Keys that the
    framework marks as extended (arrows, function keys) take 0xff00 plus their
    low byte, their X keysym, so that they never collide with a character key.
*/
inline std::uint32_t packHotKeyCode (int keyCode, std::uint32_t modifiers)
{
    constexpr int extendedKeyFlag = 0x10000000;
    const auto key = (keyCode & extendedKeyFlag) != 0 ? (0xff00u | (std::uint32_t) (keyCode & 0xff))
                                                      : ((std::uint32_t) keyCode & 0xffffu);
    return (key << 16) | (modifiers & 0xffffu);
}

/** The system service behind global hot keys: key combinations that reach
    this program while any other program has the focus.

    Registrations are made on behalf of a window under an id; a press of a
    registered combination is delivered to that window's message handler, on
    the message thread, with the combination's packed hot-key code.
*/
class GlobalHotKeyBackend
{
public:
    using MessageHandler = std::function<void (std::uint32_t hotKeyCode)>;

    virtual ~GlobalHotKeyBackend() = default;

    /** Asks the system for the combination. False when it refuses: another
        program (or another id of ours) holds it, the key does not exist on
        this keyboard, the id is in use for the window, or there is no display.
    */
    virtual bool registerHotKey (NativeWindowHandle window, int id, std::uint32_t modifiers, int keyCode) = 0;

    /** Releases an id; an id that is not registered is ignored. */
    virtual void unregisterHotKey (NativeWindowHandle window, int id) = 0;

    /** Installs (or, with an empty function, removes) the window's handler. */
    virtual void setMessageHandler (NativeWindowHandle window, MessageHandler handler) = 0;
};

/** The system's hot-key service: X11 key grabs on the root window, on a
    connection of its own. Message thread only.
*/
std::unique_ptr<GlobalHotKeyBackend> createSystemHotKeyBackend();

} // namespace ambiro
