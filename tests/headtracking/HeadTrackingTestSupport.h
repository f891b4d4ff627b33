/*
 * Stands in for the tracking library, the cameras, the virtual camera and the clock, so that a
 * test can run a real HeadTrackingManager second by second. ManagerHarness hands the manager
 * services whose lambdas build the fakes and record alerts, commands, delays and log lines in its
 * own fields. The usual order is to construct the harness, adjust its state, call start() and then
 * tick(). Input goes in through the state tree and the fakes; effects come back through the
 * recorded lists. The lambdas point back into the harness, so it must outlive the manager.
 */
#pragma once

#include "core/StateKeys.h"
#include "headtracking/HeadTrackingManager.h"
#include "tests/headtracking/FakeGazelinkState.h"
#include "tests/support/TestEnvironment.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <vector>

namespace ambiro::test
{

/** The fake tracking library at a path, loaded by the test itself so that it
    can drive the library's state; the manager loading the same path shares
    that state.
*/
class FakeGazelink
{
public:
    explicit FakeGazelink (const juce::File& file)
    {
        handle = dlopen (file.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

        // A library that loads but lacks this symbol leaves handle set and state null, which is
        // why isLoaded() looks at state.
        if (handle != nullptr)
            if (auto* get = reinterpret_cast<FakeGazelinkState* (*) ()> (dlsym (handle, "fakeGazelinkState")))
                state = get();
    }

    ~FakeGazelink()
    {
        // Drops only this object's reference: the library stays loaded while another dlopen of the
        // same path still holds one.
        if (handle != nullptr)
            dlclose (handle);
    }

    bool isLoaded() const noexcept { return state != nullptr; }
    // Neither operator checks for null, so isLoaded() must be true before they are used.
    FakeGazelinkState* operator->() const noexcept { return state; }
    FakeGazelinkState& operator*() const noexcept { return *state; }

private:
    void* handle = nullptr;
    FakeGazelinkState* state = nullptr;

    JUCE_DECLARE_NON_COPYABLE (FakeGazelink)
};

/** True when that exact file is loaded in this process. */
inline bool isLibraryLoaded (const juce::File& file)
{
    // RTLD_NOLOAD never loads the file; it gives a handle only when the library is already in the
    // process.
    auto* handle = dlopen (file.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_NOLOAD);

    if (handle == nullptr)
        return false;

    // A successful RTLD_NOLOAD call still adds a reference; without this close the library could
    // never be unloaded after the query.
    dlclose (handle);
    return true;
}

/** The fake library beside the test program, and a variant without refreshHT. */
inline juce::File getFakeLibrary()
{
    return HeadTrackerLibrary::getDefaultFolder().getChildFile (HeadTrackerLibrary::fileName);
}

inline juce::File getIncompleteFakeLibrary()
{
    return HeadTrackerLibrary::getDefaultFolder().getChildFile ("libGazelinkIncomplete.so");
}

//==============================================================================
/** A camera whose pictures the test delivers, as the camera's thread would. */
class FakeCameraSource final : public CameraSource
{
public:
    FakeCameraSource (juce::String cameraName, juce::Rectangle<int> frameBounds)
        : name (std::move (cameraName)), bounds (frameBounds)
    {
    }

    juce::String getName() const override { return name; }
    juce::Rectangle<int> getFrameBounds() const override { return bounds; }

    void addListener (Listener* listener) override
    {
        const std::scoped_lock lock (listenerLock);

        if (std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
            listeners.push_back (listener);
    }

    void removeListener (Listener* listener) override
    {
        const std::scoped_lock lock (listenerLock);
        listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
    }

    // Counts the attempt even when resumeFails makes it fail, so resumes is the number of calls
    // and not of successes.
    bool resume() override
    {
        ++resumes;
        running = ! resumeFails;
        return running;
    }

    void pause() override
    {
        ++pauses;
        running = false;
    }

    // Calls the listeners with listenerLock held, so once removeListener() has returned no
    // delivery to that listener is still running. For the same reason a listener must not add or
    // remove listeners from inside imageReceived: the mutex is not recursive.
    void deliver (const juce::Image& image)
    {
        const std::scoped_lock lock (listenerLock);

        for (auto* listener : listeners)
            listener->imageReceived (image);
    }

    int getNumListeners()
    {
        const std::scoped_lock lock (listenerLock);
        return (int) listeners.size();
    }

    const juce::String name;
    const juce::Rectangle<int> bounds;
    std::atomic<int> resumes { 0 }, pauses { 0 };
    std::atomic<bool> running { true }, resumeFails { false };

private:
    std::mutex listenerLock;
    std::vector<Listener*> listeners;
};

class FakeCameraSystem final : public CameraSystem
{
public:
    struct OpenRequest
    {
        int index;
        juce::Rectangle<int> minimum, maximum;
    };

    explicit FakeCameraSystem (juce::StringArray cameraNames) : names (std::move (cameraNames)) { }

    juce::StringArray getAvailableDevices() override { return names; }

    // The request is recorded before it can be refused, so tests see failed attempts too. The
    // minimum is only recorded; the size comes from the maximum: 1920 × 1080 gives 1280 × 720, and
    // 640 × 480 stays as it is.
    std::shared_ptr<CameraSource> openDevice (int index, int minWidth, int minHeight, int maxWidth,
                                              int maxHeight) override
    {
        requests.push_back ({ index, { minWidth, minHeight }, { maxWidth, maxHeight } });

        // refuseExactVga looks at widths only: a range fixed at 640 is refused, while one from 320
        // to 640 still opens.
        if (index < 0 || index >= names.size() || (refuseExactVga && minWidth == 640 && maxWidth == 640))
            return {};

        // The largest size the range allows, up to 1280 × 720.
        auto source = std::make_shared<FakeCameraSource> (
            names[index], juce::Rectangle<int> (std::min (maxWidth, 1280), std::min (maxHeight, 720)));
        // Shared ownership keeps the source reachable for the test after the manager has let go of
        // it. Opening the same index again appends another source.
        opened.push_back (source);
        return source;
    }

    juce::StringArray names;
    bool refuseExactVga = false;
    std::vector<OpenRequest> requests;
    std::vector<std::shared_ptr<FakeCameraSource>> opened;
};

class FakeVirtualCamera final : public VirtualCameraSink
{
public:
    explicit FakeVirtualCamera (bool isThere) : available (isThere) { }

    bool isAvailable() const override { return available; }
    void setFormat (int width, int height) override { formats.push_back ({ width, height }); }
    // The picture is dropped; only the number of pushes is kept.
    void pushFrame (const juce::Image&) override { ++framesPushed; }

    const bool available;
    std::vector<juce::Point<int>> formats;
    std::atomic<int> framesPushed { 0 };
};

//==============================================================================
/** A manager over fakes: cameras, virtual camera, clock, alerts, commands,
    delays and log are the test's; the tracking library is the fake one in
    libraryFolder. Ticks are driven by hand (the manager's own timer is stopped).
*/
class ManagerHarness
{
public:
    explicit ManagerHarness (juce::File folder = HeadTrackerLibrary::getDefaultFolder(),
                             juce::StringArray cameraNames = { "Cam A", "Cam B" }, bool virtualCameraThere = false)
        : libraryFolder (std::move (folder)), names (std::move (cameraNames)), virtualCameraPresent (virtualCameraThere)
    {
        // Defaults before a manager exists: tracking is off and no camera is chosen (empty name,
        // index -1). A test overrides them between this constructor and start() when start-up
        // itself should see other values.
        state.setProperty (StateKeys::DoConvolution, true, nullptr);
        state.setProperty (StateKeys::DoHeadTracking, false, nullptr);
        state.setProperty (StateKeys::TEMP_HasHTDependencies, true, nullptr);
        state.setProperty (StateKeys::TEMP_HTImageStreamValid, true, nullptr);
        state.setProperty (StateKeys::HTCameraName, juce::String(), nullptr);
        state.setProperty (StateKeys::HTCameraIndex, -1, nullptr);
        state.setProperty (StateKeys::EnableScalingFactor, true, nullptr);
        state.setProperty (StateKeys::ScalingFactor, 1.0, nullptr);
        state.setProperty (StateKeys::AspectRatioFactor, 1.0, nullptr);
        state.setProperty (StateKeys::GameMode, 0, nullptr);
        state.setProperty (StateKeys::ViewState, 1, nullptr);
        state.setProperty (StateKeys::TEMP_VACHasAudio, true, nullptr);
        addUser();
    }

    ~ManagerHarness()
    {
        // The manager goes first because its services write to fields declared after it, which
        // would otherwise be destroyed before it. The messages it has posted are then run while
        // those fields still exist.
        manager.reset();
        pumpMessages (5);
    }

    /** One user record, current. */
    void addUser()
    {
        // Replaces the whole array, so a second call discards whatever was stored on the earlier
        // user.
        juce::Array<juce::var> users;
        users.add (juce::var (new juce::DynamicObject()));
        state.setProperty (StateKeys::UserArray, users, nullptr);
        state.setProperty (StateKeys::CurrentUser, 0, nullptr);
    }

    // Writes through this reference change the record inside the state directly and send no
    // ValueTree notification.
    juce::DynamicObject& user() { return *state[StateKeys::UserArray][0].getDynamicObject(); }

    HeadTrackingManager::Services makeServices()
    {
        // Starts from the real services and replaces the ones a test must control; a test can
        // replace more before it builds its own manager.
        auto services = HeadTrackingManager::Services::makeDefault();
        services.libraryFolder = libraryFolder;
        services.createCameraSystem = [this] (ProblemReporter report)
        {
            reporter = std::move (report);
            auto system = std::make_unique<FakeCameraSystem> (names);
            // A plain pointer taken before ownership passes to the caller, so it is valid only
            // while the manager keeps the camera system.
            cameras = system.get();
            return system;
        };
        services.openVirtualCamera = [this] (ProblemReporter)
        {
            auto sink = std::make_unique<FakeVirtualCamera> (virtualCameraPresent);
            virtualCamera = sink.get();
            return sink;
        };
        services.watchDevices = [this] (std::function<void()> onChange) -> std::unique_ptr<DeviceWatcher>
        {
            // No watcher is returned; a test announces a change of cameras by calling
            // devicesChanged itself.
            devicesChanged = std::move (onChange);
            return {};
        };
        services.getSteadyNanoseconds = [this] { return now.load(); };
        services.isVirtualDeviceMuted = [this] (const juce::ValueTree&) { return muted; };
        services.showAlert = [this] (const HeadTrackingManager::Alert& alert, std::function<void (int)> answer)
        {
            alerts.push_back (alert);
            answers.push_back (std::move (answer));
        };
        services.invokeCommand = [this] (int command) { commands.push_back (command); };
        services.callAfterDelay = [this] (int milliseconds, std::function<void()> work)
        {
            delays.push_back (milliseconds);
            // The work is only stored. It runs when the test calls endPauses(), so no real time
            // has to pass.
            delayed.push_back (std::move (work));
        };
        services.log = [this] (const juce::String& tag, const juce::String& text)
        {
            // Log lines may come from a thread other than the test's, so a test reading log takes
            // the same lock.
            const std::scoped_lock lock (logLock);
            log.add (tag + ": " + text);
        };
        return services;
    }

    /** Constructs the manager and lets its start-up run; its own timer is then stopped. */
    HeadTrackingManager& start()
    {
        manager = std::make_unique<HeadTrackingManager> (state, makeServices());
        // Start-up finishes through the message loop, so it has to be pumped here. A timeout fails
        // the test but does not stop it.
        EXPECT_TRUE (pumpMessagesUntil ([this] { return manager->hasStarted(); }, 2000));
        // Read before stopTimer(), after which it would be false in any case.
        timerWasRunning = manager->isTimerRunning();
        manager->stopTimer();
        return *manager;
    }

    /** Seconds of the watchdog. Like the audio thread, each tick polls the
        yaw first; with feedFrames the current camera sends a picture every
        fifth tick, so the stream counts as alive.
    */
    void tick (int count = 1)
    {
        for (int i = 0; i < count; ++i)
        {
            // The clock moves first, so both the poll and the watchdog below see the new second.
            now += oneSecond;
            float yaw = 0.0f;
            manager->pollHeadYaw (yaw);

            // The counter lives on between calls: tick (3) followed by tick (2) delivers one
            // picture, in the last of the five ticks. It starts again even when no camera is
            // listened to.
            if (feedFrames && ++ticksSinceFrame >= 5)
            {
                ticksSinceFrame = 0;

                if (auto* camera = getListenedCamera())
                    camera->deliver (juce::Image (juce::Image::RGB, 8, 6, true));
            }

            // Runs after the delivery, so a picture sent in this tick already counts for it.
            manager->timerCallback();
        }
    }

    /** The camera the manager listens to, or null. */
    FakeCameraSource* getListenedCamera() const
    {
        // Goes through the cameras in the order they were opened and takes the first with a
        // listener, since sources no longer in use stay in the list.
        if (cameras != nullptr)
            for (auto& camera : cameras->opened)
                if (camera->getNumListeners() > 0)
                    return camera.get();

        return nullptr;
    }

    /** Ends the pending pauses, as their timers would. */
    void endPauses()
    {
        // The list is emptied before the work runs, so work that asks for another delay lands in
        // the fresh list and waits for the next call instead of disturbing this loop. delays keeps
        // its history.
        auto work = std::move (delayed);
        delayed.clear();

        for (auto& w : work)
            w();
    }

    /** The alerts shown so far, after the posted ones have run. */
    const std::vector<HeadTrackingManager::Alert>& shownAlerts()
    {
        pumpMessages (5);
        return alerts;
    }

    void answer (size_t alertIndex, int button)
    {
        // An index without an alert throws instead of calling a wrong answer. The timer is stopped
        // afterwards in case the answer started it; otherwise real seconds would mix with the
        // ticks.
        answers.at (alertIndex) (button);
        manager->stopTimer();
    }

    /** Enables tracking with a camera of the list. */
    void trackWith (int index)
    {
        // Name and index are set before the switch because listeners are told synchronously:
        // whoever reacts to DoHeadTracking finds the camera already chosen.
        state.setProperty (StateKeys::HTCameraName, names[index], nullptr);
        state.setProperty (StateKeys::HTCameraIndex, index, nullptr);
        state.setProperty (StateKeys::DoHeadTracking, true, nullptr);
    }

    int count (int command) const { return (int) std::count (commands.begin(), commands.end(), command); }

    static constexpr juce::int64 oneSecond = 1'000'000'000;

    juce::ValueTree state { StateKeys::root };
    const juce::File libraryFolder;
    const juce::StringArray names;
    const bool virtualCameraPresent;
    std::unique_ptr<HeadTrackingManager> manager;

    FakeCameraSystem* cameras = nullptr;
    FakeVirtualCamera* virtualCamera = nullptr;
    ProblemReporter reporter;
    std::function<void()> devicesChanged;
    // Nanoseconds, starting at 1000 seconds; each tick adds one second.
    std::atomic<juce::int64> now { 1000 * oneSecond };
    bool muted = false;
    bool feedFrames = true;
    int ticksSinceFrame = 0;
    bool timerWasRunning = false;
    std::vector<HeadTrackingManager::Alert> alerts;
    // Runs parallel to alerts: answers[i] belongs to alerts[i].
    std::vector<std::function<void (int)>> answers;
    std::vector<int> commands;
    std::vector<int> delays;
    std::vector<std::function<void()>> delayed;
    std::mutex logLock;
    juce::StringArray log;
};

} // namespace ambiro::test
