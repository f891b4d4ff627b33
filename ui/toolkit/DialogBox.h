#pragma once

#include "ui/toolkit/AnimatedGIF.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro
{

/** The framed call-out of tutorial steps and notices: a body inset 20 px into
    the component, an optional pointer triangle and accent line that tie it to
    a screen element, a read-only text of a title, a blank line and a message,
    and up to three buttons (a link, an action and a close button). The owner
    sets every public member and wires the buttons; the subclasses lay the
    children out. A drag on the box moves its window. Message thread only.
*/
class DialogBox : public juce::Component
{
public:
    /** Leaves the editor's background and outline undrawn, so the text sits on the body. */
    class MessageEditorLNF : public juce::LookAndFeel_V4
    {
    public:
        void fillTextEditorBackground (juce::Graphics&, int, int, juce::TextEditor&) override { }
        void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override { }
    };

    explicit DialogBox (const juce::String& componentName);
    ~DialogBox() override;

    /** Stores both texts and refills the editor: the title, a blank line and
        the message; the message alone when the title is empty.
    */
    void setText (const juce::String& newMessage, const juce::String& newTitle);

    /** Stores the fonts and shows the stored texts in them. */
    void setFonts (const juce::Font& newMessageFont, const juce::Font& newTitleFont);

    /** The link button's caption and the address its click opens in the browser. */
    void setLink (const juce::String& caption, const juce::String& address);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    juce::Colour fillColour { 0xff000000 }, outlineColour { 0x00ffffff }, accentColour { 0xffff0000 };
    juce::TextButton linkButton { "linkButton" }, actionButton { "actionButton" }, closeButton { "closeButton" };
    juce::TextEditor messageTextEditor { "messageTextEditor" };
    juce::String message, title;
    juce::Font messageFont, titleFont;
    bool fontsSet = false;
    juce::Colour messageColour, titleColour;
    bool coloursSet = false;
    std::unique_ptr<juce::Drawable> image;
    int outlineThickness = 1;
    bool showPointer = true;
    bool pointerOnLeft = false, pointerOnRight = false, pointerOnTop = false, pointerOnBottom = false;
    bool showLink = true;
    bool accentLineTop = false, accentLineBottom = false;
    float pointerSize = 20.0f, pointerOffset = 10.0f, cornerSize = 0.0f, pointerLengthScale = 1.0f, pointerShift = 0.0f;
    juce::Path pointerPath;

protected:
    /** Lays out the tutorial layouts' row of buttons under the editor: the
        row is taken from the bottom of the content area, which keeps the rest.
    */
    void placeButtonRow (juce::Rectangle<int>& content);

private:
    void buildPointer();
    void drawAccentLine (juce::Graphics&);

    MessageEditorLNF editorLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DialogBox)
};

/** A tutorial step: the text over a row of link, close and action buttons. */
class TutorialDialogBox : public DialogBox
{
public:
    using DialogBox::DialogBox;
    void resized() override;
};

/** A tutorial step with an animation above its text; the animation plays
    only while the box is visible.
*/
class TutorialDialogBoxWithGIF : public DialogBox
{
public:
    TutorialDialogBoxWithGIF (const juce::String& componentName, const void* gifData, size_t gifSize);

    void resized() override;
    void visibilityChanged() override;

    AnimatedGIFComponent animation;
};

/** A notice: the text with a small close button in the top right corner. */
class NotificationDialogBox : public DialogBox
{
public:
    using DialogBox::DialogBox;
    void resized() override;
};

} // namespace ambiro
