// The manager over the fake library and fake cameras: frame routing, the
// yaw, shutdown, and the watchdog, calibration, stretch and alerts tick by tick.

#include "core/Commands.h"
#include "core/Localisation.h"
#include "tests/headtracking/HeadTrackingTestSupport.h"

#include <thread>

#include <unistd.h>

namespace ambiro::test
{
namespace
{
/** A picture whose every byte tells where it came from. */
juce::Image makeFrame (int width, int height)
{
    // The pixels start uncleared, which is fine because the loops below write each of them.
    juce::Image image (juce::Image::RGB, width, height, false);

    // Red carries the column and green the row: pixel (4, 2) becomes (41, 42, 77). The codes stay
    // distinct up to 26 columns and 13 rows; beyond that the cast to a byte wraps. The pictures in
    // these tests are at most 8 x 6.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelAt (x, y, juce::Colour ((uint8_t) (x * 10 + 1), (uint8_t) (y * 20 + 2), (uint8_t) 77));

    return image;
}

// Gives each test a freshly reset fake library. Tests that loop over a table reset it again
// themselves, because SetUp runs once per test and not once per row.
class ManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure here leaves SetUp before the fake is used and makes the framework skip
        // the test body.
        ASSERT_TRUE (fake.isLoaded());
        fake->reset();
    }

    GazelinkCalibration trackerCalibration()
    {
        // The calibration is copied out under the fake's lock, so the caller can compare it
        // without holding the lock.
        const std::scoped_lock lock (fake->lock);
        return fake->calibration;
    }

    // Takes pitch, yaw, roll, the tracker's order. CameraCalibration and saveCameraCalibration use
    // pitch, roll, yaw, so the last two numbers change places between the two kinds of check.
    static void expectCalibration (const GazelinkCalibration& c, float pitch, float yaw, float roll)
    {
        EXPECT_FLOAT_EQ (c.pitch, pitch);
        EXPECT_FLOAT_EQ (c.yaw, yaw);
        EXPECT_FLOAT_EQ (c.roll, roll);
    }

    /** Plays the test sound on the head-tracking settings page. */
    static void playTestSound (ManagerHarness& h, bool playing)
    {
        // The page comes first: setProperty tells its listeners at once, so whoever reacts to the
        // sound flag already finds the page in place.
        h.state.setProperty (StateKeys::ViewState, 4, nullptr);
        h.state.setProperty (StateKeys::TEMP_TestPlaying, playing, nullptr);
    }

    FakeGazelink fake { getFakeLibrary() };
};
} // namespace

//==============================================================================
TEST_F (ManagerTest, PicturesReachTheTrackerPackedAndThePreviewAsCopies)
{
    ManagerHarness h;
    // The camera is chosen before the manager starts, so start-up itself has to open it.
    h.trackWith (0);
    auto& manager = h.start();
    ASSERT_TRUE (manager.isTrackingActive());

    auto* camera = h.getListenedCamera();
    ASSERT_NE (camera, nullptr);

    // Five pixels of three bytes: the framework pads each row to 16 bytes.
    const auto frame = makeFrame (5, 3);
    const juce::Image::BitmapData source (frame, juce::Image::BitmapData::readOnly);
    // Guards the premise of the packing check: each row must end in a padding byte that the
    // tracker is not to receive.
    ASSERT_EQ (source.lineStride, 16);

    camera->deliver (frame);

    {
        const std::scoped_lock lock (fake->lock);
        ASSERT_EQ (fake->frameCount, 1);
        EXPECT_EQ (fake->frameWidth, 5);
        EXPECT_EQ (fake->frameHeight, 3);
        // Width 5 x height 3 x 3 bytes, with no room for the three padding bytes.
        ASSERT_EQ (fake->framePixels.size(), 45u);

        // The comparison stops after 15 bytes, so the content of the padding byte does not matter.
        for (int y = 0; y < 3; ++y)
            EXPECT_EQ (0, std::memcmp (fake->framePixels.data() + y * 15, source.getLinePointer (y), 15)) << y;
    }

    // The preview gets its own copy each time; the kept picture stays.
    const auto first = manager.takeLatestFrame();
    const auto second = manager.takeLatestFrame();
    ASSERT_TRUE (first.isValid());
    ASSERT_TRUE (second.isValid());
    EXPECT_EQ (first.getBounds(), frame.getBounds());
    EXPECT_EQ (first.getPixelAt (4, 2), frame.getPixelAt (4, 2));
    const juce::Image::BitmapData a (first, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (second, juce::Image::BitmapData::readOnly);
    // Two takes of the same kept picture must not share memory, or drawing into one preview would
    // change the next.
    EXPECT_NE (a.data, b.data);
    EXPECT_NE (a.data, source.data);

    // Another format is turned into 24-bit RGB first.
    juce::Image argb (juce::Image::ARGB, 4, 2, true);
    // Orange is opaque, so dropping the alpha channel leaves its colour exactly as it was.
    argb.setPixelAt (1, 1, juce::Colours::orange);
    camera->deliver (argb);
    EXPECT_EQ (manager.takeLatestFrame().getFormat(), juce::Image::RGB);
    EXPECT_EQ (manager.takeLatestFrame().getPixelAt (1, 1), juce::Colours::orange);
}

// what names the row in failure messages. requests and formats are the expected outcome, while the
// two flags between them are input.
struct OpenCase
{
    const char* what;
    bool virtualCamera;
    bool refuseExactVga;
    size_t requests;
    std::vector<juce::Point<int>> formats;
};

TEST_F (ManagerTest, CameraOpeningFollowsTheVirtualCamera)
{
    // The 640 x 480 request comes first in every row. When it serves, the virtual camera is given
    // that size; after a refusal it is given the 1920 x 1080 of the second request. Without a
    // virtual camera no format is recorded.
    const OpenCase cases[] = {
        { "virtual camera there", true, false, 1, { { 640, 480 } } },
        { "no virtual camera", false, false, 2, {} },
        { "virtual camera there, no 640 x 480", true, true, 2, { { 1920, 1080 } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ManagerHarness h (HeadTrackerLibrary::getDefaultFolder(), { "Cam A" }, c.virtualCamera);
        h.start();
        // Set between start and trackWith, because the opening happens inside trackWith once the
        // manager runs.
        h.cameras->refuseExactVga = c.refuseExactVga;
        h.trackWith (0);

        ASSERT_EQ (h.cameras->requests.size(), c.requests);
        EXPECT_EQ (h.cameras->requests[0].minimum, juce::Rectangle<int> (640, 480));
        EXPECT_EQ (h.cameras->requests[0].maximum, juce::Rectangle<int> (640, 480));

        // The second request is a range, from 128 x 64 to 1920 x 1080, where the first asks for
        // one exact size.
        if (c.requests == 2)
        {
            EXPECT_EQ (h.cameras->requests[1].minimum, juce::Rectangle<int> (128, 64));
            EXPECT_EQ (h.cameras->requests[1].maximum, juce::Rectangle<int> (1920, 1080));
        }

        EXPECT_EQ (h.virtualCamera->formats, c.formats);
        ASSERT_FALSE (h.cameras->opened.empty());
        // After a fallback the listener must sit on the device opened last.
        EXPECT_EQ (h.getListenedCamera(), h.cameras->opened.back().get());
        EXPECT_EQ (h.manager->getOpenCameras().size(), 1u);
    }
}

TEST_F (ManagerTest, PicturesWhileTrackingIsOffGoToTheVirtualCameraOnly)
{
    ManagerHarness h (HeadTrackerLibrary::getDefaultFolder(), { "Cam A" }, true);
    h.trackWith (0);
    auto& manager = h.start();
    auto* camera = h.getListenedCamera();
    ASSERT_NE (camera, nullptr);
    camera->deliver (makeFrame (4, 4));
    EXPECT_TRUE (manager.takeLatestFrame().isValid());

    h.state.setProperty (StateKeys::DoHeadTracking, false, nullptr);
    EXPECT_FALSE (manager.isTrackingActive());
    // Switching off pauses the stream and keeps the device, which is why a resume is enough later.
    EXPECT_EQ (camera->pauses.load(), 1);
    EXPECT_FALSE (manager.takeLatestFrame().isValid()) << "switching off clears the kept picture";

    camera->deliver (makeFrame (4, 4));
    // The virtual camera gets both pictures, the tracker just the one delivered while tracking was
    // on.
    EXPECT_EQ (h.virtualCamera->framesPushed.load(), 2);
    EXPECT_EQ (fake->frameCount, 1);
    EXPECT_FALSE (manager.takeLatestFrame().isValid());

    // Back on: the paused stream is resumed, not reopened.
    h.state.setProperty (StateKeys::DoHeadTracking, true, nullptr);
    EXPECT_EQ (camera->resumes.load(), 1);
    // Still the single request from start-up, so the device was not opened again.
    EXPECT_EQ (h.cameras->requests.size(), 1u);
}

TEST_F (ManagerTest, OpenCameraRules)
{
    ManagerHarness h;
    h.trackWith (0);
    auto& manager = h.start();
    const auto requestsAfterStart = h.cameras->requests.size();
    auto* cameraA = h.getListenedCamera();
    ASSERT_NE (cameraA, nullptr);

    EXPECT_TRUE (manager.openCamera (0)) << "already current";
    // Asking for the current camera succeeds without touching the device.
    EXPECT_EQ (h.cameras->requests.size(), requestsAfterStart);

    EXPECT_FALSE (manager.openCamera (-1));
    EXPECT_EQ (h.getListenedCamera(), cameraA) << "-1 leaves the camera running";

    // An index beyond the list fails, and the state keeps the index of the camera that was
    // running.
    EXPECT_FALSE (manager.openCamera (7));
    EXPECT_EQ ((int) h.state[StateKeys::HTCameraIndex], 0) << "a failed open writes no index";

    // A, B, A: the second switch to A reuses the open device.
    h.state.setProperty (StateKeys::HTCameraName, "Cam B", nullptr);
    // The manager reacts to the state here; the test does not call openCamera for this switch.
    h.state.setProperty (StateKeys::HTCameraIndex, 1, nullptr);
    auto* cameraB = h.getListenedCamera();
    ASSERT_NE (cameraB, nullptr);
    EXPECT_NE (cameraB, cameraA);
    // The old camera loses its listener before the switch is over, otherwise two cameras would
    // feed the tracker.
    EXPECT_EQ (cameraA->getNumListeners(), 0);

    const auto requestsBeforeReturn = h.cameras->requests.size();
    EXPECT_TRUE (manager.openCamera (0));
    EXPECT_EQ (h.cameras->requests.size(), requestsBeforeReturn);
    EXPECT_EQ (h.getListenedCamera(), cameraA);
    EXPECT_EQ ((int) h.state[StateKeys::HTCameraIndex], 0);
    // Both devices remain open after switching back and forth, which explains why the return to A
    // made no request.
    EXPECT_EQ (manager.getOpenCameras().size(), 2u);

    manager.closeCamera();
    EXPECT_EQ (h.getListenedCamera(), nullptr);
    EXPECT_EQ (manager.getOpenCameras().size(), 2u) << "closing keeps the device open";
}

// Mirroring is a static function on a picture, so neither the fixture nor a manager is needed.
TEST (HeadTrackingFrames, MirroringSwapsWholePixels)
{
    juce::Image image (juce::Image::RGB, 3, 2, true);
    // Three different colours show both the swap of the outer columns and the fixed middle one.
    // Reversing single bytes would turn blue into red and be caught.
    const juce::Colour colours[] = { juce::Colours::red, juce::Colours::green, juce::Colours::blue };

    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.setPixelAt (x, y, colours[x]);

    HeadTrackingManager::mirrorImageHorizontally (image);

    for (int y = 0; y < 2; ++y)
    {
        EXPECT_EQ (image.getPixelAt (0, y), juce::Colours::blue);
        EXPECT_EQ (image.getPixelAt (1, y), juce::Colours::green);
        EXPECT_EQ (image.getPixelAt (2, y), juce::Colours::red);
    }

    // A null image has no pixels to swap and must come back still null.
    juce::Image none;
    HeadTrackingManager::mirrorImageHorizontally (none);
    EXPECT_FALSE (none.isValid());
}

//==============================================================================
TEST_F (ManagerTest, YawComesFromTheTrackerOnceBound)
{
    ManagerHarness h;
    fake->yaw = 37.5f;
    // Made by hand, since the first check needs a manager that has not finished starting.
    HeadTrackingManager manager (h.state, h.makeServices());

    // An unlikely yaw, so that a poll that writes anything at all is noticed.
    float yaw = -3.0f;
    manager.pollHeadYaw (yaw);
    EXPECT_EQ (yaw, -3.0f) << "before start-up the caller's yaw stays";

    ASSERT_TRUE (pumpMessagesUntil ([&] { return manager.hasStarted(); }));
    // Keeps the manager's own ticks out of the checks that follow.
    manager.stopTimer();
    manager.pollHeadYaw (yaw);
    EXPECT_EQ (yaw, 37.5f);

    fake->yaw = std::numeric_limits<float>::quiet_NaN();
    manager.pollHeadYaw (yaw);
    EXPECT_EQ (yaw, 37.5f) << "a yaw that is not a number is not passed on";

    manager.shutdown();
    // A new value after shutdown would show up in yaw if the tracker were still being asked.
    fake->yaw = 10.0f;
    manager.pollHeadYaw (yaw);
    EXPECT_EQ (yaw, 37.5f) << "after shutdown nothing is polled";
    EXPECT_EQ (fake->trackersAlive.load(), 0);
    // Calling shutdown again with no tracker left must do nothing.
    manager.shutdown();
}

TEST_F (ManagerTest, ShutdownWaitsForThePollAndThePictureInProgress)
{
    ManagerHarness h;
    h.trackWith (0);
    auto& manager = h.start();
    auto* camera = h.getListenedCamera();
    ASSERT_NE (camera, nullptr);

    // The audio thread is inside the library when shutdown starts.
    fake->holdOrientation = true;
    // Stands for an audio callback caught in the middle of a poll, held there by the fake.
    std::thread audio (
        [&]
        {
            float yaw = 0.0f;
            manager.pollHeadYaw (yaw);
        });
    // Shutdown may begin once the poll is known to be inside the library; starting earlier would
    // leave the overlap to chance.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return fake->insideOrientation.load(); }));

    // Delivers while shutdown runs. Its timing is left open, so what counts is that the run ends
    // cleanly and not how many pictures arrived.
    std::thread cameraThread (
        [&]
        {
            for (int i = 0; i < 5; ++i)
                camera->deliver (makeFrame (6, 4));
        });
    // Lets the poll go after 100 ms. This cannot be done on the test's own thread, which is
    // blocked in shutdown by then.
    std::thread release (
        [&]
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
            fake->holdOrientation = false;
        });

    manager.shutdown();
    // The fake notes whether its tracker was destroyed while a poll was inside, which is the very
    // mistake this test looks for.
    EXPECT_FALSE (fake->destroyedDuringPoll.load());
    EXPECT_EQ (fake->trackersAlive.load(), 0);

    // All three threads capture locals by reference, so they are joined before the test returns.
    audio.join();
    cameraThread.join();
    release.join();
    EXPECT_FALSE (manager.isTrackingActive());
}

TEST_F (ManagerTest, CameraChangesReachEveryListenerOnceLastAddedFirst)
{
    // Writes its number into a list shared by all recorders, so that the list shows both who was
    // told and in what order.
    struct Recorder final : HeadTrackingManager::HeadTrackingManagerListener
    {
        Recorder (std::vector<int>& calls, int id) : log (calls), number (id) { }

        void cameraDevicesChanged() override
        {
            log.push_back (number);

            // Runs after the number is logged, so a recorder that removes itself is still seen to
            // have been told.
            if (onCall)
                onCall();
        }

        // A reference to the test's list, which is declared before the recorders and outlives
        // them.
        std::vector<int>& log;
        int number;
        std::function<void()> onCall;
    };

    ManagerHarness h;
    auto& manager = h.start();
    // The harness receives this callback from the manager, and calling it plays a change in the
    // connected cameras.
    ASSERT_TRUE (h.devicesChanged != nullptr);

    std::vector<int> calls;
    Recorder first (calls, 1), second (calls, 2), third (calls, 3);
    manager.addListener (&first);
    manager.addListener (&second);
    // A second add of the same listener and a null one must both be ignored, so the expected list
    // has three entries.
    manager.addListener (&second);
    manager.addListener (&third);
    manager.addListener (nullptr);

    h.devicesChanged();
    EXPECT_EQ (calls, (std::vector<int> { 3, 2, 1 }));

    // The third removes itself and the second during its call: the first is still told, once.
    calls.clear();
    // The awkward case for a loop that counts down: with 1, 2, 3 listed, the call at position 2
    // shrinks the list to one entry. The loop must go on at position 0 and not at position 1,
    // which no longer exists.
    third.onCall = [&]
    {
        manager.removeListener (&third);
        manager.removeListener (&second);
    };
    h.devicesChanged();
    EXPECT_EQ (calls, (std::vector<int> { 3, 1 }));

    calls.clear();
    // The third still has its onCall but is no longer listed, so nothing runs it.
    h.devicesChanged();
    EXPECT_EQ (calls, (std::vector<int> { 1 }));
    // The recorders are destroyed before the harness and its manager, so the last one still listed
    // has to be taken out first.
    manager.removeListener (&first);
}

TEST_F (ManagerTest, EachCameraProblemIsLoggedOnce)
{
    ManagerHarness h;
    h.start();
    ASSERT_TRUE (h.reporter != nullptr);
    h.reporter ("Camera \"Cam A\" cannot be opened: Device or resource busy");
    // Word for word the same message, which must not add a second line.
    h.reporter ("Camera \"Cam A\" cannot be opened: Device or resource busy");
    h.reporter ("Camera \"Cam B\" stopped delivering pictures");

    // The log has a lock of its own, which is held while its size and text are read.
    const std::scoped_lock lock (h.logLock);
    EXPECT_EQ (h.log.size(), 3) << h.log.joinIntoString ("\n"); // the start-up line and two problems
}

TEST_F (ManagerTest, WithoutCamerasTheListIsEmptyAndTheLogQuiet)
{
    // The system's cameras as the real reader sees them in a folder with no
    // camera: a node that answers as no camera, and entries that are no nodes.
    const auto devices = makeUniqueTempFolder ("devices");
    // /dev/null can be opened but does not answer as a camera, while video1 below is a plain file.
    // Together they cover both kinds of entry that must be passed over.
    ASSERT_EQ (symlink ("/dev/null", devices.getChildFile ("video0").getFullPathName().toRawUTF8()), 0);
    devices.getChildFile ("video1").replaceWithText ("x");

    ManagerHarness h;
    auto services = h.makeServices();
    // Swaps in the real camera reader and leaves the harness's other services as they are. The
    // folder is captured by value, so the function stays usable whenever the manager calls it.
    services.createCameraSystem = [devices] (ProblemReporter report)
    { return createV4L2CameraSystem (devices, std::move (report)); };
    HeadTrackingManager manager (h.state, std::move (services));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return manager.hasStarted(); }));
    manager.stopTimer();

    // Asked repeatedly, because a problem logged on each listing would show in the count at the
    // end.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (manager.getAvailableCameras().isEmpty());

    // Tracking asked for with a camera that is not there: no camera opens, nothing repeats in the log.
    h.trackWith (0);
    // Tracking counts as active even though no camera could be opened.
    EXPECT_TRUE (manager.isTrackingActive());
    EXPECT_FALSE (manager.openCamera (0));
    EXPECT_TRUE (manager.getOpenCameras().empty());

    const std::scoped_lock lock (h.logLock);
    const auto problems = h.log.joinIntoString ("\n");
    // Several listings and two attempts to open have run by now, yet one problem line is all that
    // was added. It names video0, so the plain file video1 is passed over in silence.
    EXPECT_EQ (h.log.size(), 2) << problems; // the start-up line and the one problem
    EXPECT_TRUE (problems.contains ("video0")) << problems;
    devices.deleteRecursively();
}

//==============================================================================
struct StretchCase
{
    // The first four fields are written to the state, and factor is what must reach the tracker.
    int gameMode;
    double aspect;
    bool enabled;
    double scale;
    float factor;
};

TEST_F (ManagerTest, FieldStretchTable)
{
    // Mode 0 multiplies the ratio by an amount that depends on it: 2.4 / 2.0 = 1.2, 1.95 / 1.5 =
    // 1.3 and 1.5 / 1.0 = 1.5. A ratio of 2.5 and mode 7 pass through unchanged. The scale comes
    // on top, so 2.0 x 1.2 x 0.5 = 1.2, and a disabled stretch sends 0.
    const StretchCase cases[] = {
        { 0, 2.0, true, 1.0, 2.4f },
        { 0, 1.5, true, 1.0, 1.95f },
        { 0, 1.0, true, 1.0, 1.5f },
        { 1, 2.0, true, 1.0, 2.2f },
        { 2, 1.5, true, 1.0, 1.8f },
        { 2, 1.0, true, 1.0, 1.3f },
        { 0, 2.5, true, 1.0, 2.5f },
        { 0, 2.0, true, 0.5, 1.2f },
        { 7, 1.0, true, 1.0, 1.0f },
        { 0, 1.0, false, 1.0, 0.0f },
        // The "detect it" value counts as a ratio of 1: never a negative stretch.
        { 0, -1.0, true, 1.0, 1.0f },
    };

    ManagerHarness h;
    h.start();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.gameMode) + " / " + juce::String (c.aspect) + " / " + juce::String (c.scale));
        h.state.setProperty (StateKeys::GameMode, c.gameMode, nullptr);
        h.state.setProperty (StateKeys::AspectRatioFactor, c.aspect, nullptr);
        h.state.setProperty (StateKeys::ScalingFactor, c.scale, nullptr);
        h.state.setProperty (StateKeys::EnableScalingFactor, c.enabled, nullptr);
        // The listener method takes a non-const reference, so a second handle to the same tree is
        // passed.
        juce::ValueTree root (h.state);
        // Called directly because setProperty is silent when a value stays the same, and
        // neighbouring rows share values. This makes sure that each row is worked out with all
        // four properties in place.
        h.manager->valueTreePropertyChanged (root, StateKeys::ScalingFactor);

        EXPECT_NEAR (fake->stretchFactor.load(), c.factor, 1.0e-5f);
        EXPECT_GE (fake->stretchFactor.load(), 0.0f);
    }
}

TEST_F (ManagerTest, BadCalibrationNeedsThreeMinutesBeyondTheStretchedLimit)
{
    struct Case
    {
        const char* what;
        double aspect;
        bool dontRemind, virtualDeviceSounds;
        bool alert;
    };
    // The limit of 10 grows with the stretch. A ratio of 1.0 stretches by 1.5, so the limit is 15
    // and a yaw of 12 is fine; the ratio -1.0 stretches by 1, so 12 lies beyond 10. The last two
    // rows are also beyond the limit but have a reason to stay quiet.
    const Case cases[] = {
        { "mean 12 within 1.5 x 10", 1.0, false, true, false },
        { "mean 12 beyond 10", -1.0, false, true, true },
        { "the user said don't remind", -1.0, true, true, false },
        { "the virtual device is silent", -1.0, false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Has to come before the yaw is set, since it clears what the previous row left behind.
        fake->reset();
        fake->yaw = 12.0f;
        ManagerHarness h;
        h.state.setProperty (StateKeys::AspectRatioFactor, c.aspect, nullptr);
        h.state.setProperty (StateKeys::TEMP_VACHasAudio, c.virtualDeviceSounds, nullptr);

        if (c.dontRemind)
            h.user().setProperty (StateKeys::disable_bad_ht_calibration_alert, true);

        h.trackWith (0);
        h.start();
        // One tick stands for one second, so this stops a second short of three minutes.
        h.tick (179);
        h.shownAlerts();
        // Alerts shown so far are taken off, so the check below sees just what tick 180 brings.
        const auto before = h.alerts.size();
        h.tick (1);
        EXPECT_EQ (h.shownAlerts().size() - before, c.alert ? 1u : 0u);
        // The alert is advice: tracking goes on whether or not it is shown.
        EXPECT_TRUE (h.manager->isTrackingActive());

        if (! c.alert)
            continue;

        const auto& alert = h.alerts.back();
        EXPECT_EQ (alert.title, localise ("WARN_HT_BAD_CALIBRATION_TITLE"));
        EXPECT_EQ (alert.buttons.size(), 3);

        // One alert at a time, however long the yaw stays off.
        h.tick (200);
        EXPECT_EQ (h.shownAlerts().size() - before, 1u);

        // "Calibrate" plays the test sound on the head-tracking page.
        h.answer (h.alerts.size() - 1, 2);
        EXPECT_EQ (h.count (CommandIds::PlayHeadTrackingSound), 1);
        EXPECT_EQ ((int) h.state[StateKeys::ViewState], 4);

        // "Don't remind me" is kept for the user.
        h.state.setProperty (StateKeys::ViewState, 1, nullptr);
        // Once the alert is answered, another 180 ticks of bad yaw are enough to bring it back.
        h.tick (180);
        ASSERT_EQ (h.shownAlerts().size() - before, 2u);
        h.answer (h.alerts.size() - 1, 0);
        EXPECT_TRUE ((bool) h.user().getProperty (StateKeys::disable_bad_ht_calibration_alert));
        // More than two further periods, so a choice that was ignored would show.
        h.tick (400);
        EXPECT_EQ (h.shownAlerts().size() - before, 2u);
    }
}

//==============================================================================
TEST_F (ManagerTest, WatchdogTable)
{
    // How the pictures behave in a row: none at all, a single one, or no camera to send them.
    enum class Feed
    {
        none,
        oneFrameThenNothing,
        noCamera
    };
    struct Case
    {
        const char* what;
        Feed feed;
    };
    const Case cases[] = {
        { "no picture after switching on", Feed::none },
        { "a stream that dies after its first picture", Feed::oneFrameThenNothing },
        { "tracking on without a camera", Feed::noCamera },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        ManagerHarness h;
        // Stops the harness from supplying pictures on its ticks, which would keep the watchdog
        // content.
        h.feedFrames = false;
        h.trackWith (0);

        // Takes back the camera that trackWith chose but leaves tracking switched on.
        if (c.feed == Feed::noCamera)
            h.state.setProperty (StateKeys::HTCameraIndex, -1, nullptr);

        h.start();
        ASSERT_TRUE (h.manager->isTrackingActive());

        // The picture comes before the first tick, so this row follows the same timetable as the
        // one without any picture.
        if (c.feed == Feed::oneFrameThenNothing)
            h.getListenedCamera()->deliver (makeFrame (8, 6));

        // Seconds after the last picture (or the switch): valid up to 5, invalid at 6, off at 12.
        // Without a camera (none chosen, or it was unplugged) nothing fails: the
        // switch stays as it is and the camera is taken when it comes back.
        const auto waitsForCamera = c.feed == Feed::noCamera;

        // Ticks go one at a time because both limits are checked on either side: valid at 5 and
        // not at 6, on at 11 and off at 12.
        for (int second = 1; second <= 12; ++second)
        {
            h.tick();
            SCOPED_TRACE (second);
            EXPECT_EQ ((bool) h.state[StateKeys::TEMP_HTImageStreamValid], waitsForCamera || second < 6);
            EXPECT_EQ ((bool) h.state[StateKeys::DoHeadTracking], waitsForCamera || second < 12);
        }

        EXPECT_EQ (h.manager->isTrackingActive(), waitsForCamera);
    }
}

TEST_F (ManagerTest, StreamComingBackSwitchesTrackingOnAgain)
{
    ManagerHarness h;
    h.feedFrames = false;
    h.trackWith (0);
    h.start();
    // Six ticks make the stream invalid but stay short of the twelve that switch tracking off.
    h.tick (6);
    ASSERT_FALSE ((bool) h.state[StateKeys::TEMP_HTImageStreamValid]);

    h.getListenedCamera()->deliver (makeFrame (8, 6));
    // The picture alone does not change the state here; the next tick is what notices it.
    h.tick();
    EXPECT_TRUE ((bool) h.state[StateKeys::TEMP_HTImageStreamValid]);
    EXPECT_TRUE ((bool) h.state[StateKeys::DoHeadTracking]);

    // A camera whose stream cannot start shows an invalid stream at once.
    h.state.setProperty (StateKeys::DoHeadTracking, false, nullptr);
    // Set to false so that switching on has to change it. Listeners hear of changes only, so a
    // value that was already true would leave the first entry out of seen.
    h.state.setProperty (StateKeys::TEMP_HTImageStreamValid, false, nullptr);
    // The device is still open and will be resumed, so the failure has to sit in the resume and
    // not in the opening.
    h.cameras->opened.back()->resumeFails = true;
    std::vector<bool> seen;
    // Records each value as it is announced. The final false alone would not show that the stream
    // was first taken as valid.
    struct Watch final : juce::ValueTree::Listener
    {
        explicit Watch (std::vector<bool>& v) : values (v) { }
        void valueTreePropertyChanged (juce::ValueTree& t, const juce::Identifier& key) override
        {
            if (key == StateKeys::TEMP_HTImageStreamValid)
                values.push_back (t[key]);
        }
        std::vector<bool>& values;
    } watch (seen);
    h.state.addListener (&watch);
    h.state.setProperty (StateKeys::DoHeadTracking, true, nullptr);
    // Removed before the recorder goes out of scope, which happens while the state still exists.
    h.state.removeListener (&watch);
    EXPECT_EQ (seen, (std::vector<bool> { true, false }));
}

//==============================================================================
TEST_F (ManagerTest, NoFaceNoticeTable)
{
    struct Case
    {
        const char* what;
        // A void value stands for a property that was never written, and the loop then leaves it
        // unset.
        juce::var bypass;
        bool muted;
        bool popUp, ribbon;
    };
    // The user's first absence gets the pop-up and later ones the less intrusive ribbon. Muting
    // the virtual device suppresses the ribbon.
    const Case cases[] = {
        { "a user who never showed a face", juce::var(), false, true, false },
        { "a user seen before", true, false, false, true },
        { "a user seen before, virtual device muted", true, true, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The reset also clears noFace, so the flag is set after it.
        fake->reset();
        fake->noFace = true;
        ManagerHarness h;
        h.muted = c.muted;

        if (! c.bypass.isVoid())
            h.user().setProperty (StateKeys::bypass_no_face_popup, c.bypass);

        h.trackWith (0);
        h.start();
        h.shownAlerts();
        const auto before = h.alerts.size();

        // Nothing may be shown up to tick 19; the notice is due on tick 20.
        h.tick (19);
        EXPECT_EQ (h.shownAlerts().size(), before);
        h.tick (1);
        EXPECT_EQ (h.shownAlerts().size() - before, c.popUp ? 1u : 0u);
        EXPECT_EQ ((bool) h.state[StateKeys::TEMP_internalRibbonShow], c.ribbon);
        // Now set in the first row too, so the same user's next absence counts as that of a user
        // seen before.
        EXPECT_TRUE ((bool) h.user().getProperty (StateKeys::bypass_no_face_popup));

        // Shown once for one absence.
        h.tick (25);
        EXPECT_EQ (h.shownAlerts().size() - before, c.popUp ? 1u : 0u);

        if (c.popUp)
        {
            const auto& alert = h.alerts.back();
            EXPECT_EQ (alert.title, localise ("WARN_HT_NO_FACE_TITLE_CHECK_CAMERA"));
            EXPECT_EQ (alert.message, localise ("WARN_HT_NO_FACE_MESSAGE"));
            EXPECT_EQ (alert.buttons.size(), 2);
            // The second button leads to the head-tracking page.
            h.answer (h.alerts.size() - 1, 1);
            EXPECT_EQ ((int) h.state[StateKeys::ViewState], 4);
        }

        if (c.ribbon)
        {
            EXPECT_EQ ((int) h.state[StateKeys::TEMP_internalNotification], 1);
            EXPECT_TRUE ((bool) h.state[StateKeys::TEMP_internalRibbonLocked]);
        }

        // A face seen hides the ribbon.
        fake->noFace = false;
        // One tick with a face is enough; hiding the ribbon has no waiting time.
        h.tick();
        EXPECT_FALSE ((bool) h.state[StateKeys::TEMP_internalRibbonShow]);
        EXPECT_FALSE ((bool) h.state[StateKeys::TEMP_internalRibbonLocked]);
    }
}

TEST_F (ManagerTest, NoFaceIsNotCountedOnTheSetupScreens)
{
    fake->noFace = true;
    ManagerHarness h;
    h.trackWith (0);
    h.start();
    // View 12 stands for the setup screens. It is set after start-up and before any absence could
    // be counted.
    h.state.setProperty (StateKeys::ViewState, 12, nullptr);
    h.shownAlerts();
    const auto before = h.alerts.size();
    // Well past the 20 ticks that bring a notice on other pages.
    h.tick (30);
    EXPECT_EQ (h.shownAlerts().size(), before);
    EXPECT_FALSE ((bool) h.state[StateKeys::TEMP_internalRibbonShow]);
}

//==============================================================================
TEST_F (ManagerTest, CalibrationRunsFromTick15To20AndIsKeptPerCamera)
{
    ManagerHarness h;
    h.trackWith (0);
    h.start();
    // What the fake hands out when calibration ends, in the order pitch, yaw, roll.
    fake->learnt = { 1.5f, -2.0f, 0.25f };
    h.shownAlerts();
    const auto alertsBefore = h.alerts.size();
    // Start-up may save too, so the count is compared with this one and not with zero.
    const auto savesBefore = h.count (CommandIds::SaveLocalUserData);

    playTestSound (h, true);
    h.tick (14);
    EXPECT_TRUE (h.delayed.empty());
    EXPECT_EQ (fake->startCalibrationCalls.load(), 0);

    // Tick 15: a pause of 0.6 s, then the tracker calibrates with no stretch.
    h.tick();
    // The harness notes the length of a pause and holds back its action until endPauses, so the
    // test does not wait for real time.
    ASSERT_EQ (h.delays, (std::vector<int> { 600 }));
    EXPECT_EQ (fake->startCalibrationCalls.load(), 0);
    h.endPauses();
    EXPECT_EQ (fake->startCalibrationCalls.load(), 1);
    // The stretch is switched off in the state as well as at the tracker, so it has to be restored
    // when calibration ends.
    EXPECT_FALSE ((bool) h.state[StateKeys::EnableScalingFactor]);
    EXPECT_EQ (fake->stretchFactor.load(), 0.0f);

    // Ticks 16 to 19: calibration goes on, and no second pause is asked for yet.
    h.tick (4);
    EXPECT_EQ (h.delays.size(), 1u);
    EXPECT_EQ (fake->stopCalibrationCalls.load(), 0);

    // Tick 20: another pause, then the result is stored, applied and announced.
    h.tick();
    ASSERT_EQ (h.delays.size(), 2u);
    // The tracker is stopped when the pause ends and not on tick 20 itself.
    h.endPauses();
    EXPECT_EQ (fake->stopCalibrationCalls.load(), 1);
    expectCalibration (trackerCalibration(), 1.5f, -2.0f, 0.25f);
    EXPECT_TRUE ((bool) h.state[StateKeys::EnableScalingFactor]);
    EXPECT_GT (h.count (CommandIds::SaveLocalUserData), savesBefore);

    const auto* stored = h.user().getProperty (StateKeys::ht_camera_calibration_array).getArray();
    ASSERT_NE (stored, nullptr);
    ASSERT_EQ (stored->size(), 1);
    auto* entry = stored->getReference (0).getDynamicObject();
    ASSERT_NE (entry, nullptr);
    const auto& properties = entry->getProperties();
    // Names are checked by position too. The stored order is pitch, roll, yaw, so the yaw of -2.0
    // comes last although the tracker lists it second.
    ASSERT_EQ (properties.size(), 4);
    EXPECT_EQ (properties.getName (0), StateKeys::ht_camera_name);
    EXPECT_EQ (properties.getName (1), StateKeys::ht_pitch);
    EXPECT_EQ (properties.getName (2), StateKeys::ht_roll);
    EXPECT_EQ (properties.getName (3), StateKeys::ht_yaw);
    EXPECT_EQ (properties[StateKeys::ht_camera_name].toString(), "Cam A");
    // 1.5, 0.25 and -2.0 are exact in a float, so widening them to double cannot upset the
    // comparison.
    EXPECT_DOUBLE_EQ ((double) properties[StateKeys::ht_pitch], 1.5);
    EXPECT_DOUBLE_EQ ((double) properties[StateKeys::ht_roll], 0.25);
    EXPECT_DOUBLE_EQ ((double) properties[StateKeys::ht_yaw], -2.0);

    ASSERT_EQ (h.shownAlerts().size(), alertsBefore + 1);
    EXPECT_EQ (h.alerts.back().title, localise ("WARN_HT_CALIBRATION_SUCCESS_TITLE"));

    // Kept playing past tick 21: no second run; stopping then is no interruption.
    h.tick (5);
    EXPECT_EQ (fake->startCalibrationCalls.load(), 1);
    // Stopping the sound after the result is in must not raise the alert about an interrupted
    // calibration.
    playTestSound (h, false);
    EXPECT_EQ (h.shownAlerts().size(), alertsBefore + 1);

    h.answer (h.alerts.size() - 1, 0);
    EXPECT_EQ ((int) h.state[StateKeys::ViewState], 4);

    // Another camera starts from no calibration; coming back to the first applies its own.
    h.state.setProperty (StateKeys::HTCameraName, "Cam B", nullptr);
    // No entry exists for this camera, so the tracker must get zeros and not keep the values of
    // the first.
    h.state.setProperty (StateKeys::HTCameraIndex, 1, nullptr);
    expectCalibration (trackerCalibration(), 0.0f, 0.0f, 0.0f);
    // The index stays at 1 on purpose: the stored calibration is found by the camera's name. The
    // direct call below makes the manager look it up again.
    h.state.setProperty (StateKeys::HTCameraName, "Cam A", nullptr);
    juce::ValueTree root (h.state);
    h.manager->valueTreePropertyChanged (root, StateKeys::DoHeadTracking);
    expectCalibration (trackerCalibration(), 1.5f, -2.0f, 0.25f);

    // No camera: a zero calibration is sent, and every camera's stored one stays.
    h.state.setProperty (StateKeys::HTCameraIndex, -1, nullptr);
    expectCalibration (trackerCalibration(), 0.0f, 0.0f, 0.0f);
    ASSERT_NE (h.user().getProperty (StateKeys::ht_camera_calibration_array).getArray(), nullptr);
    // The zeros sent to the tracker must not be written over the stored entry.
    EXPECT_EQ (h.user().getProperty (StateKeys::ht_camera_calibration_array).getArray()->size(), 1);
}

TEST_F (ManagerTest, InterruptedOrFailedCalibrationRestoresWhatWasThere)
{
    enum class Ending
    {
        stopBeforeTick15,
        stopDuringThePause,
        stopWhileCalibrating,
        noFaceSeen
    };
    struct Case
    {
        const char* what;
        Ending ending;
        bool interruptedMessage, noFaceAlert;
        int starts, stops;
    };
    // starts and stops match in each row: a calibration that began is also ended at the tracker,
    // and one that did not begin is not stopped. The first three rows report an interruption, the
    // last a missing face.
    const Case cases[] = {
        { "sound stopped after 10 ticks", Ending::stopBeforeTick15, true, false, 0, 0 },
        { "sound stopped in the pause before calibrating", Ending::stopDuringThePause, true, false, 0, 0 },
        { "sound stopped while calibrating", Ending::stopWhileCalibrating, true, false, 1, 1 },
        { "no face while calibrating", Ending::noFaceSeen, false, true, 1, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        fake->reset();
        // Values unlike the stored ones, so a result that was wrongly kept would be seen.
        fake->learnt = { 9.0f, 9.0f, 9.0f };
        ManagerHarness h;
        h.trackWith (0);
        // Saved after trackWith, which chooses the camera whose name the entry is stored under,
        // and before start, which sends it to the tracker.
        saveCameraCalibration (h.state, 0.5f, 0.2f, 0.1f);
        h.start();
        // Saved as pitch 0.5, roll 0.2, yaw 0.1 and read here as pitch, yaw, roll, hence 0.5, 0.1,
        // 0.2.
        expectCalibration (trackerCalibration(), 0.5f, 0.1f, 0.2f);
        h.shownAlerts();
        const auto alertsBefore = h.alerts.size();

        playTestSound (h, true);

        if (c.ending == Ending::stopBeforeTick15)
        {
            h.tick (10);
        }
        else if (c.ending == Ending::stopDuringThePause)
        {
            // Begins the pause and leaves it unfinished, so the tracker has not been told to
            // calibrate.
            h.tick (15);
        }
        else
        {
            h.tick (15);
            // Ends the first pause, so calibration is really running from here on.
            h.endPauses();

            if (c.ending == Ending::noFaceSeen)
            {
                // The face goes missing once calibration runs. Ticks 16 to 20 then lead to the
                // second pause, after which the result is thrown away.
                fake->noFace = true;
                h.tick (5);
                h.endPauses();
            }
            else
            {
                h.tick (2);
            }
        }

        // The row without a face ends on its own while the sound still plays; stopping it would
        // mix in the interruption.
        if (c.ending != Ending::noFaceSeen)
            playTestSound (h, false);

        h.endPauses(); // a pause cancelled by the stop must not start anything

        EXPECT_EQ (fake->startCalibrationCalls.load(), c.starts);
        EXPECT_EQ (fake->stopCalibrationCalls.load(), c.stops);
        // The tracker is back on the values from before, not on the nines it learnt and not on
        // zeros.
        expectCalibration (trackerCalibration(), 0.5f, 0.1f, 0.2f);
        EXPECT_TRUE ((bool) h.state[StateKeys::EnableScalingFactor]) << "the user's stretch comes back";
        EXPECT_EQ (loadCameraCalibration (h.state), (CameraCalibration { 0.5f, 0.2f, 0.1f }));

        const auto& alerts = h.shownAlerts();
        // One alert per row. Two would mean that a single failure was reported as both an
        // interruption and a missing face.
        ASSERT_EQ (alerts.size(), alertsBefore + (c.interruptedMessage || c.noFaceAlert ? 1u : 0u));

        if (c.interruptedMessage)
        {
            EXPECT_EQ (alerts.back().title, localise ("WARN_HT_CALIBRATION_FAILED_TITLE"));
            EXPECT_EQ (alerts.back().message, localise ("WARN_HT_CALIBRATION_FAILED_INTERRUPTED_MESSAGE"));
        }

        if (c.noFaceAlert)
        {
            EXPECT_EQ (alerts.back().title, localise ("WARN_HT_NO_FACE_TITLE_CHECK_CAMERA"));
        }
    }
}

TEST (CameraCalibrationStore, PerUserAndCameraByExactName)
{
    juce::ValueTree state (StateKeys::root);

    // Without a user nothing is stored.
    state.setProperty (StateKeys::HTCameraName, "Cam A", nullptr);
    // A camera is named but the state has no user list yet, so the values have nowhere to go and
    // loading gives the defaults.
    saveCameraCalibration (state, 1.0f, 2.0f, 3.0f);
    EXPECT_EQ (loadCameraCalibration (state), CameraCalibration {});

    juce::Array<juce::var> users;
    // The var holds a counted reference to the object, so the copy placed in the state is still
    // the same user.
    users.add (juce::var (new juce::DynamicObject()));
    state.setProperty (StateKeys::UserArray, users, nullptr);
    state.setProperty (StateKeys::CurrentUser, 0, nullptr);
    // Later saves are read through this reference, which depends on that user object staying in
    // the state's array.
    auto& user = *state[StateKeys::UserArray][0].getDynamicObject();

    saveCameraCalibration (state, 1.0f, 2.0f, 3.0f);
    // Differs from the first name in case alone and must get an entry of its own.
    state.setProperty (StateKeys::HTCameraName, "cam a", nullptr);
    saveCameraCalibration (state, 4.0f, 5.0f, 6.0f);
    state.setProperty (StateKeys::HTCameraName, "Cam A", nullptr);
    saveCameraCalibration (state, 7.0f, 8.0f, 9.0f); // updates the first entry in place

    // Three saves under two names make two entries, since the third replaced the values of the
    // first.
    ASSERT_EQ (user.getProperty (StateKeys::ht_camera_calibration_array).getArray()->size(), 2);
    EXPECT_EQ (loadCameraCalibration (state), (CameraCalibration { 7.0f, 8.0f, 9.0f }));
    state.setProperty (StateKeys::HTCameraName, "cam a", nullptr);
    EXPECT_EQ (loadCameraCalibration (state), (CameraCalibration { 4.0f, 5.0f, 6.0f }));
    state.setProperty (StateKeys::HTCameraName, "Cam C", nullptr);
    // A name without an entry loads the defaults and does not borrow another camera's values.
    EXPECT_EQ (loadCameraCalibration (state), CameraCalibration {});

    // An empty camera name stores nothing.
    state.setProperty (StateKeys::HTCameraName, juce::String(), nullptr);
    saveCameraCalibration (state, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ (user.getProperty (StateKeys::ht_camera_calibration_array).getArray()->size(), 2);
}

} // namespace ambiro::test
