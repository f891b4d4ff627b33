/*
 * Connects a camera, the tracking library, the virtual camera and the audio side, and owns the
 * order in which they start and stop. startUp builds the devices, binds the library and replays
 * the tree keys, whose reactions call openCamera. From then on pictures enter at imageReceived on
 * the camera's thread, pass through handleFrame to the virtual camera and the tracker, and come
 * back as a yaw through pollHeadYaw. The latest picture is shared under frameMutex, while atomics
 * carry the flags and counters between threads. shutdown undoes this in an order that keeps
 * pictures out of objects being released.
 */
#include "headtracking/HeadTrackingManager.h"

#include "core/Commands.h"
#include "core/DataLogger.h"
#include "core/StateKeys.h"

#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

namespace ambiro
{
namespace
{
// Lets getInstance find the object without the mutex; the lifetime belongs to the unique_ptr in
// getOwner, so both must change together under the creation mutex.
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

constexpr auto trackerFrameInterval = std::chrono::milliseconds (20);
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
    // The default answers "not muted", so announceMissingFace is never held back from showing its
    // ribbon.
    s.isVirtualDeviceMuted = [] (const juce::ValueTree&) { return false; };
    s.showAlert = HeadTrackingAlerts::showInWindow;
    s.invokeCommand = [] (int commandId) { invokeCommandAsync (commandId); };
    s.callAfterDelay = [] (int milliseconds, std::function<void()> work)
    { juce::Timer::callAfterDelay (milliseconds, std::move (work)); };
    s.log = [] (const juce::String& tag, const juce::String& text) { writeLogLine (tag, text); };
    return s;
}

//==============================================================================
HeadTrackingManager& HeadTrackingManager::getInstance (juce::ValueTree state)
{
    // The acquire pairs with the release store below: a thread that sees the pointer also sees the
    // finished object behind it.
    if (auto* existing = instance.load (std::memory_order_acquire))
        return *existing;

    return getInstance (std::move (state), Services::makeDefault());
}

HeadTrackingManager& HeadTrackingManager::getInstance (juce::ValueTree state, Services services)
{
    if (auto* existing = instance.load (std::memory_order_acquire))
        return *existing;

    const std::lock_guard<std::mutex> lock (getCreationMutex());

    // Another thread may have built the instance while this one waited for the lock, so the test
    // is repeated before constructing.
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
    // The pointer is cleared before the object goes, so new look-ups stop finding it; references
    // handed out earlier are not protected. The destructor runs with the mutex held, so nothing it
    // calls may come back to getInstance.
    instance.store (nullptr, std::memory_order_release);
    getOwner().reset();
}

// The alerts read the member services, because s has been moved from by then; this relies on
// services being declared before alerts in the class.
HeadTrackingManager::HeadTrackingManager (juce::ValueTree state, Services s)
    : tree (std::move (state)), services (std::move (s)), alerts (services.showAlert)
{
    // Weak references to the manager are also taken on worker threads (tree
    // writes made there are posted back): the shared master they copy is
    // made here, on the message thread, as its first creation is not
    // thread-safe.
    const juce::WeakReference<HeadTrackingManager> makeMaster (this);
    addStateReactions();

    // Posting lets the constructor return before any device is opened, and the weak reference
    // turns the call into nothing if the manager has gone by then. Without a valid tree, start-up
    // is never posted.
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
    // A shutdown that comes before the posted start-up wins: no device is opened afterwards.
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

    const auto outcome = binding.bind (services.libraryFolder, services.log);
    libraryFound = outcome.libraryFound;

    // The flag goes first: the tracking switch reads it.
    writeDependencyFlag (outcome.canTrack);

    // Without a library the camera list is still announced, but no key is replayed and the
    // watchdog timer stays off.
    if (! libraryFound)
    {
        notifyCameraDevicesChanged();
        return;
    }

    // A camera is opened only for tracking, so only then does the missing virtual camera matter.
    if (outcome.canTrack && ! hasVirtualCamera())
        alerts.showVirtualCameraMissing();

    // A tree reports only changes, and these values may have been set before the listener was
    // added, so their reactions are run by hand.
    juce::ValueTree root (tree);
    valueTreePropertyChanged (root, StateKeys::DoHeadTracking);
    valueTreePropertyChanged (root, StateKeys::EnableScalingFactor);
    valueTreePropertyChanged (root, StateKeys::ScalingFactor);

    // The camera list is known from now on: the screens fill theirs.
    notifyCameraDevicesChanged();
    startTimer (watchdogPeriodMs);
}

void HeadTrackingManager::writeDependencyFlag (bool value)
{
    tree.setProperty (StateKeys::TEMP_HasHTDependencies, value, nullptr);
}

void HeadTrackingManager::reportProblemOnce (const juce::String& problem)
{
    {
        // The lock covers only the list, so a slow log holds up no other reporting thread. The
        // text is recorded before it is logged, so two threads with the same problem produce one
        // line.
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

    // Set first, because the reactions, the timer and openCamera test it and must not start
    // anything during the teardown.
    stopped = true;
    stopTimer();
    watchdog.cancelPause();
    alerts.stop();
    trackingActive = false;
    usbDetector.reset();

    // No picture may be inside the tracker or the virtual camera when they go.
    if (currentCamera != nullptr)
        currentCamera->removeListener (this);

    // imageReceived counts itself in before it reads this flag. A picture therefore either sees
    // false and does nothing, or is already counted and waited for here; clearing the flag after
    // the wait would let one slip through.
    acceptingFrames = false;
    waitUntilNoneInFlight (framesInFlight);
    currentCamera.reset();
    cameraIndex = -1;
    binding.release();

    // The map holds a second reference to the cameras opened by name, so resetting currentCamera
    // alone does not let them go.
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
    // Also ends the nested call that the HTCameraIndex write at the end of this method can cause.
    if (currentCamera != nullptr && index == cameraIndex)
        return true;

    if (index < 0 || stopped || cameraSystem == nullptr)
        return false;

    if (currentCamera != nullptr)
        currentCamera->removeListener (this);

    const auto names = cameraSystem->getAvailableDevices();
    // An index past the list gives an empty name, which is neither looked up nor stored. The map
    // goes by name because positions can shift when devices come and go.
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

        // The wider request is used when the first one opened nothing, and also when no virtual
        // camera is available, even if the first one succeeded.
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
    // Drops the previous camera's picture, so checkFrameStream does not take it for one from the
    // new camera.
    storeLatestFrame ({});
    // currentCamera and cameraIndex must be set before this write: a changed index runs
    // applyCameraIndex, which while tracking calls openCamera again with the same index.
    tree.setProperty (StateKeys::HTCameraIndex, index, nullptr);
    return true;
}

void HeadTrackingManager::closeCamera()
{
    if (currentCamera != nullptr)
        currentCamera->removeListener (this);

    // Only this reference is dropped, and HTCameraIndex stays as it is, so the next switch to
    // tracking can pick the same camera up again from openCameras.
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
    // Comes before the tracking test, so the virtual camera gets pictures even while tracking is
    // off.
    if (hasVirtualCamera())
        virtualCamera->pushFrame (image);

    if (! trackingActive.load() || ! image.isValid())
        return;

    const auto frame = image.getFormat() == juce::Image::RGB ? image : image.convertedToFormat (juce::Image::RGB);
    // Taken before the tracker works, so its time counts towards the 20 ms: after 8 ms of work the
    // thread sleeps 12 ms, after 25 ms not at all.
    const auto arrived = std::chrono::steady_clock::now();

    binding.feedPicture (frame);

    // Holding the camera thread keeps the tracker's input to about fifty pictures a second.
    std::this_thread::sleep_until (arrived + trackerFrameInterval);

    lastFrameReceivedNs = services.getSteadyNanoseconds();
    storeLatestFrame (frame);
}

void HeadTrackingManager::storeLatestFrame (const juce::Image& image)
{
    const std::scoped_lock lock (frameMutex);
    latestFrame = image;
    // Clearing counts too, so a preview that compares serials also notices that the picture has
    // gone.
    ++frameSerial;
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
    // Four bytes hold one pixel of any JUCE format, whose strides are at most 4.
    std::array<uint8_t, 4> swap {};

    for (int y = 0; y < pixels.height; ++y)
    {
        auto* row = pixels.getLinePointer (y);

        // The two ends meet in the middle: a row of 5 swaps 0 with 4 and 1 with 3, and leaves 2
        // alone. The swap is done in place, so other Image objects sharing these pixels change as
        // well.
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
    GazelinkOrientation orientation {};

    if (! binding.poll (orientation))
        return;

    // A yaw that is not a number would reach the panner's angle arithmetic.
    const auto finite = std::isfinite (orientation.yaw);

    if (finite)
        yaw = orientation.yaw;

    // The face flag is passed on even when the yaw is unusable; a null pointer then stands for "no
    // yaw". The pointer refers to a local and holds only for this call.
    watchdog.noteOrientation (orientation.noFace != 0, finite ? &orientation.yaw : nullptr);
}

} // namespace ambiro
