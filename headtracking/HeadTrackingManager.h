#pragma once

#include "core/StateReactions.h"
#include "headtracking/CameraCalibration.h"
#include "headtracking/HeadTrackingAlerts.h"
#include "headtracking/HeadTrackingWatchdog.h"
#include "headtracking/TrackerBinding.h"
#include "platform/CameraSource.h"
#include "platform/DeviceWatcher.h"
#include "platform/HeadTrackerLibrary.h"
#include "platform/VirtualCameraSink.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_events/juce_events.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace ambiro
{

/** Webcam head tracking: turns the rendered scene with the listener's head.

    The manager binds the head-tracking library (libGazelink.so beside the
    executable, when there is one), feeds it the chosen camera's pictures,
    re-publishes those pictures on the virtual camera, hands the head yaw to
    the audio thread, and watches the stream, the face and the calibration
    once a second. It wires helpers it owns: the library binding
    (TrackerBinding), the one-second watchdog (HeadTrackingWatchdog, whose
    actions the manager carries out) and the alerts (HeadTrackingAlerts). It talks to the rest of the program through the state tree:
    it follows the head-tracking keys and writes `TEMP_HasHTDependencies`,
    `TEMP_HTImageStreamValid`, `DoHeadTracking`, `EnableScalingFactor`,
    `HTCameraIndex` and the internal-ribbon keys.

    Threads: everything runs on the message thread (start-up, the tree
    reactions, the timer, the alerts, the camera changes) except
    imageReceived, which runs on the camera's thread, and pollHeadYaw and
    isTrackingActive, which the audio thread calls without locks. A key
    written on another thread is acted on later, on the message thread.

    The program has one instance, made by getInstance; tests construct their
    own with fakes.
*/
class HeadTrackingManager
    : public juce::ValueTree::Listener
    , public CameraSource::Listener
    , public juce::Timer
    , private HeadTrackingWatchdog::Actions
{
public:
    /** Told on the message thread when cameras are plugged in or out, and
        once when start-up has run (the list is known from then on).
    */
    class HeadTrackingManagerListener
    {
    public:
        virtual void cameraDevicesChanged() = 0;
        virtual ~HeadTrackingManagerListener() = default;
    };

    /** One alert window: texts already localised, buttons left to right. */
    using Alert = HeadTrackingAlert;

    /** What the manager needs of the system; the defaults are the real ones. */
    struct Services
    {
        /** Where the tracking library is looked for (the executable's folder). */
        juce::File libraryFolder;

        std::function<std::unique_ptr<CameraSystem> (ProblemReporter)> createCameraSystem;
        std::function<std::unique_ptr<VirtualCameraSink> (ProblemReporter)> openVirtualCamera;
        std::function<std::unique_ptr<DeviceWatcher> (std::function<void()> onChange)> watchDevices;

        /** The steady clock in nanoseconds. */
        std::function<juce::int64()> getSteadyNanoseconds;

        /** Whether the virtual audio device is muted (false when unknown). */
        std::function<bool (const juce::ValueTree& state)> isVirtualDeviceMuted;

        /** Shows an alert; the callback gets the chosen button's position. Message thread. */
        std::function<void (const Alert& alert, std::function<void (int answer)> onAnswer)> showAlert;

        /** Invokes a command asynchronously on the global command manager. */
        std::function<void (int commandId)> invokeCommand;

        /** Runs the work on the message thread after the delay. */
        std::function<void (int milliseconds, std::function<void()> work)> callAfterDelay;

        /** Writes a log line. */
        std::function<void (const juce::String& tag, const juce::String& text)> log;

        static Services makeDefault();
    };

    /** The program's instance. The first call constructs it; when that call
        brings a valid tree, start-up is posted to the message thread. Later
        calls ignore their arguments, so the audio thread may call this in
        every block once the instance exists.
    */
    static HeadTrackingManager& getInstance (juce::ValueTree state = {});
    static HeadTrackingManager& getInstance (juce::ValueTree state, Services services);

    /** Destroys the program's instance. Message thread, after the audio has stopped. */
    static void destroyInstance();

    /** A manager on the tree; with a valid tree its start-up is posted to the message thread. */
    HeadTrackingManager (juce::ValueTree state, Services services);
    ~HeadTrackingManager() override;

    /** True once start-up has run. */
    bool hasStarted() const noexcept { return started; }

    /** True when start-up found a tracking library file, usable or not. */
    bool wasLibraryFound() const noexcept { return libraryFound; }

    /** Stops head tracking for good: releases the cameras, the tracker, the
        virtual camera and the device watch and stops the timer, after waiting
        for a yaw poll or a picture in progress. A second call does nothing.
        Message thread.
    */
    void shutdown();

    void addListener (HeadTrackingManagerListener* listener);
    void removeListener (HeadTrackingManagerListener* listener);

    /** Lock-free; the audio thread reads it every block. */
    bool isTrackingActive() const noexcept { return trackingActive.load(); }

    //==============================================================================
    /** The names of the system's cameras in enumeration order (empty before start-up). Message thread. */
    juce::StringArray getAvailableCameras() const;

    /** Every camera opened so far, by name; they stay open until shutdown. Message thread. */
    std::map<juce::String, std::shared_ptr<CameraSource>>& getOpenCameras() noexcept { return openCameras; }

    /** Makes the camera at that index current and listens to it; true when a
        camera is current afterwards. Message thread.
    */
    bool openCamera (int index);

    /** Stops listening to the current camera, which stays open. Message thread. */
    void closeCamera();

    /** The camera callback: a picture from the current camera. Camera thread. */
    void imageReceived (const juce::Image& image) override;

    /** Replaces the kept picture; a null image clears it. Any thread. */
    void storeLatestFrame (const juce::Image& image);

    /** A copy of the kept picture with pixels of its own, or a null image. Any thread. */
    juce::Image takeLatestFrame() const;

    /** Counts the pictures kept so far: a preview takes a copy only when it moved. Any thread. */
    juce::uint32 getFrameSerial() const noexcept { return frameSerial.load(); }

    /** Swaps every row's pixels end for end. */
    static void mirrorImageHorizontally (juce::Image& image);

    /** Writes the head yaw in degrees when the tracker reports one; leaves it
        untouched otherwise. Audio thread: no lock, no allocation.
    */
    void pollHeadYaw (float& yaw) noexcept;

    //==============================================================================
    /** The tree reactions; the settings pages call it with `DoHeadTracking` to re-apply tracking. */
    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override;

    /** The one-second watchdog: frame stream, face, calibration sequence, yaw. Message thread. */
    void timerCallback() override;

private:
    static constexpr int watchdogPeriodMs = 1000;

    void startUp();
    void writeDependencyFlag (bool value);
    void reportProblemOnce (const juce::String& problem);
    void notifyCameraDevicesChanged();

    // The tree reactions, one per group of keys: filled once in the
    // constructor, read on the message thread.
    void addStateReactions();

    void applyTrackingSwitch();
    void applyCameraIndex();
    void applyFieldStretch();
    void applyUserChange();
    void applyViewChange();
    void applyTestSoundChange();

    void handleFrame (const juce::Image& image);
    void noteFrameTime();
    void markStreamLost();
    void markStreamRestored();

    void applyCalibration (float pitch, float roll, float yaw);
    void clearCalibration();
    void loadSavedCalibration();

    void hideNoFaceNotification();
    void postNoFaceAlert();
    void showCalibrationSuccessAlert();

    // What the watchdog asks for.
    bool isTrackingOn() const override { return trackingActive.load(); }
    bool isShutDown() const override { return stopped; }
    bool isCameraChosen() const override;
    bool isOnSetupScreen() const override;
    void checkFrameStream() override;
    void faceSeen() override;
    bool announceMissingFace() override;
    void beginCalibration() override;
    void finishCalibration (bool faceWasSeen) override;
    void abandonCalibration() override;
    void calibrationInterrupted() override;
    void yawStayedOff() override;
    void callAfterDelay (int milliseconds, std::function<void()> work) override;

    bool hasVirtualCamera() const { return virtualCamera != nullptr && virtualCamera->isAvailable(); }

    juce::ValueTree tree;
    Services services;
    std::unique_ptr<CameraSystem> cameraSystem;
    std::map<juce::String, std::shared_ptr<CameraSource>> openCameras;
    std::unique_ptr<DeviceWatcher> usbDetector;
    std::shared_ptr<CameraSource> currentCamera;
    std::unique_ptr<VirtualCameraSink> virtualCamera;
    juce::Image latestFrame;
    mutable std::mutex frameMutex;
    std::atomic<juce::uint32> frameSerial { 0 };
    std::atomic<bool> trackingActive { false };
    int cameraIndex = -1;
    juce::Array<HeadTrackingManagerListener*> listeners;

    TrackerBinding binding;
    HeadTrackingAlerts alerts;
    StateReactions reactions;
    HeadTrackingWatchdog watchdog { *this };

    // The no-face notice: the alert the first time, the quieter ribbon later.
    bool noFacePopupBypassed = false;
    bool noFaceNoticeShown = false;
    bool badCalibrationAlertPending = false;
    bool scalingEnabledBeforeCalibration = true;
    float fieldStretchMultiplier = 1.0f;

    // Frame watch: the start of the current wait, and the last picture that reached the tracker.
    juce::int64 lastFrameTimeNs = 0;
    std::atomic<juce::int64> lastFrameReceivedNs { 0 };

    // Pictures in progress on the camera thread, awaited by shutdown.
    std::atomic<int> framesInFlight { 0 };
    std::atomic<bool> acceptingFrames { true };

    bool started = false;
    bool stopped = false;
    bool libraryFound = false;

    std::mutex problemLock;
    juce::StringArray reportedProblems;

    JUCE_DECLARE_WEAK_REFERENCEABLE (HeadTrackingManager)
    JUCE_DECLARE_NON_COPYABLE (HeadTrackingManager)
};

} // namespace ambiro
