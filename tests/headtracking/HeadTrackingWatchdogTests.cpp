// The manager's one-second watchdog, tick by tick: the field stretch, the
// bad-calibration alert, the frame stream and the no-face notice.

#include "tests/headtracking/ManagerTestFixture.h"

namespace ambiro::test
{

struct StretchCase
{
    int gameMode;
    double aspect;
    bool enabled;
    double scale;
    float factor;
};

TEST_F (ManagerTest, FieldStretchTable)
{
    // With mode 0 the ratios 1, 1.5 and 2 have factors of their own; a ratio or mode without one
    // keeps the ratio itself, so 2.5 gives 2.5 and mode 7 at ratio 1 gives 1. The scale then
    // multiplies: 2.4 x 0.5 = 1.2. Switched off, the factor is 0.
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

    // One manager serves all the rows, so each row sets all four properties and inherits nothing
    // from the row before.
    ManagerHarness h;
    h.start();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.gameMode) + " / " + juce::String (c.aspect) + " / " + juce::String (c.scale));
        h.state.setProperty (StateKeys::GameMode, c.gameMode, nullptr);
        h.state.setProperty (StateKeys::AspectRatioFactor, c.aspect, nullptr);
        h.state.setProperty (StateKeys::ScalingFactor, c.scale, nullptr);
        h.state.setProperty (StateKeys::EnableScalingFactor, c.enabled, nullptr);
        juce::ValueTree root (h.state);
        // Called directly because setProperty stays silent when the value is unchanged, and most
        // rows keep the same scale. The copied tree refers to the same data as h.state.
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
    // The yaw is held at 12. Ratio 1 in mode 0 stretches the field by 1.5, so the limit is 15 and
    // 12 is within it. Ratio -1 gives a stretch of 1, so the limit stays 10 and 12 is beyond it.
    // The last two rows are beyond it as well, but are silenced.
    const Case cases[] = {
        { "mean 12 within 1.5 x 10", 1.0, false, true, false },
        { "mean 12 beyond 10", -1.0, false, true, true },
        { "the user said don't remind", -1.0, true, true, false },
        { "the virtual device is silent", -1.0, false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The library's state is shared by the cases, so it is reset before the next manager
        // starts.
        fake->reset();
        fake->yaw = 12.0f;
        ManagerHarness h;
        h.state.setProperty (StateKeys::AspectRatioFactor, c.aspect, nullptr);
        h.state.setProperty (StateKeys::TEMP_VACHasAudio, c.virtualDeviceSounds, nullptr);

        if (c.dontRemind)
            h.user().setProperty (StateKeys::disable_bad_ht_calibration_alert, true);

        h.trackWith (0);
        h.start();
        // One tick short of the 180 seconds. The harness sends a picture every fifth tick
        // meanwhile, so the stream stays alive and tracking is not switched off.
        h.tick (179);
        h.shownAlerts();
        // Alerts from before the deciding tick are counted out, so only the one from second 180
        // can make the difference.
        const auto before = h.alerts.size();
        h.tick (1);
        EXPECT_EQ (h.shownAlerts().size() - before, c.alert ? 1u : 0u);
        EXPECT_TRUE (h.manager->isTrackingActive());

        if (! c.alert)
            continue;

        // This reference is used up before the next tick, since a new alert may move the vector's
        // contents.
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
        // After the answer the three minutes count anew, so the second alert needs another full
        // 180 ticks.
        h.tick (180);
        ASSERT_EQ (h.shownAlerts().size() - before, 2u);
        h.answer (h.alerts.size() - 1, 0);
        EXPECT_TRUE ((bool) h.user().getProperty (StateKeys::disable_bad_ht_calibration_alert));
        // More than two further spans of 180 seconds, so a reminder that was merely postponed
        // would show up.
        h.tick (400);
        EXPECT_EQ (h.shownAlerts().size() - before, 2u);
    }
}

//==============================================================================
TEST_F (ManagerTest, WatchdogTable)
{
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
        // Keeps tick() from sending pictures, so the only one a case gets is the one delivered
        // below.
        h.feedFrames = false;
        h.trackWith (0);

        // Only the index is cleared: the name stays "Cam A" and the switch stays on, a camera that
        // is wanted but not there.
        if (c.feed == Feed::noCamera)
            h.state.setProperty (StateKeys::HTCameraIndex, -1, nullptr);

        h.start();
        ASSERT_TRUE (h.manager->isTrackingActive());

        // Delivered before the first tick, while the clock still stands at the start, so the
        // seconds count the same as for a case without a picture.
        if (c.feed == Feed::oneFrameThenNothing)
            h.getListenedCamera()->deliver (makeFrame (8, 6));

        // Seconds after the last picture (or the switch): valid up to 5, invalid at 6, off at 12.
        // Without a camera (none chosen, or it was unplugged) nothing fails: the
        // switch stays as it is and the camera is taken when it comes back.
        const auto waitsForCamera = c.feed == Feed::noCamera;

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
    // Six seconds without a picture make the stream invalid but are short of the twelve that
    // switch tracking off, so the manager still listens to the camera and can notice the next
    // picture.
    h.tick (6);
    ASSERT_FALSE ((bool) h.state[StateKeys::TEMP_HTImageStreamValid]);

    h.getListenedCamera()->deliver (makeFrame (8, 6));
    h.tick();
    EXPECT_TRUE ((bool) h.state[StateKeys::TEMP_HTImageStreamValid]);
    EXPECT_TRUE ((bool) h.state[StateKeys::DoHeadTracking]);

    // A camera whose stream cannot start shows an invalid stream at once.
    h.state.setProperty (StateKeys::DoHeadTracking, false, nullptr);
    // Set to false beforehand because only a change is reported: from true, the first of the two
    // expected values would never reach the watcher.
    h.state.setProperty (StateKeys::TEMP_HTImageStreamValid, false, nullptr);
    // Applies to the source opened last, so the test relies on switching on to resume that source;
    // a newly opened one would not fail.
    h.cameras->opened.back()->resumeFails = true;
    std::vector<bool> seen;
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
    // The tree keeps a plain pointer to the listener, and watch is destroyed before h, whose
    // manager may still change the state while it shuts down.
    h.state.removeListener (&watch);
    // Switching on first assumes a valid stream, then the failed resume() takes that back within
    // the same call, without a tick.
    EXPECT_EQ (seen, (std::vector<bool> { true, false }));
}

//==============================================================================
TEST_F (ManagerTest, NoFaceNoticeTable)
{
    struct Case
    {
        const char* what;
        juce::var bypass;
        bool muted;
        bool popUp, ribbon;
    };
    const Case cases[] = {
        { "a user who never showed a face", juce::var(), false, true, false },
        { "a user seen before", true, false, false, true },
        { "a user seen before, virtual device muted", true, true, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        fake->reset();
        fake->noFace = true;
        ManagerHarness h;
        h.muted = c.muted;

        // A void value stands for a user record without the property, so nothing is written in
        // that case.
        if (! c.bypass.isVoid())
            h.user().setProperty (StateKeys::bypass_no_face_popup, c.bypass);

        h.trackWith (0);
        h.start();
        h.shownAlerts();
        const auto before = h.alerts.size();

        // The notice is due at the twentieth second without a face: nothing after 19 ticks, then
        // the pop-up, the ribbon or neither after one more.
        h.tick (19);
        EXPECT_EQ (h.shownAlerts().size(), before);
        h.tick (1);
        EXPECT_EQ (h.shownAlerts().size() - before, c.popUp ? 1u : 0u);
        EXPECT_EQ ((bool) h.state[StateKeys::TEMP_internalRibbonShow], c.ribbon);
        // The first case started without this mark, so the notice itself has set it; such a user
        // is then treated like one seen before.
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
        // A single tick is enough, as it polls the yaw before it runs the watchdog. In the cases
        // without a ribbon both values were false already.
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
    // Set after start-up, with tracking already running, so the view is the only thing that holds
    // the notice back.
    h.state.setProperty (StateKeys::ViewState, 12, nullptr);
    h.shownAlerts();
    const auto before = h.alerts.size();
    // Ten ticks more than the notice needs on an ordinary view.
    h.tick (30);
    EXPECT_EQ (h.shownAlerts().size(), before);
    EXPECT_FALSE ((bool) h.state[StateKeys::TEMP_internalRibbonShow]);
}

} // namespace ambiro::test
