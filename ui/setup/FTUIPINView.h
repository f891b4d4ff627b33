#pragma once

#include "ui/setup/SetupRequests.h"
#include "ui/setup/SetupServices.h"
#include "ui/toolkit/ViewBase.h"
#include "web/ApiClientConfig.h"

namespace ambiro
{

/** The PIN page of the first-time setup. Layout view: the components and
    their texts. Message thread only.
*/
class FTUIPINView : public ViewBase
{
public:
    explicit FTUIPINView (juce::ValueTree tree);

    void updateLocalisedTexts() override;

    juce::TextButton backButton { "backButton" };
    juce::Label headlineLabel { "headlineLabel" };
    juce::TextEditor infoTextEditor { "infoTextEditor" };
    juce::TextEditor pinTextEditor { "pinTextEditor" };
    juce::TextEditor statusTextEditor { "statusTextEditor" };
    juce::TextButton nextButton { "nextButton" }, resendButton { "resendButton" };

    /** Written by the HRTF download on a worker, shown by the progress bar. */
    SetupProgress progress;
    juce::ProgressBar downloadProgressBar { progress.shown };
};

/** The PIN page's behaviour: sign-in with the PIN, the account's HRTF
    question, the registration of an account that already has an HRTF, the
    resend limit and the session clock. Requests run on web workers; their
    results reach the page only while it shows and only for the newest
    request. Message thread only.
*/
class FTUIPINViewCon
    : public FTUIPINView
    , public juce::Timer
{
public:
    FTUIPINViewCon (juce::ValueTree tree, SetupServices services);
    ~FTUIPINViewCon() override;

    void visibilityChanged() override;
    void timerCallback() override;

    virtual void clearEntryError() = 0;
    virtual void showEntryError() = 0;

    /** The wait text for r seconds left before another PIN may be asked for. */
    static juce::String composeResendWaitText (int secondsLeft);

    int signInAttempts = 0;
    int secondsSinceShown = 0;
    int lastResendSecond = -30;
    bool resendCountdownShown = false;

protected:
    void nextClicked();
    void backClicked();
    void resendClicked();
    void startPinResend();
    void resetResendLimit();
    void setPinStatusText (const juce::String& text);
    void showRegistrationInProgressAlert();

    using Lander = std::function<void (std::function<void()>)>;

    /** The sign-in and what follows it, on a worker. */
    void signInWithPin (ApiClientConfig config, int request);
    /** Message thread: the sign-in got no usable reply, or the PIN was refused. */
    void showSignInUnanswered();
    void showPinRefused();
    /** Worker: the account's status check. True when the account already has
        an HRTF to add to this device; otherwise the page moves on through land.
    */
    bool accountHasHrtf (ApiClientConfig config, const Lander& land);
    /** Worker: adds the account and its HRTF to this device. */
    void registerAccountHrtf (int request);

    SetupServices services;
    SetupRequests signInRequests { *this }, resendRequests { *this };
};

} // namespace ambiro
