#pragma once

#include "ui/sonar/EdgePanelPlacement.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace ambiro
{

/** The edge panel's content: its background picture (in the colour set of
    `EdgePanelColor`, shaped for its edge) and three double-click buttons:
    plus (back to the previous screen), open lock and closed lock. The panel
    lets clicks on its background reach the window, which drags it.
    Message thread only.
*/
class EdgePanelComponent final : public juce::Component
{
public:
    /** A button that acts only on a double click. */
    class PanelButton final : public juce::TextButton
    {
    public:
        explicit PanelButton (const juce::String& componentId);

        void mouseDown (const juce::MouseEvent&) override;
        void mouseUp (const juce::MouseEvent&) override;
        void mouseDrag (const juce::MouseEvent&) override { }
    };

    EdgePanelComponent();
    ~EdgePanelComponent() override;

    /** Replaces the three backgrounds with the colour set's; false (and no
        change) for a set outside 0 to 9.
    */
    bool setColourSet (int colourSet);

    void setEdge (int newEdge) { edge = newEdge; }
    int getEdge() const noexcept { return edge; }

    /** The background for the current edge (null before a colour is set). */
    const juce::Drawable* getBackground() const;

    /** The rectangle the background is drawn into for the current edge. */
    juce::Rectangle<float> getBackgroundArea() const;

    /** Without a compositing manager the translucent body is drawn over the
        theme's dark colour, so that it is never seen over black.
    */
    bool drawOverDarkBacking = false;

    void resized() override;
    void paint (juce::Graphics&) override;

    PanelButton plusButton { "plusButton " };
    PanelButton openLockButton { "openLockButton" };
    PanelButton closedLockButton { "closedLockButton" };

private:
    int edge = 0;
    std::unique_ptr<juce::Drawable> topBackground, bottomBackground, sideBackground;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EdgePanelComponent)
};

/** The small borderless panel on a display edge that goes with the Sonar
    window: shown while the Sonar screen is (`ViewState` 14 and
    `EdgePanelShow`), dragged along the screen and snapped to the nearest edge
    of the display under it, locked with the Sonar window (`TEMP_Parked`).
    Its colour, edge and the anchor on each edge live in the state tree; a
    snap and a hide store them there and in the current user's record.

    On X11 it is an unmanaged (override-redirect) window: placed exactly, also
    past the display edge, never focused, never on the taskbar. Without a
    compositing manager it is cut to its outline.

    Message thread for everything but the tree reactions, which hand their
    work to the message thread when they arrive elsewhere.
*/
class EdgePanelWindow final
    : public juce::DocumentWindow
    , private juce::ValueTree::Listener
{
public:
    explicit EdgePanelWindow (juce::ValueTree tree);
    ~EdgePanelWindow() override;

    int getDesktopWindowStyleFlags() const override;
    juce::BorderSize<int> getBorderThickness() override { return {}; }

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

    /** Sets the bounds from the edge and its anchor (see EdgePanelPlacement). */
    void placeOnEdge (int inset);

    /** Snaps as a drop with the mouse at `drop` (screen coordinates) does. */
    void snapTo (juce::Point<int> drop);

    EdgePanelComponent& getPanel() noexcept { return panel; }
    int getEdge() const noexcept { return edge; }
    bool isDraggable() const noexcept { return draggable; }
    const EdgePanelPlacement::Anchors& getAnchors() const noexcept { return anchors; }

    /** The displays' user areas; the desktop's unless a test sets its own. */
    std::function<juce::Array<juce::Rectangle<int>>()> getUserAreas;

    /** The main display's user area; the desktop's unless a test sets its own. */
    std::function<juce::Rectangle<int>()> getMainUserArea;

private:
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;
    void react (const juce::Identifier& key);
    void visibilityChanged() override;
    void parentHierarchyChanged() override;

    void applyEdge (int newEdge);
    void layOutAndPlace();
    void storeAnchors();
    void updateShape();
    int currentInset() const;

    juce::ValueTree tree;
    EdgePanelComponent panel;
    juce::ComponentDragger dragger;
    juce::ComponentBoundsConstrainer constrainer;
    int edge = leftEdge;
    bool draggable = true;
    bool destroying = false;
    EdgePanelPlacement::Anchors anchors {};
    juce::Point<int> mouseDownPosition;

    const juce::Component::SafePointer<EdgePanelWindow> self { this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EdgePanelWindow)
};

} // namespace ambiro
