// Which screen edges another display touches: the rule the edge panel and the
// Sonar settings page share.

#include "ui/toolkit/DisplayEdges.h"

#include <gtest/gtest.h>

namespace ambiro::test
{
namespace
{
using Area = juce::Rectangle<int>;
// The rectangle ends at x 1920 and y 1040, so a neighbour that starts at exactly one of those
// coordinates touches this area without overlapping it.
const Area mainArea { 0, 0, 1920, 1040 };

// Asks about each edge in the order top, right, bottom, left. The expected arrays in the table
// below use the same order, so a change to one needs the same change to the other.
std::array<bool, 4> sharedEdges (const juce::Array<Area>& areas)
{
    return { isDisplayEdgeShared (mainArea, ScreenEdges::top, areas),
             isDisplayEdgeShared (mainArea, ScreenEdges::right, areas),
             isDisplayEdgeShared (mainArea, ScreenEdges::bottom, areas),
             isDisplayEdgeShared (mainArea, ScreenEdges::left, areas) };
}
} // namespace

TEST (DisplayEdges, OnlyAnAreaWhoseFacingEdgeTouchesAlongTheEdgeCounts)
{
    struct Row
    {
        const char* layout;
        juce::Array<Area> others;
        std::array<bool, 4> expected; // top, right, bottom, left
    };

    // In "right and below", the first area starts at x 1920 and runs beside y 0 to 1024, and the
    // second starts at y 1040 under x 100 to 900, so right and bottom are shared. In "corner
    // only", the area meets the main one at the single point (1920, 1040). The common stretch has
    // no length along either edge, so neither counts.
    const Row rows[] = {
        { "single display", {}, { false, false, false, false } },
        { "right neighbour", { Area (1920, 0, 1280, 1024) }, { false, true, false, false } },
        { "right neighbour lower down", { Area (1920, 500, 1280, 1024) }, { false, true, false, false } },
        { "left neighbour", { Area (-1280, 0, 1280, 1024) }, { false, false, false, true } },
        { "above", { Area (200, -1080, 1920, 1080) }, { true, false, false, false } },
        // The user area stops above a 40-pixel panel: a display under the panel does not touch it.
        { "below the bottom panel", { Area (0, 1080, 1920, 1080) }, { false, false, false, false } },
        { "below the user area", { Area (0, 1040, 1920, 1080) }, { false, false, true, false } },
        { "apart to the right", { Area (2000, 0, 1280, 1024) }, { false, false, false, false } },
        { "left-aligned but apart below", { Area (0, 1200, 1280, 1024) }, { false, false, false, false } },
        { "left-aligned but apart above", { Area (0, -1500, 1280, 1024) }, { false, false, false, false } },
        { "corner only", { Area (1920, 1040, 1280, 1024) }, { false, false, false, false } },
        { "corner only above left", { Area (-1280, -1024, 1280, 1024) }, { false, false, false, false } },
        { "the display itself, listed twice", { mainArea }, { false, false, false, false } },
        { "an empty area on the edge", { Area (1920, 0, 0, 0) }, { false, false, false, false } },
        { "right and below", { Area (1920, 0, 1280, 1024), Area (100, 1040, 800, 600) }, { false, true, true, false } },
    };

    for (const auto& row : rows)
    {
        // The rows are const, so the list is copied before the main area goes in front. The rule
        // therefore has to pass over the display's own entry, even in the single display row.
        auto areas = row.others;
        areas.insert (0, mainArea);
        EXPECT_EQ (sharedEdges (areas), row.expected) << row.layout;
    }
}

TEST (DisplayEdges, AnUnknownEdgeIsNeverShared)
{
    // A neighbour does touch the right edge here, so a false result comes from the edge number and
    // not from an empty layout.
    const juce::Array<Area> areas { mainArea, Area (1920, 0, 1280, 1024) };
    EXPECT_FALSE (isDisplayEdgeShared (mainArea, 4, areas));
    EXPECT_FALSE (isDisplayEdgeShared (mainArea, -1, areas));
}

} // namespace ambiro::test
