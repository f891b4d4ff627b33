#pragma once

#include "headtracking/HeadTrackingManager.h"
#include "ui/toolkit/FixedComboBox.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace ambiro
{

/** The camera's live picture: the latest frame, scaled to fit and centred,
    painted in software. A new picture replaces the old one; between pictures
    the last one stays. Message thread only.
*/
class CameraPreview final : public juce::Component
{
public:
    CameraPreview();
    ~CameraPreview() override;

    void setImage (const juce::Image& newImage);
    void clearImage();
    const juce::Image& getImage() const noexcept { return image; }

    void paint (juce::Graphics&) override;

private:
    juce::Image image;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CameraPreview)
};

/** The webcam choice that both head-tracking screens share: the list of the
    system's cameras, the user's choice, the live preview and its mirror.

    The list shows every camera but the program's own virtual ones ("Virtual
    Camera", "Ambiro Virtual Camera"); an item's id is the camera's position
    in the system's list plus one, so `HTCameraIndex` follows a camera when
    others come and go. The saved camera is found by `HTCameraName` (the first
    of two alike). Rebuilding the list never writes the name or the tracking
    switch: a missing camera only sets `HTCameraIndex` to -1, and the camera
    returns to its place when it is plugged in again.

    The owner (a screen) decides what a choice means for tracking and what
    the screen shows; this class reports choices and camera changes to it.

    Message thread only: the manager's camera report, the timer and the
    clicks all arrive there.
*/
class CameraPicker final
    : private HeadTrackingManager::HeadTrackingManagerListener
    , private juce::Timer
{
public:
    /** What the picker uses of the program; tests replace them. */
    struct Services
    {
        /** The head-tracking manager; null means no cameras and no pictures. */
        HeadTrackingManager* manager = nullptr;

        /** Opens an address in the user's browser. */
        std::function<bool (const juce::String& url)> openUrl;

        /** The program's manager and the desktop's browser. */
        static Services makeDefault (juce::ValueTree tree);
    };

    /** The preview's period: about thirty pictures a second. */
    static constexpr int previewPeriodMs = 33;

    /** The picker of a screen (owner, used to tell whether it is on show); the
        placeholder is the localisation key the selector shows with nothing chosen.
    */
    CameraPicker (juce::Component& owner, juce::ValueTree tree, juce::String placeholderKey, Services services);
    ~CameraPicker() override;

    /** A user's choice in the selector, after `HTCameraName` and `HTCameraIndex` were written. */
    std::function<void()> onCameraChosen;

    /** After the list was rebuilt for a change of the system's cameras. */
    std::function<void()> onCamerasChanged;

    /** True for a name the list never offers: empty, or one of the program's virtual cameras. */
    static bool isHiddenCameraName (const juce::String& name);

    /** True when `HTCameraName` contains "virtual" in any letter case. */
    static bool isVirtualCameraName (const juce::String& name);
    bool isVirtualCameraSelected() const;

    /** True when `HTCameraIndex` names a camera of the list (one that is plugged in). */
    bool isCameraChosen() const;

    /** True when the manager found a head-tracking library, usable or not. */
    bool isTrackingLibraryFound() const;

    /** Refills the selector from the system's list, selects the saved camera,
        forgets the cameras that went (closing the current one when it is the
        saved one) and writes the saved camera's new `HTCameraIndex`.
    */
    void rebuildCameraList();

    /** Selects the item of an index without telling anyone (-1: nothing). */
    void showCameraIndex (int index);

    /** Writes the selector's choice to `HTCameraName` and `HTCameraIndex`. */
    void onCameraSelected();

    /** What a choice means for tracking on both screens: a virtual camera
        switches it off for the user; a real one switches it on (the stream
        counts as valid again) where a tracking library was found, and leaves
        the switch alone where none was, keeping the choice for later.
    */
    void writeTrackingForChoice();

    /** Runs the preview while shown is true and the owner is visible; stops and clears it otherwise. */
    void showPreview (bool shown);

    /** Shows what a screen decided about the choice: the saved camera in the
        selector; with an empty infoKey the running preview and its flip
        button, else in their place the info line with that key's text; and
        the link to the virtual camera's help where asked.
    */
    void showChoice (const juce::String& infoKey, juce::TextEditor& infoLine, juce::Component& helpLink,
                     bool helpLinkShown);

    /** Runs the work now on the message thread, or posts it there for as long as the component lives. */
    static void runOnMessageThread (juce::Component& component, std::function<void()> work);

    /** Flips `FlipHTCameraPreview`. */
    void toggleFlipPreview();

    /** The help article on the virtual camera and calibration. */
    void openVirtualCameraHelpArticle();
    juce::String getVirtualCameraHelpUrl() const;

    /** The preview refresh every previewPeriodMs while running; stopping clears the picture. */
    void startPreview();
    void stopPreview();
    bool isPreviewRunning() const noexcept { return isTimerRunning(); }

    /** One preview tick: while the owner is on show, the main window is shown
        and not minimised, takes the manager's picture when a new one came,
        mirrors it when asked and shows it. Returns true when a picture was shown.
    */
    bool refreshPreview();

    /** Follows `FlipHTCameraPreview`. */
    void setMirrored (bool shouldMirror) noexcept { mirrored = shouldMirror; }
    bool isMirrored() const noexcept { return mirrored; }

    /** Re-reads the selector's placeholder and the flip button's text. */
    void updateLocalisedTexts (const juce::String& flipTextKey);

    HeadTrackingManager* getManager() const noexcept { return services.manager; }

    FixedComboBox cameraDeviceSelector { "cameraDeviceSelector" };
    CameraPreview cameraPreview;
    juce::TextButton flipCameraToggle { "flipCameraToggle" };

private:
    void cameraDevicesChanged() override;
    void timerCallback() override;
    bool isOwnerOnShow() const;

    juce::Component& owner;
    juce::ValueTree tree;
    const juce::String placeholderKey;
    Services services;
    bool mirrored = false;
    juce::uint32 lastFrameSerial = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CameraPicker)
};

/** What both head-tracking screens make of the camera before any state of
    their own, in this order: no tracking library, no camera chosen (or it is
    unplugged), a virtual camera, a stream that stopped; nothing when the
    camera works. State is the screen's own enumeration, which names these
    four alike (unavailable, noCamera, virtualCamera, streamFailed).
*/
template <typename State>
std::optional<State> findCameraProblem (const CameraPicker& camera, bool streamFailed)
{
    // Without a library no picture ever comes: the stream would only seem to fail.
    if (! camera.isTrackingLibraryFound())
        return State::unavailable;

    if (! camera.isCameraChosen())
        return State::noCamera;

    if (camera.isVirtualCameraSelected())
        return State::virtualCamera;

    if (streamFailed)
        return State::streamFailed;

    return std::nullopt;
}

/** The info line's text key for one of those problems: the screen's own
    texts for a failed stream and for no usable camera (none or a virtual
    one); a missing library reads the same on both. Empty for any other state.
*/
template <typename State>
juce::String getCameraProblemKey (State state, const char* streamFailedKey, const char* noUsableCameraKey)
{
    if (state == State::unavailable)
        return "SHT_HT_NOT_AVAILABLE";

    if (state == State::streamFailed)
        return streamFailedKey;

    if (state == State::virtualCamera || state == State::noCamera)
        return noUsableCameraKey;

    return {};
}

} // namespace ambiro
