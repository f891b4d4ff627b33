/*
 * Ties a camera list, a flip toggle and a small preview to the state tree and the head tracking
 * manager. A user's selection goes to the tree as a name and an index; when the manager reports
 * new devices, rebuildCameraList finds the index again from the name. Updates from code reach the
 * box without notification, so they never count as a selection. While the preview runs, a timer
 * polls the manager's frame serial and hands new pictures to CameraPreview.
 */
#include "ui/toolkit/CameraPicker.h"

#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "platform/ExternalUrl.h"
#include "ui/toolkit/ComponentPosts.h"
#include "ui/toolkit/SkinAddresses.h"

namespace ambiro
{

namespace K = StateKeys;

//==============================================================================
CameraPreview::CameraPreview()
{
    setName ("cameraPreview");
    setOpaque (false);
}

CameraPreview::~CameraPreview() = default;

void CameraPreview::setImage (const juce::Image& newImage)
{
    image = newImage;
    repaint();
}

void CameraPreview::clearImage()
{
    if (! image.isValid())
        return;

    image = {};
    repaint();
}

void CameraPreview::paint (juce::Graphics& g)
{
    if (! image.isValid())
        return;

    // A preview is small: the medium filter keeps it smooth at thirty pictures a second.
    g.setImageResamplingQuality (juce::Graphics::mediumResamplingQuality);
    g.setOpacity (1.0f);
    g.drawImageWithin (image, 0, 0, getWidth(), getHeight(), juce::RectanglePlacement::centred);
}

//==============================================================================
CameraPicker::Services CameraPicker::Services::makeDefault (juce::ValueTree tree)
{
    Services s;
    // The picker holds a plain pointer and never deletes the manager. Null is allowed, so every
    // use of it is preceded by a test.
    s.manager = &HeadTrackingManager::getInstance (std::move (tree));
    s.openUrl = [] (const juce::String& url) { return openExternalUrl (url); };
    return s;
}

CameraPicker::CameraPicker (juce::Component& ownerToUse, juce::ValueTree treeToUse, juce::String placeholder,
                            Services servicesToUse)
    : owner (ownerToUse), tree (std::move (treeToUse)), placeholderKey (std::move (placeholder)),
      services (std::move (servicesToUse))
{
    // Clicks on the preview pass to whatever lies behind it.
    cameraPreview.setInterceptsMouseClicks (false, false);
    cameraDeviceSelector.setTextWhenNothingSelected (localise (placeholderKey));
    cameraDeviceSelector.onChange = [this] { onCameraSelected(); };
    flipCameraToggle.onClick = [this] { toggleFlipPreview(); };
    mirrored = static_cast<bool> (tree.getProperty (K::FlipHTCameraPreview, false));

    if (services.manager != nullptr)
        services.manager->addListener (this);
}

CameraPicker::~CameraPicker()
{
    // Both the timer and the manager can call into the picker, so both are detached before its
    // members go.
    stopTimer();

    if (services.manager != nullptr)
        services.manager->removeListener (this);
}

bool CameraPicker::isHiddenCameraName (const juce::String& name)
{
    // Exact names only; isVirtualCameraName is looser. A camera called "My VIRTUAL cam" is
    // therefore listed and also treated as virtual.
    return name.isEmpty() || name == "Virtual Camera" || name == "Ambiro Virtual Camera";
}

bool CameraPicker::isVirtualCameraName (const juce::String& name)
{
    return name.containsIgnoreCase ("virtual");
}

bool CameraPicker::isVirtualCameraSelected() const
{
    // Judged by the saved name, so it holds even while that camera is absent and the index is -1.
    return isVirtualCameraName (tree.getProperty (K::HTCameraName).toString());
}

bool CameraPicker::isCameraChosen() const
{
    return (int) tree.getProperty (K::HTCameraIndex, -1) >= 0;
}

bool CameraPicker::isTrackingLibraryFound() const
{
    return services.manager != nullptr && services.manager->wasLibraryFound();
}

void CameraPicker::rebuildCameraList()
{
    const auto names = services.manager != nullptr ? services.manager->getAvailableCameras() : juce::StringArray();
    const auto saved = tree.getProperty (K::HTCameraName).toString();

    // Without notification, or clearing would run onCameraSelected in the middle of the rebuild.
    cameraDeviceSelector.clear (juce::dontSendNotification);
    cameraDeviceSelector.setTextWhenNothingSelected (localise (placeholderKey));

    // Before the manager's start-up the list is unknown, not empty: the saved
    // index stays until the manager reports its cameras.
    if (services.manager != nullptr && ! services.manager->hasStarted())
        return;

    int savedIndex = -1;

    // Ids keep the system's positions, the hidden cameras included.
    for (int i = 0; i < names.size(); ++i)
    {
        const auto& name = names[i];

        if (isHiddenCameraName (name))
            continue;

        // One is added because the box uses id 0 for no selection. With a hidden camera at
        // position 0, the camera at position 1 gets id 2 and keeps index 1.
        cameraDeviceSelector.addItem (name, i + 1);

        // If two cameras share the saved name, the first is taken.
        if (savedIndex < 0 && name == saved)
            savedIndex = i;
    }

    showCameraIndex (savedIndex);

    // Forget the cameras that went; the current one is closed first.
    if (services.manager != nullptr)
    {
        // This refers to the manager's own container. The names are collected first because
        // erasing an entry while iterating over it would invalidate the loop.
        auto& open = services.manager->getOpenCameras();
        juce::StringArray gone;

        for (const auto& entry : open)
            if (! names.contains (entry.first))
                gone.add (entry.first);

        for (const auto& name : gone)
        {
            if (name == saved)
                services.manager->closeCamera();

            open.erase (name);
        }
    }

    // Only the index follows the list: the name (and with it the choice) stays.
    if ((int) tree.getProperty (K::HTCameraIndex, -1) != savedIndex)
        tree.setProperty (K::HTCameraIndex, savedIndex, nullptr);
}

void CameraPicker::showCameraIndex (int index)
{
    // An index whose camera is hidden or no longer listed has no item, so it falls back to the
    // placeholder like -1.
    const auto id = index >= 0 && cameraDeviceSelector.indexOfItemId (index + 1) >= 0 ? index + 1 : 0;

    if (id > 0)
    {
        if (cameraDeviceSelector.getSelectedId() != id)
            cameraDeviceSelector.setSelectedId (id, juce::dontSendNotification);

        return;
    }

    // The placeholder is the box's shown text, so that the skin draws and centres it like a name.
    const auto placeholder = localise (placeholderKey);

    // The placeholder matches no item, so setting it also drops the selected id to 0. The test
    // avoids setting the same text again.
    if (cameraDeviceSelector.getSelectedId() != 0 || cameraDeviceSelector.getText() != placeholder)
        cameraDeviceSelector.setText (placeholder, juce::dontSendNotification);
}

void CameraPicker::onCameraSelected()
{
    const auto id = cameraDeviceSelector.getSelectedId();

    // The placeholder has id 0; storing it would overwrite the saved name with its text.
    if (id <= 0)
        return;

    // The name first: the manager checks it before it opens the camera at the index.
    tree.setProperty (K::HTCameraName, cameraDeviceSelector.getText(), nullptr);
    tree.setProperty (K::HTCameraIndex, id - 1, nullptr);

    if (onCameraChosen != nullptr)
        onCameraChosen();
}

// A virtual camera turns tracking off. A real one turns it on only if the library was found;
// otherwise the tracking setting stays as it is.
void CameraPicker::writeTrackingForChoice()
{
    if (isVirtualCameraSelected())
    {
        setTreeAndUserProperty (tree, K::DoHeadTracking, K::do_head_tracking, false);
    }
    else if (isTrackingLibraryFound())
    {
        // Set first, so that listeners to the tracking switch already see the stream marked valid.
        tree.setProperty (K::TEMP_HTImageStreamValid, true, nullptr);
        setTreeAndUserProperty (tree, K::DoHeadTracking, K::do_head_tracking, true);
    }
}

void CameraPicker::showPreview (bool shown)
{
    // Asking for a preview while the owner is hidden does nothing: it neither starts the timer nor
    // stops a running one.
    if (shown && owner.isVisible())
        startPreview();
    else if (! shown)
        stopPreview();
}

void CameraPicker::showChoice (const juce::String& infoKey, juce::TextEditor& infoLine, juce::Component& helpLink,
                               bool helpLinkShown)
{
    // An empty key means there is no message, so the preview and flip toggle take the place of the
    // info line.
    const auto previewShown = infoKey.isEmpty();

    showCameraIndex (tree.getProperty (K::HTCameraIndex, -1));
    cameraPreview.setVisible (previewShown);
    flipCameraToggle.setVisible (previewShown);
    infoLine.setVisible (! previewShown);
    helpLink.setVisible (helpLinkShown);

    if (! previewShown)
    {
        infoLine.clear();
        infoLine.setText (localise (infoKey), false);
    }

    showPreview (previewShown);
}

void CameraPicker::runOnMessageThread (juce::Component& component, std::function<void()> work)
{
    runOnMessageThreadWhileAlive (component, std::move (work));
}

void CameraPicker::toggleFlipPreview()
{
    tree.setProperty (K::FlipHTCameraPreview, ! static_cast<bool> (tree.getProperty (K::FlipHTCameraPreview, false)),
                      nullptr);
}

juce::String CameraPicker::getVirtualCameraHelpUrl() const
{
    return "https://" + getWebHost (tree) + "/pages/help-head-tracking-virtual-camera";
}

void CameraPicker::openVirtualCameraHelpArticle()
{
    // A page that cannot be opened is not reported: the link simply does nothing.
    if (services.openUrl != nullptr)
        services.openUrl (getVirtualCameraHelpUrl());
}

void CameraPicker::startPreview()
{
    // Repeated calls leave a running preview alone. Resetting the serial on each call would fetch
    // the same picture again.
    if (! isTimerRunning())
    {
        // A picture that arrived before the start then counts as new, as long as its serial is not
        // 0.
        lastFrameSerial = 0;
        startTimer (previewPeriodMs);
    }
}

void CameraPicker::stopPreview()
{
    stopTimer();
    cameraPreview.clearImage();
}

bool CameraPicker::isOwnerOnShow() const
{
    // The tree can mark the window as not visible even while the component is showing; a missing
    // property counts as visible.
    if (! owner.isShowing() || ! static_cast<bool> (tree.getProperty (K::Visible, true)))
        return false;

    // A window without a peer counts as not minimised.
    if (auto* peer = owner.getPeer())
        return ! peer->isMinimised();

    return true;
}

// Returns true only when a new picture was put on show. Frames arriving while the owner is off
// show are not taken.
bool CameraPicker::refreshPreview()
{
    if (services.manager == nullptr || ! isOwnerOnShow())
        return false;

    // Without a new picture the last one stays: blanking it would flicker.
    const auto serial = services.manager->getFrameSerial();

    if (serial == lastFrameSerial)
        return false;

    // Noted before the frame is checked, so an invalid frame is not asked for again until the
    // serial moves on.
    lastFrameSerial = serial;
    auto frame = services.manager->takeLatestFrame();

    if (! frame.isValid())
        return false;

    if (mirrored)
        HeadTrackingManager::mirrorImageHorizontally (frame);

    cameraPreview.setImage (frame);
    return true;
}

void CameraPicker::updateLocalisedTexts (const juce::String& flipTextKey)
{
    cameraDeviceSelector.setTextWhenNothingSelected (localise (placeholderKey));
    flipCameraToggle.setButtonText (localise (flipTextKey));

    // The placeholder is ordinary text in the box and would stay in the old language; a selected
    // camera's name needs no translation.
    if (cameraDeviceSelector.getSelectedId() == 0)
        showCameraIndex (-1);
}

void CameraPicker::cameraDevicesChanged()
{
    // The list and saved index are settled first, so the callback sees the new state.
    rebuildCameraList();

    if (onCamerasChanged != nullptr)
        onCamerasChanged();
}

void CameraPicker::timerCallback()
{
    refreshPreview();
}

} // namespace ambiro
