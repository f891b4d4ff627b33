/*
 * Turns embedded SVG pictures into the edge panel's background and its button faces, with the
 * variant chosen by the panel's edge. A background is built and recoloured anew on each call and
 * belongs to the caller, while a button look keeps one picture and reloads it in setEdge when the
 * variant changes. The three button looks are shared instances, so setEdgePanelButtonEdge affects
 * every button drawn with them. It asks for no repaint: a button shows the new picture when it is
 * next painted.
 */
#include "ui/toolkit/EdgePanelLooks.h"

#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/QuenorColourScheme.h"

#include <BinaryData.h>

namespace ambiro
{
namespace
{
// The pictures are drawn in these placeholder colours and recoloured here.
const juce::Colour placeholderBody { 0xffff00ff };
const juce::Colour placeholderMark { 0xff00ff00 };

// Gives null when the data cannot be read as a picture, so the result has to be tested before use.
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
            return upright  ? parse (BinaryData::edge_panel_plus_side_svg, BinaryData::edge_panel_plus_side_svgSize)
                   : bottom ? parse (BinaryData::edge_panel_plus_bottom_svg, BinaryData::edge_panel_plus_bottom_svgSize)
                            : parse (BinaryData::edge_panel_plus_top_svg, BinaryData::edge_panel_plus_top_svgSize);
        case G::openLock:
            return upright ? parse (BinaryData::edge_panel_open_lock_side_svg,
                                    BinaryData::edge_panel_open_lock_side_svgSize)
                   : bottom
                       ? parse (BinaryData::edge_panel_open_lock_bottom_svg,
                                BinaryData::edge_panel_open_lock_bottom_svgSize)
                       : parse (BinaryData::edge_panel_open_lock_top_svg, BinaryData::edge_panel_open_lock_top_svgSize);
        case G::closedLock:
            return upright  ? parse (BinaryData::edge_panel_closed_lock_side_svg,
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
    const auto* set = findEdgePanelColours (colourSet);
    if (set == nullptr)
        return juce::Colours::transparentBlack;

    return edge == 0 ? set->bodyOnTop : set->body;
}

std::unique_ptr<juce::Drawable> makeEdgePanelBackground (int colourSet, int edge)
{
    const auto* set = findEdgePanelColours (colourSet);
    if (set == nullptr)
        return {};

    auto picture = edge == 1 || edge == 3 ? parse (BinaryData::edge_panel_side_svg, BinaryData::edge_panel_side_svgSize)
                   : edge == 2 ? parse (BinaryData::edge_panel_bottom_svg, BinaryData::edge_panel_bottom_svgSize)
                               : parse (BinaryData::edge_panel_top_svg, BinaryData::edge_panel_top_svgSize);

    if (picture != nullptr)
    {
        // replaceColour changes only colours that equal the placeholder exactly, so a picture
        // drawn in another shade would keep its own.
        picture->replaceColour (placeholderBody, getEdgePanelBodyColour (colourSet, edge).withAlpha (0.7f));
        picture->replaceColour (placeholderMark, set->marks);
    }

    return picture;
}

EdgePanelButtonLNF::EdgePanelButtonLNF (Glyph glyphToDraw, int startEdge) : glyph (glyphToDraw)
{
    // picture is still null here, so this call loads one for any startEdge from 0 to 3.
    setEdge (startEdge);
}

void EdgePanelButtonLNF::setEdge (int newEdge)
{
    if (newEdge < 0 || newEdge > 3)
        return;

    // 1 and 3 share one picture.
    const auto kind = [] (int e) { return e == 3 ? 1 : e; };

    // Going from 1 to 3 only records the edge, while 0 to 2 loads a picture. A null picture never
    // counts as up to date, so a load that failed is tried again on the next valid call.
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

    // The proportions are kept: a 20 by 10 picture in a 100 by 100 button is drawn 100 by 50, in
    // the middle.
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

// Also creates any look not yet made, which first loads the picture of its own start edge (0 for
// plus, 1 for the locks) and then takes this one.
void setEdgePanelButtonEdge (int edge)
{
    getEdgePanelPlusButtonLNF()->setEdge (edge);
    getEdgePanelOpenLockButtonLNF()->setEdge (edge);
    getEdgePanelClosedLockButtonLNF()->setEdge (edge);
}

} // namespace ambiro
