#pragma once

#include "ui/settings/SettingsViewBase.h"
#include "web/ApiTypes.h"
#include "web/InstallerDownload.h"

#include <atomic>
#include <functional>
#include <memory>

namespace ambiro
{

/** The updates page's widgets and their texts. Message thread only. */
class SettingsUpdatesView : public SettingsViewBase
{
public:
    explicit SettingsUpdatesView (juce::ValueTree tree);
    ~SettingsUpdatesView() override;

    void updateLocalisedTexts() override;

    juce::TextEditor infoTextEditor { "infoTextEditor" };
    juce::TextButton updateSoftwareButton { "updateSoftwareButton" };
    juce::TextButton updateProfileButton { "updateProfileButton" };
    juce::Label softwareVersionLabel { "softwareVersionLabel" };
    juce::TextEditor statusTextEditor { "statusTextEditor" };

    /** What the bar shows, 0 to 1; written on the message thread only. */
    double progress = 0.0;
    juce::ProgressBar downloadProgressBar { progress };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsUpdatesView)
};

/** The updates page's behaviour: each time it is shown it asks the web
    service what is new and shows the messages; "Update Software" downloads
    the signed installer, starts it and quits; "Update HRTF" fetches the
    user's newest HRTF and makes it current.

    Every request runs on a web worker and reports only by posting to the
    page for as long as it lives; the bar follows a value the page copies on
    the message thread. A click disables its button first, so a double click
    starts one download or pull. One installer update runs at a time in the
    whole program (this page and the update screen share the download timer);
    leaving the page ends this page's own download, which then starts nothing
    and opens nothing. A check without an answer says so; a failed pull keeps
    its error on show and gives the button back.

    Message thread only, apart from the workers described.
*/
class SettingsUpdatesViewCon
    : public SettingsUpdatesView
    , public juce::ValueTree::Listener
    , private juce::Timer
{
public:
    /** What the page uses of the program; tests replace them. */
    struct Services
    {
        SettingsPageServices page;

        /** The status check for the current user; true when a reply came. Worker threads. */
        std::function<bool (juce::ValueTree)> runStatusCheck;

        /** The pull steps and the download of the chosen entry; the result of
            the first step that did not succeed. Worker threads.
        */
        std::function<ApiResultCode (PullReason, juce::ValueTree, std::atomic<double>& progress,
                                     StatusTextCallback statusText)>
            pullProfile;

        /** Makes the current user's entry current. Message thread. */
        std::function<bool (juce::ValueTree, int entry)> selectProfile;

        /** The installer update (download, verify, start; the browser on failure). Worker threads. */
        std::function<InstallerUpdateOutcome (const juce::String& address, std::atomic<double>& progress,
                                              const std::atomic<bool>& cancel, std::function<void (int)> percent,
                                              std::function<bool (const juce::String&)> openBrowser,
                                              const std::atomic<bool>* abort)>
            updateInstaller;

        /** Asks the running program to quit (message thread). */
        std::function<void()> requestQuit;

        /** Runs the work on a web worker; false when refused. */
        std::function<bool (std::function<void()>)> startWorker;

        static Services makeDefault();
    };

    /** The information a check shows and the buttons it enables. */
    struct UpdateInfo
    {
        juce::String text;
        bool software = false, profile = false;
    };

    /** The page's text for the update keys: the software message, its notes,
        the profile message (not while a profile update runs in the background).
    */
    static UpdateInfo composeUpdateInfo (const juce::String& driverMessage, const juce::String& releaseNotes,
                                         const juce::String& profileMessage, bool profileUpdateRunning);

    /** Which pull an "Update HRTF" makes, and the entry made current afterwards (-1: by the reason). */
    struct ProfilePull
    {
        PullReason reason = PullReason::RefetchPersonal;
        int entry = -1;
        juce::String recoverHrtfId, recoverImageId;
        bool recover = false;
    };

    static ProfilePull chooseProfilePull (const juce::DynamicObject* record, bool updateAvailable);

    SettingsUpdatesViewCon (juce::ValueTree tree, Services services);
    ~SettingsUpdatesViewCon() override;

    void visibilityChanged() override;
    void valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier&) override;

    /** Shows the update keys; failedCheck shows that the last check had no answer. */
    void refreshUpdateInfo();

    void startSoftwareUpdate();
    void startProfileUpdate();

    bool isCheckRunning() const noexcept { return checkRunning; }
    bool isSoftwareUpdateRunning() const noexcept { return softwareRun != nullptr; }
    bool isProfileUpdateRunning() const noexcept { return profileRun != nullptr; }
    bool didLastCheckFail() const noexcept { return lastCheckFailed; }

    void showDownloadPercent (int percent);
    void showStatusText (const juce::String& text);

protected:
    /** The skin lays the page out again when the shown parts change. */
    virtual void layoutChanged() { }

    Services services;

private:
    struct Run
    {
        std::atomic<double> progress { 0.0 };
        std::atomic<bool> abortRequested { false };
    };

    void startStatusCheck();
    void checkFinished (bool answered);
    void softwareUpdateFinished (std::shared_ptr<Run> run, InstallerUpdateOutcome outcome);
    void profileUpdateFinished (ApiResultCode result, ProfilePull pull);
    void showWork (bool shown);
    void timerCallback() override;

    bool checkRunning = false, lastCheckFailed = false, pullFailed = false;
    std::shared_ptr<Run> softwareRun, profileRun;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsUpdatesViewCon)
};

} // namespace ambiro
