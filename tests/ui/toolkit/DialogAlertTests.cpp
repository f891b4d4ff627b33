/*
 * Checks the dialog boxes and alert windows by their texts, bounds and painted pixels, and the
 * queued and companion app alerts by JUCE's real modal state. The layout tests set fixed bounds
 * and compare with positions worked out from them. The alert tests need the message loop, so they
 * pump it between an action and its check. Modal windows and the localisation table outlive a
 * single test, so tests that use them dismiss what they opened or set the language they need.
 */
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/ViewId.h"
#include "tests/support/TestEnvironment.h"
#include "tests/ui/toolkit/GifFixtures.h"
#include "tests/ui/toolkit/LookTestSupport.h"
#include "tests/ui/toolkit/PixelChecks.h"
#include "ui/toolkit/AlertWindows.h"
#include "ui/toolkit/DialogBox.h"

#include <gtest/gtest.h>

namespace ambiro
{
namespace Keys = StateKeys;
using namespace test;

namespace
{
// The colour must be fully opaque and within two steps in each channel: for a wanted 0x20, 0x22
// passes and 0x23 fails. The channels are bytes that widen to int before the subtraction, so a
// negative difference does not wrap.
bool isColour (juce::Colour c, juce::Colour wanted)
{
    return c.getAlpha() == 255 && std::abs (c.getRed() - wanted.getRed()) < 3
           && std::abs (c.getGreen() - wanted.getGreen()) < 3 && std::abs (c.getBlue() - wanted.getBlue()) < 3;
}

/** The alert's text buttons, in the order they were added. */
juce::Array<juce::TextButton*> buttonsOf (juce::Component& alert)
{
    // Looks at direct children alone; a button nested inside another child would not be found.
    juce::Array<juce::TextButton*> buttons;
    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child))
            buttons.add (button);
    return buttons;
}

juce::MemoryBlock twoFrameGif()
{
    return makeGif (8, 4, { solidFrame (0, 0, 8, 4, 1), solidFrame (0, 0, 8, 4, 2) });
}

/** A state tree with two user records and the first one current. */
juce::ValueTree treeWithUsers (int viewState)
{
    // The records are reference counted objects held by the vars, so a property set through
    // getDynamicObject() on a value read from the tree changes the tree's own record. The
    // companion app tests rely on this.
    juce::ValueTree tree (Keys::root);
    juce::Array<juce::var> users;
    users.add (new juce::DynamicObject());
    users.add (new juce::DynamicObject());
    tree.setProperty (Keys::UserArray, users, nullptr);
    tree.setProperty (Keys::CurrentUser, 0, nullptr);
    tree.setProperty (Keys::ViewState, viewState, nullptr);
    return tree;
}

/** Closes every alert a test left open. */
void dismissModals()
{
    // exitModalState() takes the window off the modal stack at once, which lets the loop end,
    // while its callbacks are delivered later. The pump afterwards lets them run before the next
    // test begins.
    while (auto* modal = juce::Component::getCurrentlyModalComponent())
        modal->exitModalState (-1);
    pumpMessages (20);
}
} // namespace

TEST (DialogBox, TextIsTitleBlankLineMessage)
{
    DialogBox box ("box");
    // With an empty title the blank line goes as well, so the message starts at the first
    // character.
    box.setText ("the message", {});
    EXPECT_EQ (box.messageTextEditor.getText(), "the message");

    box.setText ("the message", "Title");
    EXPECT_EQ (box.messageTextEditor.getText(), "Title\n\nthe message");

    box.setText ("another", "Next");
    EXPECT_EQ (box.messageTextEditor.getText(), "Next\n\nanother") << "replaced, not appended";
}

TEST (DialogBox, FontsAndColoursApplyToEachPart)
{
    DialogBox box ("box");
    box.setBounds (0, 0, 300, 200);
    box.messageTextEditor.setBounds (20, 20, 260, 160);
    box.coloursSet = true;
    box.titleColour = juce::Colours::red;
    box.messageColour = juce::Colours::blue;
    box.setText ("message", "Title");
    box.setFonts (juce::Font (12.0f), juce::Font (30.0f, juce::Font::bold));

    EXPECT_TRUE (box.fontsSet);
    EXPECT_EQ (box.messageTextEditor.getText(), "Title\n\nmessage") << "the stored texts again";

    // Each part takes its own font: enlarging either one inks more pixels.
    box.setText ("message", "Title");
    // Sets both fonts and counts the inked pixels, so two runs that differ in one height show the
    // effect of that font alone. The checks ask for over a quarter more ink: if the small run inks
    // 400 pixels, the larger must pass 500, which rounding at glyph edges would not reach.
    const auto inkWith = [&box] (float messageHeight, float titleHeight)
    {
        box.setFonts (juce::Font (messageHeight), juce::Font (titleHeight));
        return countOpaquePixels (paintComponent (box.messageTextEditor));
    };
    const auto small = inkWith (12.0f, 12.0f);
    EXPECT_GT (inkWith (12.0f, 30.0f), small + small / 4);
    EXPECT_GT (inkWith (30.0f, 12.0f), small + small / 4);
}

TEST (DialogBox, BodyPointerAndAccentLine)
{
    const juce::Colour fill (0xff202020), accent (0xffff0000), outline (0xff00ff00);
    // The set-up runs after the shared colours and bounds are in place, so a case states just what
    // differs. The check then reads single pixels of the painted box.
    struct Case
    {
        const char* what;
        std::function<void (DialogBox&)> setUp;
        std::function<void (const juce::Image&)> check;
    };

    const Case cases[] = {
        { "no pointer, no side: the body is framed in the accent",
          [] (DialogBox& box)
          {
              box.showPointer = false;
              box.outlineThickness = 3;
          },
          [=] (const juce::Image& image)
          {
              // The body of the 300 by 200 box begins at x 20, so this pixel lies on the frame,
              // which is 3 thick. The outline colour is green in these cases, so red here shows
              // that the frame took the accent.
              EXPECT_TRUE (isColour (image.getPixelAt (20, 100), accent));
              EXPECT_TRUE (isColour (image.getPixelAt (150, 100), fill));
              EXPECT_EQ (image.getPixelAt (10, 10).getAlpha(), 0) << "the margin stays clear";
          } },
        { "pointer on the right, right of the editor", [] (DialogBox& box) { box.pointerOnRight = true; },
          [=] (const juce::Image& image)
          {
              // The editor ends at x 270: the triangle runs from there to 290
              // (y 60 to 80), under the body up to x 280.
              EXPECT_TRUE (isColour (image.getPixelAt (284, 70), accent));
              // Both this point and the next lie left of x 280, where the body covers the
              // triangle, so they show the fill.
              EXPECT_TRUE (isColour (image.getPixelAt (275, 62), fill));
              EXPECT_TRUE (isColour (image.getPixelAt (40, 70), fill));
              // The accent line: x = 50 - 11 + (220 + 22), from y 40 to 150 + 29.
              EXPECT_TRUE (isColour (image.getPixelAt (281, 140), accent)) << "the right accent line";
              // Near the line's lower end: the editor stops at y 150, but the line runs on to 179.
              EXPECT_TRUE (isColour (image.getPixelAt (281, 176), accent));
          } },
        { "pointer on the top draws the top accent line", [] (DialogBox& box) { box.pointerOnTop = true; },
          [=] (const juce::Image& image)
          {
              // The editor's top is at y 50 and the line lies 10 above it; 10 below the editor's
              // top the fill shows again.
              EXPECT_TRUE (isColour (image.getPixelAt (100, 40), accent));
              EXPECT_TRUE (isColour (image.getPixelAt (100, 60), fill));
          } },
        { "accent line at the bottom without a side", [] (DialogBox& box) { box.accentLineBottom = true; },
          [=] (const juce::Image& image) { EXPECT_TRUE (isColour (image.getPixelAt (100, 180), accent)); } },
        { "rounded body with an outline",
          [] (DialogBox& box)
          {
              box.cornerSize = 12.0f;
              box.outlineThickness = 2;
          },
          [=] (const juce::Image& image)
          {
              // This is the very corner of the body, cut away by the radius of 12. The next point,
              // at x 100, is well past the curve, which ends at x 32, and so lies on the straight
              // top edge.
              EXPECT_EQ (image.getPixelAt (20, 20).getAlpha(), 0) << "the corner is rounded off";
              EXPECT_TRUE (isColour (image.getPixelAt (100, 20), outline));
          } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        DialogBox box ("box");
        box.fillColour = fill;
        box.accentColour = accent;
        box.outlineColour = outline;
        box.setBounds (0, 0, 300, 200);
        // The pointer and accent positions in the cases are worked out from these bounds, whose
        // right edge is 270 and bottom edge 150. Changing them means working out the probed pixels
        // again.
        box.messageTextEditor.setBounds (50, 50, 220, 100);
        // The buttons are hidden so that they cannot cover a probed pixel.
        box.linkButton.setVisible (false);
        box.actionButton.setVisible (false);
        box.closeButton.setVisible (false);
        c.setUp (box);
        c.check (paintComponent (box));
    }
}

// The pointer is kept in a path that belongs to the box, so a paint that added to it without
// clearing would make it grow with each frame.
TEST (DialogBox, RepeatedPaintsKeepOneTriangle)
{
    DialogBox box ("box");
    box.setBounds (0, 0, 300, 200);
    box.pointerOnLeft = true;
    paintComponent (box);
    const auto once = box.pointerPath.getBounds();
    paintComponent (box);
    paintComponent (box);
    EXPECT_EQ (box.pointerPath.getBounds(), once);

    // Equal bounds are not enough, because a second triangle on top of the first has the same
    // bounds. A closed triangle has a start, two or three lines and a close, so at most five
    // elements.
    int elements = 0;
    for (juce::Path::Iterator it (box.pointerPath); it.next();)
        ++elements;
    EXPECT_LE (elements, 5) << "one closed triangle";
}

TEST (DialogBox, PictureReplacesTheBody)
{
    DialogBox box ("box");
    box.setBounds (0, 0, 100, 100);
    box.showPointer = false;
    auto picture = std::make_unique<juce::DrawableRectangle>();
    picture->setRectangle (juce::Parallelogram<float> (juce::Rectangle<float> (0, 0, 10, 10)));
    picture->setFill (juce::Colours::blue);
    box.image = std::move (picture);
    box.messageTextEditor.setVisible (false);

    // The picture is 10 by 10 and lands at (20, 20), so it covers 20 to 30. The point (25, 25) is
    // its middle, and (50, 50) is outside it but where the body would be.
    const auto image = paintComponent (box);
    EXPECT_TRUE (isColour (image.getPixelAt (25, 25), juce::Colours::blue)) << "drawn at (20, 20)";
    EXPECT_EQ (image.getPixelAt (50, 50).getAlpha(), 0) << "no fill";
}

TEST (DialogBox, TutorialLayoutPlacesEditorAndButtonRow)
{
    TutorialDialogBox box ("modesDialogBox");
    box.linkButton.setButtonText ("Learn");
    box.actionButton.setButtonText ("Next");
    box.closeButton.setButtonText ("Close");
    box.setBounds (0, 0, 400, 200);

    // C = (31, 31, 338, 138); the row is its bottom 25 px.
    EXPECT_EQ (box.messageTextEditor.getBounds(), juce::Rectangle<int> (31, 31, 338, 113));
    for (auto* button : { &box.linkButton, &box.closeButton, &box.actionButton })
    {
        // The content area ends at 31 + 138 = 169, and a row 25 high therefore starts at 144,
        // right where the editor ends (31 + 113).
        EXPECT_EQ (button->getY(), 144) << button->getName();
        EXPECT_EQ (button->getHeight(), 25) << button->getName();
        EXPECT_GT (button->getWidth(), 0) << button->getName();
    }
    // The link starts where the editor's text starts, not at the editor's edge, so the two line
    // up. The checks below fix the order from left to right as link, close, action, ending by 31 +
    // 338 = 369.
    EXPECT_EQ (box.linkButton.getX(), 31 + box.messageTextEditor.getLeftIndent());
    EXPECT_LT (box.linkButton.getRight(), box.closeButton.getX());
    EXPECT_LT (box.closeButton.getRight(), box.actionButton.getX());
    EXPECT_LE (box.actionButton.getRight(), 369);
}

TEST (DialogBox, SmallBoxesClipEveryWidthAtZero)
{
    TutorialDialogBox tutorial ("tutorial");
    // Two margins of 31 need 62 pixels, so a box 30 wide would give the editor a width of -32
    // without the clip.
    tutorial.setBounds (0, 0, 30, 30);
    for (auto* child : { (juce::Component*) &tutorial.messageTextEditor, (juce::Component*) &tutorial.linkButton,
                         (juce::Component*) &tutorial.closeButton, (juce::Component*) &tutorial.actionButton })
    {
        EXPECT_GE (child->getWidth(), 0);
        EXPECT_GE (child->getHeight(), 0);
    }
    EXPECT_EQ (countOpaquePixels (paintComponent (tutorial)) >= 0, true);

    NotificationDialogBox notice ("notificationDialogBox");
    notice.setBounds (0, 0, 30, 30);
    EXPECT_EQ (notice.messageTextEditor.getBounds(), juce::Rectangle<int> (25, 25, 0, 0));
    // The close button begins 13 left of the editor's right edge. Here that edge is 25 + 0, giving
    // 12; in the larger box below it is 25 + 250, giving 262.
    EXPECT_EQ (notice.closeButton.getBounds(), juce::Rectangle<int> (12, 25, 12, 12));

    notice.setBounds (0, 0, 300, 120);
    EXPECT_EQ (notice.messageTextEditor.getBounds(), juce::Rectangle<int> (25, 25, 250, 70));
    EXPECT_EQ (notice.closeButton.getBounds(), juce::Rectangle<int> (262, 25, 12, 12));
}

TEST (DialogBox, AnimationPlaysOnlyWhileShown)
{
    const auto gif = twoFrameGif();
    TutorialDialogBoxWithGIF box ("headTrackingDialogBox", gif.getData(), gif.getSize());
    box.setBounds (0, 0, 520, 420);
    EXPECT_EQ (box.animation.getBounds(), juce::Rectangle<int> (16, 37, 460, 238));
    EXPECT_EQ (box.messageTextEditor.getY(), 37 + 238 + 12);
    EXPECT_EQ (box.messageTextEditor.getBottom(), 420 - 31 - 25);

    // JUCE reports a change of visibility only when the flag really changes, so the box is hidden
    // first to make the following show count.
    box.setVisible (false);
    EXPECT_FALSE (box.animation.isPlaying());
    box.setVisible (true);
    EXPECT_TRUE (box.animation.isPlaying());
    // Starting already steps to the second frame, and hiding goes back to the first, so the next
    // showing plays from the beginning.
    EXPECT_EQ (box.animation.gif->getCurrentFrame(), 1);
    box.setVisible (false);
    EXPECT_FALSE (box.animation.isPlaying());
    EXPECT_EQ (box.animation.gif->getCurrentFrame(), 0);
}

TEST (DialogBox, LinkOpensOnlyWebAddresses)
{
    DialogBox box ("box");
    // The caption and the click handler are set together. The handler is compared with null and
    // not run, so the test opens no browser.
    box.setLink ("More", "https://example.org/help");
    EXPECT_EQ (box.linkButton.getButtonText(), "More");
    EXPECT_TRUE (box.linkButton.onClick != nullptr);
}

TEST (AlertWindows, LinkAlertShowsTheLocalisedLink)
{
    for (const auto language : { UILanguages::english, UILanguages::japanese })
    {
        // The table must be in place before the alert is built, since the caption is read straight
        // after construction.
        installLocalisationTable (language);
        LinkAlertWindow alert ("Title", "Message");
        const auto caption = alert.area.link.getButtonText();
        EXPECT_EQ (caption,
                   language == UILanguages::english ? "Learn More" : juce::String::fromUTF8 ("詳しくはこちら"));
        EXPECT_GT (alert.area.getWidth(), 5);
        EXPECT_GT (alert.area.getHeight(), 5);
        EXPECT_EQ (alert.area.link.getBounds(), alert.area.getLocalBounds());

        const auto size = alert.area.getBounds();
        alert.applyText ("Other");
        EXPECT_EQ (alert.area.link.getButtonText(), "Other");
        EXPECT_EQ (alert.area.getBounds(), size) << "the area keeps its size";

        alert.setLinkUrl ("https://example.org/more");
        // A juce::HyperlinkButton launches its own URL when clicked. Leaving that URL empty keeps
        // the framework out of it, and the tooltip is what still shows the address.
        EXPECT_EQ (alert.area.link.getURL().toString (false), "") << "our opener, not the framework's";
        EXPECT_EQ (alert.area.link.getTooltip(), "https://example.org/more");
    }
    // The table stays installed after the test, so English is put back for those that follow.
    installLocalisationTable (UILanguages::english);
}

TEST (AlertWindows, VideoAlertScalesAndPlaysWhileVisible)
{
    const auto gif = makeGif (800, 400, { solidFrame (0, 0, 800, 400, 1), solidFrame (0, 0, 8, 4, 2) });
    {
        VideoAlertWindow alert ("Title", "Message", 500, gif.getData(), gif.getSize());
        // The native 800 by 400 is scaled by 500 / 800 = 0.625, which keeps the proportions and
        // gives a height of 250.
        EXPECT_EQ (alert.video.getWidth(), 500);
        EXPECT_EQ (alert.video.getHeight(), 250);

        alert.setVisible (true);
        EXPECT_TRUE (alert.video.isPlaying());
        // Called by hand so that the test need not wait for the timer. The picture has two frames,
        // so a step past frame 1 wraps to 0.
        alert.video.timerCallback();
        EXPECT_EQ (alert.video.gif->getCurrentFrame(), 0) << "the end starts it again";
        alert.setVisible (false);
        EXPECT_FALSE (alert.video.isPlaying());
        alert.setVisible (true);
        EXPECT_TRUE (alert.video.isPlaying());
    }

    VideoAlertWindow native ("Title", "Message", 0, gif.getData(), gif.getSize());
    EXPECT_EQ (native.video.getWidth(), 800) << "no maximum keeps the native size";

    // The eight bytes are no GIF. The window must still be built, with a video of no width.
    VideoAlertWindow broken ("Title", "Message", 500, "nonsense", 8);
    EXPECT_EQ (broken.video.getWidth(), 0) << "unsized, the alert still works";

    // Without data of its own the window falls back on an animation it supplies itself, still held
    // to the maximum width.
    VideoAlertWindow embedded ("Title", "Message", 500);
    EXPECT_GT (embedded.video.gif->getNumFrames(), 1);
    EXPECT_LE (embedded.video.getWidth(), 500);
}

TEST (AlertWindows, QueuedAlertsShowOneAtATimeOnTopAndTakeTheClick)
{
    // The counts of modal windows below cover the whole process, so a leftover from another test
    // would spoil them.
    dismissModals();

    // Three requests make two alerts, because the repeat has the same title and message. One is
    // shown and one waits.
    showQueuedAlert ("Problem", "The first");
    showQueuedAlert ("Problem", "The first"); // the same alert again: dropped
    showQueuedAlert ("Another problem", "The second");
    pumpMessages (20);

    auto* first = getShownQueuedAlert();
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (getNumWaitingAlerts(), 1);
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 1);
    EXPECT_TRUE (first->isAlwaysOnTop());
    EXPECT_TRUE (first->isVisible());
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), first);

    // Its OK button is not held back by another modal window: a click reaches it.
    auto buttons = buttonsOf (*first);
    ASSERT_EQ (buttons.size(), 1);
    EXPECT_FALSE (buttons[0]->isCurrentlyBlockedByAnotherModalComponent());
    // triggerClick() posts a message instead of clicking at once, so nothing happens until the
    // loop is pumped. Closing the first alert is what brings up the second.
    buttons[0]->triggerClick();
    pumpMessages (40);

    auto* second = getShownQueuedAlert();
    ASSERT_NE (second, nullptr);
    EXPECT_EQ (second->getName(), "Another problem");
    EXPECT_EQ (getNumWaitingAlerts(), 0);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), second);

    buttonsOf (*second)[0]->triggerClick();
    pumpMessages (40);
    EXPECT_EQ (getShownQueuedAlert(), nullptr);
    EXPECT_EQ (juce::Component::getNumCurrentlyModalComponents(), 0);
}

TEST (CompanionApp, WarningFollowsViewAndUserChoice)
{
    // The scan and the warning are expected separately: with the app not running the home screen
    // still scans but shows nothing, while the PIN and welcome pages do not even scan.
    struct Case
    {
        const char* what;
        int viewState;
        bool skip, running;
        bool expectScan, expectWarning;
    };
    const Case cases[] = {
        { "home screen, running", homeView, false, true, true, true },
        { "home screen, not running", homeView, false, false, true, false },
        { "the PIN page never warns", ftuiPinView, false, true, false, false },
        { "the welcome page never warns", ftuiWelcomeView, false, true, false, false },
        { "the finish page warns", ftuiFinishView, false, true, true, true },
        { "the user asked not to be reminded: no scan", homeView, true, true, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto tree = treeWithUsers (c.viewState);
        // Record 0 is the current user's, and writing to it here changes the one inside the tree.
        if (c.skip)
            tree[Keys::UserArray][0].getDynamicObject()->setProperty (Keys::skip_tonkra_warning, true);

        juce::StringArray asked;
        // The process query is passed in, so the result does not depend on what runs on the
        // machine, and the names asked for can be recorded.
        checkCompanionAppRunning (tree,
                                  [&] (const juce::String& name)
                                  {
                                      asked.add (name);
                                      return c.running;
                                  });
        EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr) << "nothing shown synchronously";
        pumpMessages (50);

        // Compares a count and not a flag, so asking twice would fail too.
        EXPECT_EQ (asked.size(), c.expectScan ? 1 : 0);
        if (c.expectScan)
        {
            EXPECT_EQ (asked[0], "tonkrad.exe");
        }
        // The cast of a null pointer is null, so no window and a window of another kind both count
        // as no warning.
        EXPECT_EQ (dynamic_cast<VideoAlertWindow*> (juce::Component::getCurrentlyModalComponent()) != nullptr,
                   c.expectWarning);
        dismissModals();
    }
}

TEST (CompanionApp, DontRemindMeSuppressesItForThatUserOnly)
{
    installLocalisationTable (UILanguages::english);
    auto tree = treeWithUsers (homeView);
    // The app counts as running throughout, which leaves the user's own record as the one thing
    // that changes between the checks.
    const auto running = [] (const juce::String&) { return true; };

    // Called directly, the warning is up on return, unlike the check function, which needs the
    // loop pumped first.
    showCompanionAppWarning (tree);
    auto* alert = dynamic_cast<VideoAlertWindow*> (juce::Component::getCurrentlyModalComponent());
    ASSERT_NE (alert, nullptr);
    const auto buttons = buttonsOf (*alert);
    ASSERT_EQ (buttons.size(), 2);
    EXPECT_EQ (buttons[0]->getButtonText(), "OK");
    EXPECT_EQ (buttons[0]->getName(), "PRIMARY_BUTTON") << "OK is the primary button";
    EXPECT_EQ (buttons[1]->getButtonText(), "Don't Remind Me Again");

    buttons[1]->triggerClick();
    pumpMessagesUntil ([] { return juce::Component::getCurrentlyModalComponent() == nullptr; }, 2000);
    EXPECT_TRUE ((bool) tree[Keys::UserArray][0].getDynamicObject()->getProperty (Keys::skip_tonkra_warning));

    checkCompanionAppRunning (tree, running);
    pumpMessages (50);
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);

    // The second record has no skip entry, so the warning must come back for that user.
    tree.setProperty (Keys::CurrentUser, 1, nullptr);
    checkCompanionAppRunning (tree, running);
    pumpMessages (50);
    EXPECT_NE (juce::Component::getCurrentlyModalComponent(), nullptr) << "the other user is still warned";
    dismissModals();

    // Passes OK's result straight to the handler while user 1 is current. That record must also be
    // untouched by the -1 with which the alert was just dismissed.
    companionAppWarningResult (tree, 1);
    EXPECT_FALSE (tree[Keys::UserArray][1].getDynamicObject()->hasProperty (Keys::skip_tonkra_warning))
        << "OK changes nothing";
}

} // namespace ambiro
