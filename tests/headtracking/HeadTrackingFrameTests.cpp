// The manager over the fake library and fake cameras: frame routing to the
// tracker, the virtual camera and the preview, camera opening, the yaw and
// shutdown.

#include "tests/headtracking/ManagerTestFixture.h"

namespace ambiro::test
{

// Follows one picture from the camera to both consumers: the tracker's bytes are compared row by
// row with the source, then the preview pictures are checked for pixel memory of their own.
TEST_F (ManagerTest, PicturesReachTheTrackerPackedAndThePreviewAsCopies)
{
    ManagerHarness h;
    h.trackWith (0);
    auto& manager = h.start();
    ASSERT_TRUE (manager.isTrackingActive());

    auto* camera = h.getListenedCamera();
    ASSERT_NE (camera, nullptr);

    // Five pixels of three bytes: the framework pads each row to 16 bytes.
    const auto frame = makeFrame (5, 3);
    const juce::Image::BitmapData source (frame, juce::Image::BitmapData::readOnly);
    // Five pixels take 15 bytes, so a stride of 16 leaves one padding byte per row. If this did
    // not hold, the checks below could not tell a packed copy from a plain one.
    ASSERT_EQ (source.lineStride, 16);

    camera->deliver (frame);

    {
        const std::scoped_lock lock (fake->lock);
        ASSERT_EQ (fake->frameCount, 1);
        EXPECT_EQ (fake->frameWidth, 5);
        EXPECT_EQ (fake->frameHeight, 3);
        // 3 rows of 15 bytes make 45; copying the padding too would give 48.
        ASSERT_EQ (fake->framePixels.size(), 45u);

        // Row y starts at byte y * 15 in the packed copy but at y * 16 in the source, which
        // getLinePointer accounts for. Row 2 is therefore read from 30 and from 32.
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
    // A juce::Image is a handle to shared pixels, so equal colours do not prove a copy. The data
    // addresses do.
    const juce::Image::BitmapData a (first, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData b (second, juce::Image::BitmapData::readOnly);
    EXPECT_NE (a.data, b.data);
    EXPECT_NE (a.data, source.data);

    // Another format is turned into 24-bit RGB first.
    juce::Image argb (juce::Image::ARGB, 4, 2, true);
    argb.setPixelAt (1, 1, juce::Colours::orange);
    camera->deliver (argb);
    EXPECT_EQ (manager.takeLatestFrame().getFormat(), juce::Image::RGB);
    EXPECT_EQ (manager.takeLatestFrame().getPixelAt (1, 1), juce::Colours::orange);
}

// One row of the opening table: the first two flags set the scene, then come the number of open
// requests and the formats the virtual camera must have been given.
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
    // Two requests are expected in two different situations: without a virtual camera, although
    // nothing is refused, and with one when the exact size is refused.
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
        // Must be set before trackWith: the manager is already running, so that call sets off the
        // opening.
        h.cameras->refuseExactVga = c.refuseExactVga;
        h.trackWith (0);

        // Fatal on purpose, because the lines below index into requests.
        ASSERT_EQ (h.cameras->requests.size(), c.requests);
        EXPECT_EQ (h.cameras->requests[0].minimum, juce::Rectangle<int> (640, 480));
        EXPECT_EQ (h.cameras->requests[0].maximum, juce::Rectangle<int> (640, 480));

        if (c.requests == 2)
        {
            EXPECT_EQ (h.cameras->requests[1].minimum, juce::Rectangle<int> (128, 64));
            EXPECT_EQ (h.cameras->requests[1].maximum, juce::Rectangle<int> (1920, 1080));
        }

        EXPECT_EQ (h.virtualCamera->formats, c.formats);
        ASSERT_FALSE (h.cameras->opened.empty());
        EXPECT_EQ (h.getListenedCamera(), h.cameras->opened.back().get());
        // Even after two requests a single device stays open.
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
    // Shows that a picture was kept, so that its absence after switching off means something.
    EXPECT_TRUE (manager.takeLatestFrame().isValid());

    h.state.setProperty (StateKeys::DoHeadTracking, false, nullptr);
    EXPECT_FALSE (manager.isTrackingActive());
    EXPECT_EQ (camera->pauses.load(), 1);
    EXPECT_FALSE (manager.takeLatestFrame().isValid()) << "switching off clears the kept picture";

    camera->deliver (makeFrame (4, 4));
    // One push came while tracking was on and one while it was off, but the tracker's count stays
    // at 1.
    EXPECT_EQ (h.virtualCamera->framesPushed.load(), 2);
    EXPECT_EQ (fake->frameCount, 1);
    EXPECT_FALSE (manager.takeLatestFrame().isValid());

    // Back on: the paused stream is resumed, not reopened.
    h.state.setProperty (StateKeys::DoHeadTracking, true, nullptr);
    EXPECT_EQ (camera->resumes.load(), 1);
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
    EXPECT_EQ (h.cameras->requests.size(), requestsAfterStart);

    EXPECT_FALSE (manager.openCamera (-1));
    EXPECT_EQ (h.getListenedCamera(), cameraA) << "-1 leaves the camera running";

    EXPECT_FALSE (manager.openCamera (7));
    EXPECT_EQ ((int) h.state[StateKeys::HTCameraIndex], 0) << "a failed open writes no index";

    // A, B, A: the second switch to A reuses the open device.
    h.state.setProperty (StateKeys::HTCameraName, "Cam B", nullptr);
    // The index is written after the name, so the name already fits when the change of index is
    // announced.
    h.state.setProperty (StateKeys::HTCameraIndex, 1, nullptr);
    auto* cameraB = h.getListenedCamera();
    ASSERT_NE (cameraB, nullptr);
    EXPECT_NE (cameraB, cameraA);
    // Camera A stops being listened to but stays open, which is what makes the cheap return below
    // possible.
    EXPECT_EQ (cameraA->getNumListeners(), 0);

    const auto requestsBeforeReturn = h.cameras->requests.size();
    EXPECT_TRUE (manager.openCamera (0));
    EXPECT_EQ (h.cameras->requests.size(), requestsBeforeReturn);
    EXPECT_EQ (h.getListenedCamera(), cameraA);
    // A successful open writes the index back from 1 to 0, unlike the failed one above.
    EXPECT_EQ ((int) h.state[StateKeys::HTCameraIndex], 0);
    EXPECT_EQ (manager.getOpenCameras().size(), 2u);

    manager.closeCamera();
    EXPECT_EQ (h.getListenedCamera(), nullptr);
    EXPECT_EQ (manager.getOpenCameras().size(), 2u) << "closing keeps the device open";
}

TEST (HeadTrackingFrames, MirroringSwapsWholePixels)
{
    juce::Image image (juce::Image::RGB, 3, 2, true);
    // Red and blue are each other's byte reversal. A mirror that reversed bytes instead of pixels
    // would leave red at x = 0, where blue is expected. The odd width also covers a middle column
    // that must stay put.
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

    juce::Image none;
    HeadTrackingManager::mirrorImageHorizontally (none);
    EXPECT_FALSE (none.isValid());
}

//==============================================================================
TEST_F (ManagerTest, YawComesFromTheTrackerOnceBound)
{
    ManagerHarness h;
    fake->yaw = 37.5f;
    // Built directly instead of through h.start(), so that the time between construction and
    // start-up can be observed.
    HeadTrackingManager manager (h.state, h.makeServices());

    float yaw = -3.0f;
    manager.pollHeadYaw (yaw);
    EXPECT_EQ (yaw, -3.0f) << "before start-up the caller's yaw stays";

    ASSERT_TRUE (pumpMessagesUntil ([&] { return manager.hasStarted(); }));
    // With the timer stopped, no tick of the manager runs between the polls below.
    manager.stopTimer();
    manager.pollHeadYaw (yaw);
    EXPECT_EQ (yaw, 37.5f);

    fake->yaw = std::numeric_limits<float>::quiet_NaN();
    manager.pollHeadYaw (yaw);
    // This would also fail if the value had been passed on, since NaN compares unequal to
    // everything.
    EXPECT_EQ (yaw, 37.5f) << "a yaw that is not a number is not passed on";

    manager.shutdown();
    fake->yaw = 10.0f;
    manager.pollHeadYaw (yaw);
    EXPECT_EQ (yaw, 37.5f) << "after shutdown nothing is polled";
    EXPECT_EQ (fake->trackersAlive.load(), 0);
    // A second shutdown must be harmless, with the tracker already gone.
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
    // This poll stays inside the fake library until holdOrientation is cleared.
    std::thread audio (
        [&]
        {
            float yaw = 0.0f;
            manager.pollHeadYaw (yaw);
        });
    // Without this wait shutdown could finish before the poll begins, and the test would prove
    // nothing.
    ASSERT_TRUE (pumpMessagesUntil ([&] { return fake->insideOrientation.load(); }));

    // These pictures may land before, during or after shutdown, so no frame count is checked.
    std::thread cameraThread (
        [&]
        {
            for (int i = 0; i < 5; ++i)
                camera->deliver (makeFrame (6, 4));
        });
    // The release needs its own thread: shutdown blocks this one until the poll has left the
    // library, so nobody else could end the hold.
    std::thread release (
        [&]
        {
            std::this_thread::sleep_for (std::chrono::milliseconds (100));
            fake->holdOrientation = false;
        });

    manager.shutdown();
    EXPECT_FALSE (fake->destroyedDuringPoll.load());
    EXPECT_EQ (fake->trackersAlive.load(), 0);

    // The threads use locals by reference and must end before those go. Destroying a std::thread
    // that is still joinable would also end the process.
    audio.join();
    cameraThread.join();
    release.join();
    EXPECT_FALSE (manager.isTrackingActive());
}

} // namespace ambiro::test
