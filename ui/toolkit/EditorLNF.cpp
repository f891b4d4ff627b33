/*
 * Dresses text editors in two ways: look-and-feel classes paint the outline, scroll bars and
 * right-click menu, and free functions set fonts, colours and layout on one editor. The two meet
 * in the editor's own colours, since drawTextEditorOutline reads the outline ids that styling
 * functions write. Except in the search field, fonts are made for the tree's language at the time
 * of the call, so a styled editor keeps its face until it is styled again. Menu colours come from
 * applyTheme, which fills the fields used for the menu's frame and the colour table used for its
 * items.
 */
#include "ui/toolkit/EditorLNF.h"

#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/LookDrawing.h"
#include "ui/toolkit/QuenorColourScheme.h"
#include "ui/toolkit/QuenorFonts.h"
#include "ui/toolkit/QuenorPalette.h"

#include <optional>

namespace ambiro
{
namespace
{
using TE = juce::TextEditor;

/** Background, outline, focused outline and shadow made invisible. */
void clearFrame (TE& editor)
{
    // The colours are set on the editor itself, because an id left unset there would fall back to
    // the look's colour. drawTextEditorOutline still strokes the frame, but in a transparent
    // colour.
    for (const auto id :
         { TE::backgroundColourId, TE::outlineColourId, TE::focusedOutlineColourId, TE::shadowColourId })
        editor.setColour (id, QuenorPalette::transparentWhite);
}

juce::Font regular (const juce::ValueTree& tree, float height)
{
    return getQuenorRegularFont (height, getFontLanguage (tree));
}

juce::Font medium (const juce::ValueTree& tree, float height)
{
    return getQuenorMediumFont (height, getFontLanguage (tree));
}

/** The editor's font for text typed from now on, and for the text already there. */
void setFontEverywhere (TE& editor, const juce::Font& font)
{
    editor.setFont (font);
    editor.applyFontToAllText (font);
}

/** Which text a style's font reaches. */
enum class FontReach
{
    typed,   // text typed from now on
    present, // the text already there
};

/** The font (for the text it reaches) and the text colour of an information editor. */
void setFontAndColour (TE& editor, const juce::Font& font, FontReach reach, juce::Colour colour)
{
    // setFont does not touch text already inserted, so a style with the typed reach has to run
    // before the text is put in if that text is to have its font.
    if (reach == FontReach::typed)
        editor.setFont (font);
    else
        editor.applyFontToAllText (font);

    // This colour applies to text inserted from now on. Even with the present reach, text already
    // there changes its font but keeps its colour.
    editor.setColour (TE::textColourId, colour);
}

/** A frameless, left-aligned editor whose text, all of it, is white in the font; the caret as given, when given. */
void styleMultiline (TE& editor, const juce::Font& font, std::optional<juce::Colour> caret)
{
    setFontEverywhere (editor, font);
    editor.applyColourToAllText (QuenorPalette::white);
    if (caret.has_value())
        editor.setColour (juce::CaretComponent::caretColourId, *caret);
    clearFrame (editor);
    editor.setJustification (juce::Justification::left);
}
} // namespace

//==============================================================================
QuenorTextEditorLNF::QuenorTextEditorLNF (const juce::ValueTree& t) : tree (t)
{
    applyTheme (0);
}

void QuenorTextEditorLNF::drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& editor)
{
    const auto* parent = editor.getParentComponent();

    // Only the direct parent is tested for being an alert window, so an editor nested deeper in
    // one keeps its outline. An editor without a parent is treated as an ordinary one.
    if (dynamic_cast<const juce::AlertWindow*> (parent) != nullptr || ! editor.isEnabled()
        || (parent != nullptr && ! parent->isEnabled()))
        return;

    // A read-only editor can hold the focus, yet it keeps the ordinary outline colour.
    const bool focused = editor.hasKeyboardFocus (true) && ! editor.isReadOnly();
    const auto colour = editor.findColour (focused ? TE::focusedOutlineColourId : TE::outlineColourId);

    LookDrawing::strokeRounded (g, LookDrawing::nonNegative (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f),
                                0.5f, colour, 2.0f);
}

void QuenorTextEditorLNF::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                         bool isScrollbarVertical, int thumbStartPosition, int thumbSize,
                                         bool isMouseOver, bool)
{
    auto colour = QuenorPalette::accent;

    if (isMouseOver)
    {
        // Moves a channel a fifth of the way to 255: 0 becomes 51, 100 becomes 131 and 255 stays.
        // The result cannot leave 0 to 255, so the cast loses only the fraction.
        const auto lift = [] (juce::uint8 c) { return (juce::uint8) (255.0f - (float) (255 - c) * 0.8f); };
        colour = juce::Colour (lift (colour.getRed()), lift (colour.getGreen()), lift (colour.getBlue()),
                               colour.getAlpha());
    }

    // The thumb is inset one pixel on each side, and the axes swap with the direction. A vertical
    // bar at x 0, 10 wide, with a thumb of 30 at 40, gives 8 by 28 at (1, 41).
    const auto thumb = isScrollbarVertical
                           ? LookDrawing::nonNegative ((float) x + 1.0f, (float) thumbStartPosition + 1.0f,
                                                       (float) width - 2.0f, (float) thumbSize - 2.0f)
                           : LookDrawing::nonNegative ((float) thumbStartPosition + 1.0f, (float) y + 1.0f,
                                                       (float) thumbSize - 2.0f, (float) height - 2.0f);

    LookDrawing::fillRounded (g, thumb, 4.0f, colour);
}

juce::Font QuenorTextEditorLNF::getPopupMenuFont()
{
    // The tree member shares its data with the tree passed in, so a language changed there shows
    // in the next font asked for.
    return medium (tree, 22.0f);
}

void QuenorTextEditorLNF::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;

    g.fillAll (menuBackgroundColour);
    g.setColour (menuOutlineColour);
    g.drawRect (0, 0, width, height, 2);
}

void QuenorTextEditorLNF::applyTheme (int theme)
{
    if (const auto* row = findMenuColours (theme))
    {
        menuBackgroundColour = row->background;
        menuTextColour = row->text;
        menuOutlineColour = row->outline;
        menuHighlightColour = row->highlight;
    }

    // Menu items are drawn from the colour table, not from the fields, so assigning menuTextColour
    // or menuHighlightColour alone would not change them.
    setColour (juce::PopupMenu::highlightedBackgroundColourId, menuHighlightColour);
    setColour (juce::PopupMenu::textColourId, menuTextColour);
    setColour (juce::PopupMenu::highlightedTextColourId, menuTextColour);
}

QuenorTextEditorLNF* getQuenorTextEditorLNF (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<QuenorTextEditorLNF> (tree);
}

//==============================================================================
QuenorScrollBarLNF::QuenorScrollBarLNF (float o)
    : thumbColour (QuenorPalette::accent), trackColour (QuenorPalette::transparentBlack), offset (o)
{
}

// The offset's fraction is dropped before the 5 is added: 2.5 gives 7.
int QuenorScrollBarLNF::getDefaultScrollbarWidth()
{
    return (int) offset + 5;
}

void QuenorScrollBarLNF::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int, int y, int, int,
                                        bool isScrollbarVertical, int thumbStartPosition, int thumbSize, bool, bool)
{
    const auto start = (float) thumbStartPosition;
    const auto length = (float) thumbSize;

    if (isScrollbarVertical)
    {
        // The track covers only the thumb's stretch of the bar, not its full length. With the
        // default sizes it is 2 + 3 + 2 = 7 pixels wide and the thumb starts 2 pixels in. It is
        // painted first so that the thumb lies on top.
        LookDrawing::fillRounded (
            g, LookDrawing::nonNegative (offset + 1.0f, start, 2.0f * inset + barThickness, length), 0.0f, trackColour);
        LookDrawing::fillRounded (g, LookDrawing::nonNegative (offset + 1.0f + inset, start, barThickness, length),
                                  0.0f, thumbColour);
    }
    else
    {
        // A horizontal bar takes its place from y, and offset plays no part.
        LookDrawing::fillRounded (g, LookDrawing::nonNegative (start, (float) y, length, barThickness), 0.0f,
                                  trackColour);
        LookDrawing::fillRounded (g, LookDrawing::nonNegative (start, (float) y + inset, length, 3.0f), 0.0f,
                                  thumbColour);
    }
}

//==============================================================================
void applyQuenorTextEditorOutlineColours (TE& editor, const juce::ValueTree&)
{
    // Both states get one colour, so gaining focus does not change the outline.
    editor.setColour (TE::outlineColourId, QuenorPalette::accent);
    editor.setColour (TE::focusedOutlineColourId, QuenorPalette::accent);
}

void styleQuenorSearchEditor (TE& editor, int value, const juce::ValueTree&)
{
    // The search field keeps the Latin design's face in every language.
    editor.setFont (getQuenorRegularFont (16.0f, 1));
    editor.setColour (TE::textColourId, QuenorPalette::white);
    editor.setColour (juce::CaretComponent::caretColourId, QuenorPalette::white);
    editor.setColour (TE::outlineColourId, QuenorPalette::accent);
    editor.setColour (TE::focusedOutlineColourId, QuenorPalette::accent);
    editor.setColour (TE::backgroundColourId, QuenorPalette::grey22);
    editor.setReadOnly (false);
    editor.setJustification (juce::Justification::centred);

    // Before the editor has been laid out its text has no height: no border then.
    const int textHeight = editor.getTextHeight();
    // The division drops its remainder: a value of 40 over a text height of 19 gives 2 and a
    // border of 6, and a value of 18 gives 0. The border is not updated when the text height
    // changes later.
    const int border = textHeight > 0 ? 3 * (value / textHeight) : 0;
    editor.setBorder (juce::BorderSize<int> (border));
}

void styleQuenorCentredEntryEditor (TE& editor, const juce::ValueTree&)
{
    editor.setColour (TE::textColourId, QuenorPalette::white);
    clearFrame (editor);
    editor.setColour (TE::highlightColourId, QuenorPalette::transparentWhite);
    editor.setColour (TE::highlightedTextColourId, QuenorPalette::transparentWhite);
    editor.setBorder (juce::BorderSize<int> (0));
    editor.setJustification (juce::Justification::centred);
}

void styleQuenorCentredAccentEditor (TE& editor, const juce::ValueTree&)
{
    editor.setColour (TE::textColourId, QuenorPalette::accent);
    clearFrame (editor);
    editor.setJustification (juce::Justification::centred);
}

void styleQuenorCentredWhiteEditor (TE& editor)
{
    editor.setColour (TE::textColourId, QuenorPalette::white);
    clearFrame (editor);
    editor.setJustification (juce::Justification::centred);
}

void styleQuenorInfoEditor16 (TE& editor, const juce::ValueTree& tree)
{
    // No text colour is set in this style, so the text keeps the one it has.
    editor.applyFontToAllText (regular (tree, 16.0f));
    editor.setJustification (juce::Justification::centredLeft);
    // Neither the editor nor its children take the mouse, so clicks reach whatever lies behind it.
    editor.setInterceptsMouseClicks (false, false);
    editor.setBorder (juce::BorderSize<int> (0));
    editor.setMultiLine (true, true);
    editor.setLineSpacing (1.0f);
    editor.setReadOnly (true);
}

void styleQuenorInfoEditor9 (TE& editor, const juce::ValueTree& tree)
{
    setFontAndColour (editor, regular (tree, 9.0f), FontReach::typed, QuenorPalette::white);
}

void styleQuenorInfoEditor12 (TE& editor, const juce::ValueTree& tree)
{
    setFontAndColour (editor, regular (tree, 12.0f), FontReach::present, QuenorPalette::white);
}

void styleQuenorInfoEditor12b (TE& editor, const juce::ValueTree& tree)
{
    setFontAndColour (editor, regular (tree, 12.0f), FontReach::present, QuenorPalette::greyAF);
}

void styleQuenorInfoEditor14 (TE& editor, const juce::ValueTree& tree)
{
    setFontAndColour (editor, regular (tree, 14.0f), FontReach::present, QuenorPalette::white);
}

// Unlike styleQuenorInfoEditor16, this leaves layout, mouse handling and the read-only state
// alone.
void styleQuenorInfoEditorWhite16 (TE& editor, const juce::ValueTree& tree)
{
    setFontAndColour (editor, regular (tree, 16.0f), FontReach::typed, QuenorPalette::white);
}

void styleQuenorMultilineEditor11 (TE& editor, const juce::ValueTree& tree)
{
    styleMultiline (editor, medium (tree, 11.0f), std::nullopt);
}

void styleQuenorMultilineEditor14 (TE& editor, const juce::ValueTree& tree)
{
    styleMultiline (editor, regular (tree, 14.0f), QuenorPalette::accent);
}

// Differs from styleQuenorMultilineEditor14 only in the caret's colour.
void styleQuenorMultilineEditor14b (TE& editor, const juce::ValueTree& tree)
{
    styleMultiline (editor, regular (tree, 14.0f), QuenorPalette::white);
}

void styleQuenorInfoEditor20 (TE& editor, const juce::ValueTree& tree)
{
    setFontAndColour (editor, regular (tree, 20.0f), FontReach::typed, QuenorPalette::white);
}

void styleQuenorHeadlineEditor26 (TE& editor, const juce::ValueTree& tree)
{
    setFontAndColour (editor, medium (tree, 26.0f), FontReach::present, QuenorPalette::white);
}

void styleQuenorHeadlineEditorBold16 (TE& editor, const juce::ValueTree& tree)
{
    setFontAndColour (editor, getQuenorBoldFont (16.0f, getFontLanguage (tree)), FontReach::typed,
                      QuenorPalette::accent);
}

} // namespace ambiro
