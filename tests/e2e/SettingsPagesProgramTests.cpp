// The head-tracking, users and updates pages of the real program, driven like
// a player drives them (xdotool under Xvfb, the private sound server, the
// loopback web service): without a tracking library the head-tracking page
// says so and raises no alert; a user switched on the users page is current
// and saved when the desktop ends the program, and current again at the next
// start (the pages' words are read off the screen with tesseract); a tab click is answered while
// the service holds the retake's reply, and the retake's checks end in the
// screen or alert they should (a test page that times out among them); Update
// Software runs only a signed installer (then the program quits) and sends
// the player to the download page for anything else, running nothing.

#include "core/StateFile.h"
#include "core/StateKeys.h"
#include "tests/e2e/ProgramFixtures.h"
#include "tests/e2e/RunningProgram.h"
#include "tests/platform/Pactl.h"
#include "tests/support/LoopbackWebServer.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <cstdlib>
#include <iostream>

namespace ambiro
{
namespace
{
namespace K = StateKeys;
using Server = test::LoopbackWebServer;

const juce::File program { AMBIRO_PROGRAM };
const juce::File sofa { "/usr/share/libmysofa/MIT_KEMAR_normal_pinna.sofa" };

// Where the controls sit on the 620 x 617 settings window (home's gear on the home screen).
const juce::Point<int> homeGear { 487, 24 };
const juce::Point<int> usersTab { 100, 178 }, headTrackingTab { 100, 246 }, tutorialsTab { 100, 314 },
    updatesTab { 94, 348 };
const juce::Point<int> headTrackingSwitch { 501, 90 };
const juce::Point<int> userSelector { 262, 146 }, retakeButton { 508, 197 };
const juce::Point<int> updateSoftwareButton { 334, 547 };

juce::var obj (std::initializer_list<std::pair<const char*, juce::var>> properties)
{
    return Server::object (properties);
}

/** The service's status reply: the user's counters, and an installer to offer when given. */
juce::var statusReply (int imagesAllowed, int imagesRequested, const juce::String& installerAddress = {})
{
    const auto software = installerAddress.isEmpty() ? obj ({ { "status_code", 200 }, { "return_code", 0 } })
                                                     : obj ({ { "status_code", 200 },
                                                              { "return_code", 1 },
                                                              { "message", "Ambiro 9.9 is ready." },
                                                              { "release_notes", "Steadier sound." },
                                                              { "download_url", installerAddress } });

    return obj ({ { "status_code", 200 },
                  { "software_update_info", software },
                  { "user_hrtf_info", obj ({ { "status_code", 200 },
                                             { "return_code", 1 },
                                             { "hrtf_allowed", imagesAllowed },
                                             { "hrtf_requested", imagesRequested },
                                             { "pull_allowed", 5 },
                                             { "pull_requested", 1 } }) } });
}

/** A rule answering every request for the path with one response. */
juce::var rule (const juce::String& path, const juce::var& response)
{
    return obj ({ { "path", path }, { "responses", juce::Array<juce::var> { response } } });
}

/** True when the users page, as read off the screen, names that user and not
    the other one (by address and profile name). The recogniser drops a dot
    now and then, so only letters and digits are compared.
*/
::testing::AssertionResult usersPageNames (const juce::String& shown, const juce::String& user,
                                           const juce::String& otherUser)
{
    const auto lettersOf = [] (const juce::String& text)
    { return text.toLowerCase().retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789"); };
    const auto letters = lettersOf (shown);

    if (letters.contains (lettersOf (user + "@example.com")) && ! letters.contains (lettersOf (otherUser)))
        return ::testing::AssertionSuccess();

    return ::testing::AssertionFailure() << "the users page reads: " << shown;
}

/** Runs a tool (no shell) for at most five seconds; its trimmed output. A
    "mousemove --sync" to where the pointer already is never returns by itself.
*/
juce::String tool (const juce::StringArray& arguments)
{
    juce::ChildProcess process;

    if (! process.start (arguments))
        return {};

    if (! process.waitForProcessToFinish (5000))
        process.kill();

    return process.readAllProcessOutput().trim();
}

/** True when a window with exactly that title shows within the time. */
bool windowAppears (const juce::String& title, int timeoutMs)
{
    return test::pumpMessagesUntil (
        [&] {
            return tool ({ "xdotool", "search", "--onlyvisible", "--name", "^" + title + "$" }).isNotEmpty();
        },
        timeoutMs);
}

/** An Ed25519 key pair that signs installers the way the service does. */
struct SigningKey
{
    SigningKey()
    {
        EXPECT_GE (sodium_init(), 0);
        crypto_sign_keypair (publicKey, secretKey);
    }

    juce::String publicHex() const { return juce::String::toHexString (publicKey, (int) sizeof (publicKey), 0); }

    juce::String signBase64 (const juce::String& text) const
    {
        unsigned char signature[crypto_sign_BYTES];
        crypto_sign_detached (signature, nullptr, reinterpret_cast<const unsigned char*> (text.toRawUTF8()),
                              text.getNumBytesAsUTF8(), secretKey);
        return juce::Base64::toBase64 (signature, sizeof (signature));
    }

    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
};

/** An xdg-open first on PATH that records the arguments it was given, one to a line. */
struct RecordingBrowser
{
    RecordingBrowser() : folder (test::makeUniqueTempFolder ("ambiro-browser"))
    {
        const auto script = folder.getChildFile ("xdg-open");
        EXPECT_TRUE (script.replaceWithText ("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done >> '"
                                                 + record().getFullPathName() + "'\n",
                                             false, false, "\n"));
        EXPECT_TRUE (script.setExecutePermission (true));
        oldPath = juce::SystemStats::getEnvironmentVariable ("PATH", {});
        ::setenv ("PATH", (folder.getFullPathName() + ":" + oldPath).toRawUTF8(), 1);
    }

    ~RecordingBrowser()
    {
        ::setenv ("PATH", oldPath.toRawUTF8(), 1);
        folder.deleteRecursively();
    }

    juce::File record() const { return folder.getChildFile ("opened"); }

    juce::StringArray waitForPages (int timeoutMs) const
    {
        test::pumpMessagesUntil ([this] { return record().existsAsFile(); }, timeoutMs);
        test::pumpMessages (300);
        return juce::StringArray::fromLines (record().loadFileAsString().trim());
    }

    juce::File folder;
    juce::String oldPath;
};

/** The real program with its main window found. */
class ProgramWindow
{
public:
    ProgramWindow (const juce::File& home, const juce::File& logFile)
        : log (logFile)
        , firstLine (juce::StringArray::fromLines (logFile.loadFileAsString()).size())
        , running (program, home)
    {
        // The log goes on from earlier runs: this run's first paint is waited for.
        test::pumpMessagesUntil (
            [this]
            {
                const auto lines = juce::StringArray::fromLines (logText());
                for (int i = firstLine; i < lines.size(); ++i)
                    if (lines[i].contains ("[FIRST PAINT]"))
                        return true;
                return false;
            },
            30000);
        test::pumpMessagesUntil (
            [this]
            {
                for (const auto& id : test::shownWindowsOf (running.getProcessId()))
                    if (const auto bounds = test::windowBoundsOf (id);
                        bounds.getWidth() >= 150 && bounds.getHeight() >= 150)
                        window = { id, bounds };
                return window.first.isNotEmpty();
            },
            20000);
        test::pumpMessages (1000);
    }

    bool hasWindow() const { return window.first.isNotEmpty(); }

    void click (juce::Point<int> at, int settleMs = 400) const
    {
        const auto p = window.second.getPosition() + at;
        tool ({ "xdotool", "mousemove", "--sync", juce::String (p.x), juce::String (p.y) });
        tool ({ "xdotool", "click", "1" });
        test::pumpMessages (settleMs);
    }

    /** Clicks until the program shows that it took the click, at most twice:
        on a heavily loaded display a click now and then goes astray (said on
        the output, so that it shows). False when neither was taken.
    */
    bool clickUntil (juce::Point<int> at, const std::function<bool()>& taken, int timeoutMs = 5000) const
    {
        for (int attempt = 0; attempt < 2; ++attempt)
        {
            click (at, 0);

            if (test::pumpMessagesUntil (taken, timeoutMs))
                return true;

            std::cout << "[ NOTE     ] the click at " << at.toString() << " was not taken" << std::endl;
        }

        return false;
    }

    /** Opens a settings page from the home screen; the page's line in the log, or -1. */
    int openSettingsPage (juce::Point<int> tab, int view) const
    {
        if (! clickUntil (homeGear, [this] { return ! viewLines (2).isEmpty(); }))
            return -1;

        test::pumpMessages (300);

        if (view != 2 && ! clickUntil (tab, [this, view] { return ! viewLines (view).isEmpty(); }))
            return -1;

        return waitForView (view);
    }

    /** The program's shown windows other than the main one. */
    juce::StringArray otherWindows() const
    {
        auto shown = test::shownWindowsOf (running.getProcessId());
        shown.removeString (window.first);
        shown.removeEmptyStrings();
        return shown;
    }

    juce::String logText() const { return log.loadFileAsString(); }

    /** The log's line numbers at which this run showed the screen, from the given line on. */
    juce::Array<int> viewLines (int view, int fromLine = 0) const
    {
        const auto lines = juce::StringArray::fromLines (logText());
        juce::Array<int> found;

        for (int i = juce::jmax (firstLine, fromLine); i < lines.size(); ++i)
            if (lines[i].trimEnd().endsWith ("[VIEW] " + juce::String (view)))
                found.add (i);

        return found;
    }

    /** Waits for the screen's line in the log from the given line on; its line number, or -1. */
    int waitForView (int view, int fromLine = 0, int timeoutMs = 8000) const
    {
        test::pumpMessagesUntil ([&] { return ! viewLines (view, fromLine).isEmpty(); }, timeoutMs);
        const auto found = viewLines (view, fromLine);
        return found.isEmpty() ? -1 : found.getFirst();
    }

    /** SIGTERM, as a desktop session ends a program; the exit code. */
    int quit()
    {
        running.requestQuit();
        return running.waitForExit (20000);
    }

    juce::File log;
    const int firstLine; ///< this run's lines in the log start here
    test::RunningProgram running;
    std::pair<juce::String, juce::Rectangle<int>> window;
};

class SettingsPagesProgram : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (sofa.existsAsFile());
        ASSERT_TRUE (server.isRunning());
        ASSERT_GE (test::loadNullSink ("phones_one", "Headphones One", 2), 0);
        test::pactl ({ "set-default-sink", "phones_one" });

        home = test::makeUniqueTempFolder ("ambiro-settings-pages");
        dataFolder = test::dataFolderUnder (home);
        serveStatus (statusReply (3, 1));
    }

    void TearDown() override { home.deleteRecursively(); }

    /** A registered user of the loopback service with images and downloads left. */
    void writeUser (const std::function<void (juce::ValueTree&)>& adjust = {})
    {
        ASSERT_TRUE (test::writeRegisteredUser (dataFolder,
                                                [&] (juce::ValueTree& saved, juce::DynamicObject&)
                                                {
                                                    saved.setProperty (K::WebServiceURL, server.getBaseUrl(), nullptr);
                                                    saved.setProperty (K::AllowInsecureLoopback, true, nullptr);
                                                    saved.setProperty (K::ReachabilityTestPageURL,
                                                                       server.urlFor ("test-page"), nullptr);
                                                    saved.setProperty (K::CurrentUserHRTFsAllowed, 3, nullptr);
                                                    saved.setProperty (K::CurrentUserHRTFsRequested, 1, nullptr);
                                                    saved.setProperty (K::CurrentUserHRTFsLeft, 2, nullptr);
                                                    saved.setProperty (K::CurrentUserPullsLeft, 4, nullptr);
                                                    saved.setProperty (K::ShowHomeViewTutorial, false, nullptr);
                                                    saved.setProperty (K::ShowHeadTrackingTutorial, false, nullptr);
                                                    saved.setProperty (K::HeadTrackingTutorialSeen, true, nullptr);

                                                    if (adjust)
                                                        adjust (saved);
                                                }));
    }

    /** The service's replies: the test page, the status check and whatever else is given. */
    void serveStatus (const juce::var& status, const juce::var& statusResponseExtras = {},
                      const juce::Array<juce::var>& moreRules = {})
    {
        auto response = Server::response (200, status);

        if (auto* extras = statusResponseExtras.getDynamicObject())
            for (const auto& p : extras->getProperties())
                response.getDynamicObject()->setProperty (p.name, p.value);

        juce::Array<juce::var> rules { rule ("/test-page", obj ({ { "body", "ok" } })),
                                       rule ("/status-check/v1.0", response) };
        rules.addArray (moreRules);
        ASSERT_TRUE (server.setScript (obj ({ { "rules", rules } })));
    }

    std::unique_ptr<ProgramWindow> start()
    {
        auto ambiro = std::make_unique<ProgramWindow> (home, dataFolder.getChildFile ("ambiro_log.txt"));
        EXPECT_TRUE (ambiro->hasWindow()) << "no main window";
        return ambiro;
    }

    juce::ValueTree loadSaved() const
    {
        const auto load = loadStateFile (dataFolder.getChildFile ("ambiro.dat"));
        EXPECT_EQ (load.status, StateFileLoadResult::Status::loaded) << load.problem;
        return load.tree;
    }

    Server server;
    juce::File home, dataFolder;
};
} // namespace

TEST_F (SettingsPagesProgram, WithoutATrackingLibraryTheHeadTrackingPageSaysSoAndRaisesNoAlert)
{
    writeUser();
    auto ambiro = start();
    ASSERT_TRUE (ambiro->hasWindow());

    ASSERT_GE (ambiro->openSettingsPage (headTrackingTab, 4), 0);
    test::pumpMessages (1000);
    const auto shot = test::saveScreenScreenshot ("settings2-e2e-head-tracking-no-library");
    ASSERT_TRUE (shot.existsAsFile());

    // The page itself says so, in the words the player reads, and nothing else opened.
    EXPECT_TRUE (ambiro->logText().contains ("[HEAD TRACKING NOT AVAILABLE]"));
    const auto shown = test::readTextInPicture (shot, ambiro->window.second);
    EXPECT_TRUE (shown.contains ("head tracking is not available on this system")) << "the page reads: " << shown;
    EXPECT_TRUE (ambiro->otherWindows().isEmpty()) << ambiro->otherWindows().joinIntoString (" ");

    // The switch stays off: a click neither turns tracking on nor raises the library's alert.
    ambiro->click (headTrackingSwitch, 1000);
    EXPECT_TRUE (ambiro->otherWindows().isEmpty()) << ambiro->otherWindows().joinIntoString (" ");
    EXPECT_FALSE (windowAppears ("Missing data files", 1500));
    test::saveScreenScreenshot ("settings2-e2e-head-tracking-no-library-switch-clicked");

    EXPECT_EQ (ambiro->quit(), 0);
    EXPECT_FALSE ((bool) loadSaved().getProperty (K::DoHeadTracking, false));
}

TEST_F (SettingsPagesProgram, AUserSwitchedOnTheUsersPageIsCurrentAndSavedWhenTheDesktopEndsTheProgram)
{
    writeUser();

    // A second registered user with a personal HRTF of their own.
    ASSERT_TRUE (sofa.copyFileTo (dataFolder.getChildFile ("hrtf_player_two.sofa")));
    {
        auto saved = loadSaved();
        auto users = saved[K::UserArray];
        ASSERT_TRUE (users.isArray());

        auto* entry = new juce::DynamicObject();
        entry->setProperty ("name", "Player Two");
        entry->setProperty (K::img_id, "img-2");
        entry->setProperty (K::hrtf_id, "hrtf_player_two.sofa");
        entry->setProperty (K::ambiro_id, "a-2");

        auto* second = new juce::DynamicObject();
        second->setProperty (K::user_id, "player.two@example.com");
        second->setProperty (K::curr_hrtf, 0);
        second->setProperty (K::hrtfs, juce::Array<juce::var> { juce::var (entry) });
        second->setProperty (K::using_generic_hrtf, false);
        second->setProperty (K::do_convolution, true);
        users.append (juce::var (second));

        saved.setProperty (K::UserArray, users, nullptr);
        saved.setProperty (K::TEMP_TreeIsGrown, true, nullptr);
        ASSERT_TRUE (saveStateFile (saved, dataFolder.getChildFile ("ambiro.dat")));
    }

    auto ambiro = start();
    ASSERT_TRUE (ambiro->hasWindow());
    ASSERT_GE (ambiro->openSettingsPage (usersTab, 5), 0);
    test::pumpMessages (1000);
    const auto before = test::saveScreenScreenshot ("settings2-e2e-users-before-switch");
    EXPECT_TRUE (usersPageNames (test::readTextInPicture (before, ambiro->window.second), "player.one", "player two"));

    // The selector's list opens in a window of its own; the second of its two rows.
    ambiro->clickUntil (userSelector, [&] { return ! ambiro->otherWindows().isEmpty(); });
    test::pumpMessages (300);
    const auto popups = ambiro->otherWindows();
    ASSERT_EQ (popups.size(), 1) << "the user list did not open";
    const auto list = test::windowBoundsOf (popups[0]);
    test::saveScreenScreenshot ("settings2-e2e-users-list");
    const auto row = juce::Point<int> (list.getCentreX(), list.getY() + list.getHeight() * 3 / 4);
    tool ({ "xdotool", "mousemove", "--sync", juce::String (row.x), juce::String (row.y) });
    tool ({ "xdotool", "click", "1" });
    test::pumpMessages (1500);
    const auto switched = test::saveScreenScreenshot ("settings2-e2e-users-switched");
    EXPECT_TRUE (
        usersPageNames (test::readTextInPicture (switched, ambiro->window.second), "player.two", "player one"));

    EXPECT_EQ (ambiro->quit(), 0);
    const auto saved = loadSaved();
    EXPECT_EQ ((int) saved[K::CurrentUser], 1);
    EXPECT_EQ (saved[K::UserArray][1][K::user_id].toString(), "player.two@example.com");
    EXPECT_FALSE ((bool) saved[K::UsingGenericHRTF]);

    // Started again, the program takes the saved user as its current one.
    ambiro.reset();
    ambiro = start();
    ASSERT_TRUE (ambiro->hasWindow());
    ASSERT_GE (ambiro->openSettingsPage (usersTab, 5), 0);
    test::pumpMessages (1000);
    const auto restarted = test::saveScreenScreenshot ("settings2-e2e-users-after-restart");
    EXPECT_TRUE (
        usersPageNames (test::readTextInPicture (restarted, ambiro->window.second), "player.two", "player one"));
    EXPECT_EQ (ambiro->quit(), 0);
    EXPECT_EQ ((int) loadSaved()[K::CurrentUser], 1);
}

TEST_F (SettingsPagesProgram, ATabClickIsAnsweredWhileTheServiceHoldsTheRetakesReply)
{
    writeUser();
    serveStatus (statusReply (3, 1), obj ({ { "delay", 3 } }));

    auto ambiro = start();
    ASSERT_TRUE (ambiro->hasWindow());
    const auto usersShown = ambiro->openSettingsPage (usersTab, 5);
    ASSERT_GE (usersShown, 0);
    test::pumpMessages (300);

    const auto asked = server.getRequestsFor ("/status-check/v1.0").size();
    ASSERT_TRUE (ambiro->clickUntil (retakeButton, [&] { return server.getRequestsFor ("/test-page").size() > 0; }));
    ASSERT_TRUE (
        test::pumpMessagesUntil ([&] { return server.getRequestsFor ("/status-check/v1.0").size() > asked; }, 8000))
        << "the retake did not ask the service";

    // The reply is held: the tab click is answered before it comes.
    ambiro->clickUntil (
        tutorialsTab, [&] { return ! ambiro->viewLines (7).isEmpty(); }, 1000);
    const auto tutorialsShown = ambiro->waitForView (7, usersShown);
    const auto quotaRequests = server.getRequestsFor ("/status-check/v1.0");
    EXPECT_EQ (quotaRequests.size(), asked + 1) << "one quota request while it waits";
    EXPECT_FALSE ((bool) quotaRequests.getLast().getProperty ("finished", true))
        << "the tutorials page showed only once the held reply had gone out";
    const auto qrShown = ambiro->waitForView (11, usersShown);
    test::saveScreenScreenshot ("settings2-e2e-retake-after-held-reply");

    ASSERT_GE (tutorialsShown, 0) << "the tab click was not answered";
    ASSERT_GE (qrShown, 0) << "the retake did not go on once the reply came";
    EXPECT_LT (tutorialsShown, qrShown);
    EXPECT_EQ (ambiro->quit(), 0);
}

TEST_F (SettingsPagesProgram, TheRetakesChecksAgainstTheServiceEndInTheirScreenOrAlert)
{
    struct Case
    {
        const char* what;
        juce::var testPage; ///< the reachability page's response
        juce::var status;   ///< the quota request's response
        const char* alert;  ///< the alert's title, or none when the ear-picture screen shows
        bool quotaAsked;
    };

    const auto ok = obj ({ { "body", "ok" } });
    const Case cases[] = {
        { "started", ok, Server::response (200, statusReply (3, 1)), nullptr, true },
        { "the test page times out", obj ({ { "body", "ok" }, { "delay", 6 } }),
          Server::response (200, statusReply (3, 1)), "Connection Timed Out", false },
        { "the quota request is dropped", ok, obj ({ { "close", true } }), "Connection Timed Out", true },
        { "the quota request fails", ok, obj ({ { "status", 500 }, { "body", "" } }), "Connection Timed Out", true },
        { "the service counts no images left", ok, Server::response (200, statusReply (3, 3)), "Limit Reached", true },
    };

    writeUser();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ASSERT_TRUE (server.reset());
        ASSERT_TRUE (
            server.setScript (obj ({ { "rules", juce::Array<juce::var> { rule ("/test-page", c.testPage),
                                                                         rule ("/status-check/v1.0", c.status) } } })));

        auto ambiro = start();
        ASSERT_TRUE (ambiro->hasWindow());
        const auto usersShown = ambiro->openSettingsPage (usersTab, 5);
        ASSERT_GE (usersShown, 0);
        test::pumpMessages (300);
        EXPECT_TRUE (ambiro->clickUntil (retakeButton, [&] { return server.getRequestsFor ("/test-page").size() > 0; }))
            << "the retake did not start";

        if (c.alert != nullptr)
        {
            EXPECT_TRUE (windowAppears (c.alert, 15000));
            EXPECT_TRUE (ambiro->viewLines (11, usersShown).isEmpty()) << "the ear-picture screen showed";
        }
        else
        {
            EXPECT_GE (ambiro->waitForView (11, usersShown, 15000), 0) << "no ear-picture screen";
        }

        test::saveScreenScreenshot ("settings2-e2e-retake-" + juce::String (c.what).replaceCharacter (' ', '-'));
        EXPECT_GE (server.getRequestsFor ("/test-page").size(), 1);
        EXPECT_EQ (server.getRequestsFor ("/status-check/v1.0").size() > 0, c.quotaAsked);
        EXPECT_EQ (ambiro->quit(), 0);
    }
}

TEST_F (SettingsPagesProgram, UpdateSoftwareRunsOnlyASignedInstallerAndOpensTheDownloadPageOtherwise)
{
    RecordingBrowser browser;
    SigningKey key, otherKey;
    const auto marker = home.getChildFile ("installer-ran");
    const auto installer = "#!/bin/sh\necho \"ran $1 $2\" > '" + marker.getFullPathName() + "'\n";
    const auto address = server.urlFor ("installer");

    writeUser ([&] (juce::ValueTree& saved) { saved.setProperty (K::InstallerPublicKey, key.publicHex(), nullptr); });

    struct Case
    {
        const char* what;
        juce::var signature; ///< the ".sig" response
        bool runs;
    };

    const Case cases[] = {
        { "unsigned", obj ({ { "status", 404 }, { "body", "" } }), false },
        { "signed with another key", obj ({ { "body", otherKey.signBase64 (installer) } }), false },
        { "signed", obj ({ { "body", key.signBase64 (installer) } }), true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        browser.record().deleteFile();
        ASSERT_TRUE (server.reset());
        serveStatus (statusReply (3, 1, address), {},
                     { rule ("/installer", obj ({ { "body", installer } })), rule ("/installer.sig", c.signature) });

        auto ambiro = start();
        ASSERT_TRUE (ambiro->hasWindow());
        ASSERT_GE (ambiro->openSettingsPage (updatesTab, 8), 0);
        ASSERT_TRUE (
            test::pumpMessagesUntil ([&] { return server.getRequestsFor ("/status-check/v1.0").size() > 0; }, 8000));
        test::pumpMessages (1000);
        test::saveScreenScreenshot ("settings2-e2e-updates-" + juce::String (c.what).replaceCharacter (' ', '-'));

        ASSERT_TRUE (
            ambiro->clickUntil (updateSoftwareButton, [&] { return server.getRequestsFor ("/installer").size() > 0; }))
            << "the installer was not fetched";
        ASSERT_TRUE (
            test::pumpMessagesUntil ([&] { return server.getRequestsFor ("/installer.sig").size() > 0; }, 15000))
            << "the installer's signature was not fetched";

        if (c.runs)
        {
            // The installer starts and the program makes way for it.
            EXPECT_TRUE (
                test::pumpMessagesUntil ([&] { return marker.loadFileAsString().endsWithChar ('\n'); }, 15000));
            EXPECT_EQ (marker.loadFileAsString().trim(), "ran /SILENT /NORESTART");
            EXPECT_EQ (ambiro->running.waitForExit (20000), 0) << "the program did not quit for the installer";
            EXPECT_FALSE (browser.record().exists());
        }
        else
        {
            EXPECT_EQ (browser.waitForPages (15000), juce::StringArray (address));
            test::pumpMessages (500);
            test::saveScreenScreenshot ("settings2-e2e-updates-" + juce::String (c.what).replaceCharacter (' ', '-')
                                        + "-after");
            EXPECT_FALSE (marker.exists()) << "an installer that is not ours ran";
            EXPECT_TRUE (ambiro->running.isRunning());
            EXPECT_TRUE (dataFolder.findChildFiles (juce::File::findFiles, false, "temp_*").isEmpty())
                << "the refused download was left behind";
            EXPECT_EQ (ambiro->quit(), 0);
        }
    }
}

} // namespace ambiro
