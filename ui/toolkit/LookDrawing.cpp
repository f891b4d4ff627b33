/*
 * Draws rounded shapes, pictures and button captions for look classes, keeping no state between
 * calls. The helpers test sizes before they draw, so callers may pass areas worked out by
 * subtraction. drawStatefulIcon turns a button's state into an area and an opacity, then leaves
 * the null and empty checks to drawWithin.
 */
#include "ui/toolkit/LookDrawing.h"

namespace ambiro::LookDrawing
{

// A button 1 pixel wide, inset by 1 on both sides, would be -1 wide; that becomes 0, and the
// isEmpty tests then stop the drawing. The position is kept.
juce::Rectangle<float> nonNegative (float x, float y, float width, float height)
{
    return { x, y, juce::jmax (0.0f, width), juce::jmax (0.0f, height) };
}

void fillRounded (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, juce::Colour colour)
{
    if (area.isEmpty())
        return;

    g.setColour (colour);
    g.fillRoundedRectangle (area, juce::jmax (0.0f, cornerRadius));
}

void strokeRounded (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius, juce::Colour colour,
                    float thickness)
{
    if (area.isEmpty() || thickness <= 0.0f)
        return;

    g.setColour (colour);
    g.drawRoundedRectangle (area, juce::jmax (0.0f, cornerRadius), thickness);
}

void drawWithin (juce::Graphics& g, const juce::Drawable* drawable, juce::Rectangle<float> area,
                 juce::RectanglePlacement placement, float opacity)
{
    if (drawable == nullptr || area.isEmpty() || drawable->getDrawableBounds().isEmpty())
        return;

    drawable->drawWithin (g, area, placement, opacity);
}

void drawStatefulIcon (juce::Graphics& g, const juce::Drawable* icon, const juce::Component& button, bool isHighlighted,
                       bool isDown)
{
    const auto w = (float) button.getWidth();
    const auto h = (float) button.getHeight();

    // Pressed is tested first, so it wins over hovered. At 20 x 20 the pressed area is 19.5 x 19.5
    // from (0.25, 0.25).
    if (isDown)
        drawWithin (g, icon, nonNegative (0.25f, 0.25f, w - 0.5f, h - 0.5f), juce::RectanglePlacement::centred, 0.6f);
    else
        drawWithin (g, icon, nonNegative (0.0f, 0.0f, w, h), juce::RectanglePlacement::centred,
                    isHighlighted ? 0.8f : 1.0f);
}

void drawButtonCaption (juce::Graphics& g, const juce::TextButton& button, const juce::Font& font, juce::Colour colour,
                        int yIndentLimit)
{
    const int width = button.getWidth();
    const int height = button.getHeight();

    // For a 100 x 30 button, a font height of 15 and a limit of 4: yIndent is 4, cornerSize 15 and
    // each side indent min(9, 2 + 7) = 9, which leaves 82 x 22 for the text. A joined left side
    // would be indented by 2 + 3 = 5.
    const int yIndent = juce::jmin (yIndentLimit, juce::roundToInt ((float) height * 0.3f));
    const int cornerSize = juce::jmin (width, height) / 2;
    const int fontHeight = juce::roundToInt (font.getHeight() * 0.6f);
    const int leftIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnLeft() ? 4 : 2));
    const int rightIndent = juce::jmin (fontHeight, 2 + cornerSize / (button.isConnectedOnRight() ? 4 : 2));
    const int textWidth = width - leftIndent - rightIndent;
    const int textHeight = height - 2 * yIndent;

    if (textWidth <= 0 || textHeight <= 0)
        return;

    g.setFont (font);
    g.setColour (colour);
    g.drawFittedText (button.getButtonText(), leftIndent, yIndent, textWidth, textHeight, juce::Justification::centred,
                      2, 0.0f);
}

const juce::Drawable* fetch (const DrawableSource& source)
{
    return source ? source() : nullptr;
}

} // namespace ambiro::LookDrawing
