/*
 * Shows the update messages held in the state tree and runs three jobs around them: a status
 * check, an installer download and an HRTF pull. A job starts on the message thread, takes copies
 * of what it needs, works through a function of Services and posts its result to a finishing
 * method of the page. The two downloads also share a Run object with their worker, which brings
 * progress out and, for the installer, carries the abort request in. As long as softwareRun or
 * profileRun is set, that job counts as running, and refreshUpdateInfo sets the buttons from it.
 * Changes in the tree return through the listener.
 */
#include "ui/settings/SettingsUpdatesView.h"

#include "audio/hrtf/HrtfSelection.h"
#include "core/Commands.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/Version.h"
#include "core/ViewId.h"
#include "ui/toolkit/ComponentPosts.h"
#include "web/HrtfDownload.h"
#include "web/HrtfPull.h"
#include "web/StatusCheck.h"
#include "web/WebWorkers.h"

namespace ambiro
{

namespace K = StateKeys;

namespace
{
// Milliseconds between two looks at the worker's progress value, so the bar moves at most ten
// times a second from this source.
constexpr int progressPollMs = 100;
}

//==============================================================================
SettingsUpdatesView::SettingsUpdatesView (juce::ValueTree treeToUse) : SettingsViewBase (std::move (treeToUse))
{
    setName ("view" + juce::String (settingsUpdatesView));
    updateLocalisedTexts();
    setUpReadOnlyTextEditor (infoTextEditor);
    setUpReadOnlyTextEditor (statusTextEditor);

    // The list type is spelled out because the widgets are of different classes; without it no
    // common pointer type could be deduced for the loop.
    for (auto* c : std::initializer_list<juce::Component*> { &infoTextEditor, &updateSoftwareButton,
                                                             &updateProfileButton, &softwareVersionLabel,
                                                             &statusTextEditor, &downloadProgressBar })
        addAndMakeVisible (c);
}

SettingsUpdatesView::~SettingsUpdatesView() = default;

// Runs once from the constructor and again whenever the page becomes visible, so it must stay
// repeatable and set nothing but texts and names.
void SettingsUpdatesView::updateLocalisedTexts()
{
    SettingsViewBase::updateLocalisedTexts();
    headlineLabel.setText (localise ("SUP_STR_HEADLINE_UPDATES"), juce::dontSendNotification);
    infoTextEditor.setTooltip (localise ("SUP_INFO_TEXT_EDITOR_TOOLTIP"));
    updateSoftwareButton.setButtonText (localise ("SUP_UPDATE_SOFTWARE_BUTTON"));
    updateSoftwareButton.setTooltip (localise ("SUP_UPDATE_SOFTWARE_BUTTON_TOOLTIP"));
    updateProfileButton.setButtonText (localise ("SUP_UPDATE_PROFILE_BUTTON"));
    updateProfileButton.setTooltip (localise ("SUP_UPDATE_PROFILE_BUTTON_TOOLTIP"));
    softwareVersionLabel.setText (getApplicationVersionText(), juce::dontSendNotification);
    softwareVersionLabel.setTooltip (localise ("SUP_SOFTWARE_VERSION_LABEL_TOOLTIP"));
    statusTextEditor.setTooltip (localise ("SUP_STATUS_TEXT_EDITOR_TOOLTIP"));
    downloadProgressBar.setTooltip (localise ("SUP_DOWNLOAD_PROGRESS_BAR_TOOLTIP"));
    downloadProgressBar.setName ("downloadProgressBar");
}

//==============================================================================
SettingsUpdatesViewCon::Services SettingsUpdatesViewCon::Services::makeDefault()
{
    Services s;
    s.page = SettingsPageServices::makeDefault();
    s.runStatusCheck = [] (juce::ValueTree tree) { return ambiro::runStatusCheck (tree, false); };
    // Chains the four steps of a pull and stops at the first that fails, returning that step's
    // code. Progress goes to the last step alone, so the bar has nothing to follow until the file
    // download begins; until then statusText is what tells the user how far it is.
    s.pullProfile = [] (PullReason reason, juce::ValueTree tree, std::atomic<double>& progress,
                        StatusTextCallback statusText)
    {
        const auto reply = requestHrtfPull (reason, tree, statusText);

        // The later steps read fields of the reply, so anything other than a JSON object ends the
        // pull here, before the tree is touched by applyPullReply.
        if (! isJsonObject (reply))
            return ApiResultCode::ReplyError;

        if (const auto checked = checkPullReply (reason, tree, reply, statusText); checked != ApiResultCode::Success)
            return checked;

        if (const auto applied = applyPullReply (reason, tree, reply, statusText); applied != ApiResultCode::Success)
            return applied;

        return downloadHrtfFile (reason, tree, &progress, statusText);
    };
    s.selectProfile = [] (juce::ValueTree tree, int entry) { return selectUserHrtf (tree, entry); };
    s.updateInstaller = [] (const juce::String& address, std::atomic<double>& progress,
                            const std::atomic<bool>& cancel, std::function<void (int)> percent,
                            std::function<bool (const juce::String&)> openBrowser, const std::atomic<bool>* abort)
    { return downloadAndLaunchInstaller (address, progress, cancel, std::move (percent), std::move (openBrowser), abort); };
    // The instance is null when no JUCE application object exists, and the request then does
    // nothing.
    s.requestQuit = []
    {
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    };
    s.startWorker = [] (std::function<void()> work) { return startWebWorker (std::move (work)); };
    return s;
}

// Builds the text from the top down with blank lines between the parts. The messages "v2" and "New
// HRTF" with the notes "Fixes" give "v2\n\nFixes\n\nNew HRTF\n" and both flags set. Notes without
// a driver message are dropped, since they belong to it.
SettingsUpdatesViewCon::UpdateInfo SettingsUpdatesViewCon::composeUpdateInfo (const juce::String& driverMessage,
                                                                              const juce::String& releaseNotes,
                                                                              const juce::String& profileMessage,
                                                                              bool profileUpdateRunning)
{
    UpdateInfo info;

    if (driverMessage.isNotEmpty())
    {
        info.text << driverMessage << "\n";

        if (releaseNotes.isNotEmpty())
            info.text << "\n" << releaseNotes << "\n";

        info.software = true;
    }

    // A profile message while the background update runs neither shows nor enables.
    if (profileMessage.isNotEmpty() && ! profileUpdateRunning)
    {
        if (driverMessage.isNotEmpty())
            info.text << "\n";

        info.text << profileMessage << "\n";
        info.profile = true;
    }

    // Tests the messages and not the flags: a profile message held back by the background update
    // leaves the text empty rather than saying that nothing is new.
    if (driverMessage.isEmpty() && profileMessage.isEmpty())
        info.text = localise ("SUP_STR_NO_UPDATES");

    return info;
}

// Decides from the user's record what to fetch. No update available means the generic HRTF;
// otherwise the first entry of hrtfs without an hrtf_id decides. With the ids "a", "b", "" the
// result is entry 2 and RefetchPersonal; with "a", "", "c" it is a recovery using the img_id of
// entry 1.
SettingsUpdatesViewCon::ProfilePull SettingsUpdatesViewCon::chooseProfilePull (const juce::DynamicObject* record,
                                                                              bool updateAvailable)
{
    ProfilePull pull;

    if (! updateAvailable)
    {
        pull.reason = PullReason::RefetchGeneric;
        return pull;
    }

    pull.reason = PullReason::RefetchPersonal;

    // Without a record, or with one on the generic HRTF, there is no personal entry to examine.
    // The entry stays -1, and profileUpdateFinished then takes the last one in the list as it is
    // after the pull.
    if (record == nullptr || static_cast<bool> (record->getProperty (K::using_generic_hrtf)))
        return pull;

    const auto* entries = record->getProperty (K::hrtfs).getArray();

    if (entries == nullptr)
        return pull;

    for (int i = 0; i < entries->size(); ++i)
    {
        const auto& entry = entries->getReference (i);

        if (entry.getProperty (K::hrtf_id, {}).toString().isNotEmpty())
            continue;

        // The newest entry still without its file is fetched again; an older one is recovered.
        if (i == entries->size() - 1)
        {
            pull.entry = i;
            return pull;
        }

        // Entries with an id were passed over above, so recoverHrtfId is empty here. It is still
        // handed on, because writing it to the tree replaces the id of an earlier recovery.
        pull.reason = PullReason::RecoverPersonal;
        pull.recover = true;
        pull.recoverImageId = entry.getProperty (K::img_id, {}).toString();
        pull.recoverHrtfId = entry.getProperty (K::hrtf_id, {}).toString();
        return pull;
    }

    // Reached when the list is empty or every entry has its id: the profile in use is then the one
    // to recover, named by the record's own current ids.
    pull.reason = PullReason::RecoverPersonal;
    pull.recover = true;
    pull.recoverHrtfId = record->getProperty (K::curr_hrtf_id).toString();
    pull.recoverImageId = record->getProperty (K::curr_img_id).toString();
    return pull;
}

// The page shows what the tree already holds; a status check is not started before the page
// becomes visible.
SettingsUpdatesViewCon::SettingsUpdatesViewCon (juce::ValueTree treeToUse, Services servicesToUse)
    : SettingsUpdatesView (std::move (treeToUse)), services (std::move (servicesToUse))
{
    updatesAlertIcon.setVisible (false);
    tree.addListener (this);
    attachSettingsFrameActions (*this, settingsUpdatesView, services.page);

    updateSoftwareButton.onClick = [this] { startSoftwareUpdate(); };
    updateProfileButton.onClick = [this] { startProfileUpdate(); };
    refreshUpdateInfo();
}

// Workers may outlive the page. That works because they hold the Run by shared pointer and their
// posted calls test a SafePointer before touching any member.
SettingsUpdatesViewCon::~SettingsUpdatesViewCon()
{
    tree.removeListener (this);

    // A download of this page ends with it: nothing is started or opened afterwards.
    if (softwareRun != nullptr)
    {
        // The abort flag has to be set before timedOut. A worker that saw the timeout first would
        // take the ending for an expired time limit and open the browser for a page that is gone.
        softwareRun->abortRequested = true;
        getDownloadTimer().timedOut = true;
        getDownloadTimer().stopTimer();
    }
}

// Shows or hides the status text and the bar together and keeps the polling timer in step. The
// timer stops only when neither download is running, so a hide after one of them leaves the
// other's polling alone.
void SettingsUpdatesViewCon::showWork (bool shown)
{
    statusTextEditor.setVisible (shown);
    downloadProgressBar.setVisible (shown);

    if (shown && ! isTimerRunning())
        startTimer (progressPollMs);
    else if (! shown && softwareRun == nullptr && profileRun == nullptr)
        stopTimer();
}

void SettingsUpdatesViewCon::timerCallback()
{
    // The workers write their own atomic value; the bar reads this page's copy.
    const auto& run = softwareRun != nullptr ? softwareRun : profileRun;

    if (run != nullptr)
        progress = run->progress.load();
}

// Showing the page refreshes its texts and asks for news; hiding it cancels the installer
// download. softwareRun is not reset on leaving: it stays set until the worker has reported, so a
// quick return cannot start a second download beside one that is still winding down.
void SettingsUpdatesViewCon::visibilityChanged()
{
    if (isVisible())
    {
        refreshUpdateBadge();
        updateLocalisedTexts();

        // A pull that went on in the background keeps its status text and bar when the user comes
        // back.
        if (softwareRun == nullptr && profileRun == nullptr)
            showWork (false);

        startStatusCheck();
        return;
    }

    // Leaving ends this page's download; a pull goes on in the background.
    if (softwareRun != nullptr)
    {
        // Same order as in the destructor, for the same reason: the worker must find the abort
        // flag set once it notices the timeout.
        softwareRun->abortRequested = true;
        getDownloadTimer().timedOut = true;
        getDownloadTimer().stopTimer();
    }
}

void SettingsUpdatesViewCon::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key)
{
    // Other keys are dropped before anything is sent to the message thread, so unrelated writes to
    // the tree cost no more than these comparisons.
    if (! (key == K::DriverUpdateMessage || key == K::AmbiroUpdateMessage || key == K::TEMP_ambiroUpdateInProgress
           || key == K::EnableSonar || key == K::CurrentUser || key == K::DriverUpdateReleaseNotes))
        return;

    // The key is captured by value, because the closure may run after this call has returned and
    // the caller's reference has ended. EnableSonar concerns the frame alone and leaves the update
    // text untouched.
    const auto react = [this, key]
    {
        followFrameKey (key);

        if (key != K::EnableSonar)
            refreshUpdateInfo();
    };

    // The status check writes these keys from its worker.
    runOnMessageThreadWhileAlive (*this, react);
}

// Single place where the information text and both buttons are set; it derives them from the tree
// and the run pointers, so callers change their state first and then call it.
void SettingsUpdatesViewCon::refreshUpdateInfo()
{
    infoTextEditor.clear();

    // During a check the tree may still hold the previous answer, so its messages are not shown
    // and neither button can act on them.
    if (checkRunning)
    {
        infoTextEditor.setText (localise ("SUP_STR_UPDATE_INIT"), false);
        updateSoftwareButton.setEnabled (false);
        updateProfileButton.setEnabled (false);
        layoutChanged();
        return;
    }

    const auto info = composeUpdateInfo (
        tree.getProperty (K::DriverUpdateMessage).toString(), tree.getProperty (K::DriverUpdateReleaseNotes).toString(),
        tree.getProperty (K::AmbiroUpdateMessage).toString(),
        static_cast<bool> (tree.getProperty (K::TEMP_ambiroUpdateInProgress, false)));

    // A failed check is reported only when there is nothing to show. A message left from an
    // earlier answer still counts, and its button stays usable.
    const auto nothingAnnounced = ! info.software && ! info.profile;
    infoTextEditor.setText (lastCheckFailed && nothingAnnounced ? localise ("SUP_STR_CHECK_FAILED") : info.text, false);
    // Brings long release notes back to their first line after the text has been set.
    infoTextEditor.setCaretPosition (0);

    updateSoftwareButton.setEnabled (info.software && softwareRun == nullptr);
    updateProfileButton.setEnabled (info.profile && profileRun == nullptr);
    layoutChanged();
}

// Starts at most one check at a time. With no user or no check function it finishes at once as
// failed, without using a worker.
void SettingsUpdatesViewCon::startStatusCheck()
{
    if (checkRunning)
        return;

    // Without a user there is nobody to ask for.
    if (getCurrentUserRecord (tree) == nullptr || services.runStatusCheck == nullptr)
    {
        checkFinished (false);
        return;
    }

    checkRunning = true;
    refreshUpdateInfo();

    // The function and the tree are copied so that the worker never reads a member of the page.
    // The copied ValueTree refers to the same shared data, so what the check writes reaches the
    // page's listener.
    const auto check = services.runStatusCheck;
    auto work = [safe = juce::Component::SafePointer<SettingsUpdatesViewCon> (this), check, state = tree]
    {
        const auto answered = check (state);
        juce::MessageManager::callAsync (
            [safe, answered]
            {
                if (safe != nullptr)
                    safe->checkFinished (answered);
            });
    };

    // A refused worker posts nothing, so the check is ended here; otherwise checkRunning would
    // stay set and both buttons would stay disabled.
    if (services.startWorker == nullptr || ! services.startWorker (std::move (work)))
        checkFinished (false);
}

void SettingsUpdatesViewCon::checkFinished (bool answered)
{
    // Must be cleared before the refresh, which otherwise returns early with the waiting text.
    checkRunning = false;
    lastCheckFailed = ! answered;
    refreshUpdateInfo();
}

//==============================================================================
void SettingsUpdatesViewCon::startSoftwareUpdate()
{
    updateSoftwareButton.setEnabled (false);
    auto& timer = getDownloadTimer();

    // One installer update at a time in the whole program: the timer runs while one does.
    if (softwareRun != nullptr || timer.isTimerRunning())
        return;

    const auto address = normaliseInstallerAddress (tree.getProperty (K::DriverUpdateURL).toString().trim());
    // A new object for each download, so flags and progress of an earlier one cannot leak into it.
    softwareRun = std::make_shared<Run>();
    progress = 0.0;
    statusTextEditor.setText ({}, false);
    showWork (true);
    timer.restart();

    // Called on the worker. Whether the percentage still matters is decided when the post arrives:
    // the page must exist, the same run must be current and it must not have been aborted in
    // between.
    auto percent = [safe = juce::Component::SafePointer<SettingsUpdatesViewCon> (this), run = softwareRun] (int value)
    {
        juce::MessageManager::callAsync (
            [safe, run, value]
            {
                if (safe != nullptr && safe->softwareRun == run && ! run->abortRequested.load())
                    safe->showDownloadPercent (value);
            });
    };

    // Gives false after an abort, without an opener, or when the opener itself reports false. The
    // abort test comes first, so nothing is opened once the user has left.
    const auto openBrowser = [run = softwareRun, open = services.page.openUrl] (const juce::String& url)
    { return ! run->abortRequested.load() && open != nullptr && open (url); };

    auto work = [safe = juce::Component::SafePointer<SettingsUpdatesViewCon> (this), run = softwareRun,
                 update = services.updateInstaller, percent, openBrowser, address]
    {
        auto outcome = InstallerUpdateOutcome::failed;

        // The two flags are passed separately because leaving the page sets both. A cancelled
        // outcome with abortRequested still false can therefore be told apart afterwards. Without
        // an update function the outcome stays failed.
        if (update != nullptr)
            outcome = update (address, run->progress, getDownloadTimer().timedOut, percent, openBrowser,
                              &run->abortRequested);

        // Ended by the time limit rather than by leaving: the download page all the same.
        if (outcome == InstallerUpdateOutcome::cancelled && ! run->abortRequested.load())
            openBrowser (address);

        juce::MessageManager::callAsync (
            [safe, run, outcome]
            {
                if (safe != nullptr)
                    safe->softwareUpdateFinished (run, outcome);
            });
    };

    // Nothing will be posted if the worker is refused, so the finishing step is called directly.
    // It takes the run by value, which keeps the object alive while the member is reset inside.
    if (services.startWorker == nullptr || ! services.startWorker (std::move (work)))
        softwareUpdateFinished (softwareRun, InstallerUpdateOutcome::failed);
}

// Ends an installer download on the message thread. After a launch the run stays set, so the
// button cannot be used again while the program quits; other outcomes release the run and the
// timer and restore the page.
void SettingsUpdatesViewCon::softwareUpdateFinished (std::shared_ptr<Run> run, InstallerUpdateOutcome outcome)
{
    if (outcome == InstallerUpdateOutcome::launched && ! run->abortRequested.load())
    {
        // The installer replaces the program: it must not be running.
        if (services.requestQuit != nullptr)
            services.requestQuit();

        return;
    }

    if (softwareRun == run)
    {
        // Reset before showWork and refreshUpdateInfo below, since both look at softwareRun to
        // decide about the polling timer and the button.
        softwareRun.reset();
        getDownloadTimer().stopTimer();
    }

    progress = 0.0;
    showWork (false);
    refreshUpdateInfo();
}

void SettingsUpdatesViewCon::showDownloadPercent (int percent)
{
    // The bar takes 0 to 1, so 42 becomes 0.42; dividing by 100.0 keeps the fraction that integer
    // division would lose. The limit applies to the bar, while the text shows the number as
    // received.
    progress = juce::jlimit (0, 100, percent) / 100.0;
    statusTextEditor.setText (juce::String (percent) + "%", false);
}

void SettingsUpdatesViewCon::showStatusText (const juce::String& text)
{
    statusTextEditor.setText (text, false);
}

//==============================================================================
void SettingsUpdatesViewCon::startProfileUpdate()
{
    updateProfileButton.setEnabled (false);

    if (profileRun != nullptr)
        return;

    // A missing count reads as 0. With no pulls left a personal user gets the alert, while a user
    // on the generic HRTF goes on regardless of the count.
    if ((int) tree.getProperty (K::CurrentUserPullsLeft, 0) <= 0
        && ! static_cast<bool> (tree.getProperty (K::UsingGenericHRTF, false)))
    {
        if (services.page.invokeCommand != nullptr)
            services.page.invokeCommand (CommandIds::AlertPullsExhausted);

        // Gives back the button disabled above, as no run has been started that would do so later.
        refreshUpdateInfo();
        return;
    }

    const auto pull = chooseProfilePull (getCurrentUserRecord (tree),
                                         static_cast<bool> (tree.getProperty (K::AmbiroUpdateAvailable, false)));

    // The pull function receives just the reason and the tree, so the ids to recover have to be in
    // the tree before the worker starts.
    if (pull.recover)
    {
        tree.setProperty (K::TEMP_RecoverHrtfImageId, pull.recoverImageId, nullptr);
        tree.setProperty (K::TEMP_RecoverHrtfId, pull.recoverHrtfId, nullptr);
    }

    profileRun = std::make_shared<Run>();
    progress = 0.0;
    statusTextEditor.setText ({}, false);
    showWork (true);

    auto statusText = [safe = juce::Component::SafePointer<SettingsUpdatesViewCon> (this)] (const juce::String& text)
    {
        juce::MessageManager::callAsync (
            [safe, text]
            {
                if (safe != nullptr)
                    safe->showStatusText (text);
            });
    };

    auto work = [safe = juce::Component::SafePointer<SettingsUpdatesViewCon> (this), run = profileRun,
                 pullSteps = services.pullProfile, statusText, pull, state = tree]
    {
        const auto result = pullSteps != nullptr ? pullSteps (pull.reason, state, run->progress, statusText)
                                                 : ApiResultCode::ReplyError;
        juce::MessageManager::callAsync (
            [safe, result, pull]
            {
                if (safe != nullptr)
                    safe->profileUpdateFinished (result, pull);
            });
    };

    // Without a worker the pull ends like a failed one, which clears the run and makes the button
    // available again.
    if (services.startWorker == nullptr || ! services.startWorker (std::move (work)))
        profileUpdateFinished (ApiResultCode::ReplyError, pull);
}

void SettingsUpdatesViewCon::profileUpdateFinished (ApiResultCode result, ProfilePull pull)
{
    // Cleared first in both outcomes, because the refresh enables the button only when no pull is
    // running.
    profileRun.reset();

    if (result != ApiResultCode::Success)
    {
        // The step's error text stays on show; the button comes back.
        pullFailed = true;
        // Hides the bar alone; showWork (false) would take the status text away with it.
        downloadProgressBar.setVisible (false);
        refreshUpdateInfo();
        return;
    }

    pullFailed = false;

    // The record is looked up again, as the pull may have changed the user's data since the click.
    if (auto* record = getCurrentUserRecord (tree); record != nullptr && services.selectProfile != nullptr)
    {
        // A property that is missing or not an array counts as an empty list.
        const auto sizeOf = [record] (const juce::Identifier& list)
        {
            const auto* entries = record->getProperty (list).getArray();
            return entries != nullptr ? entries->size() : 0;
        };

        int entry = 0;

        // A personal refetch takes the chosen entry or, at -1, the last one: three entries give
        // index 2, an empty list gives 0 rather than -1. A generic refetch takes the last generic
        // entry, and a recovery keeps the current index.
        if (pull.reason == PullReason::RefetchPersonal)
            entry = pull.entry >= 0 ? pull.entry : juce::jmax (0, sizeOf (K::hrtfs) - 1);
        else if (pull.reason == PullReason::RefetchGeneric)
            entry = juce::jmax (0, sizeOf (K::generic_hrtfs) - 1);
        else
            entry = record->getProperty (K::curr_hrtf);

        services.selectProfile (tree, entry);
    }

    showWork (false);
    startStatusCheck();
}

} // namespace ambiro
