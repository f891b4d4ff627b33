/*
 * Drives two notification ribbons through the property tree they listen to and checks the outcome
 * on their child components, their pixels and the tree itself. A write on the message thread
 * reaches a ribbon inside the setProperty call, so most checks follow the write directly. Button
 * clicks and writes from a worker arrive later, so those tests pump the message loop before
 * checking. A ribbon is given the tree, then registered as listener; priming picks up values
 * written before that. ValueTree reports no change when a value is equal to the old one, so
 * repeating a value needs the key removed first.
 */
#include "core/StateKeys.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/toolkit/PixelChecks.h"
#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/NotificationRibbons.h"

#include <gtest/gtest.h>

#include <thread>

namespace ambiro
{
namespace Keys = StateKeys;
using namespace test;

namespace
{
// The tree is declared before the ribbon and therefore outlives it, since members are destroyed in
// reverse order.
struct InternalRibbon : ::testing::Test
{
    InternalRibbon()
    {
        // Copying a ValueTree copies a handle to the same data, so what the ribbon writes here is
        // what the tests read from their own tree.
        ribbon.tree = tree;
        tree.addListener (&ribbon);
        ribbon.primeFromTree();
        ribbon.setBounds (0, 0, 600, 40);
    }

    // Keeps the shared look objects of one test from reaching the next.
    ~InternalRibbon() override { LookAndFeelSingletons::destroyAll(); }

    void set (const juce::Identifier& key, const juce::var& value) { tree.setProperty (key, value, nullptr); }

    juce::ValueTree tree { Keys::root };
    NotificationRibbonInternal ribbon { "notificationRibbonInternal" };
};
} // namespace

TEST_F (InternalRibbon, ColourTextsFollowTheHexRule)
{
    auto& look = ribbon.getRibbonLookAndFeel();

    const std::pair<const char*, juce::uint32> cases[] {
        { "#F7B00B", 0xfff7b00b },                       // "#" and six digits: opaque
        { "F7B00B", 0xfff7b00b },                        // six digits without "#": opaque too
        { "#00F7B00B", 0x00f7b00b },                     // eight digits keep their alpha
        { "#80FFFFFF", 0x80ffffff }, { "", 0xff000000 }, // nothing: opaque black
    };

    // One text goes through four colour keys but is checked on five fields, because the button
    // text key also sets the outline. The look keeps the parsed alpha, so "#00F7B00B" stays
    // 0x00f7b00b here even though the ribbon paints it opaque.
    for (const auto& [text, argb] : cases)
    {
        set (Keys::TEMP_internalRibbonColor, text);
        set (Keys::TEMP_internalRibbonButtonColor, text);
        set (Keys::TEMP_internalRibbonButtonTextColor, text);
        set (Keys::TEMP_internalRibbonHeaderTextColor, text);
        EXPECT_EQ (look.backgroundColour.getARGB(), argb) << text;
        EXPECT_EQ (look.buttonFillColour.getARGB(), argb) << text;
        EXPECT_EQ (look.buttonTextColour.getARGB(), argb) << text;
        EXPECT_EQ (look.buttonOutlineColour.getARGB(), argb) << text; // set together with the text
        EXPECT_EQ (look.headerTextColour.getARGB(), argb) << text;
    }
}

TEST_F (InternalRibbon, ButtonTextGoesToTheButtonShownThen)
{
    struct Case
    {
        bool url, changeView;
        const char* urlText;
        const char* changeViewText;
    };

    const Case cases[] {
        { true, false, "Text", "" },
        { false, true, "", "Text" },
        { true, true, "Text", "" }, // the URL button wins
        { false, false, "", "" },   // dropped
    };

    for (const auto& c : cases)
    {
        // Clears what the previous case left, so a text found below can only come from this case's
        // write.
        ribbon.urlButton.setButtonText ({});
        ribbon.changeViewStateButton.setButtonText ({});
        set (Keys::TEMP_internalRibbonShowURLButton, c.url);
        set (Keys::TEMP_internalRibbonShowChangeViewStateButton, c.changeView);
        // The text comes after both show flags because it goes to whichever button is visible at
        // the moment it is written.
        set (Keys::TEMP_internalRibbonButtonText, "Text");
        EXPECT_EQ (ribbon.urlButton.getButtonText(), c.urlText);
        EXPECT_EQ (ribbon.changeViewStateButton.getButtonText(), c.changeViewText);
        // Without the removal the next case would write an equal "Text", ValueTree would report no
        // change, and the ribbon would never see it.
        tree.removeProperty (Keys::TEMP_internalRibbonButtonText, nullptr);
    }

    // A text dropped while no button showed stays dropped when one shows later.
    set (Keys::TEMP_internalRibbonShowURLButton, false);
    set (Keys::TEMP_internalRibbonShowChangeViewStateButton, false);
    set (Keys::TEMP_internalRibbonButtonText, "Later");
    // The tree still holds "Later" at this point, but showing the button does not read it again.
    // Writers must therefore set the show flag before the text.
    set (Keys::TEMP_internalRibbonShowURLButton, true);
    EXPECT_TRUE (ribbon.urlButton.isVisible());
    EXPECT_EQ (ribbon.urlButton.getButtonText(), "");
}

TEST_F (InternalRibbon, ChangeViewButtonReplacesTheLabelAndShowKeyKeepsTheContent)
{
    set (Keys::TEMP_internalRibbonHeaderText, "Updating Profile");
    // The show key governs the ribbon as a whole, while the button flags decide which child is
    // seen inside it.
    set (Keys::TEMP_internalRibbonShow, true);
    EXPECT_TRUE (ribbon.isVisible());
    EXPECT_TRUE (ribbon.ribbonLabel.isVisible());

    set (Keys::TEMP_internalRibbonShowChangeViewStateButton, true);
    EXPECT_TRUE (ribbon.changeViewStateButton.isVisible());
    EXPECT_FALSE (ribbon.ribbonLabel.isVisible());

    set (Keys::TEMP_internalRibbonShowChangeViewStateButton, false);
    EXPECT_TRUE (ribbon.ribbonLabel.isVisible());

    set (Keys::TEMP_internalRibbonShow, false);
    EXPECT_FALSE (ribbon.isVisible());
    // Nothing writes the header text again after the ribbon was hidden, so finding it below proves
    // that hiding kept the content.
    set (Keys::TEMP_internalRibbonShow, true);
    EXPECT_TRUE (ribbon.isVisible());
    EXPECT_EQ (ribbon.ribbonLabel.getText(), "Updating Profile");

    // The close button only clears the show key.
    set (Keys::TEMP_internalRibbonDismissable, true);
    // triggerClick only posts the click, so the handler runs while messages are pumped and not
    // inside this call.
    ribbon.closeButton.triggerClick();
    pumpMessages (50);
    EXPECT_FALSE ((bool) tree[Keys::TEMP_internalRibbonShow]);
    EXPECT_EQ (ribbon.ribbonLabel.getText(), "Updating Profile");
}

TEST_F (InternalRibbon, LayoutTable)
{
    // 600 x 40, close column 25, icon 20, URL button 20 wide with 20 to its right.
    set (Keys::TEMP_internalRibbonDismissable, true);
    set (Keys::TEMP_internalRibbonAlertIconShow, true);
    set (Keys::TEMP_internalRibbonShowURLButton, true);
    // The close column covers x 575 to 600. A 10-pixel button centred in it starts at 575 + 7 =
    // 582, and at (40 - 10) / 2 = 15 from the top.
    EXPECT_EQ (ribbon.closeButton.getBounds(), juce::Rectangle<int> (582, 15, 10, 10));
    // The right edge is 535 + 20 = 555, which is 20 short of the close column at 575. Three pixels
    // stay free above and below: 40 - 6 = 34.
    EXPECT_EQ (ribbon.urlButton.getBounds(), juce::Rectangle<int> (535, 3, 20, 34));

    // Without the close column and the icon the button moves right by 25 + 20.
    set (Keys::TEMP_internalRibbonDismissable, false);
    set (Keys::TEMP_internalRibbonAlertIconShow, false);
    EXPECT_FALSE (ribbon.closeButton.isVisible());
    // The right edge is now 580, again 20 short of the free end, which has moved from 575 to 600.
    EXPECT_EQ (ribbon.urlButton.getBounds(), juce::Rectangle<int> (560, 3, 20, 34));

    // The label is as wide as its text, centred in the room left.
    set (Keys::TEMP_internalRibbonShowURLButton, false);
    // This value is the margin kept at both ends and not a width: 50 on each side of 600 leaves
    // 500 for the label.
    set (Keys::TEMP_internalRibbonHeaderTextWidth, 50);
    set (Keys::TEMP_internalRibbonHeaderText, "No audio detected");
    const auto label = ribbon.ribbonLabel.getBounds();
    const auto text = (int) std::ceil (
        ribbon.getRibbonLookAndFeel().getLabelFont (ribbon.ribbonLabel).getStringWidthFloat ("No audio detected"));
    // The label's own border is added to the rounded-up text width, otherwise the text would not
    // fit on one line.
    EXPECT_EQ (label.getWidth(), text + ribbon.ribbonLabel.getBorderSize().getLeftAndRight());
    EXPECT_NEAR (label.getCentreX(), 300, 1);
    EXPECT_EQ (label.getHeight(), 40);

    // A text wider than the room keeps the margin from both ends (and wraps).
    set (Keys::TEMP_internalRibbonHeaderText, juce::String::repeatedString ("No audio detected. ", 8));
    EXPECT_EQ (ribbon.ribbonLabel.getBounds(), juce::Rectangle<int> (50, 0, 500, 40));

    // The URL button is as wide as its text needs.
    set (Keys::TEMP_internalRibbonShowURLButton, true);
    // Written after the show flag, since a text arriving while no button shows is dropped.
    set (Keys::TEMP_internalRibbonButtonText, "Learn How");
    const auto needed = (int) std::ceil (
        ribbon.getRibbonLookAndFeel().getTextButtonFont (ribbon.urlButton, 20).getStringWidthFloat ("Learn How"));
    // The padding is 24 in total, and the button grows to the left: its right edge stays at 580 as
    // it was with an empty text.
    EXPECT_EQ (ribbon.urlButton.getWidth(), needed + 24);
    EXPECT_EQ (ribbon.urlButton.getRight(), 580);

    // A 5-pixel ribbon has no room for buttons: bar height 0.
    set (Keys::TEMP_internalRibbonShowURLButton, true);
    ribbon.setSize (600, 5);
    // The 3-pixel margins above and below would leave 5 - 6 = -1, so the height must stop at 0 and
    // not turn negative.
    EXPECT_EQ (ribbon.urlButton.getHeight(), 0);
}

TEST_F (InternalRibbon, OpacityReplacesTheColoursAlpha)
{
    // The alpha of 00 would make the ribbon invisible if it were used. The internal ribbon is
    // expected to paint the same colour at full opacity.
    set (Keys::TEMP_internalRibbonColor, "#00F7B00B");
    const auto image = ribbon.createComponentSnapshot (ribbon.getLocalBounds(), false);
    EXPECT_EQ (image.getPixelAt (300, 3).getARGB(), 0xfff7b00b);

    // The other ribbon class gets the same colour text through its own key but honours the alpha,
    // so its background stays fully transparent.
    NotificationRibbon home ("notificationRibbon");
    home.tree = tree;
    tree.addListener (&home);
    home.setBounds (0, 0, 600, 40);
    set (Keys::TEMP_ribbonColor, "#00F7B00B");
    const auto homeImage = home.createComponentSnapshot (home.getLocalBounds(), false);
    EXPECT_EQ (homeImage.getPixelAt (3, 3).getAlpha(), 0);
}

TEST_F (InternalRibbon, WritesFromAnotherThreadArriveOnTheMessageThread)
{
    set (Keys::TEMP_internalRibbonHeaderText, "before");
    std::thread worker ([this] { tree.setProperty (Keys::TEMP_internalRibbonHeaderText, "from a worker", nullptr); });
    // Joining before pumping means the write is finished while the message thread has handled
    // nothing yet, which makes the next check reliable.
    worker.join();

    EXPECT_EQ (ribbon.ribbonLabel.getText(), "before"); // not touched off the message thread
    // The listener is called on the worker, so the ribbon has to hand the update over, and the
    // label changes only once messages run.
    EXPECT_TRUE (pumpMessagesUntil ([this] { return ribbon.ribbonLabel.getText() == "from a worker"; }, 2000));
}

// Uses a ribbon 200 wide with a text too long for it. Nothing is primed, because the tree is empty
// when the listener is added and the later writes reach the ribbon as changes.
TEST (HomeRibbon, WideTextsStartLeftOfTheEdgeAndKeepTheButtonWhole)
{
    juce::ValueTree tree (Keys::root);
    NotificationRibbon ribbon ("notificationRibbon");
    ribbon.tree = tree;
    tree.addListener (&ribbon);
    ribbon.setBounds (0, 0, 200, 30);

    tree.setProperty (Keys::TEMP_ribbonButtonText, "Update now", nullptr);
    tree.setProperty (Keys::TEMP_ribbonHeaderText, "A new version of Ambiro is ready to install", nullptr);

    auto& look = ribbon.getRibbonLookAndFeel();
    const auto buttonWidth
        = (int) std::ceil (look.getTextButtonFont (ribbon.actionButton, 20).getStringWidthFloat ("Update now")) + 20;

    EXPECT_LT (ribbon.iconX, 0.0f); // the group starts left of the ribbon's edge
    // The button keeps its full text width plus 20 even though the content does not fit, so it is
    // the group that moves and not the button that shrinks.
    EXPECT_EQ (ribbon.actionButton.getWidth(), buttonWidth);
    EXPECT_EQ (ribbon.actionButton.getHeight(), 20);
    // Same 25-pixel column as in the internal ribbon: 200 - 25 + 7 = 182, and (30 - 10) / 2 = 10
    // from the top.
    EXPECT_EQ (ribbon.closeButton.getBounds(), juce::Rectangle<int> (182, 10, 10, 10));

    // Its close button clears its own show key.
    tree.setProperty (Keys::TEMP_ribbonShow, true, nullptr);
    ribbon.closeButton.triggerClick();
    pumpMessages (50);
    EXPECT_FALSE ((bool) tree[Keys::TEMP_ribbonShow]);
    EXPECT_FALSE (ribbon.isVisible());
}

TEST (HomeRibbon, ActionButtonOpensTheUpdatePageAndHides)
{
    juce::ValueTree tree (Keys::root);
    tree.setProperty (Keys::ViewState, 1, nullptr);
    tree.setProperty (Keys::TEMP_ribbonShow, true, nullptr);

    NotificationRibbon ribbon ("notificationRibbon");
    ribbon.tree = tree;
    tree.addListener (&ribbon);
    // The show key was written before the listener was added, so without priming the ribbon would
    // not know of it.
    ribbon.primeFromTree();
    EXPECT_TRUE (ribbon.isVisible());

    ribbon.actionButton.triggerClick();
    // The wait ends as soon as the view changes and nothing is pumped afterwards. The previous
    // view and the cleared show key must therefore be in the tree by then.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return (int) tree[Keys::ViewState] == 16; }));
    EXPECT_EQ ((int) tree[Keys::PrevViewState], 1);
    EXPECT_FALSE ((bool) tree[Keys::TEMP_ribbonShow]);
}

} // namespace ambiro
