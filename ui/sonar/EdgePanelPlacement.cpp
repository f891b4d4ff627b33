/*
 * Works out where the edge panel stands, from rectangles and points alone, without touching a
 * window. After a drag, chooseSnapArea() picks the display area and snap() the edge, the anchors
 * and the bounds within it; for a stored anchor, placeOnEdge() checks that the panel would still
 * be on a display. Both end in boundsOnEdge(), so a snapped panel and a restored one with the same
 * edge, anchor and inset get the same bounds.
 */
#include "ui/sonar/EdgePanelPlacement.h"

#include <cmath>
#include <limits>

namespace ambiro::EdgePanelPlacement
{
namespace
{
int truncatedDistance (juce::Point<int> a, juce::Point<int> b)
{
    // Squaring in double keeps large distances from overflowing an int. The result loses its
    // fraction, so close calls can tie: an offset of (1, 1) is 1.41 and counts as 1.
    const auto dx = (double) (a.x - b.x), dy = (double) (a.y - b.y);
    return (int) std::sqrt (dx * dx + dy * dy);
}

/** The start of a run of `length` pixels kept within [start, end). */
int clampAlong (int value, int start, int end)
{
    // In an area shorter than the panel start wins, and the overhang lies at the far end. Between
    // 0 and 1920 a value of 1900 becomes 1670.
    return juce::jmax (start, juce::jmin (value, end - length));
}
} // namespace

std::optional<juce::Rectangle<int>> boundsOnEdge (int edge, juce::Point<int> anchor, int inset)
{
    switch (edge)
    {
        // The inset pushes the panel outwards past its anchor: with y at 0 and an inset of 10 it
        // spans -10 to 40, so 40 of its 50 pixels stay inside.
        case topEdge: return juce::Rectangle<int> (anchor.x, anchor.y - inset, length, depth);
        case rightEdge: return juce::Rectangle<int> (anchor.x + inset - depth, anchor.y, depth, length);
        case bottomEdge: return juce::Rectangle<int> (anchor.x, anchor.y + inset - depth, length, depth);
        case leftEdge: return juce::Rectangle<int> (anchor.x - inset, anchor.y, depth, length);
        default: return std::nullopt;
    }
}

Anchors defaultAnchors (juce::Rectangle<int> area)
{
    const int x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const int cx = x + w / 2;
    Anchors anchors;
    // For an area of 1920 x 1040 at the origin the anchors are top (835, 0), bottom (835, 1040),
    // left (0, 148) and right (1920, 148).
    anchors[topEdge] = { cx - length / 2, y };
    anchors[bottomEdge] = { cx - length / 2, y + h };
    anchors[leftEdge] = { x, y + h / 7 };
    anchors[rightEdge] = { x + w, y + h / 7 };
    return anchors;
}

std::optional<juce::Rectangle<int>> chooseSnapArea (juce::Rectangle<int> panel,
                                                    const juce::Array<juce::Rectangle<int>>& userAreas)
{
    const auto centre = panel.getCentre();
    std::optional<juce::Rectangle<int>> nearest;
    int nearestDistance = std::numeric_limits<int>::max();

    for (const auto& area : userAreas)
    {
        if (area.contains (centre))
            return area;

        const auto distance = truncatedDistance (area.getConstrainedPoint (centre), centre);

        // Strictly less, so of two areas equally far away the earlier one in the list is kept.
        if (distance < nearestDistance)
        {
            nearestDistance = distance;
            nearest = area;
        }
    }

    return nearest;
}

Snap snap (juce::Point<int> drop, juce::Rectangle<int> area, const juce::Array<juce::Rectangle<int>>& userAreas)
{
    const int ax = area.getX(), ay = area.getY();
    const int right = area.getRight(), bottom = area.getBottom();

    // The nearest point of each edge to the drop: along the edge the drop's
    // own coordinate, kept on the edge.
    const int alongX = juce::jlimit (ax, juce::jmax (ax, right - 1), drop.x);
    // The inner jmax keeps the limits in order for an area without height, where bottom - 1 would
    // lie above ay.
    const int alongY = juce::jlimit (ay, juce::jmax (ay, bottom - 1), drop.y);

    Snap result;
    result.anchors[topEdge] = { alongX, ay };
    result.anchors[bottomEdge] = { alongX, bottom };
    result.anchors[leftEdge] = { ax, alongY };
    result.anchors[rightEdge] = { right, alongY };

    // Ties: top, then bottom, left, right.
    int best = std::numeric_limits<int>::max();

    for (const auto edge : { topEdge, bottomEdge, leftEdge, rightEdge })
    {
        if (const auto distance = truncatedDistance (result.anchors[(size_t) edge], drop); distance < best)
        {
            best = distance;
            result.edge = edge;
        }
    }

    // The whole panel stays within the area along every edge.
    for (const auto edge : { topEdge, bottomEdge })
        result.anchors[(size_t) edge].x = clampAlong (result.anchors[(size_t) edge].x, ax, right);

    // Like the loop above, this must follow the choice of edge. A drop at (1900, 3) in 1920 x 1040
    // is 3 from the top; measured from the shifted anchor at x 1670 it would be 230 away, and the
    // right edge, 20 away, would win.
    for (const auto edge : { leftEdge, rightEdge })
        result.anchors[(size_t) edge].y = clampAlong (result.anchors[(size_t) edge].y, ay, bottom);

    result.edgeIsShared = isDisplayEdgeShared (area, result.edge, userAreas);
    result.inset = result.edgeIsShared ? 0 : outerInset;
    // The edge is one of the four here, so the optional holds a value.
    result.bounds = *boundsOnEdge (result.edge, result.anchors[(size_t) result.edge], result.inset);
    return result;
}

std::optional<juce::Rectangle<int>> placeOnEdge (int edge, juce::Point<int> anchor, int inset,
                                                 const juce::Array<juce::Rectangle<int>>& userAreas,
                                                 juce::Rectangle<int> mainUserArea)
{
    const auto bounds = boundsOnEdge (edge, anchor, inset);

    // Without a list of displays there is nothing to check against, and the anchor is taken as it
    // is.
    if (! bounds.has_value() || userAreas.isEmpty())
        return bounds;

    for (const auto& area : userAreas)
        if (area.intersects (*bounds))
            return bounds;

    // Saved on a display that is gone: nobody could see or drag it there.
    return boundsOnEdge (edge, defaultAnchors (mainUserArea)[(size_t) edge], inset);
}

} // namespace ambiro::EdgePanelPlacement
