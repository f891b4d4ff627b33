/*
 * Keeps system-wide hot keys registered for one window through a replaceable backend. A handler
 * can be stored before there is a window and is attached when setWindow() brings one, while
 * registering needs both a window and the enabled flag. Registrations carry consecutive ids, so
 * the count alone is enough to release them. Presses are matched separately, by comparing a packed
 * code with the two codes in HotKeyDispatch.
 */
#include "core/GlobalHotKeys.h"

#include "core/DataLogger.h"

namespace ambiro
{

std::uint32_t hotKeyModifiersFromKeyPress (int modifierFlags)
{
    std::uint32_t bits = 0;

    if ((modifierFlags & juce::ModifierKeys::shiftModifier) != 0)
        bits |= HotKeyModifiers::shift;
    if ((modifierFlags & juce::ModifierKeys::ctrlModifier) != 0)
        bits |= HotKeyModifiers::control;
    if ((modifierFlags & juce::ModifierKeys::altModifier) != 0)
        bits |= HotKeyModifiers::alt;

    return bits;
}

std::uint32_t keyPressToHotKeyCode (const juce::String& description)
{
    const auto key = juce::KeyPress::createFromDescription (description);
    return packHotKeyCode (key.getKeyCode(), hotKeyModifiersFromKeyPress (key.getModifiers().getRawFlags()));
}

bool isAcceptableHotKey (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    return key.getKeyCode() != 0 && (modifiers.isCtrlDown() || modifiers.isAltDown());
}

GlobalHotKeys::GlobalHotKeys() : GlobalHotKeys (createSystemHotKeyBackend()) { }

GlobalHotKeys::GlobalHotKeys (std::unique_ptr<GlobalHotKeyBackend> b) : backend (std::move (b))
{
    jassert (backend != nullptr);
}

GlobalHotKeys::~GlobalHotKeys()
{
    // Ids and handler are released here because the backend member is still alive while the
    // destructor body runs.
    disable();

    if (window != nullptr)
        backend->setMessageHandler (window, {});
}

void GlobalHotKeys::setWindow (NativeWindowHandle newWindow)
{
    if (window == newWindow)
        return;

    // The old window must be cleaned up before the handle is replaced, since unregisterAll() works
    // on the current one. The enabled flag survives the change, but the keys have to be registered
    // again by the caller.
    if (window != nullptr)
    {
        unregisterAll();
        backend->setMessageHandler (window, {});
    }

    window = newWindow;

    if (window != nullptr && messageHandler)
        backend->setMessageHandler (window, messageHandler);
}

void GlobalHotKeys::setEnabled (bool shouldBeEnabled)
{
    if (window == nullptr)
        return;

    enabled = shouldBeEnabled;

    // Enabling only permits later register calls; keys released earlier do not come back by
    // themselves.
    if (! enabled)
        unregisterAll();
}

void GlobalHotKeys::disable()
{
    if (window == nullptr)
        return;

    enabled = false;
    unregisterAll();
}

void GlobalHotKeys::unregisterAll()
{
    if (window != nullptr)
        for (int id = 1; id <= registeredCount; ++id)
            backend->unregisterHotKey (window, id);

    registeredCount = 0;
    refused.clear();
}

bool GlobalHotKeys::registerGameModeHotKey (const juce::String& description)
{
    return registerHotKey (description);
}

bool GlobalHotKeys::registerSonarHotKey (const juce::String& description)
{
    return registerHotKey (description);
}

bool GlobalHotKeys::registerHotKey (const juce::String& description)
{
    // Returns without a log line or an entry in the refused list, as the combination was not
    // tried.
    if (window == nullptr || ! enabled)
        return false;

    const auto key = juce::KeyPress::createFromDescription (description);
    const auto modifiers = hotKeyModifiersFromKeyPress (key.getModifiers().getRawFlags());

    if (! isAcceptableHotKey (key))
    {
        refused.add (description);
        writeLogLine ("Hotkeys", "\"" + description
                                     + "\" is not registered: a hot key needs Ctrl or Alt, or it would be taken "
                                       "from every other program");
        return false;
    }

    // An id is only spent on an accepted combination, so the ids in use are
    // exactly the registered ones and a refused key is never counted.
    if (key.getKeyCode() != 0 && backend->registerHotKey (window, registeredCount + 1, modifiers, key.getKeyCode()))
    {
        // Counting only successes keeps the ids free of gaps: if the first key is refused, the
        // second one gets id 1.
        ++registeredCount;
        return true;
    }

    refused.add (description);
    writeLogLine ("Hotkeys", "the system refused \"" + description
                                 + "\" (another program may be using it); it will not work until it is changed");
    return false;
}

void GlobalHotKeys::setMessageHandler (GlobalHotKeyBackend::MessageHandler handler)
{
    messageHandler = std::move (handler);

    if (window != nullptr)
        backend->setMessageHandler (window, messageHandler);
}

void HotKeyDispatch::handleHotKey (std::uint32_t code) const
{
    if (code == sonarCode)
    {
        // A matching Sonar code without a handler ends here and does not fall through to the game
        // mode.
        if (sonarHandler)
            sonarHandler();
    }
    else if (code == gameModeCode)
    {
        if (gameModeHandler)
            gameModeHandler();
    }
}

} // namespace ambiro
