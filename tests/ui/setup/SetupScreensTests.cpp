// The first-time setup screens against the loopback web server: the address
// check, the PIN request and its late answers, the resend window and its
// countdown, the request limit, the QR poll schedule ticked by hand, the QR
// reply's layouts, what a pull's result shows, resuming, the finish text, one
// registration at a time, and the pages' looks in both themes and languages.

#include "app/SetupScreens.h"
#include "core/Commands.h"
#include "core/Localisation.h"
#include "core/StartValues.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/ViewId.h"
#include "tests/support/Screenshot.h"
#include "tests/web/WebTestSupport.h"
#include "ui/setup/QuenorFTUIFinishView.h"
#include "ui/setup/QuenorFTUIPINView.h"
#include "ui/setup/QuenorFTUIQRView.h"
#include "ui/setup/QuenorFTUIWelcomeView.h"
#include "ui/toolkit/LookAndFeelSingletons.h"
#include "ui/toolkit/QuenorSkinDrawables.h"
#include "ui/toolkit/QuenorTheme.h"
#include "web/ResourceManager.h"

namespace ambiro::test
{
namespace Keys = StateKeys;

namespace
{
// Makes one route of the loopback server's script: the path asked for and the replies it gives. A
// test hands a list of these to script() before it shows a page, because the pages send requests
// as soon as they are shown or clicked, and afterwards it reads back what the server received.
juce::var rule (const juce::String& path, juce::Array<juce::var> responses)
{
    return obj ({ { "path", path }, { "responses", responses } });
}

/** A PNG picture of the given size, as a file the server can send. */
juce::File makePng (int width, int height)
{
    // A folder of its own for each call, because one test keeps two pictures that are both named
    // qr.png.
    const auto file = makeUniqueTempFolder ("ambiro-qr").getChildFile ("qr.png");
    juce::Image image (juce::Image::RGB, width, height, true);
    // The temporary Graphics ends with this statement, so the drawing is finished before the image
    // is encoded.
    juce::Graphics (image).fillCheckerBoard (image.getBounds().toFloat(), 8.0f, 8.0f, juce::Colours::black,
                                             juce::Colours::white);
    // The stream writes out its buffer when it goes out of scope, so the file is complete once the
    // caller has it.
    juce::FileOutputStream out (file);
    juce::PNGImageFormat().writeImageToStream (image, out);
    return file;
}

/** Counts what the screens asked of the program's top, and answers as scripted. */
struct FakeTop
{
    // The callbacks point back to this object, so it has to outlive the pages that use them. The
    // fixture keeps it as a member, while the pages are locals of the tests.
    SetupServices services()
    {
        SetupServices s;
        // Called on the page's worker thread: a held registration waits in here while the test
        // goes on pumping messages.
        s.registerUser = [this] (PullReason reason, StatusTextCallback text, juce::ValueTree, std::atomic<double>* p)
        {
            // The reason is stored before the counter goes up, so a test that has waited for the
            // counter can read the reason.
            reasons.add ((int) reason);
            ++registrations;

            if (text)
                text ("registering");

            if (p != nullptr)
                *p = 0.5;

            // Keeps the pull running until the test clears the flag. A test that sets it has to
            // clear it again, or the worker never returns.
            while (holdRegistration.load())
                juce::Thread::sleep (5);

            // Read after the hold, so the result can still be set while the pull waits.
            return registerResult.load();
        };
        // The number returned is the account's photo request count. The page takes a count above
        // its baseline as a new photo.
        s.fetchHrtfRequests = [this] (const juce::String&)
        {
            ++polls;
            return requests.load();
        };
        // The real handover leaves the page; here it is just counted, so ViewState stays as it
        // was.
        s.saveApplyDefaultsAndChangeView = [this] (juce::ValueTree) { ++handovers; };
        return s;
    }

    // Atomic, because the pages' workers write them while the test reads them on the message
    // thread.
    std::atomic<int> registrations { 0 }, polls { 0 }, handovers { 0 }, requests { 0 };
    // 1 is success. The failures used in these tests have the top bit set.
    std::atomic<std::uint32_t> registerResult { 1 };
    std::atomic<bool> holdRegistration { false };
    juce::Array<int> reasons;
};

// Gives each test its own server, state tree and fake program top. Pages are built by hand on
// these and shown through show(), and where time matters the test stops the page's timer and calls
// timerCallback() itself, one call for one second.
class SetupScreensTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installLocalisationTable (UILanguages::english);
        buildQuenorSkinDrawables();
        // A new tree for each test, so no screen, name or count is carried over.
        state = juce::ValueTree (Keys::root);
        state.setProperty (Keys::UILanguage, UILanguages::english, nullptr);
        state.setProperty (Keys::UITheme, 1, nullptr);
        state.setProperty (Keys::StartingFromWelcome, true, nullptr);
    }

    void TearDown() override
    {
        // Pages can leave alert windows open. They are cancelled and the messages pumped while the
        // tree and the server still exist.
        juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        pumpMessages (50);
    }

    /** Shows a page as the main component does: hidden, then shown. */
    template <typename View>
    View& show (std::unique_ptr<View>& view)
    {
        // Hiding first makes the next call a real change. JUCE reports visibility just when it
        // changes, and the pages start their work on that report.
        view->setVisible (false);
        view->setVisible (true);
        return *view;
    }

    // A failed ASSERT returns from this helper alone; the test itself carries on with the failure
    // recorded.
    void script (juce::Array<juce::var> rules) { ASSERT_TRUE (server.setScript (obj ({ { "rules", rules } }))); }

    // A tree without the property reads as 0.
    int viewState() const { return state.getProperty (Keys::ViewState, 0); }

    /** The ear-photo page as the PIN page leaves to it, its clock ticked by hand. */
    std::unique_ptr<QuenorFTUIQRView> openQrFromPin()
    {
        // The name and the request count are what the PIN page leaves behind. A count of 0 is the
        // baseline, so the first request counts as a new photo.
        state.setProperty (Keys::TEMP_FTUIusername, "player@example.org", nullptr);
        state.setProperty (Keys::TEMP_FTUIrequests, 0, nullptr);
        // Going through the PIN screen first makes it the previous screen, which marks the page as
        // part of the setup.
        changeViewState (state, ftuiPinView);
        changeViewState (state, ftuiQrView);
        auto page = std::make_unique<QuenorFTUIQRView> (state, top.services());
        show (page);
        // Showing the page starts its clock. Without this, real seconds would mix with the ticks
        // the tests make.
        page->stopTimer();
        return page;
    }

    // Declared before the settings, which take their address from it.
    Server server;
    ScopedWebSettings settings { server.getBaseUrl() };
    juce::ValueTree state;
    FakeTop top;
};
} // namespace

//==============================================================================
TEST_F (SetupScreensTest, TheAddressCheckEnablesNextOnlyForWellFormedAddresses)
{
    // The page is never asked to send anything in this test, so the server needs no script.
    auto page = std::make_unique<QuenorFTUIWelcomeView> (state, top.services());
    show (page);

    // The rows show the rules: one "@" with text before it, and after it a name, a dot and at
    // least two characters. In the last row the quote makes the ending two characters long, so a
    // length check alone would let it pass.
    const std::vector<std::pair<const char*, bool>> cases {
        { "a@b.cd", true },       { "a@b.c", false },  { "@b.cd", false },  { "a@.cd", false },
        { "a@b@c.de", false },    { "a.b@cd", false }, { "", false },       { "player.one@example.org", true },
        { "x@y.z\"", false },
    };

    for (const auto& [text, enabled] : cases)
    {
        // setText() skips the input filter, which lets the bad characters reach the address check.
        // The change is reported through the message loop, hence the pumping.
        page->usernameTextEditor.setText (text, true);
        pumpMessages (20);
        EXPECT_EQ (page->loginButton.isEnabled(), enabled) << text;
    }

    // Typed characters outside the admitted set never arrive.
    page->usernameTextEditor.clear();
    // This goes through the filter as typing does, so the space and the quote are dropped and the
    // rest is kept.
    page->usernameTextEditor.insertTextAtCaret ("pl ayer\"@example.org");
    EXPECT_EQ (page->usernameTextEditor.getText(), "player@example.org");
}

TEST_F (SetupScreensTest, ThePinRequestsAnswerOnThePage)
{
    // One row pairs the server's reply with the screen and the status text it leads to.
    struct Case
    {
        const char* name;
        juce::var response;
        int view;
        juce::String status;
    };

    // The status code separates the unknown address (401) from the refused one (400). "close"
    // drops the connection without a reply, which reads as a network problem.
    const std::vector<Case> cases {
        { "accepted", Server::response (200, obj ({ { "return_code", 1 } })), ftuiPinView, {} },
        { "unknown", Server::response (401, obj ({ { "return_code", 1 } })), ftuiWelcomeView,
          localise ("FTUI_USER_DOES_NOT_EXIST") },
        { "refused", Server::response (400, obj ({ { "return_code", 2 } })), ftuiWelcomeView,
          localise ("FTUI_USERNAME_STATUS_BAD_USERNAME") },
        { "no answer", obj ({ { "close", true } }), ftuiWelcomeView, localise ("CHECK_INTERNET_CONNECTION") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        script ({ rule ("/credential-generator/v1.0", { c.response }) });
        changeViewState (state, ftuiWelcomeView);
        auto page = std::make_unique<QuenorFTUIWelcomeView> (state, top.services());
        show (page);

        page->usernameTextEditor.setText ("player@example.org", true);
        pumpMessages (20);
        pumpMessages (20);
        page->loginButton.triggerClick();
        // The failing rows stay on the welcome screen, where ViewState already is before the
        // click. Waiting for the view alone would end too early, so the status text is awaited as
        // well.
        EXPECT_TRUE (pumpMessagesUntil (
            [&]
            {
                return server.getRequestsFor ("/credential-generator/v1.0").size() == 1 && viewState() == c.view
                       && (c.view == ftuiPinView || page->statusTextEditor.getText() == c.status);
            },
            10000));

        if (c.view == ftuiPinView)
        {
            // An accepted address is stored twice: under the key a later start resumes from, and
            // under the one the next pages read.
            EXPECT_EQ (state[Keys::PreregUserEmail].toString(), "player@example.org");
            EXPECT_EQ (state[Keys::TEMP_FTUIusername].toString(), "player@example.org");
        }
        else
        {
            EXPECT_EQ (page->statusTextEditor.getText(), c.status);
            // After a failure the button works again, so the user can retry.
            EXPECT_TRUE (page->loginButton.isEnabled());
        }

        const auto sent = bodyOf (server.getRequestsFor ("/credential-generator/v1.0").getLast());
        EXPECT_EQ (sent["user_info"]["user_id"].toString(), "player@example.org");
        // Clears the recorded requests, so the next row again waits for exactly one.
        server.reset();
    }
}

TEST_F (SetupScreensTest, AnAnswerArrivingAfterTheUserLeftChangesNothing)
{
    // The reply is held back for 0.8 seconds, long enough for the user to leave the page first.
    script ({ rule ("/credential-generator/v1.0",
                    { obj ({ { "json", obj ({ { "status_code", 200 }, { "return_code", 1 } }) }, { "delay", 0.8 } }) }) });
    changeViewState (state, ftuiWelcomeView);
    auto page = std::make_unique<QuenorFTUIWelcomeView> (state, top.services());
    show (page);

    page->usernameTextEditor.setText ("player@example.org", true);
    pumpMessages (20);
    pumpMessages (20);
    page->loginButton.triggerClick();
    // Gives the click time to send the request before the screen changes.
    pumpMessages (100);
    changeViewState (state, settingsUsersView);
    page->setVisible (false);

    // Without a request there would be no late answer, and the checks below would prove nothing.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return server.getRequestsFor ("/credential-generator/v1.0").size() == 1; }));
    // Runs well past the 0.8 seconds, so the answer has arrived and been handled by the time of
    // the checks.
    pumpMessages (1500);
    EXPECT_EQ (viewState(), (int) settingsUsersView);
    // This is the key an accepted answer writes, so its absence shows that the late one was
    // dropped.
    EXPECT_FALSE (state.hasProperty (Keys::PreregUserEmail));
}

//==============================================================================
TEST_F (SetupScreensTest, TheResendWindowCountsDownWithOneSpace)
{
    // The table's text ends without a space and the code adds one. The singular is checked too, as
    // the countdown passes through 1.
    EXPECT_EQ (FTUIPINViewCon::composeResendWaitText (20),
               localise ("FP_STATUS_TEXT_EDITOR_WAIT_BEFORE_NEW_PIN_") + " 20 seconds.");
    EXPECT_EQ (FTUIPINViewCon::composeResendWaitText (1),
               localise ("FP_STATUS_TEXT_EDITOR_WAIT_BEFORE_NEW_PIN_") + " 1 second.");

    script ({ rule ("/credential-generator/v1.0", { Server::response (200, obj ({ { "return_code", 1 } })) }) });
    state.setProperty (Keys::TEMP_FTUIusername, "player@example.org", nullptr);
    auto page = std::make_unique<QuenorFTUIPINView> (state, top.services());
    show (page);
    // secondsSinceShown then moves just with the timerCallback() calls below.
    page->stopTimer(); // ticked by hand below

    // The first Resend passes at once; its success keeps the entry's normal outline.
    page->resendButton.triggerClick();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return page->statusTextEditor.getText() == localise ("FTUI_PIN_RESEND_CHECK_MAIL"); }));
    EXPECT_NE (page->pinTextEditor.findColour (juce::TextEditor::outlineColourId), juce::Colour (0xffb92036));

    // Ten ticks put the page at second 10, inside the 30-second window that the first resend
    // opened at second 0.
    for (int i = 0; i < 10; ++i)
        page->timerCallback();

    page->resendButton.triggerClick();
    pumpMessages (50);
    // This tick reads the count before raising it: 30 - 10 = 20 seconds to wait.
    page->timerCallback();
    EXPECT_EQ (page->statusTextEditor.getText(), FTUIPINViewCon::composeResendWaitText (20));
    EXPECT_FALSE (page->resendButton.isEnabled());

    // The last tick of this loop starts at second 29, so it shows 30 - 29 = 1.
    while (page->secondsSinceShown < 30)
        page->timerCallback();

    EXPECT_TRUE (page->statusTextEditor.getText().endsWith (" 1 second.")) << page->statusTextEditor.getText();
    // Second 30 closes the window: the text goes and the button comes back.
    page->timerCallback();
    EXPECT_TRUE (page->statusTextEditor.getText().isEmpty());
    EXPECT_TRUE (page->resendButton.isEnabled());
    // The click inside the window sent no request, so the first is the sole one.
    EXPECT_EQ (server.getRequestsFor ("/credential-generator/v1.0").size(), 1);
}

TEST_F (SetupScreensTest, SignInLeadsOnByTheAccountsHrtfAndItsLimit)
{
    // Records the commands sent, which shows the limit alert without opening it.
    AlertCommandRecorder commands;

    struct Case
    {
        const char* name;
        juce::var info;
        int view;
        // How many pulls the row starts; with one, a handover has to follow.
        int registrations;
    };

    // Status 404 means the account has no HRTF. With 2 of 2 requests used the user goes back to
    // the welcome page, and with 1 of 2 on to the photo page. Status 200 starts a pull at once,
    // and the screen stays on the PIN page because the handover is a fake.
    const std::vector<Case> cases {
        { "limit reached", obj ({ { "status_code", 404 }, { "hrtf_allowed", 2 }, { "hrtf_requested", 2 } }),
          ftuiWelcomeView, 0 },
        { "no photo yet", obj ({ { "status_code", 404 }, { "hrtf_allowed", 2 }, { "hrtf_requested", 1 } }),
          ftuiQrView, 0 },
        { "has an HRTF", obj ({ { "status_code", 200 }, { "hrtf_allowed", 5 }, { "hrtf_requested", 1 } }),
          ftuiPinView, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        server.reset();
        // Signing in takes two requests, the login and then the status check, and the status reply
        // decides the way on.
        script ({ rule ("/credential-generator/v1.0", { Server::response (200, obj ({ { "return_code", 1 } })) }),
                  rule ("/user-login/v1.0", { Server::response (200, obj ({ { "return_code", 1 } })) }),
                  rule ("/status-check/v1.0",
                        { Server::response (200, obj ({ { "return_code", 1 }, { "user_hrtf_info", c.info } })) }) });
        // The counters belong to the test, not to the row, so they start again here.
        top.registrations = 0;
        top.handovers = 0;
        state.setProperty (Keys::TEMP_FTUIusername, "player@example.org", nullptr);
        changeViewState (state, ftuiPinView);
        auto page = std::make_unique<QuenorFTUIPINView> (state, top.services());
        show (page);

        // The spaces imitate a pasted PIN; the login body below has to hold the digits alone.
        page->pinTextEditor.setText (" 123456 ", true);
        pumpMessages (20);
        pumpMessages (20);
        page->nextButton.triggerClick();
        // A handover comes after the pull has been counted, so rows with a pull wait for both.
        EXPECT_TRUE (pumpMessagesUntil (
            [&] { return viewState() == c.view && top.registrations == c.registrations && (c.registrations == 0 || top.handovers == 1); },
            10000));

        const auto login = bodyOf (server.getRequestsFor ("/user-login/v1.0")[0]);
        EXPECT_EQ (login["user_info"]["otp"].toString(), "123456");

        if (c.view == ftuiQrView)
        {
            // The requests already used become the photo page's baseline, so an old request is not
            // taken for a new photo.
            EXPECT_EQ ((int) state[Keys::TEMP_FTUIrequests], 1);
        }
    }

    // Counted over the three rows together: the limit row raises the alert once and the other two
    // do not.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return commands.count (CommandIds::AlertPullsExhausted) == 1; }));
    // The manager is one instance for the whole process, so it is removed here and later tests do
    // not meet it.
    ResourceManager::destroyInstance();
}

TEST_F (SetupScreensTest, AWrongPinShowsInvalidPinAndTheThirdEndsOnTheWelcomePage)
{
    // The login route refuses each attempt in the same way, so just the number of attempts can
    // change what happens.
    script ({ rule ("/credential-generator/v1.0", { Server::response (200, obj ({ { "return_code", 1 } })) }),
              rule ("/user-login/v1.0", { Server::response (401, obj ({ { "return_code", 2 } })) }) });
    state.setProperty (Keys::TEMP_FTUIusername, "player@example.org", nullptr);
    changeViewState (state, ftuiPinView);
    auto page = std::make_unique<QuenorFTUIPINView> (state, top.services());
    show (page);

    // The first two refusals keep the user on the page, with the buttons usable for another try.
    for (int attempt = 1; attempt <= 2; ++attempt)
    {
        page->pinTextEditor.setText ("000000", true);
        pumpMessages (20);
        page->nextButton.triggerClick();
        // The second refusal shows the same text as the first, so the request count is what tells
        // the attempts apart.
        EXPECT_TRUE (pumpMessagesUntil (
            [&]
            {
                return server.getRequestsFor ("/user-login/v1.0").size() == attempt && page->nextButton.isEnabled()
                       && page->statusTextEditor.getText() == localise ("FTUI_INVALID_PIN");
            },
            10000))
            << attempt;
        EXPECT_EQ (page->statusTextEditor.getText(), localise ("FTUI_INVALID_PIN"));
        EXPECT_TRUE (page->backButton.isEnabled());
    }

    // The third refusal leaves the page, so the wait is for the screen and not for a text.
    page->nextButton.triggerClick();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return viewState() == ftuiWelcomeView; }, 10000));
}

//==============================================================================
TEST_F (SetupScreensTest, ThePollScheduleFollowsTheClock)
{
    // There is no QR picture to fetch; the test is about the clock alone.
    script ({ rule ("/qr-code-generator/v1.0", { Server::response (404, obj ({ { "return_code", 1 } })) }) });
    // Equal to the baseline set by openQrFromPin(), so no poll finds a photo.
    top.requests = 0;
    auto page = openQrFromPin();

    juce::Array<int> pollTicks;

    // Runs a little past 600 ticks, so the ten-minute fallback falls inside the loop.
    for (int tick = 1; tick <= 605; ++tick)
    {
        const auto before = top.polls.load();
        page->timerCallback();
        // Each poll runs on a worker and a tick does not start a second one. Letting it finish
        // keeps the recorded ticks exact.
        pumpMessagesUntil ([&] { return ! page->pollInProgress.load(); }, 2000);

        if (top.polls.load() > before)
            pollTicks.add (tick);
    }

    // An ASSERT, because the next lines read four entries.
    ASSERT_GE (pollTicks.size(), 4);
    // The first tick polls at once, the next poll comes 61 ticks later, and from there the gap is
    // 11: 62, 73, 84.
    EXPECT_EQ (pollTicks[0], 1);
    EXPECT_EQ (pollTicks[1], 62);
    EXPECT_EQ (pollTicks[2], 73);
    EXPECT_EQ (pollTicks[3], 84);

    // Ten minutes without a photo during the setup: the generic HRTF, once.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return top.registrations == 1; }));
    // The generic reason shows that the fallback started the pull and not a found photo.
    EXPECT_EQ (top.reasons[0], (int) PullReason::NewUserGeneric);
    EXPECT_FALSE (page->isTimerRunning());
    EXPECT_FALSE (page->doneButton.isVisible());
    EXPECT_EQ (page->headlineLabel.getText(), localise ("FQ_HEADLINE_LABEL_IN_PROGRESS_GENERIC"));
}

TEST_F (SetupScreensTest, TheQrReplyIsReadInBothLayoutsAndCheckedBeforeDecoding)
{
    const auto good = makePng (120, 120);
    // One side over the limit is enough to be refused, and the small height keeps the file short.
    const auto huge = makePng (2100, 16);

    struct Case
    {
        const char* name;
        // A function, so the reply is built when its row runs.
        std::function<juce::var()> reply;
        juce::File picture;
        bool shown, error, nextVisible;
    };

    // The underscore keeps the name apart from the fixture's `top`.
    const auto top_ = [&] { return obj ({ { "status_code", 200 }, { "qr_image_url", server.urlFor ("qr.png") } }); };
    // The second layout puts the picture's address one level deeper, next to other information.
    const auto nested = [&]
    {
        return obj ({ { "status_code", 200 },
                      { "qr_code_resources_info",
                        obj ({ { "qr_image_url", server.urlFor ("qr.png") },
                               { "instruction_info", obj ({ { "video_url", "https://example.org/video" } }) } }) } });
    };

    // Next stays visible in the four rows: a picture that cannot be shown does not stop a user who
    // has already sent a photo. In the ftp row the file itself is good, so the address alone
    // causes the refusal.
    const std::vector<Case> cases {
        { "at the top", top_, good, true, false, true },
        { "inside the resources", nested, good, true, false, true },
        { "too large a picture", top_, huge, false, true, true },
        { "not http", [] { return obj ({ { "status_code", 200 }, { "qr_image_url", "ftp://x/qr.png" } }); }, good,
          false, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        server.reset();
        script ({ rule ("/qr-code-generator/v1.0", { Server::response (200, c.reply()) }),
                  rule ("/qr.png", { obj ({ { "file", c.picture.getFullPathName() } }) }) });
        state.setProperty (Keys::TEMP_FTUIusername, "player@example.org", nullptr);
        changeViewState (state, ftuiPinView);
        changeViewState (state, ftuiQrView);
        auto page = std::make_unique<QuenorFTUIQRView> (state, top.services());
        show (page);
        page->stopTimer();

        // Ends on either outcome, so a wrong one fails in the checks below and not by running out
        // of time.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return page->qrImageComponent.getImage().isValid() || page->statusTextEditor.isVisible(); },
                                        20000));
        EXPECT_EQ (page->qrImageComponent.getImage().isValid(), c.shown);
        EXPECT_EQ (page->statusTextEditor.isVisible(), c.error);
        EXPECT_EQ (page->doneButton.isVisible(), c.nextVisible);
    }

    // A reply that is not an object leaves only the error and Back.
    server.reset();
    // The connection closes without a reply. Unlike the rows above there is no session to go on
    // with, so Next is hidden too.
    script ({ rule ("/qr-code-generator/v1.0", { obj ({ { "close", true } }) }) });
    auto page = std::make_unique<QuenorFTUIQRView> (state, top.services());
    show (page);
    page->stopTimer();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return page->statusTextEditor.isVisible(); }, 20000));
    EXPECT_FALSE (page->doneButton.isVisible());
    EXPECT_FALSE (page->qrImageComponent.isVisible());
    EXPECT_EQ (page->statusTextEditor.getText(), localise ("FTUI_ERROR_GENERATING_QR_CODE"));
    EXPECT_TRUE (page->backButton.isEnabled());
}

TEST_F (SetupScreensTest, APullsResultDecidesWhatThePageShows)
{
    // One row gives the result of the pull and what the page should have done by the end.
    struct Case
    {
        const char* name;
        std::uint32_t result;
        // Showing the page asks for a QR code once, so 2 means the page asked again.
        int handovers, qrRequests;
        bool backEnabled;
    };

    // Success hands over and keeps Back disabled. A rejected photo starts a new scan, while
    // another failure stops there with Back enabled.
    const std::vector<Case> cases {
        { "registered", 1, 1, 1, false },
        { "photo rejected", 0x80000005u, 0, 2, true },
        { "failed", 0x80000006u, 0, 1, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        server.reset();
        // The QR reply succeeds but carries no picture address, which brings the page quickly to a
        // settled state.
        script ({ rule ("/qr-code-generator/v1.0", { Server::response (200, obj ({ { "return_code", 1 } })) }),
                  rule ("/status-check/v1.0",
                        { Server::response (200, obj ({ { "user_hrtf_info", obj ({ { "status_code", 200 } }) } })) }) });
        top.registrations = 0;
        top.handovers = 0;
        top.requests = 0;
        // Set before the page exists, so its worker finds the row's result.
        top.registerResult = c.result;
        auto page = openQrFromPin();

        // The reply names no picture: the QR error shows, and Back is usable.
        ASSERT_TRUE (pumpMessagesUntil ([&] { return page->statusTextEditor.isVisible(); }, 10000));

        // A photo arrives; Next finds it.
        top.requests = 1;
        // One request against a baseline of 0 counts as a new photo, so the poll started by Next
        // leads to a pull.
        page->doneButton.triggerClick();
        // The counter goes up when the pull starts, so the running flag has to be awaited too
        // before the result has been handled.
        EXPECT_TRUE (pumpMessagesUntil ([&] { return top.registrations == 1 && ! page->registrationRunning; }, 10000));
        // Waits for the expected count; the 200 ms after it give an extra request time to show up
        // in the exact check.
        pumpMessagesUntil ([&] { return server.getRequestsFor ("/qr-code-generator/v1.0").size() == c.qrRequests; }, 5000);
        pumpMessages (200);

        EXPECT_EQ (top.reasons.getLast(), (int) PullReason::NewUser);
        EXPECT_EQ (top.handovers.load(), c.handovers);
        EXPECT_EQ (server.getRequestsFor ("/qr-code-generator/v1.0").size(), c.qrRequests);
        EXPECT_EQ (page->backButton.isEnabled(), c.backEnabled);
        EXPECT_FALSE (page->isTimerRunning());

        if (c.result == 0x80000005u)
        {
            // A new scan: the QR code is asked for again and Next is offered.
            EXPECT_TRUE (page->doneButton.isVisible());
        }
        else
        {
            // The last text from the pull stays on the page, whether it succeeded or failed.
            EXPECT_EQ (page->statusTextEditor.getText(), "registering");
            EXPECT_FALSE (page->doneButton.isVisible());
        }
    }
}

TEST_F (SetupScreensTest, OneRegistrationAtATime)
{
    script ({ rule ("/qr-code-generator/v1.0", { Server::response (404, obj ({ { "return_code", 1 } })) }),
              rule ("/status-check/v1.0",
                    { Server::response (200, obj ({ { "user_hrtf_info", obj ({ { "status_code", 200 } }) } })) }) });
    auto page = openQrFromPin();

    // Set before the click, so the pull is sure to be still running when the other two starts
    // come.
    top.holdRegistration = true;
    top.requests = 1;
    page->doneButton.triggerClick();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return top.registrations == 1; }, 10000));

    // The ten-minute fallback and "I'm Sure" come while the pull runs.
    page->elapsedSeconds = 600;
    page->timerCallback();
    // The second rival start, called as the button's confirmation would call it. Both have to give
    // way to the running pull.
    page->startGenericOnboarding();
    // Reached even when a check above fails, because those are EXPECTs, so the worker is not left
    // waiting.
    top.holdRegistration = false;
    EXPECT_TRUE (pumpMessagesUntil ([&] { return ! page->registrationRunning; }, 10000));
    // Time for a second pull to start, if one had been queued behind the first.
    pumpMessages (200);
    EXPECT_EQ (top.registrations.load(), 1);
}

TEST_F (SetupScreensTest, WithoutACountFromThePinPageTheFirstPollSetsTheBaseline)
{
    script ({ rule ("/qr-code-generator/v1.0", { Server::response (404, obj ({ { "return_code", 1 } })) }) });
    // The name comes from the signed-in user here, as no PIN page has left one.
    state.setProperty (Keys::UserArray, list ({ obj ({ { "user_id", "player@example.org" } }) }), nullptr);
    state.setProperty (Keys::CurrentUser, 0, nullptr);
    // Coming from home, the page has no request count to start from.
    changeViewState (state, homeView);
    changeViewState (state, ftuiQrView);
    // Three requests already made. Measured against 0 they would look like a new photo and start a
    // pull.
    top.requests = 3;
    auto page = std::make_unique<QuenorFTUIQRView> (state, top.services());
    show (page);
    page->stopTimer();

    // The generic choice belongs to the setup and is not offered to a user who comes from home.
    EXPECT_FALSE (page->useGenericButton.isVisible());
    page->timerCallback();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return top.polls == 1 && ! page->pollInProgress; }));
    // The first poll just records the 3; a later count above it would mean a new photo.
    EXPECT_EQ (page->requestsAtStart, 3);
    EXPECT_FALSE (page->pullWorkerStarted);
}

//==============================================================================
TEST_F (SetupScreensTest, ResumingFollowsTheSavedScreenAndTheUsers)
{
    // One row is a saved screen, with or without a registered user, and the screen the user ends
    // on.
    struct Case
    {
        const char* saved;
        bool withUser;
        int view;
    };

    // The welcome and PIN screens resume as saved. The photo and finish screens need a user, so
    // without one the setup starts over, and with one the photo screen gives way to home.
    for (const auto& c : std::vector<Case> { { "FTUI_WELCOME", false, ftuiWelcomeView },
                                             { "FTUI_PIN", false, ftuiPinView },
                                             { "FTUI_QR", false, ftuiWelcomeView },
                                             { "FTUI_FINISH", false, ftuiWelcomeView },
                                             { "FTUI_QR", true, homeView } })
    {
        SCOPED_TRACE (juce::String (c.saved) + (c.withUser ? " with a user" : ""));
        server.reset();
        script ({ rule ("/credential-generator/v1.0", { Server::response (200, obj ({ { "return_code", 1 } })) }),
                  rule ("/qr-code-generator/v1.0", { Server::response (404, obj ({ { "return_code", 1 } })) }) });

        // Stands for the settings read from disk; `state` below is the tree the program runs on.
        juce::ValueTree loaded (Keys::root);
        loaded.setProperty (Keys::LastActiveViewState, c.saved, nullptr);
        loaded.setProperty (Keys::PreregUserEmail, "player@example.org", nullptr);

        if (c.withUser)
            loaded.setProperty (Keys::UserArray, list ({ obj ({ { "user_id", "player@example.org" } }) }), nullptr);

        state = juce::ValueTree (Keys::root);
        // The start values go in first, because the start view is then resolved on the filled
        // tree.
        applyStartValues (state, loaded, { 0, 0, 1920, 1080 });
        resolveStartView (state, loaded, [] (juce::ValueTree, int) { return true; });

        // The screen the start chose, shown as the main component shows it.
        std::unique_ptr<ViewBase> page;
        // Not always the row's final screen: a page can move on by itself once it is shown, which
        // is why the check below waits.
        const int first = viewState();

        if (first == ftuiPinView)
            page = std::make_unique<QuenorFTUIPINView> (state, top.services());
        else if (first == ftuiQrView)
            page = std::make_unique<QuenorFTUIQRView> (state, top.services());

        // The welcome and home screens get no page here, as there is nothing for them to do in
        // this test.
        if (page != nullptr)
            show (page);

        EXPECT_TRUE (pumpMessagesUntil ([&] { return viewState() == c.view; }, 5000)) << viewState();

        if (c.view == ftuiPinView)
        {
            // A new PIN is mailed, once, to the saved address.
            EXPECT_TRUE (pumpMessagesUntil ([&] { return server.getRequestsFor ("/credential-generator/v1.0").size() == 1; }));
            // The saved address is back under the key that the PIN page sends from.
            EXPECT_EQ (state[Keys::TEMP_FTUIusername].toString(), "player@example.org");
            // Closes a window the resumed page may have opened, so it does not stay modal into the
            // next row.
            juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
        }
    }
}

TEST_F (SetupScreensTest, TheFinishTextFollowsTheHrtfKind)
{
    state.setProperty (Keys::TEMP_FTUIusername, "player@example.org", nullptr);

    for (const bool generic : { true, false })
    {
        // Set before the page is built, and each round builds a new page, so the text is chosen
        // afresh.
        state.setProperty (Keys::UsingGenericHRTF, generic, nullptr);
        auto page = std::make_unique<QuenorFTUIFinishView> (state);
        show (page);
        EXPECT_EQ (page->infoLabel.getText(), localise (generic ? "FF_INFO_LABEL_GENERIC" : "FF_INFO_LABEL"));
        EXPECT_EQ (page->currentUserLabel.getText(), "player@example.org");
        EXPECT_EQ (page->finishButton.getBounds(), juce::Rectangle<int> (252, 537, 116, 36));
    }
}

//==============================================================================
TEST_F (SetupScreensTest, GalleryInBothThemesAndLanguages)
{
    // One picture serves the whole gallery, as just the screen's texts and colours change.
    const auto qr = makePng (116, 116);
    // Two themes, two languages and eight stages give 32 pictures.
    juce::StringArray pictures;

    for (const int theme : { 1, 0 })
        for (const int language : { UILanguages::english, UILanguages::japanese })
        {
            state.setProperty (Keys::UITheme, theme, nullptr);
            state.setProperty (Keys::UILanguage, language, nullptr);
            // Language and theme are applied before the pages are built, so no page mixes two
            // looks.
            installLocalisationTable (language);
            applyQuenorThemeFromState (state);
            const auto suffix = juce::String (theme == 1 ? "dark" : "light") + "-"
                                + (language == UILanguages::english ? "english" : "japanese");

            // Each stage saves under its own name, for example "setup-welcome-dark-english".
            const auto save = [&] (juce::Component& view, const juce::String& stage)
            {
                const auto file = saveComponentScreenshot (view, "setup-" + stage + "-" + suffix);
                EXPECT_TRUE (file.existsAsFile()) << stage;
                pictures.add (file.getFullPathName());
            };

            server.reset();
            script ({ rule ("/credential-generator/v1.0", { Server::response (200, obj ({ { "return_code", 1 } })) }),
                      rule ("/qr-code-generator/v1.0",
                            { Server::response (200, obj ({ { "qr_image_url", server.urlFor ("qr.png") } })) }),
                      rule ("/qr.png", { obj ({ { "file", qr.getFullPathName() } }) }) });

            state.setProperty (Keys::StartingFromWelcome, true, nullptr);
            changeViewState (state, ftuiWelcomeView);
            auto welcome = std::make_unique<QuenorFTUIWelcomeView> (state, top.services());
            show (welcome);
            welcome->usernameTextEditor.setText ("player@example.org", true);
            pumpMessages (20);
            save (*welcome, "welcome");

            state.setProperty (Keys::TEMP_FTUIusername, "player@example.org", nullptr);
            changeViewState (state, ftuiPinView);
            auto pin = std::make_unique<QuenorFTUIPINView> (state, top.services());
            show (pin);
            pin->stopTimer();
            // Puts the page in the middle of a resend wait without a click or a request: the tick
            // below shows 30 - 10 = 20 seconds.
            pin->resendCountdownShown = true;
            pin->lastResendSecond = 0;
            pin->secondsSinceShown = 10;
            pin->timerCallback();
            save (*pin, "pin-countdown");
            // Calls the page's own error display directly, so no refused login is needed.
            pin->showEntryError();
            pin->statusTextEditor.setText (localise ("FTUI_INVALID_PIN"), false);
            save (*pin, "pin-error");

            changeViewState (state, ftuiQrView);
            auto scan = std::make_unique<QuenorFTUIQRView> (state, top.services());
            show (scan);
            scan->stopTimer();
            EXPECT_TRUE (pumpMessagesUntil ([&] { return scan->qrImageComponent.getImage().isValid(); }, 20000));
            save (*scan, "qr-scan");
            // Switches the page to its creating look without a pull, so the picture does not
            // depend on timing.
            scan->showCreatingState();
            scan->statusTextEditor.setText (localise ("FTUI_FINALIZING_START"), false);
            // Sets the drawn value itself, since the stopped timer would not move the bar towards
            // it.
            scan->progress.shown = 0.4;
            save (*scan, "qr-creating");
            scan->showGenericState();
            scan->statusTextEditor.setText (localise ("FTUI_PULL_START"), false);
            save (*scan, "qr-generic");

            server.reset();
            // Replaces the good script, so that the next page's request fails. `scan` already has
            // its picture and is kept for the text check below.
            script ({ rule ("/qr-code-generator/v1.0", { obj ({ { "close", true } }) }) });
            auto failed = std::make_unique<QuenorFTUIQRView> (state, top.services());
            show (failed);
            failed->stopTimer();
            EXPECT_TRUE (pumpMessagesUntil ([&] { return failed->statusTextEditor.isVisible(); }, 20000));
            save (*failed, "qr-error");

            // Picks the finish text for a personal HRTF.
            state.setProperty (Keys::UsingGenericHRTF, false, nullptr);
            auto finish = std::make_unique<QuenorFTUIFinishView> (state);
            show (finish);
            save (*finish, "finish");

            // Every text fits its box.
            for (auto* editor : { &welcome->statusTextEditor, &pin->infoTextEditor, &pin->statusTextEditor,
                                  &scan->statusTextEditor, &failed->statusTextEditor })
                EXPECT_LE (editor->getTextHeight(), editor->getHeight() + 2) << editor->getName() << " " << suffix;
        }

    // The 8 matches the stages saved in a round, which gives each theme and language its own row.
    EXPECT_EQ (writeContactSheet (pictures, 8, "310x309+4+4", "setup-contact-sheet.png"), juce::String());
    // Done after the loop, when the pages that draw with these objects are gone.
    LookAndFeelSingletons::destroyAll();
}

} // namespace ambiro::test
