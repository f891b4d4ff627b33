// The edge panel window on a real X display: its buttons at both shapes,
// double clicks, its reactions to the state tree, what a snap and a hide
// store, and the panel in its ten colours on four edges (a contact sheet:
// look at it).
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/ViewId.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"
#include "ui/sonar/EdgePanelWindow.h"
#include "ui/toolkit/EdgePanelLooks.h"
#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/WindowShapes.h"

#include <gtest/gtest.h>

namespace ambiro::test
{
namespace
{
namespace Keys = StateKeys;
using R = juce::Rectangle<int>;

// The display the window is told about through its callbacks, so that the expected bounds do not
// depend on the size of the real screen.
const R screenArea { 0, 0, 1920, 1080 };

// Builds the user list with a single record. The var takes a counted reference to the new object,
// so nothing has to delete it, and copies of the list still refer to the same record. That lets a
// test change the record behind the tree's back.
juce::var makeUser()
{
    auto* record = new juce::DynamicObject();
    record->setProperty (Keys::user_id, "player@example.com");
    return juce::Array<juce::var> { juce::var (record) };
}

// Keeps the state tree and the window listening to it. Tests act mostly by setting properties and
// then read the window, the tree or the user's record, which are separate stores for the same
// anchors.
class EdgePanelTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installLocalisationTable (UILanguages::english);
        state.setProperty (Keys::UserArray, makeUser(), nullptr);
        state.setProperty (Keys::CurrentUser, 0, nullptr);
        state.setProperty (Keys::EdgePanelShow, true, nullptr);
        state.setProperty (Keys::EdgePanelColor, 8, nullptr);
        state.setProperty (Keys::EdgePanelLocation, 0, nullptr);
        state.setProperty (Keys::EdgePanelTopX, 835, nullptr);
        state.setProperty (Keys::EdgePanelTopY, 0, nullptr);
        state.setProperty (Keys::EdgePanelLeftX, 0, nullptr);
        state.setProperty (Keys::EdgePanelLeftY, 154, nullptr);
        state.setProperty (Keys::EdgePanelRightX, 1920, nullptr);
        state.setProperty (Keys::EdgePanelRightY, 154, nullptr);
        state.setProperty (Keys::EdgePanelBottomX, 835, nullptr);
        state.setProperty (Keys::EdgePanelBottomY, 1080, nullptr);
        state.setProperty (Keys::ViewState, (int) homeView, nullptr);
        // Built once the tree holds the user, the colour, the edge and all four anchors. Set
        // later, they would reach the window as changes and not as its starting state.
        window = std::make_unique<EdgePanelWindow> (state);
        // Replaced after construction, so the window's constructor cannot have used these areas;
        // they count from the first placement after this point.
        window->getUserAreas = [] { return juce::Array<R> { screenArea }; };
        window->getMainUserArea = [] { return screenArea; };
    }

    void TearDown() override
    {
        // The window goes while the tree it listens to still exists. The pumping afterwards lets
        // pending messages run out before the next test begins.
        window.reset();
        pumpMessages (20);
    }

    // Reads the user's record, not the tree, to show what has been stored for the user.
    juce::var userValue (const juce::Identifier& key) const
    {
        return getCurrentUserRecordOf (state)->getProperty (key);
    }

    // Takes record 0, matching the CurrentUser of 0 from SetUp. The pointer still belongs to the
    // tree's list, so callers must not keep it beyond the tree.
    static juce::DynamicObject* getCurrentUserRecordOf (const juce::ValueTree& tree)
    {
        return tree.getProperty (Keys::UserArray).getArray()->getReference (0).getDynamicObject();
    }

    // Declared before the window, so that it is destroyed after it.
    juce::ValueTree state { Keys::root };
    std::unique_ptr<EdgePanelWindow> window;
};
} // namespace

TEST_F (EdgePanelTest, ButtonsSitWhereTheEdgeWantsThem)
{
    struct Case
    {
        int edge;
        int width, height;
        juce::Point<int> locks, plus;
    };

    auto& panel = window->getPanel();
    // Positions are relative to the panel. The last two rows use panels shorter than 250, which
    // have places of their own: on the 150 wide one the plus button moves from x 165 to 151 while
    // the locks stay at 130.
    for (const auto& c : { Case { 0, 250, 50, { 130, 0 }, { 165, 0 } }, Case { 2, 250, 50, { 130, 0 }, { 165, 0 } },
                           Case { 1, 50, 250, { 0, 72 }, { 0, 38 } }, Case { 3, 50, 250, { 0, 72 }, { 0, 38 } },
                           Case { 0, 150, 50, { 130, 0 }, { 151, 0 } }, Case { 3, 50, 160, { 0, 11 }, { 0, 12 } } })
    {
        panel.setEdge (c.edge);
        panel.setSize (c.width, c.height);
        // setSize does not call resized when the size stays the same, as between the first two
        // rows, where just the edge changes. The direct call makes sure the layout is done for the
        // new edge.
        panel.resized();
        EXPECT_EQ (panel.openLockButton.getPosition(), c.locks) << c.edge << " " << c.width << "x" << c.height;
        // Both locks take the same place, because one replaces the other when the panel is locked
        // or unlocked.
        EXPECT_EQ (panel.closedLockButton.getPosition(), c.locks) << c.edge;
        EXPECT_EQ (panel.plusButton.getPosition(), c.plus) << c.edge << " " << c.width << "x" << c.height;
        EXPECT_EQ (panel.plusButton.getWidth(), 48);
        EXPECT_EQ (panel.plusButton.getHeight(), 48);
    }

    // The comparison is exact, so the trailing space is part of the ID.
    EXPECT_EQ (panel.plusButton.getComponentID(), "plusButton ");
}

TEST_F (EdgePanelTest, OnlyADoubleClickPressesAPanelButton)
{
    int clicks = 0;
    EdgePanelComponent::PanelButton button ("openLockButton");
    button.setBounds (0, 0, 48, 48);
    // The counter is captured by reference and declared before the button, so it outlives the
    // callback.
    button.onClick = [&clicks] { ++clicks; };

    // The last argument is the number of clicks in the event. A single press and release must not
    // reach onClick.
    button.mouseDown (mouseEventOn (button, { 10.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier, 1));
    button.mouseUp (mouseEventOn (button, { 10.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier, 1));
    // A click might be delivered through the message queue, so the queue runs before the count is
    // read; otherwise a late click would pass for none.
    pumpMessages (50);
    EXPECT_EQ (clicks, 0);

    button.mouseDown (mouseEventOn (button, { 10.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier, 2));
    button.mouseUp (mouseEventOn (button, { 10.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier, 2));
    pumpMessages (50);
    // The whole double click counts once, not once per press.
    EXPECT_EQ (clicks, 1);
}

TEST_F (EdgePanelTest, TheButtonsLockUnlockAndGoBack)
{
    auto& panel = window->getPanel();
    // Calls the callback directly, leaving out the double click that the test before covers. The
    // lock is kept as TEMP_Parked in the tree; while it is set the plus button is disabled and has
    // no tooltip, and the window cannot be dragged.
    panel.openLockButton.onClick();
    EXPECT_TRUE ((bool) state.getProperty (Keys::TEMP_Parked));
    EXPECT_TRUE (panel.closedLockButton.isVisible());
    EXPECT_FALSE (panel.openLockButton.isVisible());
    EXPECT_FALSE (panel.plusButton.isEnabled());
    EXPECT_TRUE (panel.plusButton.getTooltip().isEmpty());
    EXPECT_FALSE (window->isDraggable());

    panel.closedLockButton.onClick();
    EXPECT_FALSE ((bool) state.getProperty (Keys::TEMP_Parked));
    EXPECT_TRUE (panel.openLockButton.isVisible());
    EXPECT_FALSE (panel.closedLockButton.isVisible());
    EXPECT_TRUE (panel.plusButton.isEnabled());
    EXPECT_EQ (panel.plusButton.getTooltip(), "Double click to return to the previous screen");
    EXPECT_TRUE (window->isDraggable());

    // Away from the Sonar screen the plus button brings the main window back.
    state.setProperty (Keys::Visible, false, nullptr);
    // ViewState is still homeView from SetUp, so this takes the branch for other screens.
    panel.plusButton.onClick();
    EXPECT_TRUE ((bool) state.getProperty (Keys::Visible));
}

TEST_F (EdgePanelTest, ShownOnlyWithTheSonarScreenAndTheSetting)
{
    EXPECT_FALSE (window->isVisible());
    EXPECT_FALSE (window->isOnDesktop()) << "a hidden panel keeps no native window";
    state.setProperty (Keys::ViewState, (int) sonarView, nullptr);
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isOnDesktop());

    // The setting takes effect with the next change of screen.
    state.setProperty (Keys::EdgePanelShow, false, nullptr);
    EXPECT_TRUE (window->isVisible());
    state.setProperty (Keys::ViewState, (int) homeView, nullptr);
    EXPECT_FALSE (window->isVisible());
    EXPECT_FALSE (window->isOnDesktop());
    state.setProperty (Keys::ViewState, (int) sonarView, nullptr);
    EXPECT_FALSE (window->isVisible());
    state.setProperty (Keys::EdgePanelShow, true, nullptr);
    EXPECT_FALSE (window->isVisible());
    // Turning the setting on has no effect by itself, and setting ViewState to the value it
    // already has would notify nobody. The test therefore goes to another screen and back to get a
    // real change.
    state.setProperty (Keys::ViewState, (int) homeView, nullptr);
    state.setProperty (Keys::ViewState, (int) sonarView, nullptr);
    EXPECT_TRUE (window->isVisible());
}

TEST_F (EdgePanelTest, ColourAndEdgeOutsideTheirRangesChangeNothing)
{
    auto& panel = window->getPanel();

    struct Case
    {
        int colour;
        bool changes;
    };
    // The rows build on each other. The colour starts at 8, and each valid row differs from the
    // one in force, so a new background is due. 10 and -1 leave 9 in place, and the final 1 shows
    // that valid colours still work after rejected ones.
    for (const auto& c : { Case { 3, true }, Case { 0, true }, Case { 9, true }, Case { 10, false },
                           Case { -1, false }, Case { 1, true } })
    {
        const auto* before = panel.getBackground();
        state.setProperty (Keys::EdgePanelColor, c.colour, nullptr);
        EXPECT_EQ (panel.getBackground() != before, c.changes) << c.colour;
    }

    struct EdgeCase
    {
        int value;
        int edge;
        R bounds;
    };
    // An edge outside 0 to 3 keeps the one before: 7 stays on the right, -2 at the bottom. With
    // inset 10 on a 1920 x 1080 screen the right edge gives x 1920 - 50 + 10 = 1880 and the bottom
    // y 1080 - 50 + 10 = 1040.
    for (const auto& c : { EdgeCase { 3, 3, { -10, 154, 50, 250 } }, EdgeCase { 1, 1, { 1880, 154, 50, 250 } },
                           EdgeCase { 7, 1, { 1880, 154, 50, 250 } }, EdgeCase { 2, 2, { 835, 1040, 250, 50 } },
                           EdgeCase { -2, 2, { 835, 1040, 250, 50 } }, EdgeCase { 0, 0, { 835, -10, 250, 50 } } })
    {
        state.setProperty (Keys::EdgePanelLocation, c.value, nullptr);
        EXPECT_EQ (window->getEdge(), c.edge) << c.value;
        EXPECT_EQ (panel.getEdge(), c.edge) << c.value;
        EXPECT_EQ (window->getBounds(), c.bounds) << c.value;
        // The looks of the buttons are singletons that hold the edge themselves, so they have to
        // be told of each change along with the panel.
        EXPECT_EQ (getEdgePanelPlusButtonLNF()->getEdge(), c.edge) << c.value;
        EXPECT_EQ (getEdgePanelClosedLockButtonLNF()->getEdge(), c.edge) << c.value;
    }

    // An anchor written by the settings page moves the panel and reaches the record.
    state.setProperty (Keys::EdgePanelTopX, 400, nullptr);
    EXPECT_EQ (window->getBounds(), R (400, -10, 250, 50));
    EXPECT_EQ ((int) userValue (Keys::edge_panel_top_x), 400);

    // Flush against a display above: no inset.
    state.setProperty (Keys::PanelDisplayEdgeIsCommon, true, nullptr);
    // Moves y from 0 to 1 because an equal value would send no change. With the inset the panel
    // would land at y -9; without it, it lands on the anchor.
    state.setProperty (Keys::EdgePanelTopY, 1, nullptr);
    EXPECT_EQ (window->getBounds(), R (400, 1, 250, 50));
}

TEST_F (EdgePanelTest, ASnapStoresTheDropAndAHideStoresItToo)
{
    state.setProperty (Keys::ViewState, (int) sonarView, nullptr);
    // The drop is 8 from the left edge and 500 from the top, so the left edge wins and y 500 is
    // kept.
    window->snapTo ({ 8, 500 });

    EXPECT_EQ (window->getEdge(), 3);
    EXPECT_EQ (window->getBounds(), R (-10, 500, 50, 250));
    EXPECT_FALSE ((bool) state.getProperty (Keys::PanelDisplayEdgeIsCommon));

    // Stored at once, in the tree and the user's record: a quit now keeps it.
    EXPECT_EQ ((int) state.getProperty (Keys::EdgePanelLocation), 3);
    EXPECT_EQ ((int) state.getProperty (Keys::EdgePanelLeftY), 500);
    EXPECT_EQ ((int) userValue (Keys::edge_panel_location), 3);
    EXPECT_EQ ((int) userValue (Keys::edge_panel_left_y), 500);
    // The drop sets the anchors of all four edges, not just the chosen one: its x of 8 goes to top
    // and bottom, its y of 500 to left and right.
    EXPECT_EQ ((int) userValue (Keys::edge_panel_top_x), 8);
    EXPECT_EQ ((int) state.getProperty (Keys::EdgePanelBottomX), 8);
    EXPECT_EQ ((int) state.getProperty (Keys::EdgePanelRightY), 500);

    // Leaving the Sonar screen stores what is shown, also over a changed tree.
    state.setProperty (Keys::EdgePanelLeftY, 600, nullptr);
    // Overwrites the record alone, bypassing the tree. The 600 found after leaving can then come
    // from the write on hiding and from nowhere else.
    getCurrentUserRecordOf (state)->setProperty (Keys::edge_panel_left_y, 1);
    state.setProperty (Keys::ViewState, (int) homeView, nullptr);
    EXPECT_EQ ((int) userValue (Keys::edge_panel_left_y), 600);

    // Destroying the window writes nothing.
    state.setProperty (Keys::EdgePanelTopX, 10, nullptr);
    getCurrentUserRecordOf (state)->setProperty (Keys::edge_panel_top_x, 77);
    // Shows the window again so that it is destroyed while visible, when a hide would have had
    // something to store. The 77 surviving shows that neither the showing nor the destructor
    // writes the anchors.
    state.setProperty (Keys::ViewState, (int) sonarView, nullptr);
    window.reset();
    EXPECT_EQ ((int) userValue (Keys::edge_panel_top_x), 77);
}

TEST_F (EdgePanelTest, ParkedOrUnmovedMouseUpsDoNotSnap)
{
    state.setProperty (Keys::ViewState, (int) sonarView, nullptr);
    const auto before = window->getBounds();

    const auto at = juce::Point<float> (20.0f, 20.0f);
    window->mouseDown (mouseEventOn (*window, at, juce::ModifierKeys::leftButtonModifier, 1));
    // Released where it was pressed, so the press counts as a click and not as a drag.
    window->mouseUp (mouseEventOn (*window, at, juce::ModifierKeys::leftButtonModifier, 1));
    EXPECT_EQ (window->getBounds(), before);

    state.setProperty (Keys::TEMP_Parked, true, nullptr);
    window->mouseDown (mouseEventOn (*window, at, juce::ModifierKeys::leftButtonModifier, 1));
    // Released 300 pixels away in both directions, which would be a drag if the panel were not
    // parked.
    window->mouseUp (mouseEventOn (*window, at + juce::Point<float> (300.0f, 300.0f), juce::ModifierKeys::leftButtonModifier, 1));
    EXPECT_EQ (window->getBounds(), before);
}

TEST_F (EdgePanelTest, ContactSheetOfTheTenColoursOnFourEdges)
{
    juce::StringArray pictures;
    auto& panel = window->getPanel();

    for (int colour = 0; colour < 10; ++colour)
        for (int edge = 0; edge < 4; ++edge)
        {
            state.setProperty (Keys::EdgePanelColor, colour, nullptr);
            state.setProperty (Keys::EdgePanelLocation, edge, nullptr);

            // Over a mid-grey desktop, as a player sees it with a compositor.
            const auto size = panel.getLocalBounds();
            // Leaves a margin of 10 pixels on each side of the panel, so that the grey shows
            // around its outline.
            juce::Image image (juce::Image::ARGB, size.getWidth() + 20, size.getHeight() + 20, true);
            {
                // The inner block ends the Graphics, and with it the drawing, before the image is
                // written out.
                juce::Graphics g (image);
                g.fillAll (juce::Colour (0xff6d7b86));
                g.drawImageAt (panel.createComponentSnapshot (size, true, 1.0f), 10, 10);
            }

            const auto file = getArtifactFolder().getChildFile ("edge-panel-" + juce::String (colour) + "-edge-"
                                                                 + juce::String (edge) + ".png");
            // A FileOutputStream appends to an existing file, so a picture from an earlier run has
            // to go first.
            file.deleteFile();
            juce::FileOutputStream out (file);
            ASSERT_TRUE (out.openedOk());
            juce::PNGImageFormat().writeImageToStream (image, out);
            pictures.add (file.getFullPathName());

            // The body is drawn in the set's colour, translucent: over the
            // dark backing where no compositing manager runs.
            const auto translucent = getEdgePanelBodyColour (colour, edge).withAlpha (0.7f);
            // Laid over the opaque backing the expected colour becomes opaque itself, so the alpha
            // check below tells the two cases apart.
            const auto body = WindowShapes::canUseTransparency()
                                  ? translucent
                                  : juce::Colour (0xff1a1a1a).overlaidWith (translucent);
            const auto middle = panel.getBackgroundArea().getCentre().toInt();
            // A point on the bare body, clear of the buttons. On top and bottom they start at x
            // 130, well past 40; on the sides the lock ends at y 72 + 48 = 120, well before 220.
            const auto inside = edge == 0 || edge == 2 ? juce::Point<int> (40, middle.y)
                                                       : juce::Point<int> (middle.x, 220);
            // Takes a fresh snapshot, since the image above is already blended with the grey and
            // has lost the panel's own alpha. The tolerance of 3 leaves room for rounding.
            const auto seen = panel.createComponentSnapshot (size, true, 1.0f).getPixelAt (inside.x, inside.y);
            EXPECT_NEAR (seen.getAlpha(), body.getAlpha(), 3) << colour << " " << edge;
            EXPECT_NEAR (seen.getRed(), body.getRed(), 3) << colour << " " << edge;
            EXPECT_NEAR (seen.getBlue(), body.getBlue(), 3) << colour << " " << edge;
        }

    EXPECT_EQ (writeContactSheet (pictures, 8, "280x280+4+4", "edge-panel-contact-sheet.png"), juce::String());
}

} // namespace ambiro::test
