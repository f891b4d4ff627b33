#include "core/Commands.h"
#include "core/StateKeys.h"
#include "tests/support/MouseEvents.h"
#include "tests/support/TestEnvironment.h"
#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/ViewBase.h"

#include <gtest/gtest.h>

namespace ambiro
{
namespace Keys = StateKeys;
using namespace test;

namespace
{
struct PlainView final : ViewBase
{
    using ViewBase::ViewBase;
    void updateLocalisedTexts() override { ++textUpdates; }
    juce::Rectangle<int> getPreferredBounds() const override { return { 620, 617 }; }
    int textUpdates = 0;
};

/** Stands in for the main window: records what reaches it. */
struct RecordingWindow final : juce::DocumentWindow
{
    // No title bar buttons of its own and not added to the desktop, so the close and minimise
    // counts can come only from the view's buttons.
    RecordingWindow() : juce::DocumentWindow ("w", juce::Colours::black, 0, false) { }
    void closeButtonPressed() override { ++closes; }
    void minimiseButtonPressed() override { ++minimises; }
    void mouseDown (const juce::MouseEvent&) override { ++presses; }
    int closes = 0, minimises = 0, presses = 0;
};

struct SonarCommandTarget final : juce::ApplicationCommandTarget
{
    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nullptr; }
    void getAllCommands (juce::Array<juce::CommandID>& ids) override { ids.add (CommandIds::ToggleSonar); }
    void getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& info) override
    {
        info.setInfo ("ToggleSonar", "", "Test", 0);
        info.commandID = id;
    }
    bool perform (const InvocationInfo& info) override
    {
        toggles += info.commandID == CommandIds::ToggleSonar ? 1 : 0;
        return true;
    }
    int toggles = 0;
};

struct ViewBaseTest : ::testing::Test
{
    // Runs after the test body, when the views made there are gone, so no component is left
    // pointing at a destroyed look.
    ~ViewBaseTest() override { LookAndFeelSingletons::destroyAll(); }
    juce::ValueTree tree { Keys::root };
};
} // namespace

TEST_F (ViewBaseTest, TitleBarButtonsSitInTheTopRightCorner)
{
    PlainView view (tree);

    struct Case
    {
        int w, h;
        juce::Rectangle<int> close, minimise;
    };

    // Each button takes up to 25 from the right of a strip up to 25 high, the close button first.
    // At width 40, close gets x 15 to 40 and minimise the 15 that are left; at height 10 both
    // shrink to 10.
    const Case cases[] {
        { 620, 617, { 595, 0, 25, 25 }, { 570, 0, 25, 25 } },
        { 40, 30, { 15, 0, 25, 25 }, { 0, 0, 15, 25 } },
        { 0, 30, { 0, 0, 0, 25 }, { 0, 0, 0, 25 } },
        { 620, 10, { 595, 0, 25, 10 }, { 570, 0, 25, 10 } },
    };

    for (const auto& c : cases)
    {
        view.setSize (c.w, c.h);
        EXPECT_EQ (view.closeWindowButton.getBounds(), c.close) << c.w << " x " << c.h;
        EXPECT_EQ (view.minimizeWindowButton.getBounds(), c.minimise) << c.w << " x " << c.h;
    }
}

TEST_F (ViewBaseTest, ChildrenNamesAndOrder)
{
    PlainView view (tree);
    juce::StringArray names;
    // Children are listed from back to front, so the logo lies on top of the others and has to let
    // clicks through.
    for (auto* child : view.getChildren())
        names.add (child->getName());

    EXPECT_EQ (names.joinIntoString (","),
               "notificationRibbonInternal,minimizeWindowButton,closeWindowButton,sonarTextButton,logoButton");
    // Both start true, so the checks pass only if the call writes false into them.
    bool self = true, children = true;
    view.logoButton.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    EXPECT_EQ (view.sonarSide, 175);
    EXPECT_EQ (view.displayScale, 1.0);
    EXPECT_EQ (juce::Desktop::getInstance().getGlobalScaleFactor(), 1.0f);
}

TEST_F (ViewBaseTest, AViewBuiltDuringANoticeShowsIt)
{
    // The keys of the no-audio notice, written before the view exists.
    tree.setProperty (Keys::TEMP_internalRibbonHeaderText, "No audio detected", nullptr);
    tree.setProperty (Keys::TEMP_internalRibbonButtonText, "Learn How", nullptr);
    tree.setProperty (Keys::TEMP_internalRibbonShowURLButton, true, nullptr);
    tree.setProperty (Keys::TEMP_internalRibbonAlertIconShow, true, nullptr);
    tree.setProperty (Keys::TEMP_internalRibbonShow, true, nullptr);

    // A tree listener hears only later changes, so the view has to read the ribbon keys already
    // present while it is built.
    PlainView view (tree);
    const auto& ribbon = view.notificationRibbonInternal;
    EXPECT_TRUE (ribbon.isVisible());
    EXPECT_TRUE (ribbon.urlButton.isVisible());
    EXPECT_EQ (ribbon.urlButton.getButtonText(), "Learn How");
    EXPECT_EQ (ribbon.ribbonLabel.getText(), "No audio detected");
    EXPECT_TRUE (ribbon.alertIconShown);

    // Without a notice the ribbon stays hidden.
    juce::ValueTree quiet (Keys::root);
    // Needs its own tree, as the first still holds the notice; absent keys must count as no
    // notice.
    PlainView other (quiet);
    EXPECT_FALSE (other.notificationRibbonInternal.isVisible());
}

TEST_F (ViewBaseTest, FreeAreaPressesReachTheWindowAndTitleButtonsActOnIt)
{
    RecordingWindow window;
    auto* view = new PlainView (tree);
    // The window now owns the view and deletes it; false keeps the window from resizing to fit its
    // content.
    window.setContentOwned (view, false);
    view->setSize (620, 617);

    const auto position = juce::Point<float> (300.0f, 300.0f);
    // Called directly, so the window counts the press only if the view hands it on.
    view->mouseDown (mouseEventOn (*view, position));
    EXPECT_EQ (window.presses, 1);

    view->closeWindowButton.triggerClick();
    view->minimizeWindowButton.triggerClick();
    // triggerClick only posts the click; without pumping, both counts would still be 0.
    pumpMessages (50);
    EXPECT_EQ (window.closes, 1);
    EXPECT_EQ (window.minimises, 1);
}

TEST_F (ViewBaseTest, SonarButtonTogglesTheSonarWindowThroughTheCommand)
{
    SonarCommandTarget target;
    auto* manager = getCommandManager();
    manager->registerAllCommandsForTarget (&target);
    manager->setFirstCommandTarget (&target);

    PlainView view (tree);
    view.sonarTextButton.triggerClick();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return target.toggles == 1; }, 2000));

    // The manager keeps a plain pointer to the target, which lives on this stack, so it must let
    // go before the test returns.
    manager->setFirstCommandTarget (nullptr);
    deleteCommandManager();
}

TEST_F (ViewBaseTest, CheckoutAddressCarriesTheEscapedUserId)
{
    PlainView view (tree);
    const juce::String base = "https://www.ambiro.com/pages/direct-checkout?product_name=AmbiroWindowsDriver"
                              "&client_name=parvaneg_eval_qr_code&email=";
    EXPECT_EQ (view.getCheckoutUrl(), base); // no user: nothing after "&email="

    auto* record = new juce::DynamicObject();
    record->setProperty (Keys::user_id, "player+1@example.com");
    // The var holds a counted reference to the record, which frees it with the last user.
    juce::Array<juce::var> users { juce::var (record) };
    tree.setProperty (Keys::UserArray, users, nullptr);
    tree.setProperty (Keys::CurrentUser, 0, nullptr);
    // The plus sign must be escaped to %2B, since a bare one in a query is commonly read as a
    // space.
    EXPECT_EQ (view.getCheckoutUrl(), base + "player%2B1%40example.com");

    // The store host is a setting; one that is not a plain host name is ignored.
    tree.setProperty (Keys::StoreHost, "shop.example.org", nullptr);
    EXPECT_TRUE (view.getCheckoutUrl().startsWith ("https://shop.example.org/pages/direct-checkout?"));
    // In turn: a path and query, a space, a user part, a leading hyphen and a letter in the port.
    // Each must bring back the built-in host, not the last good setting.
    for (const auto* bad : { "evil.example/x?y=", "a b", "user@host", "-x.org", "host:80a" })
    {
        tree.setProperty (Keys::StoreHost, bad, nullptr);
        EXPECT_TRUE (view.getCheckoutUrl().startsWith ("https://www.ambiro.com/")) << bad;
    }
}

TEST_F (ViewBaseTest, ReadOnlyEditorIsAPassiveDisplay)
{
    juce::TextEditor editor;
    ViewBase::setUpReadOnlyTextEditor (editor);
    EXPECT_TRUE (editor.isReadOnly());
    EXPECT_TRUE (editor.isMultiLine());
    EXPECT_FALSE (editor.isPopupMenuEnabled());
    EXPECT_FALSE (editor.isCaretVisible());
    bool self = true, children = true;
    editor.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
}

} // namespace ambiro
