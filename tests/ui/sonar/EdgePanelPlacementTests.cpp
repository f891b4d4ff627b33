// Where the edge panel goes: placement per edge and inset, the snap after a
// drop (nearest edge, ties, clamps, the display it snaps into), which display
// edges count as shared, and anchors of a display that is gone.
#include "ui/sonar/EdgePanelPlacement.h"

#include <gtest/gtest.h>

namespace ambiro
{
namespace
{
using R = juce::Rectangle<int>;
using P = juce::Point<int>;
namespace Placement = EdgePanelPlacement;

// The one display of the last test. Its height of 1040 puts the bottom edge's anchors at y 1040,
// where a panel without inset covers y 990 to 1040.
const R mainArea { 0, 0, 1920, 1040 };
} // namespace

// Edges count clockwise: 0 top, 1 right, 2 bottom, 3 left. On top and bottom the panel is 250 x
// 50, on the sides 50 x 250. The anchor is a point on the edge itself; the panel lies on the inner
// side of it, and the inset pushes it outwards, past the edge.
TEST (EdgePanelPlacement, BoundsPerEdgeAndInset)
{
    struct Case
    {
        int edge;
        int inset;
        R expected;
    };

    const P anchor { 300, 400 };
    // With the anchor at (300, 400) and inset 10, the top edge gives y 400 - 10 = 390 and the left
    // edge x 300 - 10 = 290. Right and bottom first step back by the panel's thickness: x 300 - 50
    // + 10 = 260 and y 400 - 50 + 10 = 360.
    for (const auto& c : { Case { 0, 10, { 300, 390, 250, 50 } }, Case { 0, 0, { 300, 400, 250, 50 } },
                           Case { 1, 10, { 260, 400, 50, 250 } }, Case { 1, 0, { 250, 400, 50, 250 } },
                           Case { 2, 10, { 300, 360, 250, 50 } }, Case { 2, 0, { 300, 350, 250, 50 } },
                           Case { 3, 10, { 290, 400, 50, 250 } }, Case { 3, 0, { 300, 400, 50, 250 } } })
    {
        const auto bounds = Placement::boundsOnEdge (c.edge, anchor, c.inset);
        // An assertion, not an expectation: the next line dereferences the optional, which must
        // hold a value by then.
        ASSERT_TRUE (bounds.has_value());
        EXPECT_EQ (*bounds, c.expected) << c.edge << " inset " << c.inset;
    }

    // A number outside 0 to 3 gives an empty optional rather than some default edge, so callers
    // have to check before using the bounds.
    EXPECT_FALSE (Placement::boundsOnEdge (4, anchor, 10).has_value());
    EXPECT_FALSE (Placement::boundsOnEdge (-1, anchor, 10).has_value());
}

TEST (EdgePanelPlacement, SnapPicksTheNearestEdgeWithTiesInOrder)
{
    struct Case
    {
        const char* what;
        P drop;
        int edge;
        P anchor;
    };

    // One display of 1000 x 800 at (100, 50): right 1100, bottom 850.
    const R area { 100, 50, 1000, 800 };
    // Top and bottom win ties against left and right, and top wins against bottom. (120, 70) is 20
    // from both top and left and goes to the top. (600, 450) is 400 from top and bottom but 500
    // from either side. The anchor keeps the drop's position along the edge, up to right 1100 -
    // 250 = 850, which is why a drop at x 1080 anchors at 850.
    const Case cases[] = {
        { "near the top", { 500, 60 }, 0, { 500, 50 } },
        { "near the bottom", { 500, 840 }, 2, { 500, 850 } },
        { "near the left", { 110, 400 }, 3, { 100, 400 } },
        { "near the right", { 1090, 400 }, 1, { 1100, 400 } },
        { "top-left corner, nearer the left", { 105, 70 }, 3, { 100, 70 } },
        { "top-left corner, nearer the top", { 130, 52 }, 0, { 130, 50 } },
        { "top and left tie: top", { 120, 70 }, 0, { 120, 50 } },
        { "bottom and left tie: bottom", { 120, 830 }, 2, { 120, 850 } },
        { "top and right tie: top", { 1080, 70 }, 0, { 850, 50 } },
        { "bottom and right tie: bottom", { 1080, 830 }, 2, { 850, 850 } },
        { "top and bottom tie: top", { 600, 450 }, 0, { 600, 50 } },
        { "outside, above the display", { 500, 10 }, 0, { 500, 50 } },
        { "outside, left of the display", { 40, 400 }, 3, { 100, 400 } },
    };

    for (const auto& c : cases)
    {
        // The display list holds the area itself, as a real list would. It must not count as its
        // own neighbour, so the edge stays unshared and the inset stays 10.
        const auto snap = Placement::snap (c.drop, area, { area });
        EXPECT_EQ (snap.edge, c.edge) << c.what;
        // The result carries an anchor for each edge, indexed by edge number; here the one of the
        // chosen edge is compared.
        EXPECT_EQ (snap.anchors[(size_t) snap.edge], c.anchor) << c.what;
        EXPECT_FALSE (snap.edgeIsShared) << c.what;
        EXPECT_EQ (snap.inset, 10) << c.what;
    }
}

TEST (EdgePanelPlacement, TheWholePanelStaysWithinTheAreaOnEveryEdge)
{
    const R area { 100, 50, 1000, 800 };

    struct Case
    {
        const char* what;
        P drop;
        int edge;
        R bounds;
    };

    // The last place along an edge is its end minus the panel's length: x 1100 - 250 = 850, y 850
    // - 250 = 600. Some rows are ties as well: (1095, 55) is 5 from both top and right, and the
    // top wins. Across the edge the inset shows, as in y 850 - 50 + 10 = 810 at the bottom.
    const Case cases[] = {
        { "right end of the top edge", { 1095, 55 }, 0, { 850, 40, 250, 50 } },
        { "left end of the top edge", { 101, 51 }, 0, { 101, 40, 250, 50 } },
        { "right end of the bottom edge", { 1098, 849 }, 2, { 850, 810, 250, 50 } },
        { "left end of the bottom edge", { 102, 848 }, 2, { 102, 810, 250, 50 } },
        { "bottom of the left edge", { 101, 840 }, 3, { 90, 600, 50, 250 } },
        { "bottom of the right edge", { 1099, 840 }, 1, { 1060, 600, 50, 250 } },
        { "top of the right edge", { 1099, 52 }, 1, { 1060, 52, 50, 250 } },
    };

    for (const auto& c : cases)
    {
        const auto snap = Placement::snap (c.drop, area, { area });
        EXPECT_EQ (snap.edge, c.edge) << c.what;
        EXPECT_EQ (snap.bounds, c.bounds) << c.what;

        // Along its edge the panel lies within the area: only the inset reaches past.
        EXPECT_TRUE (area.expanded (10).contains (snap.bounds)) << c.what;

        // Every edge's anchor keeps its panel within the area too.
        for (const auto edge : { 0, 2 })
        {
            // Top and bottom anchors are limited in x, the direction the 250 pixel long panel runs
            // in there; the side edges below are limited in y.
            EXPECT_GE (snap.anchors[(size_t) edge].x, area.getX()) << c.what;
            EXPECT_LE (snap.anchors[(size_t) edge].x + 250, area.getRight()) << c.what;
        }
        for (const auto edge : { 1, 3 })
        {
            EXPECT_GE (snap.anchors[(size_t) edge].y, area.getY()) << c.what;
            EXPECT_LE (snap.anchors[(size_t) edge].y + 250, area.getBottom()) << c.what;
        }
    }

    // A display narrower than the panel: it starts at the display's start.
    const R narrow { 0, 0, 200, 600 };
    // The last start would be 200 - 250 = -50, before the display's own start at 0. The start has
    // to win over the end, so the panel begins at x 0 and overhangs on the right by 50.
    EXPECT_EQ (Placement::snap ({ 150, 5 }, narrow, { narrow }).bounds, R (0, -10, 250, 50));
}

TEST (EdgePanelPlacement, SharedEdgesSitFlushOnMultiDisplayLayouts)
{
    const R left { 0, 0, 1920, 1080 };
    const R right { 1920, 0, 1280, 1024 };
    const R above { 0, -1080, 1920, 1080 };
    // Starts exactly at the left display's bottom right corner (1920, 1080), so the two touch in a
    // point but share no stretch of edge.
    const R cornerOnly { 1920, 1080, 800, 600 };
    const R shifted { 1920, 1080 - 1, 800, 600 }; // overlaps the left display's right edge by 1 pixel

    struct Case
    {
        const char* what;
        juce::Array<R> displays;
        R area;
        P drop;
        int edge;
        bool shared;
        R bounds;
    };

    // A shared edge drops the inset so that the panel does not reach into the neighbour: x 1920 -
    // 50 = 1870, against 1920 - 50 + 10 = 1880 for the same display listed twice. The drop (1910,
    // 1078) is 2 from the bottom and 10 from the right, so it takes the bottom.
    const Case cases[] = {
        { "right edge bordering a display", { left, right }, left, { 1915, 500 }, 1, true, { 1870, 500, 50, 250 } },
        { "left edge of the second display", { left, right }, right, { 1925, 500 }, 3, true, { 1920, 500, 50, 250 } },
        { "right edge of the second display", { left, right }, right, { 3195, 500 }, 1, false,
          { 3160, 500, 50, 250 } },
        { "top edge under a display above", { left, above }, left, { 900, 3 }, 0, true, { 900, 0, 250, 50 } },
        { "a display meeting only at the corner", { left, cornerOnly }, left, { 1910, 1078 }, 2, false,
          { 1670, 1040, 250, 50 } },
        { "a display overlapping one pixel along the edge", { left, shifted }, left, { 1918, 1000 }, 1, true,
          { 1870, 830, 50, 250 } },
        { "the same display listed twice", { left, left }, left, { 1915, 500 }, 1, false, { 1880, 500, 50, 250 } },
    };

    for (const auto& c : cases)
    {
        const auto snap = Placement::snap (c.drop, c.area, c.displays);
        EXPECT_EQ (snap.edge, c.edge) << c.what;
        EXPECT_EQ (snap.edgeIsShared, c.shared) << c.what;
        EXPECT_EQ (snap.inset, c.shared ? 0 : 10) << c.what;
        EXPECT_EQ (snap.bounds, c.bounds) << c.what;
    }
}

TEST (EdgePanelPlacement, DisplayEdgeSharingNeedsAFacingEdgeAndOverlap)
{
    const R area { 0, 0, 1000, 800 };
    struct Case
    {
        const char* what;
        R other;
        std::array<bool, 4> shared; // top, right, bottom, left
    };

    // Sharing needs the two edges on the same coordinate and at least one common pixel along them.
    // "below" starts at x 999 and so shares just the column 999; moved to x 1000 it meets the
    // corner alone and no longer counts.
    const Case cases[] = {
        { "to the right", { 1000, 100, 500, 500 }, { false, true, false, false } },
        { "to the left", { -500, 700, 500, 500 }, { false, false, false, true } },
        { "above", { 200, -300, 300, 300 }, { true, false, false, false } },
        { "below", { 999, 800, 300, 300 }, { false, false, true, false } },
        { "below, corner only", { 1000, 800, 300, 300 }, { false, false, false, false } },
        { "left, corner only", { -500, -500, 500, 500 }, { false, false, false, false } },
        { "a gap of one pixel", { 1001, 0, 500, 800 }, { false, false, false, false } },
        { "same centre", area, { false, false, false, false } },
    };

    for (const auto& c : cases)
        for (int edge = 0; edge < 4; ++edge)
            EXPECT_EQ (isDisplayEdgeShared (area, edge, { area, c.other }), c.shared[(size_t) edge])
                << c.what << ", edge " << edge;

    // The other display does border the right edge, so the false comes from the edge number 7 and
    // not from a lack of neighbours.
    EXPECT_FALSE (isDisplayEdgeShared (area, 7, { area, { 1000, 0, 10, 10 } }));
}

TEST (EdgePanelPlacement, TheDisplayUnderThePanelsCentreElseTheNearest)
{
    const R top { 0, 0, 1920, 1080 };
    const R lower { 0, 1080, 1920, 1080 };
    const R far { 4000, 0, 1000, 1000 };

    // A top-edge panel of the lower display reaches 10 px into the upper one:
    // its centre decides, not its corner.
    EXPECT_EQ (Placement::chooseSnapArea ({ 500, 1070, 250, 50 }, { top, lower }), lower);
    // The centre's y is 1050 + 25 = 1075, still above the border at 1080. In the case before it is
    // 1070 + 25 = 1095, already in the lower display.
    EXPECT_EQ (Placement::chooseSnapArea ({ 500, 1050, 250, 50 }, { top, lower }), top);

    // Dragged off every display: the nearest one.
    EXPECT_EQ (Placement::chooseSnapArea ({ 2500, 300, 250, 50 }, { top, lower, far }), top);
    // The panel's centre is at x 3825, 175 short of the far display. In the case before it is at
    // 2625, 705 from the upper display and 1375 from the far one.
    EXPECT_EQ (Placement::chooseSnapArea ({ 3700, 300, 250, 50 }, { top, lower, far }), far);
    // Without displays there is nothing to choose, and the result is empty.
    EXPECT_FALSE (Placement::chooseSnapArea ({ 0, 0, 250, 50 }, {}).has_value());
}

TEST (EdgePanelPlacement, AnchorsOfAGoneDisplayTakeTheEdgesStartUpPlace)
{
    const juce::Array<R> displays { mainArea };
    // On top and bottom the start-up place is centred: (1920 - 250) / 2 = 835.
    const auto defaults = Placement::defaultAnchors (mainArea);
    EXPECT_EQ (defaults[0], P (835, 0));
    EXPECT_EQ (defaults[2], P (835, 1040));
    EXPECT_EQ (defaults[3], P (0, 148));
    EXPECT_EQ (defaults[1], P (1920, 148));

    // Saved on a second display to the right, which is gone.
    for (int edge = 0; edge < 4; ++edge)
    {
        // (2500, 300) lies to the right of the only display, so on each edge the panel would be
        // out of sight and the default anchor has to replace it.
        const auto placed = Placement::placeOnEdge (edge, { 2500, 300 }, 10, displays, mainArea);
        ASSERT_TRUE (placed.has_value());
        EXPECT_EQ (*placed, *Placement::boundsOnEdge (edge, defaults[(size_t) edge], 10)) << edge;
    }

    // A visible anchor stays, even past the edge by the inset.
    EXPECT_EQ (*Placement::placeOnEdge (3, { 0, 600 }, 10, displays, mainArea), R (-10, 600, 50, 250));
    // The inset moves this panel to y -10, partly off the display. That must not count as gone, or
    // each panel at an unshared edge would jump back to its start-up place.
    EXPECT_EQ (*Placement::placeOnEdge (0, { 1200, 0 }, 10, displays, mainArea), R (1200, -10, 250, 50));
}

} // namespace ambiro
