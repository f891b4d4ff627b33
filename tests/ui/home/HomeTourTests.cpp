// The home screen's overlays: the guided tour and its head-tracking variant,
// the headset database's notification and the in-app message panel.

#include "core/Commands.h"
#include "core/ViewId.h"
#include "tests/ui/home/HomeFixture.h"
#include "ui/toolkit/PushButtonLNF.h"
#include "ui/toolkit/QuenorTheme.h"
#include "web/InAppMessageQueue.h"

#include <algorithm>

namespace ambiro
{
namespace
{
namespace K = StateKeys;
using test::HomeScreen;
using test::pumpMessages;

/** The open step after each click on the open step's action button, until none is open. */
juce::Array<int> walkTheTour (HomeViewCon& home)
{
    juce::Array<int> seen;

    // The guard caps the walk at ten clicks, three more than the longest tour needs, so a step
    // whose button fails to advance ends as repeated numbers in the returned list instead of an
    // endless loop.
    for (int guard = 0; guard < 10 && home.getOpenTourStep() != 0; ++guard)
    {
        // The step is read once before the click, because the click itself changes what
        // getOpenTourStep() returns.
        const auto step = home.getOpenTourStep();
        seen.add (step);

        EXPECT_TRUE (home.hazeOverlay.isVisible()) << "step " << step;

        // A step may have no highlighter, in which case the lookup gives null and only the haze is
        // checked.
        if (auto* highlighter = home.getTourHighlighter (step))
            EXPECT_TRUE (highlighter->isVisible()) << "step " << step;

        // Calling onClick directly runs the handler at once, so the next pass of the loop already
        // sees the following step, or 0 after the last one.
        home.getTourDialog (step)->actionButton.onClick();
    }

    return seen;
}

// All cases share the fixture's state tree, so each one first clears what the case before it may
// have left.
TEST_F (HomeScreen, TourRunsItsStepsAndEndsStoringTheFinishedTour)
{
    struct Case
    {
        const char* what;
        bool generic;
        const juce::Identifier& key;
        juce::Array<int> steps;
        // Whether SaveLocalUserData must be among the recorded commands: the full tour stores that
        // it was finished, the head-tracking variant does not.
        bool saves;
    };

    // The generic HRTF adds step 7 to the full tour only. The head-tracking variant enters at step
    // 4 and runs 4, 5, 6 whichever HRTF is in use.
    const Case cases[] = {
        { "personalised HRTF", false, K::ShowHomeViewTutorial, { 1, 2, 3, 4, 5, 6 }, true },
        { "generic HRTF", true, K::ShowHomeViewTutorial, { 1, 2, 3, 4, 5, 6, 7 }, true },
        { "head-tracking tour", false, K::ShowHeadTrackingTutorial, { 4, 5, 6 }, false },
        { "head-tracking tour with the generic HRTF", true, K::ShowHeadTrackingTutorial, { 4, 5, 6 }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        tree.setProperty (K::UsingGenericHRTF, c.generic, nullptr);
        // Both tour keys go back to false before the screen is shown; otherwise show() could come
        // up with a tour already open and the check for step 0 would fail.
        tree.setProperty (K::ShowHomeViewTutorial, false, nullptr);
        tree.setProperty (K::ShowHeadTrackingTutorial, false, nullptr);
        auto& home = show();
        EXPECT_EQ (home.getOpenTourStep(), 0) << "no tour until a key asks";
        EXPECT_FALSE (home.hazeOverlay.isVisible());
        // Cleared after show(), so that anything recorded while the screen was being set up does
        // not count towards the tour.
        commands.clear();
        headTrackingReapplied = 0;

        // No messages are pumped before the walk starts, so the tour has to open within this call.
        tree.setProperty (c.key, true, nullptr);
        EXPECT_EQ (walkTheTour (home), c.steps);

        EXPECT_FALSE (home.hazeOverlay.isVisible());
        // Both keys are checked whichever one started the tour, since ending either variant must
        // leave neither asking for another run.
        EXPECT_FALSE ((bool) tree[K::ShowHomeViewTutorial]);
        EXPECT_FALSE ((bool) tree[K::ShowHeadTrackingTutorial]);
        EXPECT_EQ (headTrackingReapplied, 1) << "leaving the head-tracking step applies tracking again";
        EXPECT_EQ (commands.contains (CommandIds::SaveLocalUserData), c.saves);

        // This goes over the whole range of steps and not only those walked, so a highlighter
        // shown by mistake for a skipped step is caught too.
        for (int step = HomeView::firstTourStep; step <= HomeView::lastTourStep; ++step)
            if (auto* highlighter = home.getTourHighlighter (step))
                EXPECT_FALSE (highlighter->isVisible()) << "step " << step;
    }
}

TEST_F (HomeScreen, EachStepLiftsItsBoxAndTheControlsItPointsAtAboveTheHaze)
{
    // The generic HRTF is needed to reach step 7; without it the tour would end after step 6 and
    // the loop below would stop at its ASSERT.
    tree.setProperty (K::UsingGenericHRTF, true, nullptr);
    auto& home = show();

    // Indexed by step - 1. The two empty entries for steps 5 and 6 must stay, because they keep
    // the personalize button at index 6, which is step 7.
    const std::vector<std::vector<juce::Component*>> pointedAt {
        { &home.currentHeadsetSelector, &home.currentHeadsetImage },
        { &home.modeCloseCombatButton, &home.modeAmbiroButton, &home.modeAwakenButton },
        { &home.sonarTextButton },
        { &home.headTrackingButton },
        {},
        {},
        { &home.personalizeButton },
    };

    tree.setProperty (K::ShowHomeViewTutorial, true, nullptr);

    for (int step = HomeView::firstTourStep; step <= HomeView::lastTourStep; ++step)
    {
        SCOPED_TRACE ("step " + juce::String (step));
        // An ASSERT, since every later line looks up its box and controls by this number and would
        // compare the wrong ones if the tour were elsewhere.
        ASSERT_EQ (home.getOpenTourStep(), step);
        // JUCE draws children with a higher index in front. The haze's index is read again for
        // each step because lifting components reorders the children. A component that is not a
        // direct child of the screen gives -1 and so fails the comparisons with EXPECT_GT.
        const auto haze = home.getIndexOfChildComponent (&home.hazeOverlay);

        EXPECT_GT (home.getIndexOfChildComponent (home.getTourDialog (step)), haze);

        if (auto* highlighter = home.getTourHighlighter (step))
            EXPECT_GT (home.getIndexOfChildComponent (highlighter), haze);

        for (auto* control : pointedAt[(size_t) step - 1])
            EXPECT_GT (home.getIndexOfChildComponent (control), haze) << control->getName();

        // The activate button belongs to no step in the table, so it stands for the controls that
        // must stay covered throughout.
        EXPECT_LT (home.getIndexOfChildComponent (&home.activateButton), haze) << "the rest stays under the haze";
        home.getTourDialog (step)->actionButton.onClick();
    }
}

TEST_F (HomeScreen, WebcamAnimationPlaysOnlyWhileItsStepShows)
{
    auto& home = show();
    auto& animation = home.webcamSetupDialogBox.animation;
    EXPECT_FALSE (animation.isPlaying());

    tree.setProperty (K::ShowHeadTrackingTutorial, true, nullptr);
    // The head-tracking variant opens at step 4, so one click is enough to reach the webcam step.
    home.headTrackingDialogBox.actionButton.onClick();
    ASSERT_EQ (home.getOpenTourStep(), 5);
    EXPECT_TRUE (animation.isPlaying());
    // Integer division makes this 41 ms, which is slightly faster than 24 frames a second.
    EXPECT_EQ (animation.getTimerInterval(), 1000 / 24);

    // Leaving the screen during the step stops it; coming back resumes it.
    home.setVisible (false);
    EXPECT_FALSE (animation.isPlaying());
    home.setVisible (true);
    EXPECT_TRUE (animation.isPlaying());

    // Moving on to step 6 must stop the animation even though the screen itself stays visible.
    home.webcamSetupDialogBox.actionButton.onClick();
    EXPECT_FALSE (animation.isPlaying());
}

TEST_F (HomeScreen, TourButtonsReadAsTheStepsLeadOn)
{
    for (const bool generic : { false, true })
    {
        SCOPED_TRACE (generic ? "generic" : "personalised");
        // Set before show(), as the labels are read without any tour being opened. On the last
        // step the action button is what ends the tour, so it reads "End Tour" and the separate
        // close button is hidden. With the generic HRTF the vcam box is no longer last, and it
        // gets "Next" and a close button instead.
        tree.setProperty (K::UsingGenericHRTF, generic, nullptr);
        auto& home = show();

        EXPECT_EQ (home.vcamDialogBox.actionButton.getButtonText(), generic ? "Next" : "End Tour");
        EXPECT_EQ (home.vcamDialogBox.closeButton.isVisible(), generic);
        EXPECT_EQ (home.personalizeDialogBox.actionButton.getButtonText(), "End Tour");
        EXPECT_FALSE (home.personalizeDialogBox.closeButton.isVisible());
        EXPECT_EQ (home.headsetDialogBox.linkButton.getButtonText(), "Learn More");
        EXPECT_TRUE (home.headsetDialogBox.messageTextEditor.getText().startsWith ("Select your headset"));
    }
}

TEST_F (HomeScreen, EndTourClosesEveryStepAndStoresTheTour)
{
    tree.setProperty (K::UsingGenericHRTF, true, nullptr);

    // Stops at 6 because the seventh step is the generic tour's last, where the action button
    // already ends it.
    for (int endAt = 1; endAt <= 6; ++endAt)
    {
        SCOPED_TRACE ("end at step " + juce::String (endAt));
        // A ValueTree notifies its listeners only when a value changes, so the key has to be false
        // before it is set to true again.
        tree.setProperty (K::ShowHomeViewTutorial, false, nullptr);
        auto& home = show();
        commands.clear();
        tree.setProperty (K::ShowHomeViewTutorial, true, nullptr);

        // The tour opens at step 1, so ending at step 3, for example, takes two clicks on the
        // action buttons first.
        while (home.getOpenTourStep() < endAt)
            home.getTourDialog (home.getOpenTourStep())->actionButton.onClick();

        home.getTourDialog (endAt)->closeButton.onClick();

        EXPECT_EQ (home.getOpenTourStep(), 0);
        EXPECT_FALSE (home.hazeOverlay.isVisible());
        EXPECT_FALSE ((bool) tree[K::ShowHomeViewTutorial]);
        // Counted rather than looked up, so that closing a tour which saves twice fails as well.
        EXPECT_EQ (std::count (commands.begin(), commands.end(), (int) CommandIds::SaveLocalUserData), 1);
    }

    // The head-tracking variant's later steps close too, not only its first.
    tree.setProperty (K::ShowHomeViewTutorial, false, nullptr);
    auto& home = show();
    tree.setProperty (K::ShowHeadTrackingTutorial, true, nullptr);
    home.headTrackingDialogBox.actionButton.onClick();
    ASSERT_EQ (home.getOpenTourStep(), 5);
    home.webcamSetupDialogBox.closeButton.onClick();
    EXPECT_EQ (home.getOpenTourStep(), 0);
    EXPECT_FALSE (home.hazeOverlay.isVisible());
}

TEST_F (HomeScreen, NotificationWaitsForTheTourStepsThatCoverIt)
{
    struct Case
    {
        int openStep; // 0: no tour
        bool showsAtOnce;
    };

    // Steps 1 to 4 and step 7 hold the notification back, while steps 5 and 6 let it show beside
    // their own box.
    const Case cases[] = { { 0, true },  { 1, false }, { 2, false }, { 3, false },
                           { 4, false }, { 5, true },  { 6, true },  { 7, false } };

    tree.setProperty (K::UsingGenericHRTF, true, nullptr);
    // The fixture supplies these texts when a notification is asked for, so they are set before
    // any id is written to the tree.
    notificationTitle = "Database update";
    notificationMessage = "New headsets were added.";

    for (const auto& c : cases)
    {
        SCOPED_TRACE ("tour at step " + juce::String (c.openStep));
        tree.setProperty (K::ShowHomeViewTutorial, false, nullptr);
        tree.setProperty (K::NotificationID, "", nullptr);
        auto& home = show();

        if (c.openStep > 0)
        {
            tree.setProperty (K::ShowHomeViewTutorial, true, nullptr);
            while (home.getOpenTourStep() < c.openStep)
                home.getTourDialog (home.getOpenTourStep())->actionButton.onClick();
        }

        // Each case uses its own id, such as "n-3" for step 3, so the write is a change and
        // announces a new notification.
        tree.setProperty (K::NotificationID, "n-" + juce::String (c.openStep), nullptr);
        pumpMessages (20);

        // Served stays false even when the box is already on screen; only closing the box sets it,
        // as the end of the loop checks.
        EXPECT_FALSE ((bool) tree[K::NotificationServed]);
        // Visible and pending are opposites here: a notification either shows or is remembered for
        // later, and is never lost.
        EXPECT_EQ (home.notificationDialogBox.isVisible(), c.showsAtOnce);
        EXPECT_EQ (home.isNotificationPending(), ! c.showsAtOnce);
        // The text is filled in even while the box is held back, so nothing has to be fetched
        // again when the tour ends.
        EXPECT_TRUE (home.notificationDialogBox.messageTextEditor.getText().startsWith ("Database update"));

        if (c.openStep > 0)
        {
            // The handler is called directly, so this works whether or not the step's close button
            // is visible. No messages are pumped afterwards: the waiting box must appear within
            // the click.
            home.getTourDialog (c.openStep)->closeButton.onClick();
            EXPECT_TRUE (home.notificationDialogBox.isVisible()) << "the tour's end brings it";
            EXPECT_FALSE (home.isNotificationPending());
        }

        home.notificationDialogBox.closeButton.onClick();
        EXPECT_FALSE (home.notificationDialogBox.isVisible());
        EXPECT_TRUE ((bool) tree[K::NotificationServed]);
    }
}

TEST_F (HomeScreen, NotificationWithoutTitleReadsUpdateAndGivesWayToInAppMessages)
{
    // No title is given in this test, so the box has to fall back to the heading "Update".
    notificationMessage = "Restart to apply.";
    auto& home = show();

    tree.setProperty (K::NotificationID, "n1", nullptr);
    pumpMessages (20);
    EXPECT_TRUE (home.notificationDialogBox.messageTextEditor.getText().startsWith ("Update"));
    home.notificationDialogBox.closeButton.onClick();

    // Only the count in the tree is set and no message is pushed, which shows that the count alone
    // keeps the notification away.
    tree.setProperty (K::TEMP_inAppMessageQueued, 1, nullptr);
    tree.setProperty (K::NotificationID, "n2", nullptr);
    pumpMessages (20);
    EXPECT_FALSE (home.notificationDialogBox.isVisible()) << "a queued in-app message comes first";
    // This true is left over from closing n1. A notification that had been taken up would read
    // false until its box was closed.
    EXPECT_TRUE ((bool) tree[K::NotificationServed]) << "nothing was served anew";
}

// The id runs through the other fields, so a test can tell which message it sees: id "1" gives the
// name "message-1" and the code "CODE1".
InAppMessage makeMessage (const juce::String& id, int rank, const juce::String& top)
{
    InAppMessage m;
    m.id = id;
    m.name = "message-" + id;
    m.messageRank = rank;
    m.show = true;
    m.headerTextBefore = top;
    m.headerTextAfter = "off your next order";
    m.discountCode = "CODE" + id;
    m.ctaText = "Shop";
    m.ctaLink = "https://store.example.com/deal?id=" + id;
    m.backgroundColour = juce::Colours::black;
    m.borderColour = juce::Colours::orange;
    m.headerTextColour = juce::Colours::white;
    return m;
}

TEST_F (HomeScreen, InAppPanelShowsTheTopMessageAndClosingBringsTheNext)
{
    getInAppMessageQueue().push (makeMessage ("1", 1, "First deal"));
    getInAppMessageQueue().push (makeMessage ("2", 2, "Second deal"));
    notificationTitle = "Held back";
    auto& home = show();
    auto& panel = home.inAppMessageComponent;

    // The queue and this count are separate, so the test sets the count to match the two messages
    // pushed above. Writing it is what prompts the panel.
    tree.setProperty (K::TEMP_inAppMessageQueued, 2, nullptr);
    // The notification arrives while messages are queued, so it must wait through both of them and
    // not slip in between.
    tree.setProperty (K::NotificationID, "waiting", nullptr);
    pumpMessages (20);
    ASSERT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.getName(), "message-1");
    EXPECT_EQ (panel.messageEditorTop.getText(), "First deal");
    EXPECT_EQ (panel.promoCodeEditor.getText(), "CODE1");
    EXPECT_EQ (panel.button.getButtonText(), "Shop");
    EXPECT_GE (panel.getHeight(), 109);

    // The next message comes through the message loop, hence the pump before the panel is looked
    // at again.
    panel.closeButton.onClick();
    pumpMessages (20);
    ASSERT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.messageEditorTop.getText(), "Second deal");
    EXPECT_FALSE (home.notificationDialogBox.isVisible());

    panel.closeButton.onClick();
    pumpMessages (20);
    EXPECT_FALSE (panel.isVisible());
    EXPECT_EQ ((int) tree[K::TEMP_inAppMessageQueued], 0);
    EXPECT_TRUE (home.notificationDialogBox.isVisible()) << "the waiting notification shows once the queue is empty";

    // getArray() gives null when the property holds no array, so the pointer is checked before its
    // size is read. Each of the two closes adds one entry to the user's list.
    const auto* dismissed = user()->getProperty (K::in_app_messages_dismissed).getArray();
    ASSERT_NE (dismissed, nullptr);
    EXPECT_EQ (dismissed->size(), 2);
}

TEST_F (HomeScreen, InAppLinksCarryTheUserAndCodeAndOpenOnlyWebPages)
{
    struct Case
    {
        const char* what;
        const char* link;
        const char* code;
        bool withUser;
        bool store;
        const char* opened; // "" when nothing opens
    };

    // The links already have a query, so parameters are joined with "&", the email first and the
    // discount second. Values are escaped: "@" becomes %40 and a space %20. In "A&admin=1" the "&"
    // and "=" become %26 and %3D, which keeps the whole code a single value.
    const Case cases[] = {
        { "user and code", "https://shop.example.com/p?a=1", "SAVE 10", true, false,
          "https://shop.example.com/p?a=1&email=player.one%40example.com&discount=SAVE%2010" },
        { "no code", "https://shop.example.com/p?a=1", "", true, false,
          "https://shop.example.com/p?a=1&email=player.one%40example.com" },
        { "no user", "https://shop.example.com/p?a=1", "X1", false, false,
          "https://shop.example.com/p?a=1&discount=X1" },
        { "a code cannot add parameters", "https://shop.example.com/p?a=1", "A&admin=1", false, false,
          "https://shop.example.com/p?a=1&discount=A%26admin%3D1" },
        { "a local file is refused", "file:///etc/passwd", "", true, false, "" },
        { "another program's scheme is refused", "steam://run/1", "", true, false, "" },
        { "the store view", "https://shop.example.com/p?a=1", "", false, true, "https://shop.example.com/p?a=1" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Index 0 is the fixture's user, while 5 matches no user, so no email can be added to the
        // link.
        tree.setProperty (K::CurrentUser, c.withUser ? 0 : 5, nullptr);
        // The store case changes the view and the web view's address, so both are reset here to
        // keep the cases independent of their order.
        tree.setProperty (K::ViewState, homeView, nullptr);
        tree.removeProperty (K::TEMP_webViewUrl, nullptr);
        storeView = c.store;
        openedUrls.clear();
        auto& home = show();

        auto message = makeMessage ("1", 1, "Deal");
        message.ctaLink = c.link;
        message.discountCode = c.code;
        home.openInAppMessageLink (message);

        const juce::String expected (c.opened);

        // In the store view the link goes to the in-app web view through the tree and the view
        // switches to it; nothing may be handed to the browser.
        if (c.store)
        {
            EXPECT_EQ (tree[K::TEMP_webViewUrl].toString(), expected);
            EXPECT_EQ ((int) tree[K::ViewState], (int) webStoreView);
            EXPECT_TRUE (openedUrls.isEmpty());
        }
        else if (expected.isEmpty())
            EXPECT_TRUE (openedUrls.isEmpty());
        else
            EXPECT_EQ (openedUrls, juce::StringArray { expected });
    }
}

TEST_F (HomeScreen, BuildingTheScreenChecksForTheCompanionApplicationOnce)
{
    auto& home = show();
    // Hiding and showing the same screen again must not repeat the check, so the total stays at
    // the one made when it was built.
    home.setVisible (false);
    home.setVisible (true);
    EXPECT_EQ (companionChecks, 1);
}

TEST_F (HomeScreen, TourBoxesFollowTheTheme)
{
    // Light comes twice so that the return from dark is tested as well as the first use.
    for (const auto theme : { UIThemes::light, UIThemes::dark, UIThemes::light })
    {
        SCOPED_TRACE (theme);
        tree.setProperty (K::UITheme, theme, nullptr);
        // The skin reads the theme from the tree, so the key is written first, and both steps come
        // before show() so that the boxes are set up with the finished theme.
        applyQuenorThemeFromState (tree);
        auto& home = show();

        for (int step = HomeView::firstTourStep; step <= HomeView::lastTourStep; ++step)
        {
            const auto& box = *home.getTourDialog (step);
            EXPECT_EQ (box.outlineColour,
                       theme == UIThemes::light ? juce::Colour (0xff50f8f1) : juce::Colour (0xff222222));
            EXPECT_EQ (box.fillColour.isOpaque(), theme == UIThemes::dark);
            // The cast gives null for any other look, so a button left with the default one fails.
            EXPECT_NE (dynamic_cast<QuenorPrimaryButtonSettingsLNF*> (&box.actionButton.getLookAndFeel()), nullptr)
                << "the skin's button look";
        }

        EXPECT_EQ (home.headsetHighlighter.colour.isTransparent(), theme == UIThemes::dark);
    }
}

TEST_F (HomeScreen, ASwitchedThemeReachesTheOpenScreensTourBoxes)
{
    // The screen is shown once, in light, and stays open. The loop therefore starts with dark, so
    // that each pass is a real change of theme.
    tree.setProperty (K::UITheme, UIThemes::light, nullptr);
    applyQuenorThemeFromState (tree);
    auto& home = show();

    // The theme key changes first; the skin's looks follow it after.
    for (const auto theme : { UIThemes::dark, UIThemes::light })
    {
        SCOPED_TRACE (theme);
        tree.setProperty (K::UITheme, theme, nullptr);
        applyQuenorThemeFromState (tree);
        // The open screen may take up the new colours through the message loop, so it gets a
        // chance to run before they are checked.
        pumpMessages (20);

        EXPECT_EQ (home.modesDialogBox.outlineColour,
                   theme == UIThemes::light ? juce::Colour (0xff50f8f1) : juce::Colour (0xff222222));
        EXPECT_EQ (home.modesDialogBox.fillColour.isOpaque(), theme == UIThemes::dark);
        EXPECT_EQ (home.modesHighlighter.colour.isTransparent(), theme == UIThemes::dark);
    }
}

TEST_F (HomeScreen, ALongNotificationGrowsItsBox)
{
    auto& home = show();
    notificationMessage = "Short.";
    tree.setProperty (K::NotificationID, "short", nullptr);
    pumpMessages (20);
    // A short text leaves the box at its smallest height, 120.
    EXPECT_EQ (home.notificationDialogBox.getBounds(), juce::Rectangle<int> (440, 176, 190, 120));

    notificationMessage
        = juce::String::repeatedString ("A much longer notice that wraps over many lines of the narrow box. ", 4);
    tree.setProperty (K::NotificationID, "long", nullptr);
    pumpMessages (20);
    const auto grown = home.notificationDialogBox.getBounds();
    // Putting the height back to 120 compares only position and width, so the box may grow
    // downwards but must not move or widen.
    EXPECT_EQ (grown.withHeight (120), juce::Rectangle<int> (440, 176, 190, 120));
    // The box is twice as high as its text, so the text must be over 60 high before it grows past
    // 120. The next check makes sure that this text is.
    EXPECT_EQ (grown.getHeight(), 2 * home.notificationDialogBox.messageTextEditor.getTextHeight());
    EXPECT_GT (grown.getHeight(), 120);
}

} // namespace
} // namespace ambiro
