/*
 * Paints a stretched vector square at the current opacity and takes the mouse clicks that land on
 * it.
 */
#include "ui/toolkit/HazeOverlayComponent.h"

#include "ui/toolkit/LookDrawing.h"

namespace ambiro
{
namespace
{
// A black square on its 1000 x 1000 design, stretched over the whole overlay.
constexpr const char* hazeSvg
    = R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 1000 1000" width="1000" height="1000">)"
      R"(<rect width="1000" height="1000" fill="#000000"/></svg>)";
} // namespace

HazeOverlayComponent::HazeOverlayComponent (const juce::String& name)
    : juce::Component (name), haze (juce::Drawable::createFromImageData (hazeSvg, std::strlen (hazeSvg)))
{
    // The second argument keeps clicks from child components too.
    setInterceptsMouseClicks (true, false);
}

void HazeOverlayComponent::paint (juce::Graphics& g)
{
    // The opacity is read at each paint, so a changed value shows only after a repaint.
    LookDrawing::drawWithin (g, haze.get(), getLocalBounds().toFloat(), juce::RectanglePlacement::stretchToFit,
                             opacity);
}

} // namespace ambiro
