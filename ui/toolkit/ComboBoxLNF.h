#pragma once

#include "ui/toolkit/QuenorColourScheme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro
{

/** The skin's drop-down list: no box at all, only the chosen item's text and
    a small triangle beside it (left- or right-aligned, as the flags say; with
    neither flag nothing is drawn), and a dark pop-up menu with an accent
    frame and accent highlights, opening under the box inset by 10 px.
    Faces are the Latin design's regular one at fontSize. Owned by the view
    that uses it. Message thread only.
*/
class QuenorComboBoxLNF : public juce::LookAndFeel_V4
{
public:
    explicit QuenorComboBoxLNF (const juce::ValueTree& tree);

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;
    juce::PopupMenu::Options getOptionsForComboBoxPopupMenu (juce::ComboBox&, juce::Label&) override;
    void drawComboBoxTextWhenNothingSelected (juce::Graphics&, juce::ComboBox&, juce::Label&) override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    void drawPopupMenuItem (juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                            bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                            const juce::String& shortcutKeyText, const juce::Drawable* icon,
                            const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;

    /** Writes the class's colour set for theme 0 or 1; other values change nothing. */
    virtual void applyTheme (int theme);

    juce::Colour menuOutlineColour, menuBackgroundColour;
    juce::Colour arrowColour, arrowHoverColour;
    juce::Colour textColour;
    juce::Colour tickedItemTextColour, highlightedItemTextColour, itemTextColour;
    juce::Colour tickedItemColour, highlightedItemColour;
    float fontSize = 12.0f;
    juce::ValueTree tree;
    /** Built, drawn and cleared in each paint. */
    juce::Path arrowPath;
    bool textLeftAligned = false, textRightAligned = false;
    /** The chosen item's text area, recomputed in each paint. */
    juce::Rectangle<int> textArea;

protected:
    /** Writes the colours of the role's row in the theme (0 or 1; other values change nothing). */
    void setColourSet (ComboRole role, int theme);

    /** The row this look's theme switches take. */
    ComboRole role = ComboRole::home;

    /** Whether the box wears its hovered colours: the mouse is over it or one of its children. */
    virtual bool isHovered (const juce::ComboBox& box) const { return box.isMouseOver (true); }

private:
    /** Recomputes textArea for the box showing the text. */
    void placeText (const juce::ComboBox&, const juce::String& text);
};

/** The home screen's combos: the theme-0 colours, text left (or right) of the arrow. */
class QuenorComboBoxLeftLNF : public QuenorComboBoxLNF
{
public:
    explicit QuenorComboBoxLeftLNF (const juce::ValueTree& tree);
};

class QuenorComboBoxRightLNF : public QuenorComboBoxLNF
{
public:
    explicit QuenorComboBoxRightLNF (const juce::ValueTree& tree);
};

/** The users and head-tracking settings pages' combo: white text in both themes. */
class QuenorComboBoxLeftSettingsLNF : public QuenorComboBoxLNF
{
public:
    explicit QuenorComboBoxLeftSettingsLNF (const juce::ValueTree& tree);
};

/** The camera list of the head-tracking pages: accent text in both themes. */
class QuenorComboBoxCameraSelectorLNF : public QuenorComboBoxLNF
{
public:
    explicit QuenorComboBoxCameraSelectorLNF (const juce::ValueTree& tree);
};

} // namespace ambiro
