#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro
{

/** The shortcut editor: a small panel titled "Edit Shortcut" over the
    General page that says which keys the shortcut has now, records the next
    combination pressed while it has the focus, and hands it to the page's
    save action.

    A combination without Ctrl or Alt is not recorded (the system would take
    a bare key or Shift+key from every other program), nor one the other
    shortcut uses (one of the two would never fire); a line under the button
    says why. While the editor shows, `TEMP_HotKeysSuspended` is true, so the
    main window holds no hot key and a combination in use reaches the editor.

    The dialog's own texts are the fixed English of the product; the refusal
    line is localised. A child of its page, never modal. Message thread only.
*/
class KeyMapAlertWindow final
    : public juce::AlertWindow
    , public juce::KeyListener
{
public:
    static constexpr const char* newKeyComboText = "New Key Combo";

    /** `shortcutName` is the shortcut's label, for example "Enable & Toggle Sonar Map". */
    KeyMapAlertWindow (const juce::String& shortcutName, juce::Component* owner);
    ~KeyMapAlertWindow() override;

    /** The user-record key whose value the message shows (`sonar_hot_key`). */
    void setUserKey (const juce::Identifier& key);

    /** The tree keys of this shortcut and of the other one (for the duplicate check). */
    void setTreeKeys (const juce::Identifier& ownKey, const juce::Identifier& otherKey);

    void setStateTree (juce::ValueTree stateTree);

    /** Places the editor (centred in its parent), resets the button's text,
        writes the message, shows the editor and takes the keyboard focus.
    */
    void showForEditing();

    /** Writes the two-coloured message from the current user's keys. */
    void updateMessage();

    /** Records every key press that reaches the editor (or a child with the
        focus) and consumes it; refused combinations are not recorded.
    */
    bool keyPressed (const juce::KeyPress& key, juce::Component* originatingComponent) override;

    void visibilityChanged() override;
    void resized() override;

    /** What the last key press recorded ("New Key Combo" until one was). */
    const juce::String& getRecordedCombination() const noexcept { return recordedCombination; }

    /** True when the button shows a recording that a save may store. */
    bool hasRecordingToSave() const;

    juce::TextButton saveButton { "saveButton" };
    juce::TextButton keyComboButton { "keyComboButton" };
    juce::TextButton closeWindowButton { "closeWindowButton" };
    juce::Label titleLabel { "titleLabel" };
    juce::TextEditor messageEditor { "messageEditor" };
    /** Why the last press was not recorded; empty otherwise. */
    juce::Label refusalLabel { "refusalLabel" };

    juce::Colour messageColour { juce::Colours::white };
    juce::Colour accentColour { juce::Colours::white };

private:
    void setSuspended (bool suspended);

    juce::String recordedCombination { newKeyComboText };
    const juce::String shortcutName;
    juce::ValueTree tree;
    juce::Identifier userKey, ownTreeKey, otherTreeKey;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KeyMapAlertWindow)
};

} // namespace ambiro
