// The users page: the user list (ids, gaps, the current one, a switch that is
// applied and saved), the profile names, the image meter and HRTF ID, the
// generic user's form, a profile choice that stands while its file downloads
// and is taken back only on failure, the retake's checks in their order on a
// worker (the page answers meanwhile), and the page's looks in both themes and
// languages (PNG artefacts and a contact sheet: look at them).

#include "core/Commands.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/ViewId.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"
#include "ui/settings/QuenorSettingsUsersView.h"
#include "ui/toolkit/QuenorSkinDrawables.h"
#include "ui/toolkit/QuenorTheme.h"
#include "web/WebWorkers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace ambiro::test
{
namespace K = StateKeys;
using Outcome = SettingsUsersViewCon::RetakeOutcome;

namespace
{
// Makes a profile entry with a name and an id derived from it. An empty name is allowed and stands
// for a profile nobody has named.
juce::var makeEntry (const juce::String& name)
{
    auto* entry = new juce::DynamicObject();
    entry->setProperty ("name", name);
    entry->setProperty ("hrtf_id", "hrtf-" + name);
    return entry;
}

// Makes a user record. An empty id makes a gap in the user list, and without further arguments the
// user has no profiles.
juce::var makeUser (const juce::String& id, juce::Array<juce::var> hrtfs = {}, int current = 0)
{
    auto* user = new juce::DynamicObject();
    user->setProperty (K::user_id, id);
    user->setProperty (K::hrtfs, hrtfs);
    user->setProperty (K::curr_hrtf, current);
    return user;
}

// Holds the page, its state tree and recording fakes. Selections and quota requests can be left
// open, so a test can look at the page while an answer is still due.
class UsersPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installLocalisationTable (UILanguages::english);
        buildQuenorSkinDrawables();
        // The user without an id sits in the middle, so list position and array index differ after
        // it. Ann's first profile has underscores in its name and her second has none, one for
        // each naming rule.
        tree.setProperty (K::UserArray,
                          juce::Array<juce::var> { makeUser ("ann@example.com",
                                                             { makeEntry ("Most_Recent_Profile"), makeEntry ("") }, 0),
                                                   makeUser (""), makeUser ("cy@example.com") },
                          nullptr);
        tree.setProperty (K::CurrentUser, 0, nullptr);
        // Twelve characters, of which the page shows the last six.
        tree.setProperty (K::CurrentHRTF, "abcdef123456", nullptr);
        tree.setProperty (K::UsingGenericHRTF, false, nullptr);
        // The three counts agree with each other: 3 allowed less 1 requested leaves 2.
        tree.setProperty (K::CurrentUserHRTFsAllowed, 3, nullptr);
        tree.setProperty (K::CurrentUserHRTFsRequested, 1, nullptr);
        tree.setProperty (K::CurrentUserHRTFsLeft, 2, nullptr);
        tree.setProperty (K::CurrentUserPullsLeft, 4, nullptr);
        tree.setProperty (K::NoNetwork, false, nullptr);
        tree.setProperty (K::ViewState, (int) settingsUsersView, nullptr);
        tree.setProperty (K::UITheme, 1, nullptr);
    }

    void TearDown() override
    {
        // Page, messages, then workers: the fakes use this fixture's members, so the workers have
        // to be done before it is destroyed.
        page.reset();
        pumpMessages (20);
        joinWebWorkers();
    }

    // Makes fresh services for each page. They share the fixture's lists, so records from an
    // earlier page stay until a test clears them.
    SettingsUsersViewCon::Services makeServices()
    {
        SettingsUsersViewCon::Services s;
        s.page.invokeCommand = [this] (int command) { commands.push_back (command); };
        s.page.openUrl = [this] (const juce::String& url)
        {
            urls.add (url);
            return true;
        };
        // A ValueTree copy refers to the same data, so setting the user on t changes the fixture's
        // tree and the page hears of it.
        s.switchUser = [this] (juce::ValueTree t, int index)
        {
            switched.push_back (index);
            t.setProperty (K::CurrentUser, index, nullptr);
        };
        // Keeps the callback instead of calling it, which leaves the choice pending until the test
        // answers with true or false.
        s.selectProfile = [this] (juce::ValueTree, int entry, std::function<void (bool)> done)
        {
            selections.push_back (entry);
            pendingSelections.push_back (std::move (done));
        };
        s.isReachable = [this] (const juce::URL&) { return reachable.load(); };
        s.fetchQuota = [this] (const juce::String& userId) -> std::optional<SettingsUsersViewCon::Quota>
        {
            {
                // The block ends before the wait below, because a test takes the same lock to see
                // whether the request has arrived.
                const std::scoped_lock lock (fetchLock);
                fetchedFor.add (userId);
            }

            // Ends only when holdFetch is cleared, so a test that sets it must clear it before
            // TearDown joins the workers.
            while (holdFetch.load())
                juce::Thread::sleep (5);

            // No value stands for a failed request. It is read after the wait, so the reply is the
            // one set when the hold ends.
            return quota;
        };
        s.startWorker = [] (std::function<void()> work) { return startWebWorker (std::move (work)); };
        return s;
    }

    // Builds a visible page on the current tree and replaces an earlier one. References to the
    // earlier page are no longer valid afterwards.
    QuenorSettingsUsersView& show()
    {
        page = std::make_unique<QuenorSettingsUsersView> (tree, makeServices());
        page->setVisible (true);
        return *page;
    }

    /** Runs one retake to its end and returns what it ended with. */
    Outcome retake()
    {
        // Empty until the page reports an end, which keeps "not ended yet" apart from every real
        // outcome.
        std::optional<Outcome> ended;
        page->onRetakeEnded = [&ended] (Outcome o) { ended = o; };
        page->retakeButton.triggerClick();
        EXPECT_TRUE (pumpMessagesUntil ([&] { return ended.has_value(); }, 5000));
        // After a timeout the expectation above has already failed the test; the fallback only
        // avoids reading an empty optional.
        return ended.value_or (Outcome::started);
    }

    int count (int command) const { return (int) std::count (commands.begin(), commands.end(), command); }

    juce::ValueTree tree { K::root };
    std::unique_ptr<QuenorSettingsUsersView> page;
    std::vector<int> commands, switched, selections;
    std::vector<std::function<void (bool)>> pendingSelections;
    juce::StringArray urls;
    std::atomic<bool> reachable { true }, holdFetch { false };
    std::optional<SettingsUsersViewCon::Quota> quota { SettingsUsersViewCon::Quota { 3, 1 } };
    std::mutex fetchLock;
    juce::StringArray fetchedFor;
};
} // namespace

// Item ids are array index plus one, since a combo box keeps 0 for "nothing selected". Users 0 and
// 2 therefore appear as ids 1 and 3, and the gap leaves id 2 unused.
TEST_F (UsersPage, ListsUsersByPositionAndSwitchesAppliesAndSaves)
{
    auto& p = show();
    ASSERT_EQ (p.currentUserSelector.getNumItems(), 2) << "a user without an id gets no item";
    EXPECT_EQ (p.currentUserSelector.getItemId (0), 1);
    EXPECT_EQ (p.currentUserSelector.getItemText (0), "ann@example.com");
    EXPECT_EQ (p.currentUserSelector.getItemId (1), 3);
    EXPECT_EQ (p.currentUserSelector.getSelectedId(), 1);
    EXPECT_TRUE (commands.empty()) << "showing the list applies nothing";

    // The synchronous notification runs the page's handler before the call returns, so the lists
    // can be checked without pumping messages. Id 3 leads back to index 2.
    p.currentUserSelector.setSelectedId (3, juce::sendNotificationSync);
    EXPECT_EQ (switched, std::vector<int> { 2 });
    // The order matters: the new user's settings are applied before the local data is saved.
    EXPECT_EQ (commands, (std::vector<int> { CommandIds::ApplyCurrentUserSettings, CommandIds::SaveLocalUserData }));

    // A list rebuilt for a new user keeps the current one.
    auto users = *tree[K::UserArray].getArray();
    // A copy of the array is changed and set as a whole, since adding to the stored array in place
    // would not tell the page.
    users.add (makeUser ("dee@example.com"));
    tree.setProperty (K::UserArray, users, nullptr);
    EXPECT_EQ (p.currentUserSelector.getNumItems(), 3);
    EXPECT_EQ (p.currentUserSelector.getSelectedId(), 3);
    // Still one switch: the rebuilt list selects its current item without acting as if the user
    // had chosen it.
    EXPECT_EQ (switched.size(), 1u);
}

TEST_F (UsersPage, ShowsProfilesHrtfIdAndImagesLeft)
{
    auto& p = show();
    ASSERT_EQ (p.currentImageSelector.getNumItems(), 2);
    // Underscores are shown as spaces, and an unnamed profile is called by its position counted
    // from one, so index 1 reads "Profile 2".
    EXPECT_EQ (p.currentImageSelector.getItemText (0), "Most Recent Profile");
    EXPECT_EQ (p.currentImageSelector.getItemText (1), "Profile 2");
    EXPECT_EQ (p.currentImageSelector.getSelectedId(), 1);
    EXPECT_EQ (p.hrtfIdInfoLabel.getText(), "123456");

    // An id shorter than six characters is shown whole.
    tree.setProperty (K::CurrentHRTF, "abcde", nullptr);
    EXPECT_EQ (p.hrtfIdInfoLabel.getText(), "abcde");

    struct Case
    {
        int left, allowed;
        bool labelShown;
        int level, second;
    };

    // The level is what is left and the second level what is used, allowed less left: 3 - 2 = 1,
    // then 3 - 0 = 3. The number label appears only when nothing is left, though its text is kept
    // up to date in both cases.
    for (const auto& c : { Case { 2, 3, false, 2, 1 }, Case { 0, 3, true, 0, 3 } })
    {
        tree.setProperty (K::CurrentUserHRTFsAllowed, c.allowed, nullptr);
        tree.setProperty (K::CurrentUserHRTFsLeft, c.left, nullptr);
        EXPECT_EQ (p.imagesInfoLabel.isVisible(), c.labelShown);
        EXPECT_EQ (p.imagesInfoLabel.getText(), juce::String (c.left));
        EXPECT_EQ (p.imagesMeter.level, c.level);
        EXPECT_EQ (p.imagesMeter.secondLevel, c.second);
    }

    // The tree now says 0 left of 3, yet the tooltip says 1 submitted: it takes
    // CurrentUserHRTFsRequested and does not work the number out from the other two.
    EXPECT_EQ (p.imagesMeter.getTooltip(),
               "You may submit 3 images total with this license, but only one can be used at a time. You have "
               "submitted 1 image(s) so far.");
    // A key without a translation gives an empty text, so the key itself is never shown to the
    // user.
    EXPECT_EQ (SettingsUsersViewCon::localiseWithTwoArguments ("NO_SUCH_KEY_TOOLTIP_", "1", "2"), juce::String());
}

TEST_F (UsersPage, TheGenericUsersForm)
{
    auto& p = show();
    EXPECT_EQ (p.retakeButton.getButtonText(), "Retake Ear Picture");
    // Changed while the page is open and checked without pumping, so the page has to follow the
    // property at once.
    tree.setProperty (K::UsingGenericHRTF, true, nullptr);

    EXPECT_FALSE (p.currentImageSelector.isVisible());
    EXPECT_FALSE (p.imagesMeter.isVisible());
    EXPECT_FALSE (p.imagesLabel.isVisible());
    EXPECT_FALSE (p.imagesInfoLabel.isVisible());
    EXPECT_EQ (p.retakeButton.getButtonText(), "Take Ear Picture");
    EXPECT_TRUE (p.hrtfIdLabel.isVisible());
}

TEST_F (UsersPage, AProfileChoiceStandsWhileItDownloadsAndIsTakenBackOnlyOnFailure)
{
    auto& p = show();

    // Item 2 stands for entry 1. No callback has been answered yet, so what the selector shows
    // next is the pending state.
    p.currentImageSelector.setSelectedId (2, juce::sendNotificationSync);
    ASSERT_EQ (selections, std::vector<int> { 1 });
    EXPECT_EQ (p.currentImageSelector.getSelectedId(), 2) << "pending";

    // On failure the page returns to item 1 and also selects entry 0 again, because the service
    // had already been asked for the other profile.
    pendingSelections.back() (false);
    EXPECT_EQ (p.currentImageSelector.getSelectedId(), 1) << "taken back";
    EXPECT_EQ (selections, (std::vector<int> { 1, 0 })) << "and the previous profile selected again";

    p.currentImageSelector.setSelectedId (2, juce::sendNotificationSync);
    // The last stored callback belongs to the choice just made, the third selection in all, after
    // 1 and 0.
    pendingSelections.back() (true);
    EXPECT_EQ (p.currentImageSelector.getSelectedId(), 2);

    // Choosing the profile already current does nothing.
    const auto before = selections.size();
    // Moves the selector silently, because choosing the item it already shows would send no
    // notification. The next line then really runs the handler, with the profile that is already
    // current.
    p.currentImageSelector.setSelectedId (1, juce::dontSendNotification);
    p.currentImageSelector.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (selections.size(), before);
}

// Each row fails one check and passes those before it, so outcome and command together show where
// the retake stopped.
TEST_F (UsersPage, RetakeChecksInOrder)
{
    struct Case
    {
        const char* what;
        bool noNetwork, reachable, generic;
        int pullsLeft, imagesLeft;
        std::optional<SettingsUsersViewCon::Quota> reply;
        Outcome outcome;
        int command; ///< raised, or 0
        bool asked;  ///< the service was asked for the counts
        int requested; ///< `TEMP_FTUIrequests` when started
    };

    using Q = SettingsUsersViewCon::Quota;
    // The first four rows stop on what is known locally or on reachability, without asking for
    // counts. In "none left" the tree still says 2, but the service's 3 of 3 decides. The generic
    // user starts with no downloads left, and 0 is stored as the request count although the reply
    // says 2.
    const Case cases[] = {
        { "no network known", true, true, false, 4, 2, Q { 3, 1 }, Outcome::noNetwork, CommandIds::AlertNoNetwork, false, 0 },
        { "service unreachable", false, false, false, 4, 2, Q { 3, 1 }, Outcome::noNetwork, CommandIds::AlertNoNetwork, false, 0 },
        { "downloads used up", false, true, false, 0, 2, Q { 3, 1 }, Outcome::pullsExhausted,
          CommandIds::AlertPullsExhausted, false, 0 },
        { "images used up", false, true, false, 4, 0, Q { 3, 3 }, Outcome::imagesExhausted,
          CommandIds::AlertPushExhausted, false, 0 },
        { "the request fails", false, true, false, 4, 2, std::nullopt, Outcome::requestFailed,
          CommandIds::AlertNoNetwork, true, 0 },
        { "the service counts none left", false, true, false, 4, 2, Q { 3, 3 }, Outcome::imagesExhausted,
          CommandIds::AlertPushExhausted, true, 0 },
        { "started", false, true, false, 4, 2, Q { 3, 1 }, Outcome::started, 0, true, 1 },
        { "generic user without downloads", false, true, true, 0, 2, Q { 3, 2 }, Outcome::started, 0, true, 0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        tree.setProperty (K::NoNetwork, c.noNetwork, nullptr);
        tree.setProperty (K::UsingGenericHRTF, c.generic, nullptr);
        tree.setProperty (K::CurrentUserPullsLeft, c.pullsLeft, nullptr);
        tree.setProperty (K::CurrentUserHRTFsLeft, c.imagesLeft, nullptr);
        // A started retake moves to another view, so the view is put back for each row.
        tree.setProperty (K::ViewState, (int) settingsUsersView, nullptr);
        // A value no row expects: if it is still there afterwards, the retake ended without
        // writing the count.
        tree.setProperty (K::TEMP_FTUIrequests, -5, nullptr);
        reachable = c.reachable;
        quota = c.reply;
        commands.clear();
        fetchedFor.clear();
        show();

        EXPECT_EQ (retake(), c.outcome);
        EXPECT_EQ (commands, c.command == 0 ? std::vector<int>() : std::vector<int> { c.command });
        EXPECT_EQ (fetchedFor, c.asked ? juce::StringArray ("ann@example.com") : juce::StringArray());
        EXPECT_EQ ((int) tree[K::ViewState], c.outcome == Outcome::started ? (int) ftuiQrView : (int) settingsUsersView);
        EXPECT_EQ ((int) tree[K::TEMP_FTUIrequests], c.outcome == Outcome::started ? c.requested : -5);
        // The button has to come back after every outcome, a started one included, or the user
        // could not try again.
        EXPECT_TRUE (page->retakeButton.isEnabled());
        page.reset();
    }
}

TEST_F (UsersPage, ThePageAnswersWhileTheServiceIsAsked)
{
    auto& p = show();
    // Set before the click, so the worker is sure to be caught inside the request.
    holdFetch = true;
    std::optional<Outcome> ended;
    p.onRetakeEnded = [&ended] (Outcome o) { ended = o; };
    p.retakeButton.triggerClick();

    // Waits until the worker has entered fetchQuota. From then on the request is known to be open,
    // and the checks below do not depend on timing.
    ASSERT_TRUE (pumpMessagesUntil (
        [this]
        {
            const std::scoped_lock lock (fetchLock);
            return ! fetchedFor.isEmpty();
        },
        3000));
    EXPECT_FALSE (p.retakeButton.isEnabled()) << "one retake at a time";
    p.retakeButton.triggerClick();

    // A tab click is answered while the reply waits.
    p.tutorialsButton.triggerClick();
    pumpMessages (20);
    EXPECT_EQ ((int) tree[K::ViewState], (int) settingsTutorialsView);
    // The page has handled the tab click and the retake is still open, so the request is not
    // blocking the message thread.
    EXPECT_FALSE (ended.has_value());

    holdFetch = false;
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ended.has_value(); }, 3000));
    // Going to another tab does not cancel the retake; it still ends as started when the reply
    // comes.
    EXPECT_EQ (*ended, Outcome::started);
    EXPECT_EQ (fetchedFor.size(), 1) << "the second click was not a second request";
}

TEST_F (UsersPage, AddUserAndAccountPage)
{
    auto& p = show();
    p.profileButton.triggerClick();
    // The click is posted as a message, so nothing has been opened until the queue has run.
    pumpMessages (10);
    EXPECT_EQ (urls, juce::StringArray ("https://www.ambiro.com/account/login?client_old=parvaneg"));

    p.addUserButton.triggerClick();
    pumpMessages (10);
    EXPECT_EQ ((int) tree[K::ViewState], (int) ftuiWelcomeView);
}

// Two languages, two themes and two forms make 8 pictures. Unlike pure screenshots, each one is
// also checked for parts that leave the page or overlap, which longer texts in another language
// could cause.
TEST_F (UsersPage, LooksPersonalAndGenericInBothThemesAndLanguages)
{
    juce::StringArray pictures;

    for (const auto language : { UILanguages::english, UILanguages::japanese })
    {
        installLocalisationTable (language);
        tree.setProperty (K::UILanguage, language, nullptr);

        for (const auto theme : { UIThemes::dark, UIThemes::light })
        {
            currentUITheme = theme;
            // Applied before show, so that the page is built with the colours of this theme.
            applyQuenorTheme();
            tree.setProperty (K::UITheme, theme, nullptr);

            for (const auto generic : { false, true })
            {
                tree.setProperty (K::UsingGenericHRTF, generic, nullptr);
                auto& p = show();

                // Only parts used by both the personal and the generic form are listed, so the
                // same check serves either.
                for (auto* c : std::initializer_list<juce::Component*> {
                         &p.currentUserSelector, &p.addUserButton, &p.retakeButton, &p.profileButton, &p.hrtfIdInfoLabel })
                    EXPECT_TRUE (p.getLocalBounds().contains (c->getBounds())) << c->getName();

                EXPECT_FALSE (p.currentUserSelector.getBounds().intersects (p.addUserButton.getBounds()));
                EXPECT_FALSE (p.imagesMeter.getBounds().intersects (p.imagesLabel.getBounds()));

                const auto name = juce::String ("users-page-") + (generic ? "generic" : "personal")
                                  + (theme == 1 ? "-dark" : "-light")
                                  + (language == UILanguages::japanese ? "-ja" : "-en");
                const auto file = saveComponentScreenshot (p, name);
                EXPECT_TRUE (file.existsAsFile());
                pictures.add (file.getFullPathName());
                // The page goes before the language, theme or form changes, so each picture comes
                // from a page built for its own settings.
                page.reset();
            }
        }
    }

    // The theme is shared by the whole program, so it is set back to dark for later tests.
    currentUITheme = UIThemes::dark;
    applyQuenorTheme();
    EXPECT_EQ (writeContactSheet (pictures, 4, "310x309+4+4", "users-page-contact-sheet.png"), juce::String());
}

} // namespace ambiro::test
