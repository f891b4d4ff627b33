#include "ui/toolkit/EdgePanelLooks.h"

#include "ui/toolkit/LookAndFeelSingletons.h"

#include <BinaryData.h>

#include <array>

namespace ambiro
{
namespace
{
// The pictures are drawn in these placeholder colours and recoloured here.
const juce::Colour placeholderBody { 0xffff00ff };
const juce::Colour placeholderMark { 0xff00ff00 };

struct ColourSet
{
    juce::uint32 body, bodyOnTop, marks;
};

constexpr std::array<ColourSet, 10> colourSets { {
    { 0xffffffff, 0xffffffff, 0xff000000 }, // white
    { 0xff000000, 0xff000000, 0xffffffff }, // black
    { 0xff495d67, 0xff495d67, 0xffffffff }, // grey
    { 0xffff0000, 0xffff0000, 0xffffffff }, // red
    { 0xffff6700, 0xffff6700, 0xffffffff }, // orange
    { 0xffffe321, 0xffffe321, 0xff000000 }, // yellow
    { 0xff008000, 0xff008000, 0xffffffff }, // green
    { 0xff50f8f1, 0xff50f8f1, 0xff000000 }, // aqua
    { 0xff1d9fdd, 0xff00a1e2, 0xffffffff }, // blue
    { 0xff662c96, 0xff662c96, 0xffffffff }, // purple
} };

std::unique_ptr<juce::Drawable> parse (const char* data, int size)
{
    return juce::Drawable::createFromImageData (data, (size_t) size);
}

std::unique_ptr<juce::Drawable> makeButtonPicture (EdgePanelButtonLNF::Glyph glyph, int edge)
{
    using G = EdgePanelButtonLNF::Glyph;
    const bool upright = edge == 1 || edge == 3;
    const bool bottom = edge == 2;

    switch (glyph)
    {
        case G::plus:
            return upright ? parse (BinaryData::edge_panel_plus_side_svg, BinaryData::edge_panel_plus_side_svgSize)
                   : bottom ? parse (BinaryData::edge_panel_plus_bottom_svg, BinaryData::edge_panel_plus_bottom_svgSize)
                            : parse (BinaryData::edge_panel_plus_top_svg, BinaryData::edge_panel_plus_top_svgSize);
        case G::openLock:
            return upright ? parse (BinaryData::edge_panel_open_lock_side_svg,
                                    BinaryData::edge_panel_open_lock_side_svgSize)
                   : bottom ? parse (BinaryData::edge_panel_open_lock_bottom_svg,
                                     BinaryData::edge_panel_open_lock_bottom_svgSize)
                            : parse (BinaryData::edge_panel_open_lock_top_svg,
                                     BinaryData::edge_panel_open_lock_top_svgSize);
        case G::closedLock:
            return upright ? parse (BinaryData::edge_panel_closed_lock_side_svg,
                                    BinaryData::edge_panel_closed_lock_side_svgSize)
                   : bottom ? parse (BinaryData::edge_panel_closed_lock_bottom_svg,
                                     BinaryData::edge_panel_closed_lock_bottom_svgSize)
                            : parse (BinaryData::edge_panel_closed_lock_top_svg,
                                     BinaryData::edge_panel_closed_lock_top_svgSize);
    }

    return {};
}
} // namespace

juce::Colour getEdgePanelBodyColour (int colourSet, int edge)
{
    if (! juce::isPositiveAndBelow (colourSet, (int) colourSets.size()))
        return juce::Colours::transparentBlack;

    const auto& set = colourSets[(size_t) colourSet];
    return juce::Colour (edge == 0 ? set.bodyOnTop : set.body);
}

std::unique_ptr<juce::Drawable> makeEdgePanelBackground (int colourSet, int edge)
{
    if (! juce::isPositiveAndBelow (colourSet, (int) colourSets.size()))
        return {};

    auto picture = edge == 1 || edge == 3
                       ? parse (BinaryData::edge_panel_side_svg, BinaryData::edge_panel_side_svgSize)
                   : edge == 2 ? parse (BinaryData::edge_panel_bottom_svg, BinaryData::edge_panel_bottom_svgSize)
                               : parse (BinaryData::edge_panel_top_svg, BinaryData::edge_panel_top_svgSize);

    if (picture != nullptr)
    {
        picture->replaceColour (placeholderBody, getEdgePanelBodyColour (colourSet, edge).withAlpha (0.7f));
        picture->replaceColour (placeholderMark, juce::Colour (colourSets[(size_t) colourSet].marks));
    }

    return picture;
}

EdgePanelButtonLNF::EdgePanelButtonLNF (Glyph glyphToDraw, int startEdge) : glyph (glyphToDraw)
{
    setEdge (startEdge);
}

void EdgePanelButtonLNF::setEdge (int newEdge)
{
    if (newEdge < 0 || newEdge > 3)
        return;

    // 1 and 3 share one picture.
    const auto kind = [] (int e) { return e == 3 ? 1 : e; };

    if (picture != nullptr && kind (newEdge) == kind (edge))
    {
        edge = newEdge;
        return;
    }

    edge = newEdge;
    picture = makeButtonPicture (glyph, newEdge);
}

void EdgePanelButtonLNF::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                               bool highlighted, bool)
{
    if (picture == nullptr)
        return;

    picture->drawWithin (g, button.getLocalBounds().toFloat(), juce::RectanglePlacement::centred,
                         highlighted ? 0.8f : 1.0f);
}

EdgePanelPlusButtonLNF* getEdgePanelPlusButtonLNF()
{
    return &LookAndFeelSingletons::get<EdgePanelPlusButtonLNF>();
}

EdgePanelOpenLockButtonLNF* getEdgePanelOpenLockButtonLNF()
{
    return &LookAndFeelSingletons::get<EdgePanelOpenLockButtonLNF>();
}

EdgePanelClosedLockButtonLNF* getEdgePanelClosedLockButtonLNF()
{
    return &LookAndFeelSingletons::get<EdgePanelClosedLockButtonLNF>();
}

void setEdgePanelButtonEdge (int edge)
{
    getEdgePanelPlusButtonLNF()->setEdge (edge);
    getEdgePanelOpenLockButtonLNF()->setEdge (edge);
    getEdgePanelClosedLockButtonLNF()->setEdge (edge);
}

} // namespace ambiro
