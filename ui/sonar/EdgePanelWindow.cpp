/*
 * Runs the small always-on-top panel that sits on a display edge while the Sonar screen shows. The
 * state tree drives it: each change arrives in valueTreePropertyChanged(), moves to the message
 * thread if needed and is applied by react(), which the constructor also uses for the starting
 * state. A drag ends in snapTo(), which updates the window's own edge and anchors first and then
 * writes them to the tree and the user's record. EdgePanelComponent draws the body and holds the
 * buttons; updateShape() fits the native window's outline to it where transparency is not
 * available.
 */
#include "ui/sonar/EdgePanelWindow.h"

#include "core/Commands.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/ViewId.h"
#include "platform/WindowHelpers.h"
#include "ui/toolkit/EdgePanelLooks.h"
#include "ui/toolkit/WindowShapes.h"

namespace ambiro
{
namespace
{
namespace Keys = StateKeys;

/** The dark colour the translucent panel is drawn over without a compositor. */
const juce::Colour darkBacking { 0xff1a1a1a };

/** The tree and user keys of each edge's anchor, by edge number. */
struct AnchorKeys
{
    // These are references, so the key objects must outlive the table.
    const juce::Identifier& x;
    const juce::Identifier& y;
    const juce::Identifier& userX;
    const juce::Identifier& userY;
};

const std::array<AnchorKeys, 4>& getAnchorKeys()
{
    // The rows must stay in edge-number order (top 0, right 1, bottom 2, left 3), because react()
    // and storeAnchors() use the same index for this table and for anchors.
    static const std::array<AnchorKeys, 4> keys { {
        { Keys::EdgePanelTopX, Keys::EdgePanelTopY, Keys::edge_panel_top_x, Keys::edge_panel_top_y },
        { Keys::EdgePanelRightX, Keys::EdgePanelRightY, Keys::edge_panel_right_x, Keys::edge_panel_right_y },
        { Keys::EdgePanelBottomX, Keys::EdgePanelBottomY, Keys::edge_panel_bottom_x, Keys::edge_panel_bottom_y },
        { Keys::EdgePanelLeftX, Keys::EdgePanelLeftY, Keys::edge_panel_left_x, Keys::edge_panel_left_y },
    } };
    return keys;
}

juce::Rectangle<int> getDesktopMainUserArea()
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();

    // Falls back to the first display when none is marked as primary, and to an empty rectangle
    // when there are no displays.
    if (const auto* main = displays.getPrimaryDisplay())
        return main->userArea;

    return displays.displays.isEmpty() ? juce::Rectangle<int>() : displays.displays.getReference (0).userArea;
}

constexpr int buttonSize = 48;
} // namespace

//==============================================================================
EdgePanelComponent::PanelButton::PanelButton (const juce::String& componentId)
{
    setComponentID (componentId);
    setName (componentId.trim());
}

// Reacts to the second press of a double click; a single press does nothing. The base class is not
// called, so its own click handling stays out of the way, and triggerClick() posts the click
// instead of running onClick inside this handler.
void EdgePanelComponent::PanelButton::mouseDown (const juce::MouseEvent& event)
{
    if (event.getNumberOfClicks() < 2 || ! isEnabled())
        return;

    setState (buttonDown);
    triggerClick();
}

void EdgePanelComponent::PanelButton::mouseUp (const juce::MouseEvent& event)
{
    // The click was posted on the press: the release only restores the look.
    setState (isMouseOver (true) && event.mods.isAnyMouseButtonDown() == false ? buttonOver : buttonNormal);
}

//==============================================================================
EdgePanelComponent::EdgePanelComponent()
{
    // The panel's body lets clicks through to the window beneath, whose mouse handlers do the
    // dragging, while the buttons still get their own.
    setInterceptsMouseClicks (false, true);

    for (auto* button : { &plusButton, &openLockButton, &closedLockButton })
    {
        button->setAlwaysOnTop (false);
        addAndMakeVisible (*button);
    }

    plusButton.setButtonText (localise ("SONAR_PLUS_BUTTON"));
    openLockButton.setButtonText (localise ("SONAR_OPEN_LOCK_BUTTON"));
    closedLockButton.setButtonText (localise ("SONAR_CLOSED_LOCK_BUTTON"));
    plusButton.setTooltip (localise ("SONAR_PLUS_BUTTON_TOOLTIP"));
    openLockButton.setTooltip (localise ("SONAR_OPEN_LOCK_BUTTON_TOOLTIP"));

    plusButton.setLookAndFeel (getEdgePanelPlusButtonLNF());
    openLockButton.setLookAndFeel (getEdgePanelOpenLockButtonLNF());
    closedLockButton.setLookAndFeel (getEdgePanelClosedLockButtonLNF());

    // Gives the panel a background from the start. A later set that cannot be made leaves this one
    // in place.
    setColourSet (8);
}

EdgePanelComponent::~EdgePanelComponent()
{
    for (auto* button : { &plusButton, &openLockButton, &closedLockButton })
        button->setLookAndFeel (nullptr);
}

// Swaps all the pictures or none: the top one is built first as a test of the set, and if that
// fails the old pictures stay and the caller learns that nothing changed.
bool EdgePanelComponent::setColourSet (int colourSet)
{
    auto top = makeEdgePanelBackground (colourSet, topEdge);

    if (top == nullptr)
        return false;

    topBackground = std::move (top);
    bottomBackground = makeEdgePanelBackground (colourSet, bottomEdge);
    sideBackground = makeEdgePanelBackground (colourSet, leftEdge);
    repaint();
    return true;
}

const juce::Drawable* EdgePanelComponent::getBackground() const
{
    switch (edge)
    {
        case topEdge: return topBackground.get();
        case bottomEdge: return bottomBackground.get();
        case leftEdge:
        // Both sides share one picture, made for the left edge.
        case rightEdge: return sideBackground.get();
        default: return nullptr;
    }
}

juce::Rectangle<float> EdgePanelComponent::getBackgroundArea() const
{
    // Leaves a margin of about 10 pixels on each side. A panel of 250 x 50 gives (10, 10, 230,
    // 30), and at the top edge (9.98, 10.48, 230.04, 30.04).
    const auto w = (float) getWidth(), h = (float) getHeight();

    if (edge == topEdge)
        return { 9.98f, 10.48f, juce::jmax (w - 20.0f, 0.0f) + 0.04f, juce::jmax (h - 20.0f, 0.0f) + 0.04f };

    return { 10.0f, 10.0f, w - 20.0f, h - 20.0f };
}

void EdgePanelComponent::resized()
{
    if (edge == topEdge || edge == bottomEdge)
    {
        // At a width of 250, w is 240 and l is 119, which puts the locks at x 130 and plus at 165.
        // The two locks share one place because parking shows one and hides the other. The steps
        // between buttons are smaller than buttonSize, so the bounds of plus and lock overlap.
        const int w = juce::jmax (getWidth() - 10, 0);
        const int l = juce::jmin (w, 119);
        openLockButton.setBounds (l + 11, 0, buttonSize, buttonSize);
        closedLockButton.setBounds (l + 11, 0, buttonSize, buttonSize);
        plusButton.setBounds (w - l < 35 ? w + 11 : l + 46, 0, buttonSize, buttonSize);
    }
    else
    {
        // The same idea, measured downwards: at a height of 250, h0 is 240, h is 96 and s is 35,
        // so the locks stand at y 72 and plus above them at 38. The jmin calls keep the offsets
        // from going negative on a very short panel.
        const int h0 = juce::jmax (getHeight() - 10, 0);
        const int h = h0 - juce::jmin (h0, 144);
        const int s = juce::jmin (h, 35);
        openLockButton.setBounds (0, h - s + 11, buttonSize, buttonSize);
        closedLockButton.setBounds (0, h - s + 11, buttonSize, buttonSize);
        plusButton.setBounds (0, h - s - juce::jmin (h - s, 35) + 12, buttonSize, buttonSize);
    }
}

void EdgePanelComponent::paint (juce::Graphics& g)
{
    const auto* background = getBackground();

    if (background == nullptr)
        return;

    const auto area = getBackgroundArea();
    // The picture keeps its proportions and is pushed to the left on a horizontal edge and to the
    // bottom on a vertical one.
    const auto placement = edge == topEdge || edge == bottomEdge
                               ? juce::RectanglePlacement (juce::RectanglePlacement::xLeft
                                                           | juce::RectanglePlacement::yMid)
                               : juce::RectanglePlacement (juce::RectanglePlacement::xMid
                                                           | juce::RectanglePlacement::yBottom);

    if (drawOverDarkBacking)
    {
        // Where the body would be drawn, at the picture's own corner radius.
        const auto bounds = background->getDrawableBounds();
        const auto drawn = placement.appliedTo (bounds, area);
        // The scaling is even, so the ratio of the widths also fits the corner radius: at half
        // size the radius of 9 becomes 4.5. A picture without width would divide by zero, hence
        // the test.
        const auto scale = bounds.getWidth() > 0 ? drawn.getWidth() / bounds.getWidth() : 1.0f;
        g.setColour (darkBacking);
        g.fillRoundedRectangle (drawn, 9.0f * scale);
    }

    background->drawWithin (g, area, placement, 1.0f);
}

//==============================================================================
EdgePanelWindow::EdgePanelWindow (juce::ValueTree stateTree)
    : juce::DocumentWindow ("EdgePanelWindow", juce::Colours::transparentBlack, 0, false)
    , getUserAreas (getDisplayUserAreas)
    , getMainUserArea (getDesktopMainUserArea)
    , tree (std::move (stateTree))
{
    setUsingNativeTitleBar (false);
    setTitleBarHeight (0);
    setDropShadowEnabled (false);
    setResizable (false, false);
    setAlwaysOnTop (true);
    setInterceptsMouseClicks (true, true);
    // The panel is a member, so the window must not take ownership of its content and delete it.
    setContentNonOwned (&panel, false);
    // Done here and not by the base constructor, which was passed false: during that constructor
    // the virtual style flags would still be the base class's.
    addToDesktop (getDesktopWindowStyleFlags());

    tree.addListener (this);

    panel.plusButton.onClick = [this]
    {
        if (static_cast<int> (tree.getProperty (Keys::ViewState, 0)) == sonarView)
            invokeCommandAsync (CommandIds::ToggleSonar);
        else
            tree.setProperty (Keys::Visible, true, nullptr);
    };
    panel.openLockButton.onClick = [this] { tree.setProperty (Keys::TEMP_Parked, true, nullptr); };
    panel.closedLockButton.onClick = [this] { tree.setProperty (Keys::TEMP_Parked, false, nullptr); };

    // Sends the stored state through the same code as later changes. ViewState comes last, so the
    // colours, edge, anchors and lock are in place before the window can be shown.
    for (const auto* key : { &Keys::EdgePanelColor, &Keys::EdgePanelLocation, &Keys::EdgePanelLeftX,
                             &Keys::EdgePanelLeftY, &Keys::EdgePanelRightX, &Keys::EdgePanelRightY,
                             &Keys::EdgePanelTopX, &Keys::EdgePanelTopY, &Keys::EdgePanelBottomX,
                             &Keys::EdgePanelBottomY, &Keys::EdgePanelShow, &Keys::TEMP_Parked, &Keys::ViewState })
        react (*key);
}

EdgePanelWindow::~EdgePanelWindow()
{
    // What the user placed was stored when it was placed: nothing is written now.
    destroying = true;
    tree.removeListener (this);
    // Detaches the panel while both it and the window still exist, since members are destroyed
    // before the base class.
    clearContentComponent();
}

int EdgePanelWindow::getDesktopWindowStyleFlags() const
{
    // Unmanaged: placed exactly where asked, never focused, not on the taskbar.
    return juce::ComponentPeer::windowIsTemporary | juce::ComponentPeer::windowIgnoresKeyPresses;
}

//==============================================================================
void EdgePanelWindow::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key)
{
    // Components may only be touched on the message thread. A change from another thread is posted
    // with its key alone, so react() reads whatever value the tree holds by then, and the safe
    // pointer covers a window that has gone in the meantime.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        react (key);
        return;
    }

    juce::MessageManager::callAsync (
        [safe = self, key]
        {
            if (auto* window = safe.getComponent())
                window->react (key);
        });
}

void EdgePanelWindow::react (const juce::Identifier& key)
{
    if (key == Keys::ViewState)
    {
        const bool show = static_cast<int> (tree.getProperty (Keys::ViewState, 0)) == sonarView
                          && static_cast<bool> (tree.getProperty (Keys::EdgePanelShow, true));

        // Hidden, the panel keeps no native window: the framework redraws a
        // window's frames on a timer of its own (100 times a second where the
        // display gives no rate) for as long as the window exists.
        if (show && ! isOnDesktop())
            addToDesktop (getDesktopWindowStyleFlags());

        // Stands between the two desktop steps on purpose: when showing, visibilityChanged() finds
        // a native window to shape; when hiding, it stores the anchors before that window is
        // removed.
        setVisible (show);

        if (! show && isOnDesktop())
            removeFromDesktop();
        return;
    }

    if (key == Keys::EdgePanelColor)
    {
        // A set that was refused changes no picture, so the outline stays valid.
        if (panel.setColourSet (tree.getProperty (Keys::EdgePanelColor, 8)))
            updateShape();
        return;
    }

    if (key == Keys::EdgePanelLocation)
    {
        // applyEdge() ignores a number that is no edge, and the panel is then laid out again on
        // the edge it had.
        applyEdge (tree.getProperty (Keys::EdgePanelLocation, leftEdge));
        layOutAndPlace();
        return;
    }

    for (size_t e = 0; e < getAnchorKeys().size(); ++e)
    {
        const auto& keys = getAnchorKeys()[e];

        if (key != keys.x && key != keys.y)
            continue;

        const auto value = tree.getProperty (key);
        const bool isX = key == keys.x;

        // The user's record gets the raw value as well, if there is a current user; the window's
        // own anchor is updated either way.
        if (auto* record = getCurrentUserRecord (tree))
            record->setProperty (isX ? keys.userX : keys.userY, value);

        (isX ? anchors[e].x : anchors[e].y) = static_cast<int> (value);
        // x and y arrive as separate changes, and each one moves the panel at once with the other
        // coordinate as it stands.
        layOutAndPlace();
        return;
    }

    if (key == Keys::TEMP_Parked)
    {
        // Parked means locked in place: the closed lock replaces the open one, plus is disabled
        // and loses its tooltip, and the mouse can no longer drag the window.
        const bool parked = tree.getProperty (Keys::TEMP_Parked, false);
        panel.openLockButton.setVisible (! parked);
        panel.closedLockButton.setVisible (parked);
        panel.plusButton.setEnabled (! parked);
        panel.plusButton.setTooltip (parked ? juce::String() : localise ("SONAR_PLUS_BUTTON_TOOLTIP"));
        draggable = ! parked;
        // Where the outline is cut from a picture of the panel, the buttons are part of that
        // picture, so swapping the locks calls for a new one.
        updateShape();
        repaint();
    }
}

// Keeps the window, the panel and the button looks on the same edge. Numbers outside 0 to 3 are
// dropped because edge indexes anchors. The caller has to place and lay out the panel afterwards.
void EdgePanelWindow::applyEdge (int newEdge)
{
    if (newEdge < topEdge || newEdge > leftEdge)
        return;

    edge = newEdge;
    panel.setEdge (newEdge);
    setEdgePanelButtonEdge (newEdge);
}

int EdgePanelWindow::currentInset() const
{
    // A missing property counts as an edge of its own, with the inset of 10.
    return static_cast<bool> (tree.getProperty (Keys::PanelDisplayEdgeIsCommon, false)) ? 0
                                                                                         : EdgePanelPlacement::outerInset;
}

void EdgePanelWindow::layOutAndPlace()
{
    placeOnEdge (currentInset());
    // setBounds() calls resized() only when the size changes, which a move from left to right does
    // not bring about, so the layout is run explicitly.
    panel.resized();
    panel.repaint();
    updateShape();
    repaint();
}

void EdgePanelWindow::placeOnEdge (int inset)
{
    // The displays are asked for on each placing. If the stored anchor lies on none of them, only
    // these bounds use the main display; anchors keeps the old point, which counts again once that
    // display is back.
    const auto bounds = EdgePanelPlacement::placeOnEdge (edge, anchors[(size_t) edge], inset, getUserAreas(),
                                                         getMainUserArea());

    if (! bounds.has_value())
        return;

    setBounds (*bounds);
    panel.setBounds (getLocalBounds());
}

//==============================================================================
void EdgePanelWindow::mouseDown (const juce::MouseEvent& event)
{
    mouseDownPosition = event.getScreenPosition();

    if (draggable)
        dragger.startDraggingComponent (this, event);
}

void EdgePanelWindow::mouseDrag (const juce::MouseEvent& event)
{
    if (draggable)
        dragger.dragComponent (this, event, &constrainer);
}

void EdgePanelWindow::mouseUp (const juce::MouseEvent& event)
{
    // Less than one pixel between press and release is a plain click and must not snap or store
    // anything.
    if (! draggable || juce::roundToInt (event.getScreenPosition().getDistanceFrom (mouseDownPosition)) < 1)
        return;

    snapTo (event.getScreenPosition());
}

void EdgePanelWindow::snapTo (juce::Point<int> drop)
{
    const auto areas = getUserAreas();
    // The panel's centre picks the display, while the mouse position picks the edge within it.
    // Without displays the window stays where it was dropped.
    const auto area = EdgePanelPlacement::chooseSnapArea (getBounds(), areas);

    if (! area.has_value())
        return;

    const auto snap = EdgePanelPlacement::snap (drop, *area, areas);
    // Must be written before storeAnchors(): changes to the anchor keys come back through react(),
    // which places the panel with currentInset(), and that reads this property.
    tree.setProperty (Keys::PanelDisplayEdgeIsCommon, snap.edgeIsShared, nullptr);

    // The members take the final edge and anchors before the tree does, so placings set off by
    // storing already use the complete result and not a mix of old and new coordinates.
    anchors = snap.anchors;
    applyEdge (snap.edge);

    // Later drags keep the panel on screen but for the part past the edge.
    const int across = EdgePanelPlacement::depth - snap.inset;
    const int along = EdgePanelPlacement::length;

    // The amounts go in the order top, left, bottom, right. On a top edge that borders no other
    // display, 40 of the panel's 50 pixels in height and all 250 in width have to stay on screen.
    if (snap.edge == topEdge || snap.edge == bottomEdge)
        constrainer.setMinimumOnscreenAmounts (across, along, across, along);
    else
        constrainer.setMinimumOnscreenAmounts (along, across, along, across);

    setBounds (snap.bounds);
    panel.setBounds (getLocalBounds());
    panel.resized();
    updateShape();
    repaint();

    // Stored now, so that a quit while the Sonar screen shows keeps the drop.
    storeAnchors();
}

void EdgePanelWindow::storeAnchors()
{
    // Writes the anchors of all four edges, not just the current one, so that each edge keeps its
    // own place for later.
    for (size_t e = 0; e < getAnchorKeys().size(); ++e)
    {
        const auto& keys = getAnchorKeys()[e];
        // A copy, because a changed key can lead back into react(), which assigns to anchors while
        // this loop runs.
        const auto anchor = anchors[e];
        setTreeAndUserProperty (tree, keys.x, keys.userX, anchor.x);
        setTreeAndUserProperty (tree, keys.y, keys.userY, anchor.y);
    }

    setTreeAndUserProperty (tree, Keys::EdgePanelLocation, Keys::edge_panel_location, edge);
}

void EdgePanelWindow::visibilityChanged()
{
    // Hiding stores the position. The destroying flag keeps a hide during destruction from writing
    // to the tree.
    if (! isVisible() && ! destroying)
        storeAnchors();

    if (isVisible())
        updateShape();

    juce::DocumentWindow::visibilityChanged();
}

void EdgePanelWindow::parentHierarchyChanged()
{
    juce::DocumentWindow::parentHierarchyChanged();

    // A new native window: the framework must not hand it the focus, and it
    // needs its outline again.
    if (auto* peer = getPeer())
    {
        // This applies to one native handle, and react() creates a new native window each time the
        // panel is shown again, so it has to be repeated here.
        refuseFocusRequests (peer->getNativeHandle());
        updateShape();
    }
}

void EdgePanelWindow::updateShape()
{
    const bool transparent = WindowShapes::canUseTransparency();
    // Set before the early return, so that paint() is right even without a native window, and
    // before the snapshot below, which paints the panel and must include the backing.
    panel.drawOverDarkBacking = ! transparent;

    // Without a native window or a size there is nothing to shape; parentHierarchyChanged() calls
    // again once a window exists.
    if (getPeer() == nullptr || getWidth() <= 0 || getHeight() <= 0)
        return;

    if (transparent)
    {
        // Transparent pixels already give the panel its form, so an outline set earlier has to go.
        WindowShapes::clear (*this);
        return;
    }

    // The snapshot includes the buttons and is taken at scale 1, one image pixel for each pixel of
    // the panel's own coordinates.
    const auto outline = panel.createComponentSnapshot (panel.getLocalBounds(), true, 1.0f);
    WindowShapes::apply (*this, WindowShapes::fromImage (outline));
}

} // namespace ambiro
