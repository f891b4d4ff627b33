#pragma once

#include "ui/toolkit/ClickableLabel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro
{

/** The home screen's panel for the top in-app message: a bordered, rounded
    box with a headline, a promo code that copies on double click, an optional
    second text and a call-to-action button, and a close button that fades in
    while the pointer is over the panel. The owner fills the texts and
    colours, sets the content rectangle and the close button's bounds, and
    wires both buttons. Message thread only.
*/
class InAppMessageComponent : public juce::Component
{
public:
    /** Leaves the editors' background and outline undrawn, so their text floats on the panel. */
    class MessageEditorLNF : public juce::LookAndFeel_V4
    {
    public:
        void fillTextEditorBackground (juce::Graphics&, int, int, juce::TextEditor&) override { }
        void drawTextEditorOutline (juce::Graphics&, int, int, juce::TextEditor&) override { }
    };

    explicit InAppMessageComponent (const juce::String& componentName);
    ~InAppMessageComponent() override;

    void setButtonText (const juce::String& text);
    void setTopText (const juce::String& text);
    void setBottomText (const juce::String& text);
    void setPromoCode (const juce::String& text);

    void paint (juce::Graphics&) override;

    /** Stacks the texts and the button in the content rectangle; the close
        button stays where the owner put it.
    */
    void resized() override;

    void mouseEnter (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;

    static constexpr int fadeMilliseconds = 150;

    juce::TextButton button;
    juce::TextEditor messageEditorTop;
    juce::TextEditor messageEditorBottom;
    DoubleClickCopyTextEditor promoCodeEditor;
    juce::TextButton closeButton;

    juce::Colour borderColour { 0xffffa500 };
    juce::Colour backgroundColour { 0xff000000 };
    float outerCornerRadius = 6.0f;
    float innerCornerRadius = 5.0f;
    float buttonTopMargin = 5.0f;
    float promoBottomMargin = 1.0f;
    float sideInset = 8.0f;
    float itemMargin = 5.0f;
    float buttonMinimumHeight = 20.0f;
    juce::Rectangle<int> contentArea;

private:
    static void replaceText (juce::TextEditor&, const juce::String&);

    MessageEditorLNF editorLook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InAppMessageComponent)
};

} // namespace ambiro
