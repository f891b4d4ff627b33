#include "headtracking/HeadTrackingManager.h"

#include "core/Commands.h"
#include "core/DataLogger.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/ViewId.h"
#include "platform/CameraFrames.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace ambiro
{
namespace
{
std::atomic<HeadTrackingManager*> instance { nullptr };

std::mutex& getCreationMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::unique_ptr<HeadTrackingManager>& getOwner()
{
    static std::unique_ptr<HeadTrackingManager> owner;
    return owner;
}

// Libraries from this version on need their yaw-offset data folder beside them.
constexpr int firstVersionNeedingYawOffset = 0x10206;
constexpr juce::int64 frameWaitNs = 6'000'000'000;
constexpr int watchdogPeriodMs = 1000;
constexpr auto trackerFrameInterval = std::chrono::milliseconds (20);

bool isSetupView (int view) noexcept
{
    return view >= ftuiWelcomeView && view <= ftuiFinishView;
}

void waitUntilZero (const std::atomic<int>& count)
{
    while (count.load() != 0)
        std::this_thread::sleep_for (std::chrono::microseconds (200));
}

/** The multiplier of the field stretch, by listening mode and an exact aspect match. */
float fieldStretchMultiplierFor (int gameMode, float aspect) noexcept
{
    static constexpr float aspects[] = { 2.0f, 1.5f, 1.0f };
    static constexpr float modeZero[] = { 1.2f, 1.3f, 1.5f };
    static constexpr float otherModes[] = { 1.1f, 1.2f, 1.3f };

    if (gameMode < 0 || gameMode > 2)
        return 1.0f;

    for (size_t i = 0; i < std::size (aspects); ++i)
        if (aspect == aspects[i])
            return gameMode == 0 ? modeZero[i] : otherModes[i];

    return 1.0f;
}

void showAlertWindow (const HeadTrackingManager::Alert& alert, std::function<void (int)> onAnswer)
{
    auto* window = new juce::AlertWindow (alert.title, alert.message,
                                          alert.warningIcon ? juce::MessageBoxIconType::WarningIcon
                                                            : juce::MessageBoxIconType::NoIcon);

    for (int i = 0; i < alert.buttons.size(); ++i)
        window->addButton (alert.buttons[i], i,
                           i == alert.escapeAnswer ? juce::KeyPress (juce::KeyPress::escapeKey) : juce::KeyPress());

    window->enterModalState (true,
                             juce::ModalCallbackFunction::create (
                                 [answer = std::move (onAnswer)] (int result)
                                 {
                                     if (answer)
                                         answer (result);
                                 }),
                             true);
}
} // namespace

//==============================================================================
HeadTrackingManager::Services HeadTrackingManager::Services::makeDefault()
{
    Services s;
    const juce::File devices ("/dev");

    s.libraryFolder = HeadTrackerLibrary::getDefaultFolder();
    s.createCameraSystem
        = [devices] (ProblemReporter report) { return createV4L2CameraSystem (devices, std::move (report)); };
    s.openVirtualCamera
        = [devices] (ProblemReporter report) { return openVirtualCameraSink (devices, std::move (report)); };
    s.watchDevices = [devices] (std::function<void()> onChange)
    { return std::make_unique<DeviceWatcher> (devices, std::move (onChange)); };
    s.getSteadyNanoseconds = []
    {
        return (juce::int64) std::chrono::duration_cast<std::chrono::nanoseconds> (
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
    s.isVirtualDeviceMuted = [] (const juce::ValueTree&) { return false; };
    s.showAlert = showAlertWindow;
    s.invokeCommand = [] (int commandId) { invokeCommandAsync (commandId); };
    s.callAfterDelay = [] (int milliseconds, std::function<void()> work)
    { juce::Timer::callAfterDelay (milliseconds, std::move (work)); };
    s.log = [] (const juce::String& tag, const juce::String& text) { writeLogLine (tag, text); };
    return s;
}

//==============================================================================
HeadTrackingManager& HeadTrackingManager::getInstance (juce::ValueTree state)
{
    if (auto* existing = instance.load (std::memory_order_acquire))
        return *existing;

    return getInstance (std::move (state), Services::makeDefault());
}

HeadTrackingManager& HeadTrackingManager::getInstance (juce::ValueTree state, Services services)
{
    if (auto* existing = instance.load (std::memory_order_acquire))
        return *existing;

    const std::lock_guard<std::mutex> lock (getCreationMutex());

    if (auto* existing = instance.load (std::memory_order_acquire))
        return *existing;

    auto& owner = getOwner();
    owner = std::make_unique<HeadTrackingManager> (std::move (state), std::move (services));
    instance.store (owner.get(), std::memory_order_release);
    return *owner;
}

void HeadTrackingManager::destroyInstance()
{
    const std::lock_guard<std::mutex> lock (getCreationMutex());
    instance.store (nullptr, std::memory_order_release);
    getOwner().reset();
}

HeadTrackingManager::HeadTrackingManager (juce::ValueTree state, Services s)
    : tree (std::move (state)), services (std::move (s))
{
    if (tree.isValid())
        juce::MessageManager::callAsync (
            [weak = juce::WeakReference<HeadTrackingManager> (this)]
            {
                if (auto* manager = weak.get())
                    manager->startUp();
            });
}

HeadTrackingManager::~HeadTrackingManager()
{
    shutdown();

    if (tree.isValid())
        tree.removeListener (this);

    listeners.clear();
}

//==============================================================================
void HeadTrackingManager::startUp()
{
    if (started || stopped)
        return;

    started = true;
    tree.addListener (this);

    // Camera threads report too: the manager outlives every device it owns.
    const auto report = [this] (const juce::String& problem) { reportProblemOnce (problem); };

    cameraSystem = services.createCameraSystem (report);
    virtualCamera = services.openVirtualCamera (report);
    usbDetector = services.watchDevices ([this] { notifyCameraDevicesChanged(); });

    if (usbDetector != nullptr && ! usbDetector->isWatching())
        reportProblemOnce ("Cameras plugged in later are not noticed: " + usbDetector->getProblem());

    library = std::make_unique<HeadTrackerLibrary> (services.libraryFolder);
    libraryFound = library->getStatus() != HeadTrackerLibrary::Status::notFound;

    if (! libraryFound)
    {
        // The normal case on Linux: no tracking library ships with the program.
        services.log ("Head tracking not available",
                      juce::String ("no ") + HeadTrackerLibrary::fileName + " beside the program");
        writeDependencyFlag (false);
        return;
    }

    auto usable = library->isBound();
    int version = 0;

    if (usable)
    {
        const auto& entry = library->getEntryPoints();
        version = entry.getHTVersionNumber();

        if (auto* tracker = entry.createHeadTracker(); tracker != nullptr)
            trackerHandle.store (tracker);
        else
            usable = false;
    }

    const auto yawOffsetData = services.libraryFolder.getChildFile ("yaw_offset").isDirectory();

    if (! library->isBound())
        services.log ("Head-tracking library not usable",
                      library->getFile().getFullPathName() + ": " + library->getProblem());
    else if (! usable)
        services.log ("Head-tracking library not usable", "it made no tracker");
    else if (version >= firstVersionNeedingYawOffset && ! yawOffsetData)
        services.log ("Head-tracking library not usable",
                      "version " + juce::String (version) + " needs its yaw_offset folder beside it");
    else
        services.log ("Head tracking available", "library version " + juce::String (version));

    // The flag goes first: the tracking switch reads it.
    const auto trackingCanRun = usable && (version < firstVersionNeedingYawOffset || yawOffsetData);
    writeDependencyFlag (trackingCanRun);

    // A camera is opened only for tracking, so only then does the missing virtual camera matter.
    if (trackingCanRun && ! hasVirtualCamera())
        showVirtualCameraMissingAlert();

    juce::ValueTree root (tree);
    valueTreePropertyChanged (root, StateKeys::DoHeadTracking);
    valueTreePropertyChanged (root, StateKeys::EnableScalingFactor);
    valueTreePropertyChanged (root, StateKeys::ScalingFactor);

    startTimer (watchdogPeriodMs);
}

void HeadTrackingManager::writeDependencyFlag (bool value)
{
    tree.setProperty (StateKeys::TEMP_HasHTDependencies, value, nullptr);
}

void HeadTrackingManager::reportProblemOnce (const juce::String& problem)
{
    {
        const std::scoped_lock lock (problemLock);

        if (reportedProblems.contains (problem))
            return;

        reportedProblems.add (problem);
    }

    services.log ("Camera problem", problem);
}

void HeadTrackingManager::notifyCameraDevicesChanged()
{
    // Last added first, from a snapshot: a listener that removes itself (or
    // another) during its call neither skips nor repeats anyone.
    const auto snapshot = listeners;

    for (int i = snapshot.size(); --i >= 0;)
        if (listeners.contains (snapshot.getUnchecked (i)))
            snapshot.getUnchecked (i)->cameraDevicesChanged();
}

void HeadTrackingManager::shutdown()
{
    if (stopped)
        return;

    stopped = true;
    stopTimer();
    cancelPause();
    trackingActive = false;
    usbDetector.reset();

    // No picture may be inside the tracker or the virtual camera when they go.
    if (currentCamera != nullptr)
        currentCamera->removeListener (this);

    acceptingFrames = false;
    waitUntilZero (framesInFlight);
    currentCamera.reset();
    cameraIndex = -1;

    // Clearing the handle first stops new polls; the one in progress is awaited.
    if (auto* tracker = trackerHandle.exchange (nullptr))
    {
        waitUntilZero (pollsInFlight);
        api().destroyHeadTracker (tracker);
    }

    openCameras.clear();
    virtualCamera.reset();
}

void HeadTrackingManager::addListener (HeadTrackingManagerListener* listener)
{
    if (listener != nullptr)
        listeners.addIfNotAlreadyThere (listener);
}

void HeadTrackingManager::removeListener (HeadTrackingManagerListener* listener)
{
    listeners.removeFirstMatchingValue (listener);
    listeners.minimiseStorageOverheads();
}

//==============================================================================
juce::StringArray HeadTrackingManager::getAvailableCameras() const
{
    return cameraSystem != nullptr ? cameraSystem->getAvailableDevices() : juce::StringArray();
}

bool HeadTrackingManager::openCamera (int index)
{
    if (currentCamera != nullptr && index == cameraIndex)
        return true;

    if (index < 0 || stopped || cameraSystem == nullptr)
        return false;

    if (currentCamera != nullptr)
        currentCamera->removeListener (this);

    const auto names = cameraSystem->getAvailableDevices();
    const auto name = index < names.size() ? names[index] : juce::String();

    if (const auto open = openCameras.find (name); name.isNotEmpty() && open != openCameras.end())
    {
        currentCamera = open->second;

        // It may have been paused when tracking went off while it was current.
        currentCamera->resume();
    }
    else
    {
        currentCamera = cameraSystem->openDevice (index, 640, 480, 640, 480);

        if (currentCamera != nullptr && hasVirtualCamera())
            virtualCamera->setFormat (640, 480);

        if (currentCamera == nullptr || ! hasVirtualCamera())
        {
            // A device is opened once at a time: the first one goes before the second try.
            currentCamera.reset();
            currentCamera = cameraSystem->openDevice (index, 128, 64, 1920, 1080);

            if (currentCamera != nullptr && hasVirtualCamera())
                virtualCamera->setFormat (1920, 1080);
        }

        if (currentCamera != nullptr && name.isNotEmpty())
            openCameras[name] = currentCamera;
    }

    if (currentCamera == nullptr)
        return false;

    currentCamera->addListener (this);
    cameraIndex = index;
    storeLatestFrame ({});
    tree.setProperty (StateKeys::HTCameraIndex, index, nullptr);
    return true;
}

void HeadTrackingManager::closeCamera()
{
    if (currentCamera != nullptr)
        currentCamera->removeListener (this);

    currentCamera.reset();
    cameraIndex = -1;
}

void HeadTrackingManager::imageReceived (const juce::Image& image)
{
    ++framesInFlight;

    if (acceptingFrames.load())
        handleFrame (image);

    --framesInFlight;
}

void HeadTrackingManager::handleFrame (const juce::Image& image)
{
    if (hasVirtualCamera())
        virtualCamera->pushFrame (image);

    if (! trackingActive.load() || ! image.isValid())
        return;

    const auto frame = image.getFormat() == juce::Image::RGB ? image : image.convertedToFormat (juce::Image::RGB);
    const auto arrived = std::chrono::steady_clock::now();

    if (auto* tracker = getTracker())
    {
        // The tracker reads rows of exactly width × 3 bytes; the framework pads its rows.
        const std::scoped_lock lock (trackerInputLock);
        copyPackedRgb (frame, packedFrame);
        api().setCameraInput (tracker, packedFrame.data(), frame.getWidth(), frame.getHeight());
    }

    // Holding the camera thread keeps the tracker's input to about fifty pictures a second.
    std::this_thread::sleep_until (arrived + trackerFrameInterval);

    lastFrameReceivedNs = services.getSteadyNanoseconds();
    storeLatestFrame (frame);
}

void HeadTrackingManager::storeLatestFrame (const juce::Image& image)
{
    const std::scoped_lock lock (frameMutex);
    latestFrame = image;
}

juce::Image HeadTrackingManager::takeLatestFrame() const
{
    const std::scoped_lock lock (frameMutex);
    return latestFrame.isValid() ? latestFrame.createCopy() : juce::Image();
}

void HeadTrackingManager::mirrorImageHorizontally (juce::Image& image)
{
    if (! image.isValid())
        return;

    const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    const auto stride = (size_t) pixels.pixelStride;
    std::array<uint8_t, 4> swap {};

    for (int y = 0; y < pixels.height; ++y)
    {
        auto* row = pixels.getLinePointer (y);

        for (int left = 0, right = pixels.width - 1; left < right; ++left, --right)
        {
            auto* a = row + (size_t) left * stride;
            auto* b = row + (size_t) right * stride;
            std::memcpy (swap.data(), a, stride);
            std::memcpy (a, b, stride);
            std::memcpy (b, swap.data(), stride);
        }
    }
}

void HeadTrackingManager::pollHeadYaw (float& yaw) noexcept
{
    // Counted before the handle is read, so shutdown can wait for this poll.
    ++pollsInFlight;

    if (auto* tracker = getTracker())
    {
        const auto orientation = api().getOrientation (tracker);
        const auto missing = orientation.noFace != 0;
        faceMissing = missing;

        // A yaw that is not a number would reach the panner's angle arithmetic.
        if (std::isfinite (orientation.yaw))
        {
            lastYaw = orientation.yaw;
            yaw = orientation.yaw;
        }

        if (calibrationRunning.load() && ! missing)
            faceSeenDuringCalibration = true;
    }

    --pollsInFlight;
}

//==============================================================================
void HeadTrackingManager::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& key)
{
    using namespace StateKeys;

    // Reactions open cameras and show alerts: they belong to the message thread.
    if (! juce::MessageManager::existsAndIsCurrentThread())
    {
        juce::MessageManager::callAsync (
            [weak = juce::WeakReference<HeadTrackingManager> (this), key]
            {
                if (auto* manager = weak.get())
                {
                    juce::ValueTree root (manager->tree);
                    manager->valueTreePropertyChanged (root, key);
                }
            });
        return;
    }

    if (key == DoHeadTracking || key == DoConvolution || key == TEMP_HasHTDependencies || key == HTCameraName)
        applyTrackingSwitch();
    else if (key == HTCameraIndex)
        applyCameraIndex();
    else if (key == EnableScalingFactor || key == ScalingFactor || key == GameMode || key == AspectRatioFactor)
        applyFieldStretch();
    else if (key == CurrentUser)
        applyUserChange();
    else if (key == ViewState)
        applyViewChange();
    else if (key == TEMP_TestPlaying)
        applyTestSoundChange();
}

void HeadTrackingManager::applyTrackingSwitch()
{
    using namespace StateKeys;

    // The virtual camera itself, or any other virtual source, is never tracked.
    const auto isVirtual = tree.getProperty (HTCameraName).toString().containsIgnoreCase ("virtual");
    const auto active = ! stopped && static_cast<bool> (tree.getProperty (DoHeadTracking, false))
                        && static_cast<bool> (tree.getProperty (TEMP_HasHTDependencies, false))
                        && static_cast<bool> (tree.getProperty (DoConvolution, false)) && ! isVirtual;
    trackingActive = active;

    if (active)
    {
        if (currentCamera != nullptr)
        {
            // Listeners always see a change to false when the stream does not run.
            if (! currentCamera->resume())
            {
                tree.setProperty (TEMP_HTImageStreamValid, true, nullptr);
                tree.setProperty (TEMP_HTImageStreamValid, false, nullptr);
            }
        }
        else
        {
            openCamera (tree.getProperty (HTCameraIndex, -1));
        }

        noteFrameTime();
        loadSavedCalibration();
    }
    else
    {
        hideNoFaceNotification();

        if (currentCamera != nullptr)
            currentCamera->pause();

        storeLatestFrame ({});
    }

    resetYawStatistics();
}

void HeadTrackingManager::applyCameraIndex()
{
    noteFrameTime();
    resetYawStatistics();
    const int index = tree.getProperty (StateKeys::HTCameraIndex, -1);

    if (trackingActive.load())
        openCamera (index);

    // No camera means no calibration; the other cameras keep theirs stored.
    if (index == -1)
        clearCalibration();
    else
        loadSavedCalibration();
}

void HeadTrackingManager::applyFieldStretch()
{
    using namespace StateKeys;

    const auto enabled = static_cast<bool> (tree.getProperty (EnableScalingFactor, false));
    const auto scale = (float) static_cast<double> (tree.getProperty (ScalingFactor, 1.0));
    const auto aspect = (float) static_cast<double> (tree.getProperty (AspectRatioFactor, -1.0));
    fieldStretchMultiplier = fieldStretchMultiplierFor (tree.getProperty (GameMode, 0), aspect);

    if (auto* tracker = getTracker())
    {
        // The "detect it" value -1 (or any other non-ratio) counts as 1: a
        // negative stretch would mirror the tracked field.
        const auto ratio = std::isfinite (aspect) && aspect > 0.0f ? aspect : 1.0f;
        api().setFieldStretchFactor (tracker, enabled ? ratio * scale * fieldStretchMultiplier : 0.0f);
        api().refreshHT (tracker);
    }

    resetYawStatistics();
}

void HeadTrackingManager::applyUserChange()
{
    hideNoFaceNotification();
    noFaceTicks = 0;
    noFacePopupBypassed = false;
    resetYawStatistics();

    if (const auto bypass = getCurrentUserProperty (tree, StateKeys::bypass_no_face_popup); ! bypass.isVoid())
        noFacePopupBypassed = static_cast<bool> (bypass);

    loadSavedCalibration();
}

void HeadTrackingManager::applyViewChange()
{
    if (isSetupView (tree.getProperty (StateKeys::ViewState, 0)))
    {
        hideNoFaceNotification();
        resetYawStatistics();
        noFaceTicks = 0;
    }
    else if (isSetupView (tree.getProperty (StateKeys::PrevViewState, 0)))
    {
        resetYawStatistics();
        noFaceTicks = 0;
    }
}

void HeadTrackingManager::applyTestSoundChange()
{
    const int view = tree.getProperty (StateKeys::ViewState, 0);
    const auto playing = static_cast<bool> (tree.getProperty (StateKeys::TEMP_TestPlaying, false));

    if (view == settingsHeadTrackingView && playing)
    {
        calibrationRequested = true;
    }
    else if (calibrationRequested)
    {
        calibrationRequested = false;
        abandonCalibration();

        if (calibrationTick < calibrationStartTick + calibrationLengthTicks)
            services.showAlert ({ localise ("WARN_HT_CALIBRATION_FAILED_TITLE"),
                                  localise ("WARN_HT_CALIBRATION_FAILED_INTERRUPTED_MESSAGE"),
                                  { localise ("WARN_HT_CALIBRATION_SUCCESS_CONFIRM_BUTTON") } },
                                nullptr);
    }

    calibrationTick = 0;
    calibrationRunTicks = 0;
    resetYawStatistics();
}

//==============================================================================
void HeadTrackingManager::timerCallback()
{
    if (stopped)
        return;

    // A tick that comes while a pause runs waits for it, as if the pause had held the thread.
    if (pendingPause != Pause::none)
    {
        ++deferredTicks;
        return;
    }

    runTick (TickStep::frameWatch);
}

void HeadTrackingManager::runTick (TickStep from)
{
    using namespace StateKeys;

    if (from <= TickStep::frameWatch && trackingActive.load())
        checkFrameStream();

    if (from <= TickStep::faceWatch)
    {
        const auto missing = faceMissing.load();
        const auto active = trackingActive.load();

        if (calibrationRequested || (! missing && active))
        {
            // Someone whose face was seen once gets the quieter ribbon from now on.
            if (! noFacePopupBypassed)
            {
                noFacePopupBypassed = true;

                if (auto* record = getCurrentUserRecord (tree))
                    record->setProperty (bypass_no_face_popup, true);
            }

            hideNoFaceNotification();
            noFaceTicks = 0;
        }
        else if (missing && active && ! isSetupView (tree.getProperty (ViewState, 0)))
        {
            if (++noFaceTicks >= noFaceTickThreshold && ! noFaceNoticeShown)
            {
                if (auto* record = getCurrentUserRecord (tree))
                {
                    if (record->hasProperty (bypass_no_face_popup))
                        noFacePopupBypassed = record->getProperty (bypass_no_face_popup);

                    if (! noFacePopupBypassed)
                    {
                        postNoFaceAlert (localise ("WARN_HT_NO_FACE_TITLE_CHECK_CAMERA"));
                        record->setProperty (bypass_no_face_popup, true);
                    }
                    else if (! services.isVirtualDeviceMuted (tree))
                    {
                        tree.setProperty (TEMP_internalNotification, 1, nullptr);
                        tree.setProperty (TEMP_internalRibbonShow, true, nullptr);
                        tree.setProperty (TEMP_internalRibbonLocked, true, nullptr);
                    }
                }

                noFaceNoticeShown = true;
                resetYawStatistics();
            }
        }
    }

    const auto lastCalibrationTick = calibrationStartTick + calibrationLengthTicks;

    if (from <= TickStep::calibrationSequence && calibrationRequested)
    {
        ++calibrationTick;

        if (calibrationStartTick <= calibrationTick && calibrationTick < lastCalibrationTick
            && ! calibrationRunning.load())
        {
            startPause (Pause::beforeCalibration, TickStep::calibrationRun);
            return;
        }

        if (calibrationTick > lastCalibrationTick)
            calibrationRunning = false;
    }

    if (from <= TickStep::calibrationRun && calibrationRunning.load())
    {
        if (++calibrationRunTicks >= calibrationLengthTicks)
        {
            startPause (Pause::beforeFinishing, TickStep::yawWatch);
            return;
        }
    }

    if (from <= TickStep::yawWatch && trackingActive.load() && ! faceMissing.load() && ! calibrationRequested)
    {
        yawSum += lastYaw.load();
        ++yawSampleCount;
        meanYaw = yawSum / (float) yawSampleCount;

        const auto limit = fieldStretchMultiplier * yawLimit;
        const auto outside = meanYaw > 0.0f ? meanYaw > limit : meanYaw < -limit;
        badYawTicks = outside ? badYawTicks + 1 : 0;

        if (badYawTicks >= badCalibrationTickLimit)
            maybeShowBadCalibrationAlert();

        if (yawSampleCount >= badCalibrationTickLimit)
            resetYawStatistics();
    }
}

void HeadTrackingManager::startPause (Pause pause, TickStep continueAt)
{
    pendingPause = pause;
    resumeStep = continueAt;
    const auto generation = ++pauseGeneration;

    services.callAfterDelay (calibrationPauseMs,
                             [weak = juce::WeakReference<HeadTrackingManager> (this), generation]
                             {
                                 if (auto* manager = weak.get())
                                     manager->finishPause (generation);
                             });
}

void HeadTrackingManager::finishPause (int generation)
{
    if (generation != pauseGeneration || pendingPause == Pause::none || stopped)
        return;

    const auto pause = std::exchange (pendingPause, Pause::none);

    if (pause == Pause::beforeCalibration)
    {
        beginCalibration();
    }
    else
    {
        calibrationRunTicks = 0;
        calibrationRunning = false;
        finishCalibration();
    }

    runTick (resumeStep);

    while (deferredTicks > 0 && pendingPause == Pause::none && ! stopped)
    {
        --deferredTicks;
        runTick (TickStep::frameWatch);
    }
}

void HeadTrackingManager::cancelPause()
{
    pendingPause = Pause::none;
    deferredTicks = 0;
    ++pauseGeneration;
}

//==============================================================================
void HeadTrackingManager::noteFrameTime()
{
    lastFrameTimeNs = services.getSteadyNanoseconds();
}

void HeadTrackingManager::checkFrameStream()
{
    const auto now = services.getSteadyNanoseconds();
    const auto lastFrame = lastFrameReceivedNs.load();
    bool held;

    {
        const std::scoped_lock lock (frameMutex);
        held = latestFrame.isValid();
    }

    // A kept picture counts only while pictures keep coming: a stream can die after its first one.
    if (held && now - lastFrame < frameWaitNs)
    {
        if (! static_cast<bool> (tree.getProperty (StateKeys::TEMP_HTImageStreamValid, false)))
            markStreamRestored();

        return;
    }

    if (now - std::max (lastFrameTimeNs, lastFrame) < frameWaitNs)
        return;

    if (static_cast<bool> (tree.getProperty (StateKeys::TEMP_HTImageStreamValid, false)))
    {
        tree.setProperty (StateKeys::TEMP_HTImageStreamValid, false, nullptr);
        noteFrameTime();
    }
    else
    {
        markStreamLost();
    }
}

void HeadTrackingManager::markStreamLost()
{
    tree.setProperty (StateKeys::DoHeadTracking, false, nullptr);
    tree.setProperty (StateKeys::TEMP_HTImageStreamValid, false, nullptr);
}

void HeadTrackingManager::markStreamRestored()
{
    tree.setProperty (StateKeys::DoHeadTracking, true, nullptr);
    tree.setProperty (StateKeys::TEMP_HTImageStreamValid, true, nullptr);
}

//==============================================================================
void HeadTrackingManager::applyCalibration (float pitch, float roll, float yaw)
{
    resetYawStatistics();

    if (auto* tracker = getTracker())
    {
        const auto current = api().getCalibration (tracker);

        if (current.pitch == pitch && current.roll == roll && current.yaw == yaw)
            return;

        const GazelinkCalibration calibration { pitch, yaw, roll };
        api().setCalibration (tracker, &calibration);
        api().refreshHT (tracker);
    }

    services.invokeCommand (CommandIds::SaveLocalUserData);
}

void HeadTrackingManager::clearCalibration()
{
    applyCalibration (0.0f, 0.0f, 0.0f);
}

void HeadTrackingManager::loadSavedCalibration()
{
    const auto saved = loadCameraCalibration (tree);
    applyCalibration (saved.pitch, saved.roll, saved.yaw);
}

void HeadTrackingManager::beginCalibration()
{
    calibrationRunning = true;
    faceSeenDuringCalibration = false;
    scalingEnabledBeforeCalibration = tree.getProperty (StateKeys::EnableScalingFactor, true);
    clearCalibration();

    // The stretch listener sends no stretch while the tracker calibrates.
    tree.setProperty (StateKeys::EnableScalingFactor, false, nullptr);

    if (auto* tracker = getTracker())
    {
        api().refreshHT (tracker);
        api().startCalibration (tracker);
    }
}

void HeadTrackingManager::finishCalibration()
{
    calibrationRunning = false;
    auto* tracker = getTracker();

    if (tracker != nullptr)
    {
        api().stopCalibration (tracker);
        api().refreshHT (tracker);
    }

    if (! faceSeenDuringCalibration.load())
    {
        // Nothing learnt: the saved calibration and the user's stretch come back.
        postNoFaceAlert (localise ("WARN_HT_NO_FACE_TITLE_CHECK_CAMERA"));
        loadSavedCalibration();
        tree.setProperty (StateKeys::EnableScalingFactor, scalingEnabledBeforeCalibration, nullptr);
        return;
    }

    const auto learnt = tracker != nullptr ? api().getCalibration (tracker) : GazelinkCalibration {};
    saveCameraCalibration (tree, learnt.pitch, learnt.roll, learnt.yaw);
    applyCalibration (learnt.pitch, learnt.roll, learnt.yaw);

    // The tracker holds these values already, so applyCalibration may not save: the record must reach the file.
    services.invokeCommand (CommandIds::SaveLocalUserData);
    showCalibrationSuccessAlert();
    tree.setProperty (StateKeys::EnableScalingFactor, true, nullptr);
}

void HeadTrackingManager::abandonCalibration()
{
    cancelPause();

    if (! calibrationRunning.load())
        return;

    calibrationRunning = false;

    if (auto* tracker = getTracker())
    {
        api().stopCalibration (tracker);
        api().refreshHT (tracker);
    }

    loadSavedCalibration();
    tree.setProperty (StateKeys::EnableScalingFactor, scalingEnabledBeforeCalibration, nullptr);
}

//==============================================================================
void HeadTrackingManager::hideNoFaceNotification()
{
    if (static_cast<bool> (tree.getProperty (StateKeys::TEMP_internalRibbonShow, false))
        && static_cast<int> (tree.getProperty (StateKeys::TEMP_internalNotification, 0)) == 1)
    {
        tree.setProperty (StateKeys::TEMP_internalRibbonShow, false, nullptr);
        tree.setProperty (StateKeys::TEMP_internalRibbonLocked, false, nullptr);
    }

    noFaceNoticeShown = false;
}

void HeadTrackingManager::postNoFaceAlert (const juce::String& title)
{
    postAlert (
        { title,
          localise ("WARN_HT_NO_FACE_MESSAGE"),
          { localise ("WARN_HT_NO_FACE_CANCEL_BUTTON"), localise ("WARN_HT_NO_FACE_RESOLVE_BUTTON") } },
        [] (HeadTrackingManager& manager) { manager.noFaceTicks = 0; },
        [] (HeadTrackingManager& manager, int answer)
        {
            if (answer == 1)
                changeViewState (manager.tree, settingsHeadTrackingView);

            manager.noFaceNoticeShown = false;

            if (! manager.stopped)
                manager.startTimer (watchdogPeriodMs);
        });
}

void HeadTrackingManager::maybeShowBadCalibrationAlert()
{
    if (badCalibrationAlertPending
        || static_cast<bool> (getCurrentUserProperty (tree, StateKeys::disable_bad_ht_calibration_alert))
        || ! static_cast<bool> (tree.getProperty (StateKeys::TEMP_VACHasAudio, false)))
        return;

    badCalibrationAlertPending = true;
    showBadCalibrationAlert();
}

void HeadTrackingManager::resetYawStatistics()
{
    yawSum = 0.0f;
    meanYaw = 0.0f;
    yawSampleCount = 0;
    badYawTicks = 0;
}

void HeadTrackingManager::postAlert (Alert alert, std::function<void (HeadTrackingManager&)> onShown,
                                     std::function<void (HeadTrackingManager&, int)> onAnswer)
{
    juce::MessageManager::callAsync (
        [weak = juce::WeakReference<HeadTrackingManager> (this), alert = std::move (alert),
         onShown = std::move (onShown), onAnswer = std::move (onAnswer)]
        {
            auto* manager = weak.get();

            if (manager == nullptr || manager->stopped)
                return;

            if (onShown)
                onShown (*manager);

            manager->services.showAlert (alert,
                                         [weak, onAnswer] (int answer)
                                         {
                                             if (auto* answered = weak.get(); answered != nullptr && onAnswer)
                                                 onAnswer (*answered, answer);
                                         });
        });
}

void HeadTrackingManager::showVirtualCameraMissingAlert()
{
    Alert alert { localise ("WARN_HT_VCAM_NOT_FOUND_TITLE"),
                  localise ("WARN_HT_VCAM_NOT_FOUND_MESSAGE"),
                  { localise ("WARN_HT_CALIBRATION_SUCCESS_CONFIRM_BUTTON") } };
    alert.warningIcon = true;
    postAlert (std::move (alert), nullptr, nullptr);
}

void HeadTrackingManager::showCalibrationSuccessAlert()
{
    postAlert ({ localise ("WARN_HT_CALIBRATION_SUCCESS_TITLE"),
                 localise ("WARN_HT_CALIBRATION_SUCCESS_MESSAGE"),
                 { localise ("WARN_HT_CALIBRATION_SUCCESS_CONFIRM_BUTTON") } },
               nullptr,
               [] (HeadTrackingManager& manager, int answer)
               {
                   if (answer == 0)
                   {
                       changeViewState (manager.tree, settingsHeadTrackingView);
                       manager.noFaceTicks = 0;
                   }
               });
}

void HeadTrackingManager::showBadCalibrationAlert()
{
    Alert alert { localise ("WARN_HT_BAD_CALIBRATION_TITLE"),
                  localise ("WARN_HT_BAD_CALIBRATION_MESSAGE"),
                  { localise ("WARN_HT_BAD_CALIBRATION_DONT_REMIND_BUTTON"),
                    localise ("WARN_HT_BAD_CALIBRATION_DISMISS_BUTTON"),
                    localise ("WARN_HT_BAD_CALIBRATION_RESOLVE_BUTTON") } };
    alert.escapeAnswer = 1;

    postAlert (
        std::move (alert), [] (HeadTrackingManager& manager) { manager.noFaceTicks = 0; },
        [] (HeadTrackingManager& manager, int answer)
        {
            if (answer == 0)
                if (auto* record = getCurrentUserRecord (manager.tree))
                    record->setProperty (StateKeys::disable_bad_ht_calibration_alert, true);

            if (answer == 2)
            {
                manager.services.invokeCommand (CommandIds::PlayHeadTrackingSound);
                changeViewState (manager.tree, settingsHeadTrackingView);
            }

            manager.resetYawStatistics();
            manager.badCalibrationAlertPending = false;
        });
}

} // namespace ambiro
