/*
 * Takes the PIN that signs a new account in, on the message thread with the network work on web
 * workers. visibilityChanged resets the page and starts a one-second timer, which drives the
 * expiry notices and the resend countdown. nextClicked copies what the request needs and hands it
 * to signInWithPin on a worker, which goes on to accountHasHrtf and registerAccountHrtf and posts
 * its page changes back through land. signInRequests and resendRequests number the requests, so a
 * reply that arrives after the page was hidden or left is dropped.
 */
#include "ui/setup/FTUIPINView.h"

#include "core/Commands.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/ViewId.h"
#include "ui/setup/SetupPageFrame.h"
#include "ui/toolkit/AlertWindows.h"
#include "ui/toolkit/EditorLNF.h"
#include "web/ApiClient.h"
#include "web/ResourceManager.h"
#include "web/SignInRequests.h"
#include "web/StatusCheck.h"
#include "web/WebWorkers.h"

namespace ambiro
{
namespace Keys = StateKeys;

//==============================================================================
FTUIPINView::FTUIPINView (juce::ValueTree stateTree) : ViewBase (std::move (stateTree))
{
    setUpReadOnlyTextEditor (infoTextEditor);
    setUpReadOnlyTextEditor (statusTextEditor);
    headlineLabel.setInterceptsMouseClicks (false, false);

    for (auto* component : std::initializer_list<juce::Component*> { &backButton, &headlineLabel, &infoTextEditor,
                                                                      &pinTextEditor, &statusTextEditor, &nextButton,
                                                                      &resendButton, &downloadProgressBar })
        addAndMakeVisible (component);

    // A virtual call in a constructor stops at this class, so an override in a derived view has
    // not run yet at this point.
    updateLocalisedTexts();
}

void FTUIPINView::updateLocalisedTexts()
{
    backButton.setButtonText (localise ("FP_BACK_BUTTON"));
    backButton.setTooltip (localise ("FP_BACK_BUTTON_TOOLTIP"));
    headlineLabel.setText (localise ("FP_HEADLINE_LABEL"), juce::dontSendNotification);
    headlineLabel.setTooltip (localise ("FP_HEADLINE_LABEL_TOOLTIP"));
    infoTextEditor.setTooltip (localise ("FP_INFO_TEXT_EDITOR_TOOLTIP"));
    pinTextEditor.setTextToShowWhenEmpty (localise ("FP_PIN_TEXT_EDITOR_WHEN_EMPTY"), juce::Colour (0xffffffff));
    pinTextEditor.setTooltip (localise ("FP_PIN_TEXT_EDITOR_TOOLTIP"));
    // setTextToShowWhenEmpty stores the text without repainting, so an empty entry would keep
    // showing the previous language until something else redrew it.
    pinTextEditor.repaint();
    statusTextEditor.setTooltip (localise ("FP_STATUS_TEXT_EDITOR_TOOLTIP"));
    nextButton.setButtonText (localise ("FP_NEXT_BUTTON"));
    nextButton.setTooltip (localise ("FP_NEXT_BUTTON_TOOLTIP"));
    resendButton.setButtonText (localise ("FP_RESEND_BUTTON"));
    resendButton.setTooltip (localise ("FP_RESEND_BUTTON_TOOLTIP"));
    downloadProgressBar.setName ("downloadProgressBar");
    downloadProgressBar.setTooltip (localise ("FP_DOWNLOAD_PROGRESS_BAR_TOOLTIP"));
}

//==============================================================================
FTUIPINViewCon::FTUIPINViewCon (juce::ValueTree stateTree, SetupServices servicesToUse)
    : FTUIPINView (std::move (stateTree)), services (std::move (servicesToUse))
{
    // Next follows the entry and is enabled while there is text in it. This is also how Next comes
    // back after a sign-in without a usable reply, since showSignInUnanswered leaves it disabled
    // until the PIN is edited.
    pinTextEditor.onTextChange = [this] { nextButton.setEnabled (pinTextEditor.getText().isNotEmpty()); };
    // triggerClick has no effect on a disabled button, so Return in an empty entry sends no
    // request.
    pinTextEditor.onReturnKey = [this] { nextButton.triggerClick(); };
    nextButton.onClick = [this] { nextClicked(); };
    resendButton.onClick = [this] { resendClicked(); };
    backButton.onClick = [this] { backClicked(); };
    nextButton.setEnabled (false);
}

FTUIPINViewCon::~FTUIPINViewCon()
{
    // Requests still under way must be outdated before the members that their landed steps would
    // touch are destroyed.
    stopTimer();
    signInRequests.invalidate();
    resendRequests.invalidate();
}

juce::String FTUIPINViewCon::composeResendWaitText (int secondsLeft)
{
    return localise ("FP_STATUS_TEXT_EDITOR_WAIT_BEFORE_NEW_PIN_") + " " + juce::String (secondsLeft)
           + (secondsLeft == 1 ? " second." : " seconds.");
}

// Runs for both directions. Hiding stops the clock and outdates both kinds of request, so a late
// reply cannot change a page that is no longer shown. Showing sets the attempt count, the texts
// and the clock back to their start.
void FTUIPINViewCon::visibilityChanged()
{
    if (! isVisible())
    {
        stopTimer();
        progress.follow (false);
        signInRequests.invalidate();
        resendRequests.invalidate();
        return;
    }

    // A missing property counts as coming from the welcome page, so a new PIN is mailed here only
    // if the flag was stored as false.
    if (! (bool) tree.getProperty (Keys::StartingFromWelcome, true))
    {
        // Resumed at start-up: the PIN mailed before is of no use now.
        tree.setProperty (Keys::TEMP_FTUIusername, tree.getProperty (Keys::PreregUserEmail), nullptr);
        // startPinResend prefers TEMP_FTUIusername, so the address has to be stored before this
        // call; otherwise an older name left in the tree would get the PIN.
        startPinResend();
        // Posted, so the alert opens after this visibility change has finished; the safe pointer
        // covers a page deleted before then.
        juce::MessageManager::callAsync (
            [safe = juce::Component::SafePointer<FTUIPINViewCon> (this)]
            {
                if (safe != nullptr)
                    safe->showRegistrationInProgressAlert();
            });
    }

    signInAttempts = 0;

    applyQuenorTextEditorOutlineColours (pinTextEditor, tree);
    infoTextEditor.clear();
    infoTextEditor.insertTextAtCaret (localise ("FP_STR_INFO_EMAIL") + " " + tree[Keys::TEMP_FTUIusername].toString()
                                      + ".\n" + localise ("FP_STR_INFO_HELP"));
    statusTextEditor.clear();
    progress.follow (false);
    progress.shown = 0.0;
    downloadProgressBar.setVisible (false);
    pinTextEditor.clear();
    pinTextEditor.setEnabled (true);
    resendButton.setEnabled (true);
    backButton.setEnabled (true);
    nextButton.setEnabled (false);

    resized();
    tree.setProperty (Keys::LastActiveViewState, "FTUI_PIN", nullptr);

    secondsSinceShown = 0;
    startTimer (1000);
}

void FTUIPINViewCon::showRegistrationInProgressAlert()
{
    juce::AlertWindow::showMessageBoxAsync (
        juce::MessageBoxIconType::NoIcon, localise ("WARN_FTUI_CACHED_USER_TITLE"),
        localise ("WARN_FTUI_CACHED_USER_MESSAGE") + "\n"
            + localiseWithArgument ("WARN_FP_CACHED_USER_MESSAGE_", tree[Keys::PreregUserEmail].toString()),
        localise ("WARN_STEREO_OK_BUTTON"));
}

// The clock of one showing. The checks below use n, the count before this tick's increment, so the
// first tick works with 0.
void FTUIPINViewCon::timerCallback()
{
    const auto n = secondsSinceShown;

    // Happens once per showing, at n = 1801, because the timer is stopped here. The rest of this
    // tick still runs.
    if (n > 1800)
    {
        juce::AlertWindow::showMessageBoxAsync (juce::MessageBoxIconType::NoIcon,
                                                localise ("WARN_FP_PIN_EXPIRED_TITLE"),
                                                localise ("WARN_FP_PIN_EXPIRED_MESSAGE"));
        stopTimer();
    }

    // Reminders come at n = 600 and n = 1200. Zero is a multiple of 600 too and is excluded by
    // hand, and 1800 is left to the expiry notice that follows it.
    if (n != 0 && n % 600 == 0 && n < 1800)
        juce::AlertWindow::showMessageBoxAsync (
            juce::MessageBoxIconType::NoIcon, localise ("WARN_FTUI_CACHED_USER_TITLE"),
            localiseWithArgument ("WARN_FP_CACHED_USER_MESSAGE_", tree[Keys::TEMP_FTUIusername].toString()));

    if (resendCountdownShown)
    {
        // With a resend at second 100 and n = 110, 100 > 80 holds and the text counts 100 - 110 +
        // 30 = 20 seconds. At n = 129 it says 1 second, and at n = 130 the test fails and the
        // button comes back.
        if (lastResendSecond > n - 30)
        {
            resendButton.setEnabled (false);
            statusTextEditor.setText (composeResendWaitText (lastResendSecond - n + 30), false);
            showSetupEntryError (pinTextEditor);
        }
        else
        {
            resendButton.setEnabled (true);
            applyQuenorTextEditorOutlineColours (pinTextEditor, tree);
            statusTextEditor.clear();
            resendCountdownShown = false;
        }
    }

    ++secondsSinceShown;
}

// Both requests are outdated before the view changes, so a sign-in answered late cannot move the
// user on from the welcome page.
void FTUIPINViewCon::backClicked()
{
    signInRequests.invalidate();
    resendRequests.invalidate();
    changeViewState (tree, ftuiWelcomeView);
    tree.setProperty (Keys::StartingFromWelcome, true, nullptr);
    tree.setProperty (Keys::LastActiveViewState, "FTUI_WELCOME", nullptr);
}

void FTUIPINViewCon::resendClicked()
{
    // Thirty seconds must lie between two accepted clicks. The initial -30 lets a click at second
    // 0 through, as 0 - 30 >= -30. A click that comes too early sends nothing and only sets the
    // flag from which the next timer tick draws the countdown.
    if (secondsSinceShown - 30 >= lastResendSecond)
    {
        lastResendSecond = secondsSinceShown;
        startPinResend();
    }
    else
    {
        resendCountdownShown = true;
    }
}

// Used after a failed resend. A last resend at -30 satisfies the test in resendClicked at second 0
// and later, so the next click is accepted without a wait.
void FTUIPINViewCon::resetResendLimit()
{
    resendButton.setEnabled (true);
    lastResendSecond = -30;
    resendCountdownShown = false;
}

void FTUIPINViewCon::setPinStatusText (const juce::String& text)
{
    statusTextEditor.setText (text, false);
}

void FTUIPINViewCon::startPinResend()
{
    resendButton.setEnabled (false);

    ApiClientConfig config;
    config.setLanguageFromSettings (tree);
    config.userId = tree.hasProperty (Keys::TEMP_FTUIusername) ? tree[Keys::TEMP_FTUIusername].toString()
                                                               : tree[Keys::PreregUserEmail].toString();

    applyQuenorTextEditorOutlineColours (pinTextEditor, tree);
    statusTextEditor.setText (localise ("FTUI_CONNECTING"), false);

    // begin outdates an earlier resend, so when two overlap, the newer one alone reports its
    // outcome.
    const auto land = resendRequests.lander (resendRequests.begin());
    const auto started = startWebWorker (
        [this, config, land]
        {
            const auto reply = postCredentialRequest (config);
            land (
                [this, reply]
                {
                    const auto liftLimitLater = [this]
                    {
                        // After a failure the button stays disabled for five seconds; then the
                        // limit is lifted as a whole, so the user need not sit out the thirty
                        // seconds for a PIN that was not confirmed as sent.
                        juce::Timer::callAfterDelay (5000,
                                                     [safe = juce::Component::SafePointer<FTUIPINViewCon> (this)]
                                                     {
                                                         if (safe != nullptr)
                                                             safe->resetResendLimit();
                                                     });
                    };

                    if (! isJsonObject (reply))
                    {
                        showSetupEntryError (pinTextEditor);
                        statusTextEditor.setText (localise ("CHECK_INTERNET_CONNECTION"), false);
                        liftLimitLater();
                    }
                    else if (getReplyInt (reply, "status_code") == 200)
                    {
                        // A PIN on its way is good news: the entry keeps its normal outline.
                        clearEntryError();
                        statusTextEditor.setText (localise ("FTUI_PIN_RESEND_CHECK_MAIL"), false);
                        // The button can be pressed again, but the thirty seconds since the last
                        // accepted click still count: an early press leads to the countdown.
                        resendButton.setEnabled (true);
                    }
                    else
                    {
                        showEntryError();
                        statusTextEditor.setText (localise ("FTUI_USERNAME_STATUS_BAD_USERNAME"), false);
                        liftLimitLater();
                    }
                });
        });

    // Without a worker no reply will land, so the button has to be enabled again here.
    if (! started)
        resendButton.setEnabled (true);
}

void FTUIPINViewCon::nextClicked()
{
    // Counted before the outcome is known, so a request without a usable reply uses up an attempt
    // as well. After two of those, the first refused PIN already reaches the limit of three in
    // showPinRefused.
    ++signInAttempts;

    for (auto* component : std::initializer_list<juce::Component*> { &nextButton, &resendButton, &pinTextEditor,
                                                                      &backButton })
        component->setEnabled (false);

    // The tree and the entry are read here, on the message thread; the worker gets its own copy of
    // the values.
    ApiClientConfig config;
    config.setLanguageFromSettings (tree);
    config.userId = tree[Keys::TEMP_FTUIusername].toString();
    config.otp = pinTextEditor.getText().trim();

    applyQuenorTextEditorOutlineColours (pinTextEditor, tree);
    statusTextEditor.setText (localise ("FTUI_CONNECTING"), false);

    const auto request = signInRequests.begin();

    if (! startWebWorker ([this, config, request] { signInWithPin (config, request); }))
    {
        backButton.setEnabled (true);
        pinTextEditor.setEnabled (true);
    }
}

void FTUIPINViewCon::signInWithPin (ApiClientConfig config, int request)
{
    // Runs on a worker: every change of the page goes through land, and the
    // worker reads nothing of the page itself.
    const auto land = signInRequests.lander (request);
    const auto reply = postUserSignIn (config);

    if (! isJsonObject (reply))
    {
        land ([this] { showSignInUnanswered(); });
        return;
    }

    if (getReplyInt (reply, "status_code") != 200)
    {
        land ([this] { showPinRefused(); });
        return;
    }

    // Posted through land, so it runs on the message thread and is skipped if the page was left
    // while the sign-in was out.
    land ([] { ResourceManager::getInstance().requestStart(); });

    if (accountHasHrtf (config, land))
        registerAccountHrtf (request);
}

void FTUIPINViewCon::showSignInUnanswered()
{
    showSetupEntryError (pinTextEditor);
    statusTextEditor.setText (localise ("API_ERR_GENERIC_") + "FP", false);
    backButton.setEnabled (true);
    pinTextEditor.setEnabled (true);
    resendButton.setEnabled (true);
}

void FTUIPINViewCon::showPinRefused()
{
    showEntryError();
    resendButton.setEnabled (true);

    if (signInAttempts >= 3)
    {
        showLocalisedAlert ("WARN_MAX_TRIES_REACHED_TITLE", "WARN_MAX_TRIES_REACHED_MESSAGE");
        changeViewState (tree, ftuiWelcomeView);
        return;
    }

    setPinStatusText (localise ("FTUI_INVALID_PIN"));
    nextButton.setVisible (true);
    nextButton.setEnabled (true);
    backButton.setEnabled (nextButton.isEnabled());
    pinTextEditor.setEnabled (nextButton.isEnabled());
}

// Sends the user to the QR page when there is no HRTF information or its status is not 200, and
// back to the welcome page when the allowance is used up. In these cases the result is false and
// the caller must do nothing more.
bool FTUIPINViewCon::accountHasHrtf (ApiClientConfig config, const Lander& land)
{
    config.userHrtfInfoFetch = true;
    config.otp = {};
    const auto status = postStatusCheck (config);
    const auto info = isJsonObject (status) ? getObjectProperty (status, "user_hrtf_info") : juce::var();

    if (! isJsonObject (info))
    {
        land ([this] { changeViewState (tree, ftuiQrView); });
        return false;
    }

    const int requested = info.hasProperty ("hrtf_requested") ? (int) info.getProperty ("hrtf_requested", -1) : -1;
    const int allowed = info.getProperty ("hrtf_allowed", 0);

    // With 3 allowed and 3 requested, 3 - 3 = 0 ends the setup here. An allowance of 0, also used
    // when the reply names none, skips the check, and a missing count of -1 leaves 3 + 1 = 4,
    // which passes.
    if (allowed >= 1 && allowed - requested <= 0)
    {
        land (
            [this]
            {
                invokeCommandAsync (CommandIds::AlertPullsExhausted);
                changeViewState (tree, ftuiWelcomeView);
                tree.setProperty (Keys::StartingFromWelcome, true, nullptr);
                tree.setProperty (Keys::LastActiveViewState, "FTUI_WELCOME", nullptr);
            });
        return false;
    }

    // Posted ahead of the status test, because the QR page takes this count as its starting point;
    // without it, that page has to learn the count from its first poll.
    land ([this, requested] { tree.setProperty (Keys::TEMP_FTUIrequests, requested, nullptr); });

    if (getReplyInt (info, "status_code") != 200)
    {
        land ([this] { changeViewState (tree, ftuiQrView); });
        return false;
    }

    return true;
}

void FTUIPINViewCon::registerAccountHrtf (int request)
{
    const auto land = signInRequests.lander (request);

    land (
        [this]
        {
            downloadProgressBar.setVisible (true);
            progress.follow (true);
            tree.setProperty (Keys::UsingGenericHRTF, false, nullptr);
        });

    // The page may have been left meanwhile (the posted steps above then did not run).
    if (! signInRequests.isCurrent (request) || ! services.registerUser)
        return;

    // Occupies the worker until the registration has ended. Its status texts go through the
    // request number like the other page changes, while the download writes its progress straight
    // into the shared target.
    const auto result = services.registerUser (
        PullReason::NewUser,
        signInRequests.statusText (request, [this] (const juce::String& text) { setPinStatusText (text); }), tree,
        progress.target());

    land (
        [this]
        {
            progress.follow (false);
            downloadProgressBar.setVisible (false);
        });

    // A result of 1 is success, and the service then changes the view. With other results the page
    // stays and Back is enabled as the way out.
    if (result == 1)
    {
        if (services.saveApplyDefaultsAndChangeView)
            services.saveApplyDefaultsAndChangeView (tree);

        runStatusCheck (tree, false);
        return;
    }

    land ([this] { backButton.setEnabled (true); });
}

} // namespace ambiro
