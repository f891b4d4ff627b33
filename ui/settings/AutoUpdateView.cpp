#include "ui/settings/AutoUpdateView.h"

#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/ViewId.h"
#include "platform/ExternalUrl.h"
#include "ui/toolkit/QuenorPalette.h"
#include "web/InstallerDownload.h"
#include "web/WebWorkers.h"

namespace ambiro
{

AutoUpdateView::AutoUpdateView (juce::ValueTree stateTree)
    : ViewBase (stateTree)
    , autoUpdateComponent (stateTree, "autoUpdateComponent")
    , normalStatusColour (QuenorPalette::white)
    , errorStatusColour (QuenorPalette::red)
{
    backButton.setButtonText (localise ("AU_BACK_BUTTON"));
    addAndMakeVisible (autoUpdateComponent);
    addAndMakeVisible (backButton);
}

AutoUpdateView::~AutoUpdateView() = default;

void AutoUpdateView::updateLocalisedTexts()
{
    autoUpdateComponent.updateTexts();
    backButton.setButtonText (localise ("AU_BACK_BUTTON"));
}

//==============================================================================
AutoUpdateViewCon::Services AutoUpdateViewCon::Services::makeDefault()
{
    Services services;
    services.openBrowser = [] (const juce::String& url) { return openExternalUrl (url); };
    services.requestQuit = []
    {
        if (auto* application = juce::JUCEApplicationBase::getInstance())
            application->systemRequestedQuit();
    };
    return services;
}

AutoUpdateViewCon::AutoUpdateViewCon (juce::ValueTree stateTree, Services servicesToUse)
    : AutoUpdateView (std::move (stateTree)), services (std::move (servicesToUse))
{
    backButton.onClick = [this] { backClicked(); };
}

AutoUpdateViewCon::~AutoUpdateViewCon()
{
    abortRun();
}

bool AutoUpdateViewCon::isUpdateRunning() const noexcept
{
    return run != nullptr && ! run->finished.load();
}

void AutoUpdateViewCon::visibilityChanged()
{
    if (! isVisible())
        return;

    // A required update cannot be left: the logo stands where the back button was.
    const auto required = (bool) tree.getProperty (StateKeys::TEMP_DriverUpdateRequired, false);
    backButton.setVisible (! required);
    logoButton.setVisible (required);

    // Shown again while its download runs: that download goes on.
    if (isUpdateRunning() && ! run->abortRequested.load())
        return;

    startUpdate();
}

void AutoUpdateViewCon::startUpdate()
{
    const auto address = tree.getProperty (StateKeys::DriverUpdateURL).toString().trim();

    // No update announced: nothing to fetch, nothing to open.
    if (address.isEmpty())
        return;

    run = std::make_shared<Run>();
    run->address = address;
    run->services = services;

    autoUpdateComponent.progress = 0.0;

    // A flag left raised by an earlier time-out or back press must not end this download.
    getDownloadTimer().restart();

    if (! startWebWorker ([r = run, page = SafePointer<AutoUpdateViewCon> (this)] { runInstallerUpdate (r, page); }))
    {
        run->finished = true;
        getDownloadTimer().stopTimer();
    }
}

void AutoUpdateViewCon::runInstallerUpdate (std::shared_ptr<Run> run, SafePointer<AutoUpdateViewCon> page)
{
    // The page hears of the download only through posts to the message thread.
    const auto percent = [run, page] (int value)
    {
        juce::MessageManager::callAsync (
            [run, page, value]
            {
                if (page != nullptr && page->run == run && ! run->abortRequested.load())
                    page->showProgress (value);
            });
    };

    const auto openBrowser = [run] (const juce::String& url)
    { return ! run->abortRequested.load() && run->services.openBrowser && run->services.openBrowser (url); };

    auto& timer = getDownloadTimer();
    const auto outcome = downloadAndLaunchInstaller (run->address, run->progress, timer.timedOut, percent, openBrowser,
                                                     &run->abortRequested);

    // Ended by the timer rather than by the user: the download page all the same.
    if (outcome == InstallerUpdateOutcome::cancelled && ! run->abortRequested.load())
        openBrowser (normaliseInstallerAddress (run->address));

    run->finished = true;

    juce::MessageManager::callAsync (
        [run, page, outcome]
        {
            if (outcome == InstallerUpdateOutcome::launched)
            {
                // The installer replaces the program: it must not be running.
                if (run->services.requestQuit)
                    run->services.requestQuit();
                return;
            }

            // The timer is shared: a newer update keeps it (a page that went
            // stopped it when it went).
            if (page == nullptr || page->run != run)
                return;

            getDownloadTimer().stopTimer();

            if (! run->abortRequested.load())
                page->showError();
        });
}

void AutoUpdateViewCon::showProgress (int percent)
{
    autoUpdateComponent.progress = juce::jlimit (0, 100, percent) / 100.0;
    autoUpdateComponent.setStatus (localiseWithArgument ("AU_PROGRESS_MESSAGE_", juce::String (percent)),
                                   normalStatusColour);
}

void AutoUpdateViewCon::showError()
{
    autoUpdateComponent.progress = 0.0;
    autoUpdateComponent.setStatus (localise ("AU_STATUS_EDITOR_ERROR"), errorStatusColour);
}

void AutoUpdateViewCon::abortRun()
{
    if (! isUpdateRunning())
        return;

    // The shared cancel flag ends the transfer; the run's own flag makes sure
    // nothing is started or opened even if a later update clears the shared one.
    run->abortRequested = true;
    getDownloadTimer().timedOut = true;
    getDownloadTimer().stopTimer();
}

void AutoUpdateViewCon::backClicked()
{
    abortRun();
    changeViewState (tree, (int) tree.getProperty (StateKeys::PrevViewState, noView));
}

} // namespace ambiro
