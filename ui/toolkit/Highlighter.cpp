/*
 * Strokes a rounded frame set in from its own edges and lets clicks pass through.
 */
#include "ui/toolkit/Highlighter.h"

#include "ui/toolkit/LookDrawing.h"

namespace ambiro
{

Highlighter::Highlighter (const juce::String& componentName) : juce::Component (componentName)
{
    glow.setGlowProperties (2.0f, juce::Colour (0xffffffff));
    setInterceptsMouseClicks (false, true);
}

void Highlighter::paint (juce::Graphics& g)
{
    // A 200 by 100 component gives a 160 by 60 outline.
    outline = LookDrawing::nonNegative (20.0f, 20.0f, (float) getWidth() - 40.0f, (float) getHeight() - 40.0f);
    LookDrawing::strokeRounded (g, outline, cornerSize, colour, lineThickness);
}

} // namespace ambiro
