// The updates page: the information text for the update keys, which pull an
// "Update HRTF" makes and which entry it makes current, a check without an
// answer, the software update (one at a time, a double click starting one,
// leaving the page ending it, a started installer quitting the program), and
// against the loopback web server a failed check and a double click on
// "Update HRTF" that reaches the server once and leaves its error on show.
// Looks in both themes and languages (PNG artefacts and a contact sheet).

#include "core/Commands.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/ViewId.h"
#include "tests/support/Screenshot.h"
#include "tests/web/WebTestSupport.h"
#include "ui/settings/QuenorSettingsUpdatesView.h"
#include "ui/toolkit/QuenorSkinDrawables.h"
#include "ui/toolkit/QuenorTheme.h"

#include <mutex>

namespace ambiro::test
{
namespace K = StateKeys;
using Con = SettingsUpdatesViewCon;

namespace
{
// Builds one profile entry as the record stores it. The tests use an empty hrtfId for an entry
// whose file is not there, which is what sends chooseProfilePull towards a recover or a refetch.
juce::var entry (const juce::String& hrtfId, const juce::String& imageId)
{
    // The object is handed back as a juce::var, which counts references to it, so nobody deletes
    // it by hand.
    auto* e = new juce::DynamicObject();
    e->setProperty (K::hrtf_id, hrtfId);
    e->setProperty (K::img_id, imageId);
    return e;
}

// Builds a user record around the given entries. The Ptr keeps it alive for callers that pass the
// raw pointer on, so hold the result for as long as that pointer is in use.
juce::DynamicObject::Ptr makeRecord (juce::Array<juce::var> hrtfs, bool generic = false)
{
    juce::DynamicObject::Ptr record (new juce::DynamicObject());
    record->setProperty (K::user_id, "ann@example.com");
    record->setProperty (K::hrtfs, hrtfs);
    // Two generic entries, so the newest of them has index 1. The generic case of
    // APulledEntryIsMadeCurrent depends on that count.
    record->setProperty (K::generic_hrtfs, juce::Array<juce::var> { entry ("g1", ""), entry ("g2", "") });
    record->setProperty (K::using_generic_hrtf, generic);
    // Index 1 is the entry a recover must make current. The id and image set below match no entry
    // in the tests, so a pull that carries them can only have read them from the record itself.
    record->setProperty (K::curr_hrtf, 1);
    record->setProperty (K::curr_hrtf_id, "current-id");
    record->setProperty (K::curr_img_id, "current-image");
    return record;
}

// Gives each test a state tree with one user, fakes that record what the page asks for, and
// switches that decide how they answer. The fakes point back at this object, so page and workers
// must be finished before it goes.
class UpdatesPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installLocalisationTable (UILanguages::english);
        buildQuenorSkinDrawables();
        // The var takes its own reference to the record before the temporary Ptr is released at
        // the end of the statement.
        tree.setProperty (K::UserArray, juce::Array<juce::var> { juce::var (makeRecord ({ entry ("a", "1"), entry ("b", "2") }).get()) },
                          nullptr);
        tree.setProperty (K::CurrentUser, 0, nullptr);
        // Any number above zero lets a pull go ahead; with 0 the page raises its alert instead, as
        // NoDownloadsLeftRaisesItsAlertInsteadOfAPull shows.
        tree.setProperty (K::CurrentUserPullsLeft, 3, nullptr);
        tree.setProperty (K::UsingGenericHRTF, false, nullptr);
        tree.setProperty (K::AmbiroUpdateAvailable, true, nullptr);
        tree.setProperty (K::DriverUpdateURL, "downloads.example.com/setup", nullptr);
        tree.setProperty (K::UITheme, 1, nullptr);
        // The download timer is shared by the whole program, and while it runs the page starts no
        // installer update. One left running by another test would make the clicks here do
        // nothing.
        getDownloadTimer().stopTimer();
    }

    void TearDown() override
    {
        // The page goes first, then its pending messages are handled, then the workers are joined.
        // The fakes write to members of this fixture, so no worker may still be running when those
        // are destroyed.
        page.reset();
        pumpMessages (20);
        joinWebWorkers();
        getDownloadTimer().stopTimer();
    }

    // Returns services that never reach the network, a browser or an installer. Each call is noted
    // in a member or answered from one, so a test sets the members first and reads them
    // afterwards.
    Con::Services fakes()
    {
        Con::Services s;
        s.page.invokeCommand = [this] (int command) { commands.push_back (command); };
        s.page.openUrl = [this] (const juce::String& url)
        {
            // The lock allows for calls from a worker while the test thread uses the same list.
            const std::scoped_lock lock (guard);
            browser.add (url);
            return true;
        };
        s.runStatusCheck = [this] (juce::ValueTree) { return checkAnswers.load(); };
        // Reports a status text and full progress before it returns, as a pull that ran through
        // would. The result is Success unless a test changes pullResult.
        s.pullProfile = [this] (PullReason reason, juce::ValueTree, std::atomic<double>& progress, StatusTextCallback status)
        {
            pulls.push_back (reason);
            status ("Pulling");
            progress = 1.0;
            return pullResult;
        };
        s.selectProfile = [this] (juce::ValueTree, int entryIndex)
        {
            selected.push_back (entryIndex);
            return true;
        };
        s.updateInstaller = [this] (const juce::String& address, std::atomic<double>& progress,
                                    const std::atomic<bool>& cancel, std::function<void (int)> percent,
                                    std::function<bool (const juce::String&)>, const std::atomic<bool>* abort)
        {
            {
                // The inner block frees the lock before the wait below. Held any longer, it would
                // block a test that reads installerAddresses while the download is still on hold.
                const std::scoped_lock lock (guard);
                installerAddresses.add (address);
            }

            // This number becomes the "42%" in the status text, which the tests wait for as the
            // sign that the download is under way.
            percent (42);
            progress = 0.42;

            // Plays a download that lasts until the test lets go or the page cancels. Without the
            // look at cancel, leaving the page could not end it while holdInstaller is true.
            while (holdInstaller.load() && ! cancel.load())
                juce::Thread::sleep (5);

            // Only abort gives the cancelled outcome, and it may be null. A cancel without it
            // falls through to installerOutcome, which is launched by default, so the page must
            // not quit the program on that answer once it has been left.
            if (abort != nullptr && abort->load())
                return InstallerUpdateOutcome::cancelled;

            return installerOutcome;
        };
        s.requestQuit = [this] { ++quitRequests; };
        // Work goes through startWebWorker so that joinWebWorkers in TearDown can wait for it.
        s.startWorker = [] (std::function<void()> work) { return startWebWorker (std::move (work)); };
        return s;
    }

    // Creates the page, makes it visible and waits for the check that showing it brings. Set the
    // tree and the switches before the call, since the check uses them. The reference is good
    // until page is reset or show runs again.
    QuenorSettingsUpdatesView& show (Con::Services services)
    {
        page = std::make_unique<QuenorSettingsUpdatesView> (tree, std::move (services));
        page->setVisible (true);
        pumpMessagesUntil ([this] { return ! page->isCheckRunning(); }, 10000);
        return *page;
    }

    // Declared before page, so it is destroyed after it and the page never outlives the tree it
    // was given.
    juce::ValueTree tree { K::root };
    std::unique_ptr<QuenorSettingsUpdatesView> page;
    std::vector<int> commands, selected;
    std::vector<PullReason> pulls;
    std::mutex guard;
    juce::StringArray browser, installerAddresses;
    // Atomic because the test thread changes them while a worker may be reading them.
    std::atomic<bool> checkAnswers { true }, holdInstaller { false };
    ApiResultCode pullResult = ApiResultCode::Success;
    InstallerUpdateOutcome installerOutcome = InstallerUpdateOutcome::launched;
    int quitRequests = 0;
};
} // namespace

// Checks the text and the two buttons without a page. Software depends on the driver text alone,
// profile on its own text and on no pull running.
TEST (UpdatesPageInfo, TextsAndButtonsForTheUpdateKeys)
{
    installLocalisationTable (UILanguages::english);

    struct Case
    {
        const char *driver, *notes, *profile;
        bool running;
        const char* text;
        bool software, profileButton;
    };

    // Parts are parted by an empty line and the last ends in one newline: "A", "B", "C" give
    // "A\n\nB\n\nC\n". A running pull drops the profile part, and if nothing else remains the text
    // is empty rather than "up to date", since a profile is still on its way.
    const Case cases[] = {
        { "A", "B", "C", false, "A\n\nB\n\nC\n", true, true },
        { "A", "B", "C", true, "A\n\nB\n", true, false },
        { "A", "", "", false, "A\n", true, false },
        { "", "", "C", false, "C\n", false, true },
        { "", "", "", false, "You're all up to date", false, false },
        { "", "", "C", true, "", false, false },
    };

    for (const auto& c : cases)
    {
        const auto info = Con::composeUpdateInfo (c.driver, c.notes, c.profile, c.running);
        EXPECT_EQ (info.text, c.text) << c.driver << c.notes << c.profile << c.running;
        EXPECT_EQ (info.software, c.software);
        EXPECT_EQ (info.profile, c.profileButton);
    }
}

// Checks the choice of pull from the record alone. The last entry counts as the newest, and an
// entry index of -1 means the choice names no entry.
TEST (UpdatesPageInfo, WhichPullAnUpdateMakes)
{
    struct Case
    {
        const char* what;
        juce::Array<juce::var> hrtfs;
        bool generic, available;
        PullReason reason;
        int entry;
        const char *recoverId, *recoverImage;
    };

    // With images 1, 2, 3 and the middle id empty, the gap is older than the newest, so image "2"
    // is recovered. With the last id empty, entry 2 itself is fetched again. A generic user skips
    // this search, even with an empty id in the list.
    const Case cases[] = {
        { "no newer profile: generic refetch", { entry ("a", "1") }, false, false, PullReason::RefetchGeneric, -1, "", "" },
        { "an older entry without its file is recovered",
          { entry ("a", "1"), entry ("", "2"), entry ("c", "3") }, false, true, PullReason::RecoverPersonal, -1, "", "2" },
        { "the newest entry without its file is fetched again",
          { entry ("a", "1"), entry ("b", "2"), entry ("", "3") }, false, true, PullReason::RefetchPersonal, 2, "", "" },
        { "every entry has its file: the current one is recovered",
          { entry ("a", "1"), entry ("b", "2") }, false, true, PullReason::RecoverPersonal, -1, "current-id", "current-image" },
        { "a generic user refetches", { entry ("", "1") }, true, true, PullReason::RefetchPersonal, -1, "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto record = makeRecord (c.hrtfs, c.generic);
        const auto pull = Con::chooseProfilePull (record.get(), c.available);
        EXPECT_EQ (pull.reason, c.reason);
        EXPECT_EQ (pull.entry, c.entry);
        EXPECT_EQ (pull.recoverHrtfId, c.recoverId);
        EXPECT_EQ (pull.recoverImageId, c.recoverImage);
    }

    // A missing record must be accepted and gives a personal refetch, even when a newer profile is
    // available.
    EXPECT_EQ (Con::chooseProfilePull (nullptr, true).reason, PullReason::RefetchPersonal);
}

TEST (UpdatesPageInfo, InstallerAddressSchemes)
{
    EXPECT_EQ (normaliseInstallerAddress ("downloads.example.com/setup"), "https://downloads.example.com/setup");
    EXPECT_EQ (normaliseInstallerAddress ("HTTPS://downloads.example.com/setup"), "HTTPS://downloads.example.com/setup");
    EXPECT_EQ (normaliseInstallerAddress ("https://downloads.example.com/setup"), "https://downloads.example.com/setup");
}

// Follows a pull to the selection after it, where an entry of -1 has to be turned into a real
// index.
TEST_F (UpdatesPage, APulledEntryIsMadeCurrent)
{
    struct Case
    {
        const char* what;
        juce::Array<juce::var> hrtfs;
        bool available;
        int entry;
    };

    // Entry 2 has no file, so the refetch names it directly. The recover names none and falls back
    // to curr_hrtf, which is 1. The generic refetch takes the last of g1 and g2, also index 1.
    const Case cases[] = {
        { "refetch of the newest: that entry", { entry ("a", "1"), entry ("b", "2"), entry ("", "3") }, true, 2 },
        { "recover: the current entry", { entry ("a", "1"), entry ("b", "2") }, true, 1 },
        { "generic refetch: the newest generic entry", { entry ("a", "1") }, false, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        tree.setProperty (K::UserArray, juce::Array<juce::var> { juce::var (makeRecord (c.hrtfs).get()) }, nullptr);
        tree.setProperty (K::AmbiroUpdateAvailable, c.available, nullptr);
        // The profile message is what enables the button; without it the click would have nothing
        // to start.
        tree.setProperty (K::AmbiroUpdateMessage, "A newer profile", nullptr);
        selected.clear();
        auto& p = show (fakes());
        ASSERT_TRUE (p.updateProfileButton.isEnabled());

        p.updateProfileButton.triggerClick();
        // Waits for a check as well as the selection, so that the page is not taken away while it
        // is still checking.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return ! selected.empty() && ! p.isCheckRunning(); }, 5000));
        EXPECT_EQ (selected, std::vector<int> { c.entry });
        // Removed before the next case changes the tree, so that the old page does not react to
        // the new values.
        page.reset();
    }
}

TEST_F (UpdatesPage, NoDownloadsLeftRaisesItsAlertInsteadOfAPull)
{
    tree.setProperty (K::AmbiroUpdateMessage, "A newer profile", nullptr);
    tree.setProperty (K::CurrentUserPullsLeft, 0, nullptr);
    auto& p = show (fakes());
    p.updateProfileButton.triggerClick();
    // A pull that must not happen gives no signal to wait for, so the queue is run for a fixed
    // time before the lists are read.
    pumpMessages (50);
    EXPECT_EQ (commands, std::vector<int> { CommandIds::AlertPullsExhausted });
    EXPECT_TRUE (pulls.empty());
}

TEST_F (UpdatesPage, ACheckWithoutAnswerSaysSo)
{
    checkAnswers = false;
    auto& p = show (fakes());
    EXPECT_EQ (p.infoTextEditor.getText(), localise ("SUP_STR_CHECK_FAILED"));
    EXPECT_FALSE (p.updateSoftwareButton.isEnabled());

    // Without a user nobody is asked, and the page says the same.
    page.reset();
    checkAnswers = true;
    // The array holds one user, so index 5 finds no record. The fake would answer true here, which
    // shows that the message comes from the missing user and not from a failed request.
    tree.setProperty (K::CurrentUser, 5, nullptr);
    auto& q = show (fakes());
    EXPECT_EQ (q.infoTextEditor.getText(), localise ("SUP_STR_CHECK_FAILED"));
}

TEST_F (UpdatesPage, SoftwareUpdateStartsOnceQuitsAndEndsWhenLeft)
{
    tree.setProperty (K::DriverUpdateMessage, "Version 3 is out", nullptr);
    // Holds the download so that it is still running when the second click is handled and when the
    // page is left.
    holdInstaller = true;
    auto& p = show (fakes());
    ASSERT_TRUE (p.updateSoftwareButton.isEnabled());

    p.updateSoftwareButton.triggerClick();
    // triggerClick only posts a message, so both clicks are queued before either is handled in the
    // wait below.
    p.updateSoftwareButton.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return p.statusTextEditor.getText() == "42%"; }, 3000));
    EXPECT_TRUE (p.downloadProgressBar.isVisible());
    EXPECT_FALSE (p.updateSoftwareButton.isEnabled());
    {
        const std::scoped_lock lock (guard);
        EXPECT_EQ (installerAddresses, juce::StringArray ("https://downloads.example.com/setup"))
            << "one download for a double click, on https";
    }

    // Leaving ends the download: nothing starts, nothing opens.
    p.setVisible (false);
    // holdInstaller is still true, so only the page's cancel can end the download here.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! p.isSoftwareUpdateRunning(); }, 3000));
    EXPECT_EQ (quitRequests, 0);
    EXPECT_TRUE (browser.isEmpty());

    // A download that starts its installer quits the program.
    holdInstaller = false;
    p.setVisible (true);
    // Showing the page again brings a new check, which is waited out before the click.
    pumpMessagesUntil ([&] { return ! p.isCheckRunning(); }, 3000);
    p.updateSoftwareButton.triggerClick();
    ASSERT_TRUE (pumpMessagesUntil ([&] { return quitRequests == 1; }, 3000));
}

TEST_F (UpdatesPage, OneInstallerUpdateAtATimeInTheProgram)
{
    tree.setProperty (K::DriverUpdateMessage, "Version 3 is out", nullptr);
    auto& p = show (fakes());
    // Started before the click, because the page has to find the timer running when it decides
    // whether to begin.
    getDownloadTimer().restart(); // the update screen's download runs

    p.updateSoftwareButton.triggerClick();
    pumpMessages (50);
    EXPECT_TRUE (installerAddresses.isEmpty());
    EXPECT_FALSE (p.isSoftwareUpdateRunning());
    getDownloadTimer().stopTimer();
}

// Runs the default services against a local server, so the web code, its workers and the page are
// tested together.
TEST_F (UpdatesPage, AgainstTheServerAFailedCheckAndADoubleClickedPull)
{
    Server server;
    ASSERT_TRUE (server.isRunning());
    // Declared after the server, so the settings are put back before the server goes away.
    ScopedWebSettings settings (server.getBaseUrl());

    // The check fails (no JSON); the pull is slow and refused.
    server.setScript (obj ({ { "rules", list ({ obj ({ { "path", "/status-check/v1.0" },
                                                       { "responses", list ({ obj ({ { "status", 500 }, { "body", "" } }) }) } }),
                                                obj ({ { "path", "/pull-client/v1.1" },
                                                       { "responses", list ({ obj ({ { "status", 404 },
                                                                                     { "delay", 0.5 },
                                                                                     { "body", "{\"status_code\": 404, \"return_code\": 9}" } }) }) } }) }) } }));

    tree.setProperty (K::AmbiroUpdateMessage, "A newer profile", nullptr);
    // Only commands and the browser are replaced: an alert is recorded and no link is opened on
    // the machine running the test.
    auto services = Con::Services::makeDefault();
    services.page.invokeCommand = [this] (int command) { commands.push_back (command); };
    services.page.openUrl = [] (const juce::String&) { return true; };
    auto& p = show (services);

    EXPECT_TRUE (p.didLastCheckFail());
    EXPECT_GE (server.getRequestsFor ("/status-check/v1.0").size(), 1);
    ASSERT_TRUE (p.updateProfileButton.isEnabled()) << "the last known profile message still offers the update";

    p.updateProfileButton.triggerClick();
    p.updateProfileButton.triggerClick();
    // Waits for the start first. The clicks are still queued here, so a wait for "not running"
    // alone would be met at once, before the pull had begun.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return p.isProfileUpdateRunning(); }, 3000));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return ! p.isProfileUpdateRunning(); }, 15000));
    // Leaves time for a second pull to show up, or for the error text to be cleared, before both
    // are checked.
    pumpMessages (100);

    EXPECT_EQ (server.getRequestsFor ("/pull-client/v1.1").size(), 1) << "a double click pulls once";
    EXPECT_TRUE (p.statusTextEditor.isVisible()) << "the error stays on show";
    EXPECT_TRUE (p.statusTextEditor.getText().isNotEmpty());
    EXPECT_TRUE (p.updateProfileButton.isEnabled()) << "and the button comes back";
    // The failure is told in the page itself and must not leave a modal window open.
    EXPECT_EQ (juce::Component::getCurrentlyModalComponent(), nullptr);
    saveComponentScreenshot (p, "updates-page-pull-failed");
}

// Two languages, two themes and three looks make 12 pictures. The assertions cover only that the
// files are written; the looks are for a person to judge.
TEST_F (UpdatesPage, LooksInBothThemesAndLanguages)
{
    juce::StringArray pictures;

    for (const auto language : { UILanguages::english, UILanguages::japanese })
    {
        installLocalisationTable (language);
        tree.setProperty (K::UILanguage, language, nullptr);

        for (const auto theme : { UIThemes::dark, UIThemes::light })
        {
            // The theme is a program-wide value and is applied before the page is built, so the
            // page is created with the right colours.
            currentUITheme = theme;
            applyQuenorTheme();
            tree.setProperty (K::UITheme, theme, nullptr);

            struct Look
            {
                const char* name;
                bool answers, downloading;
            };

            for (const auto& look : { Look { "info", true, false }, Look { "progress", true, true },
                                      Look { "check-failed", false, false } })
            {
                checkAnswers = look.answers;
                holdInstaller = look.downloading;
                // The failed look clears all three texts, since a profile message left from the
                // look before would still offer its update.
                tree.setProperty (K::DriverUpdateMessage, look.answers ? "Ambiro 2.1 is available." : "", nullptr);
                tree.setProperty (K::DriverUpdateReleaseNotes, look.answers ? "- Quieter fans\n- Faster start" : "", nullptr);
                tree.setProperty (K::AmbiroUpdateMessage, look.answers ? "A newer HRTF profile is ready." : "", nullptr);
                auto& p = show (fakes());

                if (look.downloading)
                {
                    p.updateSoftwareButton.triggerClick();
                    pumpMessagesUntil ([&] { return p.statusTextEditor.getText() == "42%"; }, 3000);
                    // The fake reports its percentage before it sets the progress, so the text can
                    // show 42% while the bar is still behind. Setting it here keeps the picture
                    // the same on each run.
                    p.progress = 0.42;
                }

                const auto name = juce::String ("updates-page-") + look.name + (theme == 1 ? "-dark" : "-light")
                                  + (language == UILanguages::japanese ? "-ja" : "-en");
                const auto file = saveComponentScreenshot (p, name);
                EXPECT_TRUE (file.existsAsFile());
                pictures.add (file.getFullPathName());
                // The installer is let go before the page is removed and the workers are joined.
                // The timer is stopped last, or the next look's click could be refused.
                holdInstaller = false;
                page.reset();
                pumpMessages (20);
                joinWebWorkers();
                getDownloadTimer().stopTimer();
            }
        }
    }

    // Puts the program-wide theme back to dark for the tests that follow.
    currentUITheme = UIThemes::dark;
    applyQuenorTheme();
    EXPECT_EQ (writeContactSheet (pictures, 3, "310x309+4+4", "updates-page-contact-sheet.png"), juce::String());
}

} // namespace ambiro::test
