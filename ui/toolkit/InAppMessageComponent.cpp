/*
 * Lays out and paints a message panel whose close button fades with the pointer. The setters only
 * replace text and resized() does the measuring, so the owner has to run resized() again after
 * changing a text or contentArea. Painting and layout both work from contentArea rather than from
 * the component's bounds. Enter and exit events of the panel and of its close button arrive at the
 * same two handlers, which tell them apart by event component and screen position.
 */
#include "ui/toolkit/InAppMessageComponent.h"

#include "ui/toolkit/LookDrawing.h"

namespace ambiro
{
namespace
{
juce::ComponentAnimator& getAnimator()
{
    return juce::Desktop::getInstance().getAnimator();
}

void makeReadOnlyText (juce::TextEditor& editor, juce::LookAndFeel& look)
{
    editor.setReadOnly (true);
    editor.setMultiLine (true, true);
    editor.setCaretVisible (false);
    editor.setScrollbarsShown (false);
    editor.setPopupMenuEnabled (false);
    editor.setLookAndFeel (&look);
}

float textHeightOf (const juce::TextEditor& editor)
{
    return (float) editor.getTextHeight();
}
} // namespace

InAppMessageComponent::InAppMessageComponent (const juce::String& componentName) : juce::Component (componentName)
{
    for (auto* editor : { &messageEditorTop, &messageEditorBottom, (juce::TextEditor*) &promoCodeEditor })
        makeReadOnlyText (*editor, editorLook);

    // The pointer passes through these two texts to the panel, so hovering over them counts as
    // hovering over the panel. The promo code keeps its clicks, which its double-click copy needs.
    messageEditorTop.setInterceptsMouseClicks (false, false);
    messageEditorBottom.setInterceptsMouseClicks (false, false);

    addAndMakeVisible (button);
    addAndMakeVisible (messageEditorTop);
    addAndMakeVisible (messageEditorBottom);
    addAndMakeVisible (promoCodeEditor);
    addAndMakeVisible (closeButton);

    // Starts transparent and deaf to clicks; the first mouseEnter on the panel reveals it. The
    // listener brings the button's own enter and exit events here too.
    closeButton.setAlpha (0.0f);
    closeButton.setInterceptsMouseClicks (false, false);
    closeButton.addMouseListener (this, false);
}

InAppMessageComponent::~InAppMessageComponent()
{
    // The animator belongs to the Desktop and outlives this panel, so a running fade is dropped
    // first. The editors must let go of editorLook here because it is declared after them and is
    // therefore destroyed before them.
    getAnimator().cancelAnimation (&closeButton, false);
    closeButton.removeMouseListener (this);
    for (auto* editor : { &messageEditorTop, &messageEditorBottom, (juce::TextEditor*) &promoCodeEditor })
        editor->setLookAndFeel (nullptr);
}

void InAppMessageComponent::replaceText (juce::TextEditor& editor, const juce::String& text)
{
    editor.clear();
    editor.insertTextAtCaret (text);
}

void InAppMessageComponent::setButtonText (const juce::String& text)
{
    button.setButtonText (text);
}

void InAppMessageComponent::setTopText (const juce::String& text)
{
    replaceText (messageEditorTop, text);
}

void InAppMessageComponent::setBottomText (const juce::String& text)
{
    replaceText (messageEditorBottom, text);
}

void InAppMessageComponent::setPromoCode (const juce::String& text)
{
    replaceText (promoCodeEditor, text);
}

void InAppMessageComponent::paint (juce::Graphics& g)
{
    const auto outer = contentArea.toFloat();
    LookDrawing::fillRounded (g, outer, outerCornerRadius, borderColour);
    // The border is what remains visible of the outer shape: a 200 by 80 area gets a 198 by 78
    // inner one, leaving a one-pixel rim. The default radii, 6 and 5, differ by that same pixel to
    // keep the corners even.
    const auto inner = LookDrawing::nonNegative (outer.getX() + 1.0f, outer.getY() + 1.0f, outer.getWidth() - 2.0f,
                                                 outer.getHeight() - 2.0f);
    LookDrawing::fillRounded (g, inner, innerCornerRadius, backgroundColour);
}

void InAppMessageComponent::resized()
{
    juce::FlexBox box;
    box.flexDirection = juce::FlexBox::Direction::column;
    box.flexWrap = juce::FlexBox::Wrap::noWrap;
    box.alignContent = juce::FlexBox::AlignContent::stretch;
    box.alignItems = juce::FlexBox::AlignItems::stretch;
    box.justifyContent = juce::FlexBox::JustifyContent::flexStart;

    // The inset is shared by both sides, as the items are centred: a width of 200 less 8 gives
    // 192, with 4 pixels free left and right.
    const auto itemWidth = juce::jmax ((float) contentArea.getWidth() - sideInset, 0.0f);
    const auto addText = [&box, itemWidth] (juce::TextEditor& editor, juce::FlexItem::Margin margin)
    {
        // The text height depends on the wrap width: measure at the width the item gets.
        editor.setSize (juce::roundToInt (itemWidth), juce::jmax (editor.getHeight(), 1));
        box.items.add (juce::FlexItem (editor)
                           .withWidth (itemWidth)
                           .withMinHeight (textHeightOf (editor))
                           .withMargin (margin)
                           .withAlignSelf (juce::FlexItem::AlignSelf::center));
    };

    addText (messageEditorTop, { itemMargin, 0.0f, 0.0f, 0.0f });
    addText (promoCodeEditor, { 0.0f, 0.0f, promoBottomMargin, 0.0f });
    // An empty second text is left out of the column as well as hidden, so it takes no height
    // between the promo code and the button.
    const auto showBottom = ! messageEditorBottom.isEmpty();
    if (showBottom)
        addText (messageEditorBottom, {});
    messageEditorBottom.setVisible (showBottom);

    box.items.add (juce::FlexItem (button)
                       .withWidth (juce::jmax ((float) contentArea.getWidth() - 10.0f, 0.0f))
                       .withMinHeight (buttonMinimumHeight)
                       .withMargin ({ buttonTopMargin, 0.0f, itemMargin, 0.0f })
                       .withAlignSelf (juce::FlexItem::AlignSelf::center));

    box.performLayout (contentArea);
}

void InAppMessageComponent::mouseEnter (const juce::MouseEvent& event)
{
    if (event.eventComponent == this)
    {
        // A button still fading in or out does not count as shown, so entering again restarts the
        // fade from alpha 0. Passing its current bounds makes the animator change the alpha alone.
        const auto shown
            = closeButton.isVisible() && closeButton.getAlpha() >= 1.0f && ! getAnimator().isAnimating (&closeButton);
        if (! shown)
        {
            closeButton.setAlpha (0.0f);
            closeButton.setVisible (true);
            getAnimator().animateComponent (&closeButton, closeButton.getBounds(), 1.0f, fadeMilliseconds, false, 1.0,
                                            1.0);
        }
        closeButton.setInterceptsMouseClicks (true, false);
    }

    repaint();
}

void InAppMessageComponent::mouseExit (const juce::MouseEvent& event)
{
    // Moving onto a child also sends the panel an exit, with the pointer still inside its bounds;
    // that must not start the fade-out.
    if (event.eventComponent != nullptr && event.eventComponent->getScreenBounds().contains (event.getScreenPosition()))
        return;

    // Leaving the panel for its own close button is not leaving the panel.
    if (getScreenBounds().contains (event.getScreenPosition()))
        return;

    if (closeButton.isVisible())
    {
        // The `true` makes the animator fade a snapshot of the button, so the real one can be
        // hidden and stop taking clicks at once.
        getAnimator().animateComponent (&closeButton, closeButton.getBounds(), 0.0f, fadeMilliseconds, true, 1.0, 1.0);
        closeButton.setVisible (false);
        closeButton.setInterceptsMouseClicks (false, false);
    }

    repaint();
}

} // namespace ambiro
