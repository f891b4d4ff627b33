#pragma once

#include "platform/GlobalHotKeyBackend.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <memory>

namespace ambiro
{

/** The system modifier bits for the framework's modifier flags: shift 4,
    ctrl (the framework's "command" here) 2, alt 1; no other bit is ever set.
*/
std::uint32_t hotKeyModifiersFromKeyPress (int modifierFlags);

/** The hot-key code of a key-press description such as "alt + 3": the key
    code in the upper 16 bits and the system modifier bits in the lower 16
    ("alt + 3" gives 0x330001).
*/
std::uint32_t keyPressToHotKeyCode (const juce::String& description);

/** True for a combination that may become a system-wide hot key: a key with
    Ctrl or Alt held. A bare key or Shift+key would be taken from every other
    program (the system grabs it from all of them), so those are refused.
*/
bool isAcceptableHotKey (const juce::KeyPress& key);

/** The two system-wide hot keys of the main window (the Sonar view and the
    game mode) while any other program has the focus.

    Ids are handed out from 1 in registration order and released together by
    unregisterAll. A combination the system refuses (another program holds
    it, or the other hot key already uses it) is logged, reported by the
    register call and by getRefusedHotKeys, and takes no id. Until a window is
    set nothing is registered and the enabled flag cannot change.
    Message thread only.
*/
class GlobalHotKeys
{
public:
    /** Uses the system's hot-key service. */
    GlobalHotKeys();

    /** Uses the given service (tests pass a fake). */
    explicit GlobalHotKeys (std::unique_ptr<GlobalHotKeyBackend> backend);

    /** Unregisters every id. */
    ~GlobalHotKeys();

    void setWindow (NativeWindowHandle window);
    NativeWindowHandle getWindow() const noexcept { return window; }

    /** Stores the flag (once a window is set); false also unregisters every id. */
    void setEnabled (bool shouldBeEnabled);
    bool isEnabled() const noexcept { return enabled; }

    /** Clears the flag and unregisters every id (once a window is set). */
    void disable();

    void unregisterAll();

    /** Registers the description's combination under the next id when a window
        is set and hot keys are enabled. True when the system accepted it.
    */
    bool registerGameModeHotKey (const juce::String& description);
    bool registerSonarHotKey (const juce::String& description);

    /** The number of ids in use: 1 to this number. */
    int getRegisteredCount() const noexcept { return registeredCount; }

    /** The descriptions refused since the last unregisterAll. */
    const juce::StringArray& getRefusedHotKeys() const noexcept { return refused; }

    /** Installs the window's handler for hot-key presses, run on the message
        thread with the pressed combination's hot-key code. Takes effect once a
        window is set; an empty function removes it.
    */
    void setMessageHandler (GlobalHotKeyBackend::MessageHandler handler);

private:
    bool registerHotKey (const juce::String& description);

    std::unique_ptr<GlobalHotKeyBackend> backend;
    NativeWindowHandle window = nullptr;
    int registeredCount = 0;
    bool enabled = false;
    juce::StringArray refused;
    GlobalHotKeyBackend::MessageHandler messageHandler;

    JUCE_DECLARE_NON_COPYABLE (GlobalHotKeys)
};

/** What the main window keeps to dispatch hot-key presses: the two codes and
    their handlers. The Sonar code is compared first, so when both hot keys
    share one combination a press runs the Sonar handler only.
*/
struct HotKeyDispatch
{
    std::uint32_t sonarCode = 0;
    std::uint32_t gameModeCode = 0;
    std::function<void()> sonarHandler;
    std::function<void()> gameModeHandler;

    /** Runs the handler whose code matches; a code without handler does nothing. */
    void handleHotKey (std::uint32_t code) const;
};

} // namespace ambiro
