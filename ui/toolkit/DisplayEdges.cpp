/*
 * Decides which edges of a display border on another display's user area, and reads those areas
 * from the framework's desktop. The edge test is pure geometry on its arguments, while the two
 * readers copy rectangles out of the current display list, so a result kept by a caller does not
 * follow later display changes.
 */
#include "ui/toolkit/DisplayEdges.h"

namespace ambiro
{
namespace
{
/** True when [a0, a1) and [b0, b1) share at least one unit. */
bool overlaps (int a0, int a1, int b0, int b1) noexcept
{
    // Spans that only meet end to end fail the strict comparison: [0, 1080) and [1080, 2160) give
    // 1080 < 1080.
    return juce::jmax (a0, b0) < juce::jmin (a1, b1);
}
} // namespace

bool isDisplayEdgeShared (juce::Rectangle<int> area, int edge, const juce::Array<juce::Rectangle<int>>& userAreas)
{
    for (const auto& other : userAreas)
    {
        if (other.isEmpty() || other.getCentre() == area.getCentre())
            continue;

        const auto alongX = overlaps (area.getX(), area.getRight(), other.getX(), other.getRight());
        const auto alongY = overlaps (area.getY(), area.getBottom(), other.getY(), other.getBottom());

        switch (edge)
        {
            case ScreenEdges::top:
                if (other.getBottom() == area.getY() && alongX)
                    return true;
                break;
            case ScreenEdges::right:
                // Contact must be exact: with area's right at 1920, a neighbour whose user area
                // starts at x 1920 counts, but one starting at 1960 does not.
                if (other.getX() == area.getRight() && alongY)
                    return true;
                break;
            case ScreenEdges::bottom:
                if (other.getY() == area.getBottom() && alongX)
                    return true;
                break;
            case ScreenEdges::left:
                if (other.getRight() == area.getX() && alongY)
                    return true;
                break;
            default:
                return false;
        }
    }

    return false;
}

juce::Array<juce::Rectangle<int>> getDisplayUserAreas()
{
    juce::Array<juce::Rectangle<int>> areas;

    for (const auto& display : juce::Desktop::getInstance().getDisplays().displays)
        areas.add (display.userArea);

    return areas;
}

juce::Rectangle<int> getDisplayUserAreaFor (juce::Point<int> point)
{
    if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (point))
        return display->userArea;

    return {};
}

} // namespace ambiro
