/*
 * Draws a level as a row of equal segments, sized in paint() from the component's size and the
 * first level. The setters clamp and repaint; writing the public fields directly does neither.
 */
#include "ui/toolkit/LevelMeter.h"

namespace ambiro
{

LevelMeter::LevelMeter (const juce::String& componentName) : juce::Component (componentName) { }

void LevelMeter::setLevel (int newLevel)
{
    level = juce::jlimit (0, maximumLevel, newLevel);
    repaint();
}

void LevelMeter::setSecondLevel (int newLevel)
{
    secondLevel = juce::jlimit (0, maximumLevel, newLevel);
    repaint();
}

void LevelMeter::paint (juce::Graphics& g)
{
    const auto width = getWidth();
    const auto height = getHeight();

    // Returning here also keeps the division by `level` below from dividing by zero. The second
    // level is not drawn in this case.
    if (level <= 0)
    {
        const auto textWidth = juce::jmin (width, (int) std::ceil (font.getStringWidthFloat ("0")));
        g.setColour (textColour);
        g.setFont (font);
        g.drawText ("0", 0, 0, textWidth, height, juce::Justification::centredLeft, true);
        return;
    }

    // The pitch assumes a 2-pixel gap whatever `gap` says; a meter too narrow
    // for its level gets segments of side 0 or less, which draw nothing.
    const auto pitch = (width - 2 * level + 2) / level;
    // For width 100, height 20 and level 3 the pitch is (100 - 6 + 2) / 3 = 32, and the height
    // limits the side to 20.
    const auto side = juce::jmin (pitch, height);
    const auto top = (height - side) / 2;
    auto x = 0;
    auto remaining = width;

    const auto drawSegments = [&] (int count, juce::Colour fill, juce::Colour stroke)
    {
        for (int i = 0; i < count; ++i)
        {
            const auto w = juce::jmin (remaining, side);
            const auto left = x + (w - side) / 2;
            remaining -= w;
            x += w;

            if (side > 0)
            {
                const juce::Rectangle<float> square ((float) left, (float) top, (float) side, (float) side);
                // An ellipse's stroke is centred on its path: for side 20, a 19-pixel ellipse
                // moved in by half a pixel keeps the line within the 20.
                const auto edgeSide = (float) juce::jmax (side - 1, 0);
                const juce::Rectangle<float> edge ((float) left + 0.5f, (float) top + 0.5f, edgeSide, edgeSide);
                g.setColour (fill);
                squareSegments ? g.fillRect (square) : g.fillEllipse (square);
                g.setColour (stroke);
                squareSegments ? g.drawRect (edge, 1.0f) : g.drawEllipse (edge, 1.0f);
            }

            const auto step = juce::jmin (remaining, gap);
            x += step;
            remaining -= step;
        }
    };

    // Both calls advance the same `x` and `remaining`, so the second level continues where the
    // first ended and the order matters.
    drawSegments (level, fillColour, outlineColour);
    drawSegments (secondLevel, secondFillColour, secondOutlineColour);
}

} // namespace ambiro
