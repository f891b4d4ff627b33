#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace ambiro
{

/** Screen edges as the edge panel numbers them (`EdgePanelLocation`). */
namespace ScreenEdges
{
inline constexpr int top = 0;
inline constexpr int right = 1;
inline constexpr int bottom = 2;
inline constexpr int left = 3;
} // namespace ScreenEdges

/** True when another display's user area touches the given edge of `area`:
    that area's facing edge lies on the chosen edge and the two overlap along
    it by at least one pixel. A display that meets `area` only at a corner, or
    lies apart from it, does not count; neither does an empty area or one
    centred where `area` is (the chosen display itself). Edge numbers as
    ScreenEdges; any other edge gives false.

    Coordinates are the framework's logical pixels. Any thread.
*/
bool isDisplayEdgeShared (juce::Rectangle<int> area, int edge, const juce::Array<juce::Rectangle<int>>& userAreas);

/** The user areas (work areas) of every connected display, in the
    framework's logical pixels. Message thread.
*/
juce::Array<juce::Rectangle<int>> getDisplayUserAreas();

/** The user area of the display that holds the point, or else of the one
    nearest to it; empty when there is no display. Message thread.
*/
juce::Rectangle<int> getDisplayUserAreaFor (juce::Point<int> point);

} // namespace ambiro
