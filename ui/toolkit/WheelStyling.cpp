/*
 * Sets the look of wheels and surround-layout buttons by writing their fields directly. The button
 * styling first runs the wheel styling on its own wheel and then overwrites part of the result, so
 * the order of the two decides which values stand. The theme is read at the time of the call, so a
 * theme change reaches these fields only through another call.
 */
#include "ui/toolkit/WheelStyling.h"

#include "ui/toolkit/QuenorPalette.h"
#include "ui/toolkit/QuenorTheme.h"

namespace ambiro
{

void styleQuenorDirectionWheel (DirectionWheel& wheel)
{
    wheel.centreColour = QuenorPalette::transparentBlack;
    wheel.centreDiameter = 80.0f;
    wheel.clearWhenDisabled = false;
    wheel.centreGlow = false;
    wheel.sumRangeMode = false;
    wheel.speakerDiameter = 30.0f;
    wheel.lineThickness = 2.0f;
    wheel.glowRingCount = 7;
    wheel.surroundRing = 3;

    const int theme = currentUITheme;

    if (theme == UIThemes::dark)
    {
        wheel.activeColour = QuenorPalette::accent;
        wheel.highlightColour = QuenorPalette::grey3B;
        wheel.ringColour = QuenorPalette::grey3B;
    }
    else if (theme == UIThemes::light)
    {
        wheel.activeColour = QuenorPalette::accent;
        // The alpha is set after the scaling, so it is 0x3f (63 of 255, about a quarter) whatever
        // the scaling does.
        wheel.highlightColour = wheel.ringColour
            = QuenorPalette::scaledChannels (QuenorPalette::accent, 0.4f).withAlpha ((juce::uint8) 0x3f);
    }
    else
    {
        // The sizes and centreColour are already written here; the theme's colours, inactiveColour
        // included, keep their earlier values.
        return;
    }

    wheel.inactiveColour = QuenorPalette::grey1A;
}

void styleQuenorSurroundButton (SurroundConfigButton& button)
{
    // Must come first: it sets surroundRing 3, centreDiameter 80 and speakerDiameter 30, which the
    // lines below replace with 0, 0 and 15.
    styleQuenorDirectionWheel (button.wheel);

    button.textActiveColour = QuenorPalette::accent;
    button.textNormalColour = QuenorPalette::greyD8.withAlpha ((juce::uint8) 0xcc);
    button.outlineToggledColour = QuenorPalette::accent;
    button.outlineDownColour = juce::Colour (0x7f50f8f1);
    button.outlineOverColour = juce::Colour (0xb350f8f1);
    button.outlineNormalColour = juce::Colour (0xccd8d8d8);
    button.fillDownColour = button.fillOverColour = button.overlayToggledColour = QuenorPalette::transparentWhite;
    button.ringToggledColour = button.ringNormalColour = QuenorPalette::accent.withAlpha ((juce::uint8) 0);
    button.wheelAlphaOff = 0.33f;
    button.outlineThickness = 1.0f;
    button.cornerSize = 48.0f;
    button.inset = -10;

    auto& wheel = button.wheel;
    wheel.ringCount = 1;
    wheel.surroundRing = 0;
    wheel.centreDiameter = 0.0f;
    wheel.speakerDiameter = 15.0f;
    wheel.sumRangeMode = true;
    // Alpha 00 hides ring and highlight under every theme.
    wheel.highlightColour = wheel.ringColour = juce::Colour (0x0050f8f1);
    wheel.centreColour = QuenorPalette::transparentWhite;

    // The new opacities hold from now on, not only after the next state change.
    button.buttonStateChanged();
}

} // namespace ambiro
