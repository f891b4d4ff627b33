/*
 * Paints the radio pill and the headset picture button, taking their colours from fields that can
 * be set between draws. The radio look picks its fill and outline from the button's state and gets
 * its theme colours through the operation shared with the other button roles. The headset look
 * draws frame, picture and tint in that order, while a handler on the button shows and hides the
 * caption.
 */
#include "ui/toolkit/RadioButtonLNF.h"

#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/LookDrawing.h"
#include "ui/toolkit/QuenorPalette.h"

namespace ambiro
{

QuenorRadioButtonLNF::QuenorRadioButtonLNF (const juce::ValueTree& t)
    : QuenorBaseButtonLNF (t, Style { { QuenorFace::medium, 13.0f }, ButtonRole::radio, true, 2.0f, false })
    , selectedOutline (QuenorPalette::transparentBlack)
{
}

void QuenorRadioButtonLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                                 bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    // Inset by 1 px a side, half the stroke's 2 px. A 100 x 30 button gives a 98 x 28 area and
    // radius 14, so the ends are half circles.
    const auto area
        = LookDrawing::nonNegative (1.0f, 1.0f, (float) button.getWidth() - 2.0f, (float) button.getHeight() - 2.0f);
    const auto radius = area.getHeight() * 0.5f;
    const bool on = button.getToggleState();

    auto outline = outlineNormal;
    auto fill = fillNormal;

    // The order matters: disabled wins over everything, so a disabled chosen button gets the
    // disabled fill and keeps the normal outline. Hovering over a chosen button changes nothing.
    if (! button.isEnabled())
        fill = fillDisabled;
    else if (shouldDrawButtonAsDown && ! on)
        fill = fillDown;
    else if (on)
    {
        fill = fillOn;
        outline = selectedOutline;
    }
    else if (shouldDrawButtonAsHighlighted)
        fill = fillOver;

    LookDrawing::fillRounded (g, area, radius, fill);
    LookDrawing::strokeRounded (g, area, radius, outline, 2.0f);
}

void applyQuenorRadioButtonThemeColours (QuenorBaseButtonLNF& look, int theme)
{
    applyQuenorButtonRoleColours (look, ButtonRole::radio, theme);
}

QuenorRadioButtonLNF* getQuenorRadioButtonLNF (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<QuenorRadioButtonLNF> (tree);
}

//==============================================================================
QuenorHeadsetImageButtonLNF::QuenorHeadsetImageButtonLNF (const juce::ValueTree& t)
    : tree (t), frameOutline (QuenorPalette::transparentBlack), frameFill (QuenorPalette::transparentBlack)
{
}

void QuenorHeadsetImageButtonLNF::drawImageButton (juce::Graphics& g, juce::Image* image, int imageX, int imageY,
                                                   int imageW, int imageH, const juce::Colour& overlayColour,
                                                   float imageOpacity, juce::ImageButton& button)
{
    // Only the picture fades, for example from opacity 1 to 0.3; the frame and the overlay keep
    // their strength.
    if (! button.isEnabled())
        imageOpacity *= 0.3f;

    const auto frame = LookDrawing::nonNegative ((float) imageX + 1.0f, (float) imageY + 1.0f, (float) imageW - 2.0f,
                                                 (float) imageH - 2.0f);
    const auto radius = (float) imageH * 0.5f;
    LookDrawing::strokeRounded (g, frame, radius, frameOutline, 2.0f);
    LookDrawing::fillRounded (g, frame, radius, frameFill);

    // Without a usable picture the frame alone is drawn.
    if (image == nullptr || ! image->isValid() || imageW <= 0 || imageH <= 0)
        return;

    const auto transform = juce::RectanglePlacement (juce::RectanglePlacement::stretchToFit)
                               .getTransformToFit (image->getBounds().toFloat(),
                                                   juce::Rectangle<int> (imageX, imageY, imageW, imageH).toFloat());

    // An opaque overlay would cover the picture completely, so the picture is skipped then.
    if (! overlayColour.isOpaque())
    {
        g.setOpacity (imageOpacity);
        g.drawImageTransformed (*image, transform, false);
    }

    if (! overlayColour.isTransparent())
    {
        // The picture's alpha channel serves as a mask here, so the tint keeps to its shape.
        g.setColour (overlayColour);
        g.drawImageTransformed (*image, transform, true);
    }
}

void QuenorHeadsetImageButtonLNF::updateHoverLabel (const juce::Button& button)
{
    // The safe pointer reads null once the label is deleted, so a later state change does nothing.
    auto* label = hoverLabel.getComponent();

    if (label == nullptr)
        return;

    const auto state = button.getState();

    if (state == juce::Button::buttonOver || state == juce::Button::buttonDown)
    {
        label->toFront (false);
        label->setVisible (true);
    }
    else
    {
        label->setVisible (false);
    }
}

void QuenorHeadsetImageButtonLNF::followButtonState (juce::Button& button)
{
    // The handler holds a bare pointer to this look, which must therefore outlive the button's
    // last state change.
    button.onStateChange = [this, &button] { updateHoverLabel (button); };
    // The handler runs only on changes, so the present state is applied by hand.
    updateHoverLabel (button);
}

QuenorHeadsetImageButtonLNF* getQuenorHeadsetImageButtonLNF (const juce::ValueTree& tree)
{
    return &LookAndFeelSingletons::get<QuenorHeadsetImageButtonLNF> (tree);
}

} // namespace ambiro
