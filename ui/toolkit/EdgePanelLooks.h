#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ambiro
{

/** The edge panel's background for a colour set (0 to 9, as `EdgePanelColor`)
    and an edge (0 top, 2 bottom, 1 or 3 the upright picture for the sides):
    the panel shape in the set's body colour at opacity 0.7 with its eight
    marks. Null for a colour set outside 0 to 9. Message thread only.
*/
std::unique_ptr<juce::Drawable> makeEdgePanelBackground (int colourSet, int edge);

/** The body colour of a colour set on an edge (the blue set is a different
    blue on top), at full opacity; transparent outside 0 to 9.
*/
juce::Colour getEdgePanelBodyColour (int colourSet, int edge);

/** A double-click button of the edge panel, drawn as one picture chosen by
    the panel's edge: centred, scaled to fit, at full opacity or 0.8 while the
    mouse is over it. No text is drawn. Message thread only.
*/
class EdgePanelButtonLNF : public juce::LookAndFeel_V4
{
public:
    enum class Glyph
    {
        plus,
        openLock,
        closedLock,
    };

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour&, bool highlighted, bool down) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool, bool) override { }

    /** Takes the picture for the edge: 0 the flat one, 2 the bottom variant,
        1 or 3 the upright one; any other value keeps the picture.
    */
    void setEdge (int edge);

    /** The edge whose picture is held. */
    int getEdge() const noexcept { return edge; }

    const juce::Drawable* getPicture() const noexcept { return picture.get(); }

protected:
    EdgePanelButtonLNF (Glyph, int startEdge);

private:
    const Glyph glyph;
    int edge = -1;
    std::unique_ptr<juce::Drawable> picture;
};

class EdgePanelPlusButtonLNF final : public EdgePanelButtonLNF
{
public:
    EdgePanelPlusButtonLNF() : EdgePanelButtonLNF (Glyph::plus, 0) { }
};

class EdgePanelOpenLockButtonLNF final : public EdgePanelButtonLNF
{
public:
    EdgePanelOpenLockButtonLNF() : EdgePanelButtonLNF (Glyph::openLock, 1) { }
};

class EdgePanelClosedLockButtonLNF final : public EdgePanelButtonLNF
{
public:
    EdgePanelClosedLockButtonLNF() : EdgePanelButtonLNF (Glyph::closedLock, 1) { }
};

/** The process-wide instances, made on first use (they go with every other
    look at shutdown). Message thread.
*/
EdgePanelPlusButtonLNF* getEdgePanelPlusButtonLNF();
EdgePanelOpenLockButtonLNF* getEdgePanelOpenLockButtonLNF();
EdgePanelClosedLockButtonLNF* getEdgePanelClosedLockButtonLNF();

/** Gives the three buttons' looks the pictures of an edge. */
void setEdgePanelButtonEdge (int edge);

} // namespace ambiro
