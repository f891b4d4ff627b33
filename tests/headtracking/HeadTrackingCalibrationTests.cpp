// The calibration sequence, tick by tick, and the calibration stored per user
// and camera.

#include "tests/headtracking/ManagerTestFixture.h"

namespace ambiro::test
{

// The first two tests play the test sound through a ManagerHarness: ticks move the sequence on,
// endPauses runs the steps waiting behind a pause, and the fake library shows what reached the
// tracker. The last test calls the save and load functions directly on a state tree, with no
// manager. Two orders of the three angles meet here: the tracker's is pitch, yaw, roll, while the
// store's is pitch, roll, yaw.
TEST_F (ManagerTest, CalibrationRunsFromTick15To20AndIsKeptPerCamera)
{
    ManagerHarness h;
    h.trackWith (0);
    h.start();
    // The fake hands this over when a run is stopped. Three different values make a swap of two
    // angles visible.
    fake->learnt = { 1.5f, -2.0f, 0.25f };
    h.shownAlerts();
    // Alerts and saves from starting up are counted first, so the later checks measure only what
    // the calibration adds.
    const auto alertsBefore = h.alerts.size();
    const auto savesBefore = h.count (CommandIds::SaveLocalUserData);

    playTestSound (h, true);
    // One tick short of the start: not even the pause may have been asked for.
    h.tick (14);
    EXPECT_TRUE (h.delayed.empty());
    EXPECT_EQ (fake->startCalibrationCalls.load(), 0);

    // Tick 15: a pause of 0.6 s, then the tracker calibrates with no stretch.
    h.tick();
    ASSERT_EQ (h.delays, (std::vector<int> { 600 }));
    // Tick 15 only asks for the pause; the tracker is not told to start until the pause has ended.
    EXPECT_EQ (fake->startCalibrationCalls.load(), 0);
    h.endPauses();
    EXPECT_EQ (fake->startCalibrationCalls.load(), 1);
    EXPECT_FALSE ((bool) h.state[StateKeys::EnableScalingFactor]);
    EXPECT_EQ (fake->stretchFactor.load(), 0.0f);

    // Ticks 16 to 19 ask for no further pause and leave the run going.
    h.tick (4);
    EXPECT_EQ (h.delays.size(), 1u);
    EXPECT_EQ (fake->stopCalibrationCalls.load(), 0);

    // Tick 20: another pause, then the result is stored, applied and announced.
    h.tick();
    ASSERT_EQ (h.delays.size(), 2u);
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
    // The number and order of the properties are checked as well as the values, so adding or
    // reordering one fails here.
    ASSERT_EQ (properties.size(), 4);
    EXPECT_EQ (properties.getName (0), StateKeys::ht_camera_name);
    EXPECT_EQ (properties.getName (1), StateKeys::ht_pitch);
    EXPECT_EQ (properties.getName (2), StateKeys::ht_roll);
    EXPECT_EQ (properties.getName (3), StateKeys::ht_yaw);
    EXPECT_EQ (properties[StateKeys::ht_camera_name].toString(), "Cam A");
    // 1.5, 0.25 and -2.0 are exact in float, so they survive the change to double and can be
    // compared as equal.
    EXPECT_DOUBLE_EQ ((double) properties[StateKeys::ht_pitch], 1.5);
    EXPECT_DOUBLE_EQ ((double) properties[StateKeys::ht_roll], 0.25);
    // The yaw is the second value the tracker learnt, but the last one stored.
    EXPECT_DOUBLE_EQ ((double) properties[StateKeys::ht_yaw], -2.0);

    ASSERT_EQ (h.shownAlerts().size(), alertsBefore + 1);
    EXPECT_EQ (h.alerts.back().title, localise ("WARN_HT_CALIBRATION_SUCCESS_TITLE"));

    // Kept playing past tick 21: no second run; stopping then is no interruption.
    h.tick (5);
    EXPECT_EQ (fake->startCalibrationCalls.load(), 1);
    playTestSound (h, false);
    EXPECT_EQ (h.shownAlerts().size(), alertsBefore + 1);

    h.answer (h.alerts.size() - 1, 0);
    EXPECT_EQ ((int) h.state[StateKeys::ViewState], 4);

    // Another camera starts from no calibration; coming back to the first applies its own.
    h.state.setProperty (StateKeys::HTCameraName, "Cam B", nullptr);
    h.state.setProperty (StateKeys::HTCameraIndex, 1, nullptr);
    expectCalibration (trackerCalibration(), 0.0f, 0.0f, 0.0f);
    h.state.setProperty (StateKeys::HTCameraName, "Cam A", nullptr);
    juce::ValueTree root (h.state);
    // The index stays at 1 and only the name goes back to "Cam A", so the calibration is found by
    // name. Calling the listener by hand makes the manager apply it again.
    h.manager->valueTreePropertyChanged (root, StateKeys::DoHeadTracking);
    expectCalibration (trackerCalibration(), 1.5f, -2.0f, 0.25f);

    // No camera: a zero calibration is sent, and every camera's stored one stays.
    h.state.setProperty (StateKeys::HTCameraIndex, -1, nullptr);
    expectCalibration (trackerCalibration(), 0.0f, 0.0f, 0.0f);
    ASSERT_NE (h.user().getProperty (StateKeys::ht_camera_calibration_array).getArray(), nullptr);
    // Still one entry: visiting "Cam B" without calibrating it has stored nothing.
    EXPECT_EQ (h.user().getProperty (StateKeys::ht_camera_calibration_array).getArray()->size(), 1);
}

// Each case starts from a saved calibration, breaks the run at a different point and then goes
// through the same checks. Whatever the ending, the tracker, the store and the stretch setting
// must be as they were before.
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
        // The last two numbers are the expected start and stop calls. They are 0 and 0 until the
        // first pause has ended, since the tracker is not told to start before that.
        const char* what;
        Ending ending;
        bool interruptedMessage, noFaceAlert;
        int starts, stops;
    };
    const Case cases[] = {
        { "sound stopped after 10 ticks", Ending::stopBeforeTick15, true, false, 0, 0 },
        { "sound stopped in the pause before calibrating", Ending::stopDuringThePause, true, false, 0, 0 },
        { "sound stopped while calibrating", Ending::stopWhileCalibrating, true, false, 1, 1 },
        { "no face while calibrating", Ending::noFaceSeen, false, true, 1, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The fake's state lives in the library and outlasts the harness, so its counters must go
        // back to zero for each case.
        fake->reset();
        // The fake overwrites its calibration with these nines when a run stops. The later check
        // for 0.5, 0.1, 0.2 therefore passes only if the manager sends the saved values again.
        fake->learnt = { 9.0f, 9.0f, 9.0f };
        ManagerHarness h;
        h.trackWith (0);
        saveCameraCalibration (h.state, 0.5f, 0.2f, 0.1f);
        h.start();
        // Saved as pitch 0.5, roll 0.2, yaw 0.1; the tracker receives pitch, yaw, roll, hence 0.5,
        // 0.1, 0.2.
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
            // Stops with the pause still pending, so the delayed start is waiting when the sound
            // goes off.
            h.tick (15);
        }
        else
        {
            h.tick (15);
            h.endPauses();

            if (c.ending == Ending::noFaceSeen)
            {
                // Set once calibration is running; five more ticks then reach tick 20, and ending
                // the second pause brings the result.
                fake->noFace = true;
                h.tick (5);
                h.endPauses();
            }
            else
            {
                // Tick 17, in the middle of the run, so the stop must also end the calibration in
                // the tracker.
                h.tick (2);
            }
        }

        // A run without a face ends by itself at tick 20, so the sound is not stopped for it.
        if (c.ending != Ending::noFaceSeen)
            playTestSound (h, false);

        h.endPauses(); // a pause cancelled by the stop must not start anything

        EXPECT_EQ (fake->startCalibrationCalls.load(), c.starts);
        EXPECT_EQ (fake->stopCalibrationCalls.load(), c.stops);
        expectCalibration (trackerCalibration(), 0.5f, 0.1f, 0.2f);
        EXPECT_TRUE ((bool) h.state[StateKeys::EnableScalingFactor]) << "the user's stretch comes back";
        // The store must still hold the earlier values: a failed run may not replace them.
        EXPECT_EQ (loadCameraCalibration (h.state), (CameraCalibration { 0.5f, 0.2f, 0.1f }));

        const auto& alerts = h.shownAlerts();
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

// Entries belong to the current user and are matched by the camera's exact name, and a lookup that
// finds nothing gives a default calibration.
TEST (CameraCalibrationStore, PerUserAndCameraByExactName)
{
    juce::ValueTree state (StateKeys::root);

    // Without a user nothing is stored.
    state.setProperty (StateKeys::HTCameraName, "Cam A", nullptr);
    saveCameraCalibration (state, 1.0f, 2.0f, 3.0f);
    EXPECT_EQ (loadCameraCalibration (state), CameraCalibration {});

    juce::Array<juce::var> users;
    users.add (juce::var (new juce::DynamicObject()));
    state.setProperty (StateKeys::UserArray, users, nullptr);
    state.setProperty (StateKeys::CurrentUser, 0, nullptr);
    // The object is shared by reference count, so this reference sees what later saves add to the
    // user.
    auto& user = *state[StateKeys::UserArray][0].getDynamicObject();

    saveCameraCalibration (state, 1.0f, 2.0f, 3.0f);
    // Differs from "Cam A" only in case and must get an entry of its own.
    state.setProperty (StateKeys::HTCameraName, "cam a", nullptr);
    saveCameraCalibration (state, 4.0f, 5.0f, 6.0f);
    state.setProperty (StateKeys::HTCameraName, "Cam A", nullptr);
    saveCameraCalibration (state, 7.0f, 8.0f, 9.0f); // updates the first entry in place

    // Three saves but two entries, because the third found "Cam A" already there.
    ASSERT_EQ (user.getProperty (StateKeys::ht_camera_calibration_array).getArray()->size(), 2);
    EXPECT_EQ (loadCameraCalibration (state), (CameraCalibration { 7.0f, 8.0f, 9.0f }));
    state.setProperty (StateKeys::HTCameraName, "cam a", nullptr);
    // Updating "Cam A" has not touched its neighbour.
    EXPECT_EQ (loadCameraCalibration (state), (CameraCalibration { 4.0f, 5.0f, 6.0f }));
    state.setProperty (StateKeys::HTCameraName, "Cam C", nullptr);
    EXPECT_EQ (loadCameraCalibration (state), CameraCalibration {});

    // An empty camera name stores nothing.
    state.setProperty (StateKeys::HTCameraName, juce::String(), nullptr);
    saveCameraCalibration (state, 1.0f, 1.0f, 1.0f);
    EXPECT_EQ (user.getProperty (StateKeys::ht_camera_calibration_array).getArray()->size(), 2);
}

} // namespace ambiro::test
