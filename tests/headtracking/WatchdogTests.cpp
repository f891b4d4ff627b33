// The watchdog on its own, over fake owner actions: the order of its steps,
// the pauses of the calibration sequence and the ticks that wait for them.

#include "headtracking/HeadTrackingWatchdog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace ambiro::test
{
namespace
{
struct FakeActions final : HeadTrackingWatchdog::Actions
{
    bool isTrackingOn() const override { return tracking; }
    bool isShutDown() const override { return shutDown; }
    bool isCameraChosen() const override { return true; }
    bool isOnSetupScreen() const override { return false; }
    void checkFrameStream() override { calls.push_back ("frames"); }
    void faceSeen() override { calls.push_back ("face seen"); }
    bool announceMissingFace() override
    {
        calls.push_back ("no face");
        return true;
    }
    void beginCalibration() override { calls.push_back ("begin"); }
    void finishCalibration (bool faceWasSeen) override { calls.push_back (faceWasSeen ? "learnt" : "nothing learnt"); }
    void abandonCalibration() override { calls.push_back ("abandon"); }
    void calibrationInterrupted() override { calls.push_back ("interrupted"); }
    void yawStayedOff() override { calls.push_back ("yaw off"); }
    void callAfterDelay (int milliseconds, std::function<void()> work) override
    {
        pauseMs = milliseconds;
        delayed.push_back (std::move (work));
    }

    int count (const std::string& call) const { return (int) std::count (calls.begin(), calls.end(), call); }

    bool tracking = true, shutDown = false;
    int pauseMs = 0;
    std::vector<std::string> calls;
    std::vector<std::function<void()>> delayed;
};

struct Watched
{
    void ticks (int n)
    {
        for (int i = 0; i < n; ++i)
            watchdog.tick();
    }

    FakeActions actions;
    HeadTrackingWatchdog watchdog { actions };
};
} // namespace

TEST (HeadTrackingWatchdog, TheCalibrationPausesHoldTheTicksThatComeMeanwhile)
{
    Watched w;
    w.watchdog.noteOrientation (false, nullptr);
    w.watchdog.setCalibrationRequested (true);

    w.ticks (14);
    EXPECT_TRUE (w.actions.delayed.empty());

    // The fifteenth tick pauses before the tracker calibrates; two ticks wait.
    w.ticks (1);
    ASSERT_EQ (w.actions.delayed.size(), 1u);
    EXPECT_EQ (w.actions.pauseMs, 600);
    const auto framesBefore = w.actions.count ("frames");
    w.ticks (2);
    EXPECT_EQ (w.actions.count ("frames"), framesBefore) << "a tick during a pause waits for it";

    w.actions.delayed[0]();
    EXPECT_EQ (w.actions.count ("begin"), 1);
    EXPECT_TRUE (w.watchdog.isCalibrationRunning());
    EXPECT_EQ (w.actions.count ("frames"), framesBefore + 2) << "the ticks that waited run after the pause";

    // Six ticks of calibrating (three already counted), then the pause before finishing.
    w.watchdog.noteOrientation (false, nullptr);
    w.ticks (3);
    ASSERT_EQ (w.actions.delayed.size(), 2u);
    w.actions.delayed[1]();
    EXPECT_EQ (w.actions.count ("learnt"), 1);
    EXPECT_FALSE (w.watchdog.isCalibrationRunning());
}

TEST (HeadTrackingWatchdog, StoppingTheSoundAbandonsTheCalibrationAndDropsThePause)
{
    Watched w;
    w.watchdog.setCalibrationRequested (true);
    w.ticks (15);
    ASSERT_EQ (w.actions.delayed.size(), 1u);
    w.actions.delayed[0]();
    ASSERT_TRUE (w.watchdog.isCalibrationRunning());

    w.ticks (2);
    w.watchdog.setCalibrationRequested (false);
    EXPECT_EQ (w.actions.count ("abandon"), 1);
    EXPECT_EQ (w.actions.count ("interrupted"), 1);
    EXPECT_FALSE (w.watchdog.isCalibrationRunning());

    // Without a face seen, a finished sequence learns nothing; a dropped pause does nothing.
    w.watchdog.setCalibrationRequested (true);
    w.ticks (15);
    ASSERT_EQ (w.actions.delayed.size(), 2u);
    w.watchdog.cancelPause();
    w.actions.delayed[1]();
    EXPECT_EQ (w.actions.count ("begin"), 1);
}

TEST (HeadTrackingWatchdog, AMissingFaceIsAnnouncedAfterTwentyTicksAndTheYawOnlyWithAFace)
{
    Watched w;
    w.watchdog.noteOrientation (true, nullptr);
    w.ticks (19);
    EXPECT_EQ (w.actions.count ("no face"), 0);
    w.ticks (1);
    EXPECT_EQ (w.actions.count ("no face"), 1);

    // A face back: the notice goes; a mean yaw beyond the limit for three minutes is reported.
    const float yaw = 40.0f;
    w.watchdog.noteOrientation (false, &yaw);
    w.ticks (179);
    EXPECT_EQ (w.actions.count ("face seen"), 179);
    EXPECT_EQ (w.actions.count ("yaw off"), 0);
    w.ticks (1);
    EXPECT_EQ (w.actions.count ("yaw off"), 1);
}

} // namespace ambiro::test
