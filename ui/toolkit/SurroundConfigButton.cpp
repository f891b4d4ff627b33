/*
 * Combines a framework button with a child wheel: resized places the wheel, paintButton draws the
 * frame and label and sets the wheel's ring colour, and state changes adjust opacity.
 */
#include "ui/toolkit/SurroundConfigButton.h"

namespace ambiro
{

SurroundConfigButton::SurroundConfigButton (const juce::String& componentName)
    : juce::Button (componentName), label (componentName)
{
    wheel.centreDiameter = 0.0f;
    wheel.ringCount = 1;
    wheel.style = 1;
    // Without this the wheel would take the clicks meant for the button beneath it.
    wheel.setInterceptsMouseClicks (false, false);
    wheel.setAlpha (getToggleState() ? wheelAlphaOn : wheelAlphaOff);
    addAndMakeVisible (wheel);
}

void SurroundConfigButton::resized()
{
    auto area = getLocalBounds().reduced (2);
    // The inset is capped at half the remaining size. A button 20 high leaves 16, so the inset
    // becomes 8 and the wheel gets zero height, still centred.
    area = area.reduced (juce::jmin (inset, area.getWidth() / 2), juce::jmin (inset, area.getHeight() / 2));
    wheel.setBounds (area);
}

void SurroundConfigButton::paintButton (juce::Graphics& g, bool highlighted, bool down)
{
    // The outline is stroked half outside its shape, so this reduction keeps it within the bounds.
    const auto shape = getLocalBounds().toFloat().reduced (outlineThickness);
    const auto on = getToggleState();

    if (on || down)
        g.setColour (fillDownColour);
    else if (highlighted || ! isEnabled())
        g.setColour (fillOverColour);
    else
        g.setColour (juce::Colours::transparentBlack);
    g.fillRoundedRectangle (shape, cornerSize);

    if (on)
    {
        g.setColour (outlineToggledColour);
        wheel.highlightColour = ringToggledColour;
    }
    else if (down)
        g.setColour (outlineDownColour);
    else if (highlighted)
        g.setColour (outlineOverColour);
    else
    {
        g.setColour (outlineNormalColour);
        wheel.highlightColour = ringNormalColour;
    }
    g.drawRoundedRectangle (shape, cornerSize, outlineThickness);

    // Laid over the fill and outline but before the label, so it never tints the text.
    g.setColour (on ? overlayToggledColour : juce::Colours::transparentBlack);
    g.fillRoundedRectangle (shape, cornerSize);

    g.setColour (on || down || highlighted ? textActiveColour : textNormalColour);
    g.setFont (font);
    g.drawText (label, shape, juce::Justification::centred, false);
}

void SurroundConfigButton::enablementChanged()
{
    // Component alpha also covers children, so the wheel fades with the button.
    setAlpha (isEnabled() ? 1.0f : 0.6f);
}

void SurroundConfigButton::buttonStateChanged()
{
    wheel.setAlpha (getToggleState() ? wheelAlphaOn : wheelAlphaOff);
}

} // namespace ambiro
