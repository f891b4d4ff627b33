/*
 * Draws the Sonar button from an SVG embedded in the binary. The look parses it once on
 * construction, and each repaint passes it to drawIconButton, which works for other drawables too.
 */
#include "ui/toolkit/SonarButtonLNF.h"

#include "ui/toolkit/LookAndFeelSingletons.h"

#include <BinaryData.h>

namespace ambiro
{

void drawIconButton (juce::Graphics& g, const juce::Button& button, const juce::Drawable* icon, bool isMouseOverButton,
                     bool isButtonDown)
{
    if (icon == nullptr)
        return;

    const auto w = (float) button.getWidth(), h = (float) button.getHeight();
    // A pressed 40 x 30 button gives a 39.5 x 29.5 area at (0.25, 0.25), so the icon shrinks about
    // its centre. The clamp stops a zero-sized button from producing a negative size.
    const auto area
        = isButtonDown ? juce::Rectangle<float> (0.25f, 0.25f, juce::jmax (w - 0.5f, 0.0f), juce::jmax (h - 0.5f, 0.0f))
                       : juce::Rectangle<float> (0.0f, 0.0f, w, h);
    // Pressed is tested before hovered, as a pressed button is usually hovered as well.
    const auto opacity = isButtonDown ? 0.6f : isMouseOverButton ? 0.8f : 1.0f;

    icon->drawWithin (g, area, juce::RectanglePlacement::centred, opacity);
}

SonarButtonLNF::SonarButtonLNF()
    : icon (juce::Drawable::createFromImageData (BinaryData::sonar_icon_svg, BinaryData::sonar_icon_svgSize))
{
}

void SonarButtonLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                           bool isMouseOverButton, bool isButtonDown)
{
    drawIconButton (g, button, icon.get(), isMouseOverButton, isButtonDown);
}

SonarButtonLNF* getSonarButtonLNF()
{
    return &LookAndFeelSingletons::get<SonarButtonLNF>();
}

} // namespace ambiro
