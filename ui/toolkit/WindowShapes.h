#pragma once

#include "platform/WindowHelpers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace ambiro
{

/** Windows that are round or ragged: with a compositing manager they are
    drawn with real transparency; without one the X server draws every pixel
    of a window, so the window is cut to the shape of what it shows.
    Message thread only.
*/
namespace WindowShapes
{
/** True when windows can be partly transparent: a compositing manager runs
    and the framework gives translucent windows an alpha channel.
*/
bool canUseTransparency();

/** The rows of the pixels with any opacity, as rectangles. */
std::vector<ShapeRectangle> fromImage (const juce::Image& image);

/** The rows of a filled path inside a width x height window, as rectangles. */
std::vector<ShapeRectangle> fromPath (const juce::Path& path, int width, int height);

/** Cuts the window (a component on the desktop) to the rectangles when no
    compositing manager runs, and gives it its whole area back when one does.
    Nothing happens when the component has no native window.
*/
void apply (juce::Component& window, const std::vector<ShapeRectangle>& shape);

/** Gives the window its whole area back. */
void clear (juce::Component& window);
} // namespace WindowShapes

} // namespace ambiro
