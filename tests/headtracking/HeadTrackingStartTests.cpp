// The manager's start-up over the fake library and fake cameras: the camera
// list, its listeners and the problems it logs.

#include "tests/headtracking/ManagerTestFixture.h"

namespace ambiro::test
{

TEST_F (ManagerTest, CameraChangesReachEveryListenerOnceLastAddedFirst)
{
    struct Recorder final : HeadTrackingManager::HeadTrackingManagerListener
    {
        Recorder (std::vector<int>& calls, int id) : log (calls), number (id) { }

        void cameraDevicesChanged() override
        {
            log.push_back (number);

            if (onCall)
                onCall();
        }

        std::vector<int>& log;
        int number;
        std::function<void()> onCall;
    };

    ManagerHarness h;
    auto& manager = h.start();
    ASSERT_TRUE (h.devicesChanged != nullptr);

    std::vector<int> calls;
    Recorder first (calls, 1), second (calls, 2), third (calls, 3);
    manager.addListener (&first);
    manager.addListener (&second);
    manager.addListener (&second);
    manager.addListener (&third);
    manager.addListener (nullptr);

    h.devicesChanged();
    EXPECT_EQ (calls, (std::vector<int> { 3, 2, 1 }));

    // The third removes itself and the second during its call: the first is still told, once.
    calls.clear();
    third.onCall = [&]
    {
        manager.removeListener (&third);
        manager.removeListener (&second);
    };
    h.devicesChanged();
    EXPECT_EQ (calls, (std::vector<int> { 3, 1 }));

    calls.clear();
    h.devicesChanged();
    EXPECT_EQ (calls, (std::vector<int> { 1 }));
    manager.removeListener (&first);
}

TEST_F (ManagerTest, EachCameraProblemIsLoggedOnce)
{
    ManagerHarness h;
    h.start();
    ASSERT_TRUE (h.reporter != nullptr);
    h.reporter ("Camera \"Cam A\" cannot be opened: Device or resource busy");
    h.reporter ("Camera \"Cam A\" cannot be opened: Device or resource busy");
    h.reporter ("Camera \"Cam B\" stopped delivering pictures");

    const std::scoped_lock lock (h.logLock);
    EXPECT_EQ (h.log.size(), 3) << h.log.joinIntoString ("\n"); // the start-up line and two problems
}

TEST_F (ManagerTest, WithoutCamerasTheListIsEmptyAndTheLogQuiet)
{
    // The system's cameras as the real reader sees them in a folder with no
    // camera: a node that answers as no camera, and entries that are no nodes.
    const auto devices = makeUniqueTempFolder ("devices");
    ASSERT_EQ (symlink ("/dev/null", devices.getChildFile ("video0").getFullPathName().toRawUTF8()), 0);
    devices.getChildFile ("video1").replaceWithText ("x");

    ManagerHarness h;
    auto services = h.makeServices();
    services.createCameraSystem = [devices] (ProblemReporter report)
    { return createV4L2CameraSystem (devices, std::move (report)); };
    HeadTrackingManager manager (h.state, std::move (services));
    ASSERT_TRUE (pumpMessagesUntil ([&] { return manager.hasStarted(); }));
    manager.stopTimer();

    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE (manager.getAvailableCameras().isEmpty());

    // Tracking asked for with a camera that is not there: no camera opens, nothing repeats in the log.
    h.trackWith (0);
    EXPECT_TRUE (manager.isTrackingActive());
    EXPECT_FALSE (manager.openCamera (0));
    EXPECT_TRUE (manager.getOpenCameras().empty());

    const std::scoped_lock lock (h.logLock);
    const auto problems = h.log.joinIntoString ("\n");
    EXPECT_EQ (h.log.size(), 2) << problems; // the start-up line and the one problem
    EXPECT_TRUE (problems.contains ("video0")) << problems;
    devices.deleteRecursively();
}

} // namespace ambiro::test
