/*
 * Lays out and paints a dialog drawn inside its own component: a body inset from the edges, a
 * text, a row of buttons and, where asked, a pointer towards something outside. The subclasses'
 * resized methods place the text editor first, and the button row, the pointer and the accent line
 * are then measured from its bounds. Texts and fonts are kept in members, so either can be set
 * first and the editor is filled again. Presses, drags and releases on the box go to the window
 * that holds it.
 */
#include "ui/toolkit/DialogBox.h"

#include "platform/ExternalUrl.h"
#include "ui/toolkit/LookDrawing.h"

namespace ambiro
{
namespace
{
// The margin around the body is where the pointer shows, since the pointer cannot be painted
// outside the component.
constexpr int bodyInset = 20;

void forwardToWindow (juce::Component& box, const juce::MouseEvent& event,
                      void (juce::Component::*handler) (const juce::MouseEvent&))
{
    auto* window = box.getTopLevelComponent();
    // A box that is itself the top-level component must not forward: the call would come back to
    // the same handler and never end.
    if (window != nullptr && window != &box)
        (window->*handler) (event);
}

/** Takes up to the amount from the rectangle's side, never more than it holds. */
int takeWidth (juce::Rectangle<int>& row, int amount)
{
    // A negative amount takes nothing, so callers can pass a difference without checking its sign.
    const auto taken = juce::jlimit (0, row.getWidth(), amount);
    row.removeFromLeft (taken);
    return taken;
}

// The width the caption needs in the button's own look, rounded up so that the last letter is not
// cut, plus the given padding.
int captionWidth (juce::TextButton& button, int rowHeight, int extra)
{
    const auto font = button.getLookAndFeel().getTextButtonFont (button, rowHeight);
    return (int) std::ceil (font.getStringWidthFloat (button.getButtonText())) + extra;
}
} // namespace

DialogBox::DialogBox (const juce::String& componentName) : juce::Component (componentName)
{
    for (auto* button : { &linkButton, &actionButton, &closeButton })
        addAndMakeVisible (button);

    messageTextEditor.setReadOnly (true);
    messageTextEditor.setMultiLine (true, true);
    messageTextEditor.setCaretVisible (false);
    messageTextEditor.setPopupMenuEnabled (false);
    messageTextEditor.setScrollbarsShown (false);
    // Clicks on the text fall through to the box, whose handlers pass them to the window, so the
    // window can also be dragged by its text.
    messageTextEditor.setInterceptsMouseClicks (false, false);
    messageTextEditor.setLookAndFeel (&editorLook);
    addAndMakeVisible (messageTextEditor);

    // The painted box is kept as an image, so a changed colour, flag or image shows only after a
    // repaint.
    setBufferedToImage (true);
}

DialogBox::~DialogBox()
{
    // The editor must let go of the look before either is destroyed, since a component may not
    // outlive the look it uses.
    messageTextEditor.setLookAndFeel (nullptr);
}

void DialogBox::setText (const juce::String& newMessage, const juce::String& newTitle)
{
    message = newMessage;
    title = newTitle;

    // Without a title the text is set in one go, with no change message. With one, the editor is
    // emptied and filled in pieces, as title and message can differ in font and colour.
    if (title.isEmpty())
    {
        messageTextEditor.setText (message, false);
        return;
    }

    messageTextEditor.clear();
    const auto insert = [this] (const juce::String& text, const juce::Font& font, juce::Colour colour)
    {
        // Font and colour apply to text inserted afterwards, so they are set before each piece.
        // Until the fonts or colours have been given, the editor's own stay in use.
        if (fontsSet)
            messageTextEditor.setFont (font);
        if (coloursSet)
            messageTextEditor.setColour (juce::TextEditor::textColourId, colour);
        messageTextEditor.insertTextAtCaret (text);
    };

    insert (title, titleFont, titleColour);
    insert ("\n\n", messageFont, messageColour);
    insert (message, messageFont, messageColour);
}

void DialogBox::setFonts (const juce::Font& newMessageFont, const juce::Font& newTitleFont)
{
    messageFont = newMessageFont;
    titleFont = newTitleFont;
    fontsSet = true;
    // Text already in the editor keeps the font it was inserted with, so a title and its message
    // are inserted again from the stored strings.
    setText (message, title);
}

void DialogBox::setLink (const juce::String& caption, const juce::String& address)
{
    linkButton.setButtonText (caption);
    // The address is captured by value, so the link still works after the caller's string is gone;
    // a later call replaces both caption and address.
    linkButton.onClick = [address] { openExternalUrl (address); };
}

void DialogBox::mouseDown (const juce::MouseEvent& event)
{
    forwardToWindow (*this, event, &juce::Component::mouseDown);
}

void DialogBox::mouseDrag (const juce::MouseEvent& event)
{
    forwardToWindow (*this, event, &juce::Component::mouseDrag);
}

void DialogBox::mouseUp (const juce::MouseEvent& event)
{
    forwardToWindow (*this, event, &juce::Component::mouseUp);
}

// Builds the triangle from the editor's current bounds, so the layout must have run. With no side
// flag the path stays empty. For the right side, an editor ending at x 300 with its top at 40, an
// offset of 10 and a size of 20 give the corners (300, 50), (320, 60) and (300, 70).
void DialogBox::buildPointer()
{
    const auto editor = messageTextEditor.getBounds().toFloat();
    const auto ex = editor.getX(), ey = editor.getY(), ew = editor.getWidth();
    const auto size = pointerSize, offset = pointerOffset;

    pointerPath.clear();
    if (pointerOnRight)
        pointerPath.addTriangle (ex + ew, ey + offset, ex + ew + size, ey + offset + size / 2, ex + ew,
                                 ey + offset + size);
    else if (pointerOnLeft)
        pointerPath.addTriangle (ex, ey + offset, ex - size, ey + offset + size / 2, ex, ey + offset + size);
    else if (pointerOnTop)
    {
        const auto x0 = ex + ew - offset, y0 = ey - pointerShift;
        pointerPath.addTriangle (x0, y0, x0 - size, y0, x0 - size / 2, y0 - size * pointerLengthScale);
    }
    else if (pointerOnBottom)
    {
        // The bottom pointer is measured from the box and not from the editor, because the button
        // row lies between the text and the lower edge. In a box 500 wide the base ends at 475
        // less the offset.
        const auto x0 = (float) juce::jmax (getWidth() - 50, 0) + 25.0f - offset;
        const auto y0 = (float) juce::jmax (getHeight() - 50, 0) + 25.0f + pointerShift / 2;
        pointerPath.addTriangle (x0 - size, y0, x0, y0, x0 - size / 2, y0 + size * pointerLengthScale);
    }
}

void DialogBox::paint (juce::Graphics& g)
{
    const auto body = LookDrawing::nonNegative ((float) bodyInset, (float) bodyInset, (float) getWidth() - 40.0f,
                                                (float) getHeight() - 40.0f);
    const auto thickness = (float) outlineThickness;

    // Painted before the body, which then covers the pointer's inner part. In a tutorial box the
    // editor starts at 31 and the body at 20, so a left pointer of size 20 reaches x 11 and shows
    // 9 pixels.
    if (showPointer)
    {
        buildPointer();
        g.setColour (fillColour);
        g.fillPath (pointerPath);
        g.setColour (accentColour);
        g.fillPath (pointerPath);
    }

    if (image != nullptr)
    {
        image->drawAt (g, (float) bodyInset, (float) bodyInset, 1.0f);
        LookDrawing::strokeRounded (g, body, 0.0f, outlineColour, thickness);
        // An image stands in for the body: it keeps its own size, gets a square outline, and no
        // accent line is drawn over it.
        return;
    }

    LookDrawing::fillRounded (g, body, cornerSize, fillColour);
    LookDrawing::strokeRounded (g, body, cornerSize, outlineColour, thickness);
    drawAccentLine (g);
}

// Draws the accent on the side of the pointer, or around the whole body when there is no pointer.
// Set one side flag at most: top is tested first here, but right is tested first in buildPointer.
// The accentLineTop and accentLineBottom flags count only for a shown pointer without a side.
void DialogBox::drawAccentLine (juce::Graphics& g)
{
    const auto editor = messageTextEditor.getBounds().toFloat();
    const auto left = editor.getX() - 11.0f, top = editor.getY() - 10.0f;
    // The offsets lead from the editor back to the body's edges. In a tutorial box 400 wide the
    // editor starts at 31 and is 338 wide, so the line runs from 20 to 380, exactly the body's
    // width.
    const auto right = left + (float) juce::jmax (messageTextEditor.getWidth() + 22, 0);
    const auto bottom = (float) juce::jmax (getHeight() - 50, 0) + 29.0f;
    const auto bodyRight = 20.0f + (float) juce::jmax (getWidth() - 40, 0);
    const auto bodyBottom = 20.0f + (float) juce::jmax (getHeight() - 40, 0);

    g.setColour (accentColour);
    if (pointerOnTop)
        g.drawLine (left, top, right, top, 2.0f);
    else if (pointerOnBottom)
        g.drawLine (left, bottom, right, bottom, 2.0f);
    else if (pointerOnLeft)
        g.drawLine (left, top, left, bottom, 2.0f);
    else if (pointerOnRight)
        g.drawLine (right, top, right, bottom, 2.0f);
    else if (! showPointer)
        LookDrawing::strokeRounded (
            g, LookDrawing::nonNegative (20.0f, 20.0f, (float) getWidth() - 40.0f, (float) getHeight() - 40.0f),
            cornerSize, accentColour, (float) outlineThickness);
    else if (accentLineTop)
        g.drawLine (20.0f, 20.0f, bodyRight, 20.0f, 2.0f);
    else if (accentLineBottom)
        g.drawLine (20.0f, bodyBottom, bodyRight, bodyBottom, 2.0f);
}

// Cuts the row off the bottom of the content and places link, close and action from left to right.
// The editor must have its bounds already, since the link lines up with its text.
void DialogBox::placeButtonRow (juce::Rectangle<int>& content)
{
    auto row = content.removeFromBottom (juce::jmin (25, content.getHeight()));
    const auto contentX = content.getX();
    const auto contentWidth = content.getWidth();
    row.setWidth (juce::jmax (row.getWidth() - 4, 0));

    const auto rowHeight = row.getHeight();
    const auto link = captionWidth (linkButton, rowHeight, 5);
    const auto action = captionWidth (actionButton, rowHeight, 30);
    const auto close = captionWidth (closeButton, rowHeight, 30);

    // The link's width is taken even when the link is not shown, so the other two buttons stay in
    // the same place either way.
    const auto linkTaken = takeWidth (row, link);
    if (showLink)
        linkButton.setBounds (messageTextEditor.getX() + messageTextEditor.getLeftIndent(), row.getY(), linkTaken,
                              rowHeight);

    // The gap pushes the two buttons to the right. With content 338 wide at x 31 and widths of 60
    // for the link, 90 for the action and 80 for close, the gap is 88 and close runs from 181 to
    // 261. In a narrow box the gap shrinks to nothing first.
    const auto gap = takeWidth (row, contentWidth - close - action - link - 20);
    const auto closeX = contentX + 2 + linkTaken + gap;
    const auto closeWidth = takeWidth (row, close);
    closeButton.setBounds (closeX, row.getY(), closeWidth, rowHeight);

    const auto spacing = juce::jmin (row.getWidth(), 20);
    // The action button comes last and gets what is left: in the same example 106 remain, less 20,
    // so it is 86 wide instead of 90, from 276 to 362.
    const auto actionWidth = juce::jlimit (0, juce::jmax (row.getWidth() - 20, 0), action);
    actionButton.setBounds (closeX + closeWidth + spacing - 5, row.getY(), actionWidth, rowHeight);
}

// In a box 400 by 300 the content is 338 by 238 at (31, 31); the editor takes the upper 213 and
// the buttons the 25 below.
void TutorialDialogBox::resized()
{
    auto content = getLocalBounds().reduced (25);
    content.removeFromBottom (juce::jmin (6, content.getHeight()));
    content.removeFromTop (juce::jmin (6, content.getHeight()));
    content.removeFromLeft (juce::jmin (6, content.getWidth()));
    content.removeFromRight (juce::jmin (6, content.getWidth()));

    // The editor keeps the area above the row; its height is C's less the row.
    const auto editorArea = content.withTrimmedBottom (juce::jmin (25, content.getHeight()));
    messageTextEditor.setBounds (editorArea);
    placeButtonRow (content);
}

TutorialDialogBoxWithGIF::TutorialDialogBoxWithGIF (const juce::String& componentName, const void* gifData,
                                                    size_t gifSize)
    : DialogBox (componentName), animation (gifData, gifSize)
{
    addAndMakeVisible (animation);
}

void TutorialDialogBoxWithGIF::resized()
{
    auto content = getLocalBounds().reduced (25);
    content.removeFromBottom (juce::jmin (6, content.getHeight()));
    content.removeFromTop (juce::jmin (12, content.getHeight()));
    content.removeFromLeft (juce::jmin (6, content.getWidth()));
    content.removeFromRight (juce::jmin (6, content.getWidth()));

    const auto animationHeight = juce::jmin (content.getHeight(), 238);
    // The animation's left edge and width are fixed and do not follow the box; only its height
    // gives way. In a box 400 high it takes 238 of 332, which leaves the editor 57 after the gap
    // and the button row.
    animation.setBounds (16, content.getY(), 460, animationHeight);
    content.removeFromTop (animationHeight);

    auto editorArea = content.withTrimmedBottom (juce::jmin (25, content.getHeight()));
    editorArea.removeFromTop (juce::jmin (12, editorArea.getHeight()));
    messageTextEditor.setBounds (editorArea);
    placeButtonRow (content);
}

void TutorialDialogBoxWithGIF::visibilityChanged()
{
    // Playing follows the box's own visible flag, so a hidden box does not keep its animation
    // running.
    animation.setPlaying (isVisible());
}

void NotificationDialogBox::resized()
{
    const auto innerWidth = juce::jmax (getWidth() - 50, 0);
    // The button lies within the editor's top right corner: in a box 300 wide it spans 262 to 274
    // and the editor 25 to 275. It can still be clicked because the editor lets the mouse through.
    closeButton.setBounds (innerWidth + 12, 25, 12, 12);
    messageTextEditor.setBounds (25, 25, innerWidth, juce::jmax (getHeight() - 50, 0));
}

} // namespace ambiro
