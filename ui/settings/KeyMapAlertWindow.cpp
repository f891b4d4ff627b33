/*
 * Records one key combination at a time and shows the outcome on a button, leaving the storing to
 * its owner. The owner first supplies the tree and the keys, then calls showForEditing, which
 * resets the display and makes the panel visible. That visibility change suspends the global hot
 * keys through the state tree, and hiding the panel resumes them. Each press then goes through
 * keyPressed, which either refuses it with a reason or puts it on the button, where
 * hasRecordingToSave looks for it.
 */
#include "ui/settings/KeyMapAlertWindow.h"

#include "core/GlobalHotKeys.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"

namespace ambiro
{

KeyMapAlertWindow::KeyMapAlertWindow (const juce::String& name, juce::Component* owner)
    : juce::AlertWindow ({}, {}, juce::MessageBoxIconType::InfoIcon, owner), shortcutName (name)
{
    // Listeners are asked before a component's own key handling, and a key pressed in a focused
    // child travels up to here, so the alert window's handling of Return and Escape never sees a
    // press that keyPressed consumes.
    addKeyListener (this);
    setWantsKeyboardFocus (true);

    titleLabel.setText ("Edit Shortcut", juce::dontSendNotification);
    addAndMakeVisible (titleLabel);

    messageEditor.setMultiLine (true, true);
    messageEditor.setInterceptsMouseClicks (false, false);
    messageEditor.setBorder (juce::BorderSize<int> (0));
    messageEditor.setReadOnly (true);
    messageEditor.setCaretVisible (false);
    messageEditor.setColour (juce::TextEditor::backgroundColourId, juce::Colours::white.withAlpha (0.0f));
    messageEditor.setColour (juce::TextEditor::outlineColourId, juce::Colours::white.withAlpha (0.0f));
    messageEditor.setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::white.withAlpha (0.0f));
    messageEditor.setBounds (18, 81, 434, 48);
    addAndMakeVisible (messageEditor);

    keyComboButton.setBounds (23, 144, 288, 36);
    keyComboButton.setButtonText (recordedCombination);
    // An empty button means waiting for a press, and hasRecordingToSave is false until one is
    // accepted.
    keyComboButton.onClick = [this] { keyComboButton.setButtonText ({}); };
    addAndMakeVisible (keyComboButton);

    saveButton.setBounds (keyComboButton.getRight() + 18, 144, 126, 36);
    saveButton.setButtonText ("Save");
    addAndMakeVisible (saveButton);

    closeWindowButton.setButtonText ("X");
    // Hiding is enough to cancel: visibilityChanged then lifts the suspension, and nothing is
    // written to the user's record.
    closeWindowButton.onClick = [this] { setVisible (false); };
    addAndMakeVisible (closeWindowButton);

    refusalLabel.setInterceptsMouseClicks (false, false);
    refusalLabel.setJustificationType (juce::Justification::centred);
    refusalLabel.setColour (juce::Label::textColourId, juce::Colour (0xfff7b00b));
    addAndMakeVisible (refusalLabel);

    // Keys pressed on the buttons come here, not to the buttons' own handling.
    for (auto* child : { (juce::Component*) &keyComboButton, (juce::Component*) &saveButton,
                         (juce::Component*) &closeWindowButton })
        child->setWantsKeyboardFocus (false);
}

KeyMapAlertWindow::~KeyMapAlertWindow()
{
    removeKeyListener (this);
    closeWindowButton.setLookAndFeel (nullptr);
    keyComboButton.setLookAndFeel (nullptr);
    saveButton.setLookAndFeel (nullptr);
}

void KeyMapAlertWindow::setUserKey (const juce::Identifier& key)
{
    userKey = key;
}

// An invalid `otherKey` switches the duplicate check off.
void KeyMapAlertWindow::setTreeKeys (const juce::Identifier& ownKey, const juce::Identifier& otherKey)
{
    ownTreeKey = ownKey;
    otherTreeKey = otherKey;
}

// A ValueTree is a handle to shared data, so what is written here reaches everyone listening to
// the same tree.
void KeyMapAlertWindow::setStateTree (juce::ValueTree stateTree)
{
    tree = std::move (stateTree);
}

void KeyMapAlertWindow::showForEditing()
{
    setBounds (0, 100, 477, 207);
    keyComboButton.setButtonText (newKeyComboText);
    refusalLabel.setText ({}, juce::dontSendNotification);
    updateMessage();
    setVisible (true);

    // Centring uses the size set above: in a parent of 1000 by 600 the corner lands at 500 - 238 =
    // 262 and 300 - 103 = 197. Without a parent the panel stays at 0, 100.
    if (auto* parent = getParentComponent())
        setTopLeftPosition (parent->getWidth() / 2 - getWidth() / 2, parent->getHeight() / 2 - getHeight() / 2);

    toFront (false);
    // JUCE expects a component to be on screen before it takes the focus, which a visible panel
    // inside a hidden parent is not.
    if (isShowing())
        grabKeyboardFocus();
}

// Builds the message piece by piece, because inserted text takes the text colour in force at that
// moment. With no user record or no valid key the quotes stay empty.
void KeyMapAlertWindow::updateMessage()
{
    juce::String currentKeys;
    if (userKey.isValid() && getCurrentUserRecord (tree) != nullptr)
        currentKeys = getCurrentUserProperty (tree, userKey).toString();

    messageEditor.clear();
    const auto append = [this] (juce::Colour colour, const juce::String& text)
    {
        messageEditor.setColour (juce::TextEditor::textColourId, colour);
        messageEditor.insertTextAtCaret (text);
    };

    append (messageColour, "\"");
    append (accentColour, shortcutName);
    append (messageColour, "\" is currently set to \"");
    append (accentColour, currentKeys);
    append (messageColour, "\".\n Enter a new key combination below and click \"Save\" to change.");
}

// Returns true for refused presses too, so that no key goes on to other handling. A refusal
// changes only the label: the button and the last recording stay as they were.
bool KeyMapAlertWindow::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    const auto description = key.getTextDescription();

    if (! isAcceptableHotKey (key))
    {
        refusalLabel.setText (localiseWithArgument ("SG_SHORTCUT_NEEDS_MODIFIER_", description),
                              juce::dontSendNotification);
        return true;
    }

    // Compares hot key codes rather than the texts, since the code is what decides whether two
    // combinations clash.
    if (otherTreeKey.isValid()
        && keyPressToHotKeyCode (tree.getProperty (otherTreeKey).toString()) == keyPressToHotKeyCode (description))
    {
        refusalLabel.setText (localiseWithArgument ("SG_SHORTCUT_DUPLICATE_", description), juce::dontSendNotification);
        return true;
    }

    refusalLabel.setText ({}, juce::dontSendNotification);
    recordedCombination = description;
    keyComboButton.setButtonText (recordedCombination);
    return true;
}

// Judges by the button's text, not by `recordedCombination`, which keeps its earlier value after a
// click empties the button. Opening gives "New Key Combo" and false, a click gives an empty text
// and false, an accepted press gives true.
bool KeyMapAlertWindow::hasRecordingToSave() const
{
    const auto shown = keyComboButton.getButtonText();
    return shown != newKeyComboText && shown.isNotEmpty();
}

// Every way of showing or hiding the panel passes through here, so the suspension follows
// visibility without each caller seeing to it.
void KeyMapAlertWindow::visibilityChanged()
{
    juce::AlertWindow::visibilityChanged();
    setSuspended (isVisible());
}

void KeyMapAlertWindow::resized()
{
    // The alert window's own layout would size the window to its (empty)
    // message: this editor places its children itself.
    refusalLabel.setBounds (18, 183, juce::jmax (0, getWidth() - 36), 20);
}

// Does nothing until a tree has been set, so setStateTree must come before the panel is shown. The
// null undo manager keeps this passing state out of any undo history.
void KeyMapAlertWindow::setSuspended (bool suspended)
{
    if (tree.isValid())
        tree.setProperty (StateKeys::TEMP_HotKeysSuspended, suspended, nullptr);
}

} // namespace ambiro
