#pragma once

#include "ui/settings/AutoUpdateComponent.h"
#include "ui/toolkit/ViewBase.h"

#include <atomic>
#include <memory>

namespace ambiro
{

/** The update page's widgets: the panel with the download's progress and a
    back button. Message thread only.
*/
class AutoUpdateView : public ViewBase
{
public:
    explicit AutoUpdateView (juce::ValueTree tree);
    ~AutoUpdateView() override;

    void updateLocalisedTexts() override;

    AutoUpdateComponent autoUpdateComponent;
    juce::Colour normalStatusColour;
    juce::Colour errorStatusColour;
    juce::TextButton backButton { "backButton" };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutoUpdateView)
};

/** Runs the software update whenever the page is shown: downloads the
    installer from `DriverUpdateURL`, shows the progress, starts the verified
    installer and asks the program to quit; when that fails it shows the
    error and opens the download address in the browser, so that the user can
    fetch the installer by hand. A page shown with no update announced (an
    empty `DriverUpdateURL`) starts nothing.

    The download runs on a web worker and is bounded by the download timer;
    it reports to the page only by posting to the message thread. Leaving the
    page with the back button, or destroying it, ends the download, and
    nothing is started or opened afterwards.

    Message thread only.
*/
class AutoUpdateViewCon
    : public AutoUpdateView
    , public juce::ValueTree::Listener
{
public:
    /** What the page hands outside the program; tests replace them. */
    struct Services
    {
        /** Opens the address in the user's browser (any thread). */
        std::function<bool (const juce::String& url)> openBrowser;

        /** Asks the running program to quit (message thread). */
        std::function<void()> requestQuit;

        /** The desktop's browser and the running application's quit request. */
        static Services makeDefault();
    };

    explicit AutoUpdateViewCon (juce::ValueTree tree, Services services = Services::makeDefault());
    ~AutoUpdateViewCon() override;

    void visibilityChanged() override;

    /** Shows the download's progress in whole percents. */
    void showProgress (int percent);

    /** Shows the failure text in the error colour. */
    void showError();

    /** True while an update this page started has not ended. */
    bool isUpdateRunning() const noexcept;

protected:
    void backClicked();

    Services services;

private:
    /** One update, shared with its worker: the worker never touches the page
        itself, so the page may go while the download ends.
    */
    struct Run
    {
        juce::String address;
        std::atomic<double> progress { 0.0 };
        std::atomic<bool> abortRequested { false };
        std::atomic<bool> finished { false };
        Services services;
    };

    void startUpdate();
    static void runInstallerUpdate (std::shared_ptr<Run> run, juce::Component::SafePointer<AutoUpdateViewCon> page);
    void abortRun();

    std::shared_ptr<Run> run;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AutoUpdateViewCon)
};

} // namespace ambiro
