#pragma once

#include "ui/toolkit/ThemeFollower.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro
{

/** The text-editor look: a 2-px outline in the editor's own outline colours
    (none inside an alert window or while the editor or its parent is
    disabled), a rounded accent thumb for its scroll bars, and a dark
    right-click menu with an accent border and highlight. The menu's face
    follows UILanguage. Message thread only.
*/
class QuenorTextEditorLNF
    : public juce::LookAndFeel_V4
    , public ThemeFollower
{
public:
    explicit QuenorTextEditorLNF (const juce::ValueTree& tree);

    void drawTextEditorOutline (juce::Graphics&, int width, int height, juce::TextEditor&) override;
    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                        bool isMouseDown) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;

    /** For theme 0 or 1 sets the menu colours (the same in both); for any
        value enters them into the look's colour table.
    */
    void applyTheme (int theme);
    void followTheme (int theme) override { applyTheme (theme); }

    juce::ValueTree tree;
    juce::Colour menuBackgroundColour;
    juce::Colour menuOutlineColour;
    juce::Colour menuHighlightColour;
    juce::Colour menuTextColour;
};

/** A thin scroll bar: only the thumb is drawn, an accent bar inset in a
    transparent track. Owned by the view that uses it. Message thread only.
*/
class QuenorScrollBarLNF : public juce::LookAndFeel_V4
{
public:
    explicit QuenorScrollBarLNF (float offset);

    void drawScrollbar (juce::Graphics&, juce::ScrollBar&, int x, int y, int width, int height,
                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool isMouseOver,
                        bool isMouseDown) override;
    int getDefaultScrollbarWidth() override;

    juce::Colour thumbColour;
    juce::Colour trackColour;
    float barThickness = 3.0f;
    float inset = 2.0f;
    float offset = 0.0f;
};

/** The process-wide editor look, made on first use with the given tree. */
QuenorTextEditorLNF* getQuenorTextEditorLNF (const juce::ValueTree& tree);

/** Styling operations: each dresses a text editor in the skin's fonts and
    colours (faces from the tree's UILanguage unless stated) and leaves every
    other setting as it was. Message thread only.
*/
void applyQuenorTextEditorOutlineColours (juce::TextEditor&, const juce::ValueTree& tree);
/** A centred search field. Its border is 3 × (value ÷ the height of the
    editor's text, in whole steps), or 0 while that height is 0.
*/
void styleQuenorSearchEditor (juce::TextEditor&, int value, const juce::ValueTree& tree);
void styleQuenorCentredEntryEditor (juce::TextEditor&, const juce::ValueTree& tree);
void styleQuenorCentredAccentEditor (juce::TextEditor&, const juce::ValueTree& tree);
void styleQuenorCentredWhiteEditor (juce::TextEditor&);
void styleQuenorInfoEditor16 (juce::TextEditor&, const juce::ValueTree& tree);
void styleQuenorInfoEditor9 (juce::TextEditor&, const juce::ValueTree& tree);
void styleQuenorInfoEditor12 (juce::TextEditor&, const juce::ValueTree& tree);
void styleQuenorInfoEditor12b (juce::TextEditor&, const juce::ValueTree& tree);
void styleQuenorInfoEditor14 (juce::TextEditor&, const juce::ValueTree& tree);
void styleQuenorInfoEditorWhite16 (juce::TextEditor&, const juce::ValueTree& tree);
void styleQuenorMultilineEditor11 (juce::TextEditor&, const juce::ValueTree& tree);
void styleQuenorMultilineEditor14 (juce::TextEditor&, const juce::ValueTree& tree);
void styleQuenorMultilineEditor14b (juce::TextEditor&, const juce::ValueTree& tree);
void styleQuenorInfoEditor20 (juce::TextEditor&, const juce::ValueTree& tree);
void styleQuenorHeadlineEditor26 (juce::TextEditor&, const juce::ValueTree& tree);
void styleQuenorHeadlineEditorBold16 (juce::TextEditor&, const juce::ValueTree& tree);

} // namespace ambiro
