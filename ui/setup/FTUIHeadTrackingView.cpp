/*
 * Runs the setup page where a camera for head tracking is picked or the step is skipped. The
 * layout class owns the widgets and the camera picker; the controller turns picker callbacks and
 * tree changes into one display state, which decides the message shown and whether the user may go
 * on. Going on and a confirmed skip both lead to the finish page, but the skip first turns head
 * tracking off. Changes can arrive from other threads and are moved to the message thread before
 * touching widgets.
 */
#include "ui/setup/FTUIHeadTrackingView.h"

#include "core/CoreHelpers.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/ViewId.h"
#include "ui/toolkit/SkinAddresses.h"

namespace ambiro
{

namespace K = StateKeys;

//==============================================================================
FTUIHeadTrackingView::FTUIHeadTrackingView (juce::ValueTree treeToUse, CameraPicker::Services cameraServices)
    : ViewBase (treeToUse), camera (*this, treeToUse, "FHT_CAM_SELECTOR_DEFAULT", std::move (cameraServices))
{
    setName ("view" + juce::String (ftuiHeadTrackingView));
    updateLocalisedTexts();

    for (auto* c : std::initializer_list<juce::Component*> {
             &infoTextEditor, &camera.cameraDeviceSelector, &camera.cameraPreview, &camera.flipCameraToggle,
             &cameraSelectionEditor, &learnMoreVCamButton, &nextButton, &skipHTbutton })
        addAndMakeVisible (c);

    // The toggle is raised above its siblings, including the preview, so that it stays reachable;
    // false keeps it from taking the keyboard focus.
    camera.flipCameraToggle.toFront (false);
    setUpReadOnlyTextEditor (infoTextEditor);
    setUpReadOnlyTextEditor (cameraSelectionEditor);
}

FTUIHeadTrackingView::~FTUIHeadTrackingView() = default;

void FTUIHeadTrackingView::updateLocalisedTexts()
{
    infoTextEditor.clear();
    // The false argument suppresses the editor's change message, as this is not user input.
    infoTextEditor.setText (localise ("FHT_STR_INFO"), false);
    camera.updateLocalisedTexts ("FHT_CAM_FLIP_TOGGLE_BUTTON");
    camera.cameraDeviceSelector.setTooltip (localise ("FHT_CAM_SELECTOR_TOOLTIP"));
    learnMoreVCamButton.setButtonText (localise ("FHT_LEARN_MORE_VCAM_BUTTON"));
    nextButton.setButtonText (localise ("FHT_NEXT_BUTTON"));
    skipHTbutton.setButtonText (localise ("FHT_SKIP_HT_BUTTON"));
}

//==============================================================================
FTUIHeadTrackingViewCon::Services FTUIHeadTrackingViewCon::Services::makeDefault (juce::ValueTree tree)
{
    Services s;
    s.camera = CameraPicker::Services::makeDefault (std::move (tree));
    s.askSkipHeadTracking = [] (std::function<void (int)> onClosed) { showSkipAlertWindow (std::move (onClosed)); };
    return s;
}

// The base class is initialised before the services member, so the camera services are copied out
// before servicesToUse is moved from.
FTUIHeadTrackingViewCon::FTUIHeadTrackingViewCon (juce::ValueTree treeToUse, Services servicesToUse)
    : FTUIHeadTrackingView (std::move (treeToUse), servicesToUse.camera), services (std::move (servicesToUse))
{
    tree.addListener (this);

    // The callbacks are set before rebuildCameraList runs, so a report made during the first
    // rebuild already finds its handler.
    camera.onCameraChosen = [this] { cameraChosen(); };
    camera.onCamerasChanged = [this] { refreshDisplay(); };
    camera.setMirrored (static_cast<bool> (tree.getProperty (K::FlipHTCameraPreview, false)));

    nextButton.onClick = [this] { changeViewState (tree, ftuiFinishView); };
    skipHTbutton.onClick = [this] { skipClicked(); };
    learnMoreVCamButton.onClick = [this] { camera.openVirtualCameraHelpArticle(); };

    camera.rebuildCameraList();
    refreshDisplay();
}

FTUIHeadTrackingViewCon::~FTUIHeadTrackingViewCon()
{
    // Listening ends first, so tree changes made while the preview stops no longer call into this
    // object.
    tree.removeListener (this);
    camera.stopPreview();
}

FTUIHeadTrackingViewCon::DisplayState FTUIHeadTrackingViewCon::getDisplayState() const
{
    // A problem found by the picker, or a failed stream, decides the state; cameraReady is what
    // remains when there is none.
    return findCameraProblem<DisplayState> (camera, streamFailed).value_or (DisplayState::cameraReady);
}

void FTUIHeadTrackingViewCon::refreshDisplay()
{
    const auto state = getDisplayState();

    // Next is open for a ready camera and also when the state is unavailable. In the other states,
    // such as noCamera, the skip button is the way forward.
    nextButton.setEnabled (state == DisplayState::cameraReady || state == DisplayState::unavailable);
    camera.showChoice (
        getCameraProblemKey (state, "FHT_CAM_SELECTION_EDITOR_BAD_IMAGE_STREAM", "FHT_CAM_SELECTION_EDITOR_DEFAULT"),
        cameraSelectionEditor, learnMoreVCamButton,
        state == DisplayState::virtualCamera || state == DisplayState::noCamera);

    displayChanged();
}

void FTUIHeadTrackingViewCon::visibilityChanged()
{
    if (isVisible())
    {
        updateLocalisedTexts();
        refreshDisplay();
    }
    else
    {
        // The preview runs no longer than the page is seen; showing the page again refreshes its
        // texts and state.
        camera.stopPreview();
    }
}

void FTUIHeadTrackingViewCon::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key)
{
    const auto isStreamKey = key == K::TEMP_HTImageStreamValid;

    if (! (isStreamKey || key == K::HTCameraIndex || key == K::HTCameraName || key == K::FlipHTCameraPreview
           || key == K::TEMP_HasHTDependencies))
        return;

    // The value is read now and captured with the key, so the reaction uses what was stored at
    // this notification even if it runs later, after another write.
    const auto value = tree.getProperty (key);
    const auto react = [this, isStreamKey, key, value]
    {
        // The key reports a valid stream and the member a failed one, hence the inversion: false
        // in the tree sets streamFailed to true.
        if (isStreamKey)
            streamFailed = ! static_cast<bool> (value);

        if (key == K::FlipHTCameraPreview)
            camera.setMirrored (static_cast<bool> (value));
        else
            refreshDisplay();
    };

    // Workers, the engine and the camera watchdog write from their own threads.
    CameraPicker::runOnMessageThread (*this, react);
}

void FTUIHeadTrackingViewCon::cameraChosen()
{
    // A failure belongs to the previous camera. It is cleared before the refresh, or the new
    // choice would be shown with the old stream's error.
    streamFailed = false;
    camera.writeTrackingForChoice();
    refreshDisplay();
}

void FTUIHeadTrackingViewCon::skipClicked()
{
    // The click handler returns before the alert is opened. The page may be deleted in between,
    // which the SafePointer detects by turning null.
    juce::MessageManager::callAsync (
        [safe = juce::Component::SafePointer<FTUIHeadTrackingViewCon> (this)]
        {
            if (safe != nullptr)
                safe->showSkipHeadTrackingAlert();
        });
}

void FTUIHeadTrackingViewCon::showSkipHeadTrackingAlert()
{
    if (services.askSkipHeadTracking == nullptr)
        return;

    // The answer comes only when the alert closes, possibly after the page is gone, so the pointer
    // is checked again.
    services.askSkipHeadTracking (
        [safe = juce::Component::SafePointer<FTUIHeadTrackingViewCon> (this)] (int result)
        {
            if (safe != nullptr)
                safe->onSkipHeadTrackingAlertClosed (result);
        });
}

void FTUIHeadTrackingViewCon::showSkipAlertWindow (std::function<void (int)> onClosed)
{
    auto* alert = new juce::AlertWindow (localise ("WARN_SKIP_HT_TITLE"), localise ("WARN_SKIP_HT_MESSAGE"),
                                         juce::MessageBoxIconType::NoIcon);
    const auto tryNow = localise ("WARN_SKIP_HT_BACK_BUTTON");
    // The button numbers 0, 1 and 2 are the results handed to onSkipHeadTrackingAlertClosed and
    // must stay in step with it.
    alert->addButton (tryNow, 0);
    alert->addButton (localise ("WARN_SKIP_HT_LEARN_MORE_BUTTON"), 1);
    alert->addButton (localise ("WARN_SKIP_HT_CONFIRM_BUTTON"), 2);
    markPrimaryAlertButton (alert, tryNow);
    // The last argument makes the modal manager delete the window once dismissed, so nothing here
    // keeps or deletes the pointer.
    alert->enterModalState (true, juce::ModalCallbackFunction::create (std::move (onClosed)), true);
}

juce::String FTUIHeadTrackingViewCon::getHeadTrackingPageUrl() const
{
    return "https://" + getWebHost (tree) + "/pages/ambiro#head-tracking";
}

// Result 1 opens the web page and stays here, 2 confirms the skip, and anything else, such as 0,
// changes nothing.
void FTUIHeadTrackingViewCon::onSkipHeadTrackingAlertClosed (int result)
{
    if (result == 1)
    {
        if (services.camera.openUrl != nullptr)
            services.camera.openUrl (getHeadTrackingPageUrl());

        return;
    }

    if (result != 2)
        return;

    // Both settings are written before the view changes, so the finish page opens with them in
    // place. If the index was not already -1, this write also triggers this page's own listener.
    tree.setProperty (K::HTCameraIndex, -1, nullptr);
    setTreeAndUserProperty (tree, K::DoHeadTracking, K::do_head_tracking, false);
    changeViewState (tree, ftuiFinishView);
}

} // namespace ambiro
