#pragma once

#include "ui/toolkit/DisplayEdges.h"

#include <array>
#include <optional>

namespace ambiro
{

/** Edge numbers of a display, as `EdgePanelLocation` stores them. */
enum DisplayEdge : int
{
    topEdge = ScreenEdges::top,
    rightEdge = ScreenEdges::right,
    bottomEdge = ScreenEdges::bottom,
    leftEdge = ScreenEdges::left,
};

/** Where the edge panel goes: the geometry of placing it on an edge and of
    snapping it to the nearest edge after a drag, kept apart from the window
    so that any display arrangement can be checked. Any thread.
*/
namespace EdgePanelPlacement
{
/** The panel's length along its edge and its depth across it. */
inline constexpr int length = 250;
inline constexpr int depth = 50;

/** How far the panel reaches past an edge that borders no other display. */
inline constexpr int outerInset = 10;

/** One anchor per edge, indexed by edge number (0 top, 1 right, 2 bottom, 3 left). */
using Anchors = std::array<juce::Point<int>, 4>;

/** The panel's bounds on an edge for its anchor and inset: top (x, y - i),
    right (x + i - 50, y), bottom (x, y + i - 50), left (x - i, y); nothing for
    an edge outside 0 to 3.
*/
std::optional<juce::Rectangle<int>> boundsOnEdge (int edge, juce::Point<int> anchor, int inset);

/** The start-up anchors for a display's user area: the top and bottom edges
    centred, the sides a seventh of the way down.
*/
Anchors defaultAnchors (juce::Rectangle<int> userArea);

/** The user area a dropped panel snaps into: the one under the panel's
    centre, else the one nearest to it; nothing without displays.
*/
std::optional<juce::Rectangle<int>> chooseSnapArea (juce::Rectangle<int> panelBounds,
                                                    const juce::Array<juce::Rectangle<int>>& userAreas);

/** What a snap decides. */
struct Snap
{
    int edge = leftEdge;
    Anchors anchors {};
    bool edgeIsShared = false;
    int inset = outerInset;
    juce::Rectangle<int> bounds;
};

/** Snaps a panel dropped with the mouse at `drop` into `area`: each edge's
    anchor is the point of that edge nearest to the drop (moved along the edge
    so that the whole panel lies within the area); the nearest edge wins, ties
    going to top, then bottom, left and right; the inset is 0 where another
    display borders the chosen edge, else 10.
*/
Snap snap (juce::Point<int> drop, juce::Rectangle<int> area, const juce::Array<juce::Rectangle<int>>& userAreas);

/** The panel's bounds for an edge and its stored anchor; when those bounds
    lie outside every user area (a display that is gone) the edge's start-up
    anchor on the main display is used instead.
*/
std::optional<juce::Rectangle<int>> placeOnEdge (int edge, juce::Point<int> anchor, int inset,
                                                 const juce::Array<juce::Rectangle<int>>& userAreas,
                                                 juce::Rectangle<int> mainUserArea);
} // namespace EdgePanelPlacement

} // namespace ambiro
