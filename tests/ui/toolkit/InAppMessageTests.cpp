/*
 * Tests the in-app message panel: how it stacks its texts and button, how new texts replace old
 * ones, what its border paints, and when its close button shows and takes clicks. The fixture lays
 * out one 300 x 240 panel, and each test reads the children's bounds and state or paints the
 * panel. Pointer moves are made by calling the mouse handlers directly with built events, so no
 * real mouse is involved.
 */
#include "tests/support/MouseEvents.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/toolkit/LookTestSupport.h"
#include "ui/toolkit/InAppMessageComponent.h"

#include <gtest/gtest.h>

namespace ambiro
{
using namespace test;

namespace
{
// The position is relative to source, so the same spot has different numbers on the panel and on
// its close button.
juce::MouseEvent pointerAt (juce::Component& source, juce::Point<float> position)
{
    return mouseEventOn (source, position, {}, 0);
}

struct Panel : ::testing::Test
{
    Panel()
    {
        panel.setBounds (0, 0, 300, 240);
        // An inset of 10 on each side: 300 - 20 = 280 and 240 - 20 = 220.
        panel.contentArea = { 10, 10, 280, 220 };
        panel.closeButton.setBounds (270, 12, 16, 16);
        panel.setTopText ("Half price on the studio pack");
        panel.setPromoCode ("SAVE50");
        panel.setButtonText ("Get it");
        // The content area and texts were set after setBounds, so the layout has to be run again
        // to take them in.
        panel.resized();
    }

    InAppMessageComponent panel { "inAppMessageComponent" };
};
} // namespace

TEST_F (Panel, StacksTextsAndButtonInTheContentArea)
{
    const auto top = panel.messageEditorTop.getBounds();
    const auto promo = panel.promoCodeEditor.getBounds();
    const auto button = panel.button.getBounds();

    // Content top 10 plus a margin of 5. The left edge below is 10 + (280 - 272) / 2 = 14.
    EXPECT_EQ (top.getY(), 15) << "item margin above the headline";
    EXPECT_EQ (top.getWidth(), 272);
    EXPECT_EQ (top.getX(), 14) << "centred";
    EXPECT_GE (top.getHeight(), panel.messageEditorTop.getTextHeight());
    EXPECT_EQ (promo.getY(), top.getBottom());
    // The 1 is the gap under the code, where a bottom text would start, and the 5 is the margin
    // above the button.
    EXPECT_EQ (button.getY(), promo.getBottom() + 1 + 5) << "with no bottom text the button follows the code";
    EXPECT_EQ (button.getWidth(), 270);
    EXPECT_GE (button.getHeight(), 20);
    EXPECT_FALSE (panel.messageEditorBottom.isVisible());
    EXPECT_EQ (panel.closeButton.getBounds(), juce::Rectangle<int> (270, 12, 16, 16)) << "left where the owner put it";

    panel.setBottomText ("Until Sunday");
    panel.resized();
    const auto bottom = panel.messageEditorBottom.getBounds();
    EXPECT_TRUE (panel.messageEditorBottom.isVisible());
    EXPECT_EQ (bottom.getY(), promo.getBottom() + 1);
    EXPECT_EQ (panel.button.getY(), bottom.getBottom() + 5) << "with a bottom text the button follows it";
}

TEST_F (Panel, NewTextsReplaceTheOldOnes)
{
    panel.setTopText ("Another offer");
    panel.setPromoCode ("NEW10");
    EXPECT_EQ (panel.messageEditorTop.getText(), "Another offer");
    EXPECT_EQ (panel.promoCodeEditor.getText(), "NEW10");
    EXPECT_TRUE (panel.messageEditorTop.isReadOnly());

    // Set to true beforehand so that the EXPECT_FALSE cannot pass on an untouched value.
    bool self = true, children = true;
    panel.messageEditorTop.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    panel.promoCodeEditor.getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self) << "the code keeps its clicks, to be copied";
}

TEST_F (Panel, OnepixelBorderRingAroundTheBackground)
{
    panel.borderColour = juce::Colours::orange;
    panel.backgroundColour = juce::Colours::black;
    panel.button.setVisible (false);
    const auto image = paintComponent (panel);
    // Row 10 is the content area's first row and must be border; row 11 must already be
    // background, so the ring is one pixel thick. The point (5, 5) lies outside the content area
    // and stays transparent.
    EXPECT_EQ (image.getPixelAt (150, 10), juce::Colour (juce::Colours::orange));
    EXPECT_EQ (image.getPixelAt (150, 11), juce::Colour (juce::Colours::black));
    EXPECT_EQ (image.getPixelAt (5, 5).getAlpha(), 0);
}

TEST_F (Panel, CloseButtonFadesInWhileThePointerIsOver)
{
    EXPECT_EQ (panel.closeButton.getAlpha(), 0.0f);
    bool self = true, children = true;
    panel.closeButton.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);

    panel.mouseEnter (pointerAt (panel, { 50, 50 }));
    EXPECT_TRUE (panel.closeButton.isVisible());
    // The fade advances with the message loop, so messages are pumped until it is complete, for at
    // most 2 seconds.
    pumpMessagesUntil ([this] { return panel.closeButton.getAlpha() >= 1.0f; }, 2000);
    EXPECT_EQ (panel.closeButton.getAlpha(), 1.0f);
    panel.closeButton.getInterceptsMouseClicks (self, children);
    EXPECT_TRUE (self);

    // Moving onto the close button: the panel's exit comes with the pointer still inside it.
    panel.mouseExit (pointerAt (panel, { 275, 15 }));
    EXPECT_TRUE (panel.closeButton.isVisible());
    panel.mouseEnter (pointerAt (panel.closeButton, { 2, 2 }));
    // On the button at (270, 12), the point (-20, 30) is (250, 42) on the panel, which is still
    // inside.
    panel.mouseExit (pointerAt (panel.closeButton, { -20, 30 }));
    EXPECT_TRUE (panel.closeButton.isVisible()) << "back onto the panel from its button";

    panel.mouseExit (pointerAt (panel, { 350, 300 }));
    // Checked without pumping messages: the button has to count as hidden at once, not when a fade
    // ends.
    EXPECT_FALSE (panel.closeButton.isVisible()) << "leaving the panel fades it out";
    panel.closeButton.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
}

} // namespace ambiro
