// The home screen's controller: listening modes, the spatial-audio switch,
// head tracking, the personalisation day counter, the virtual device's
// enabling and the wheel's levels.

#include "core/Commands.h"
#include "core/ViewId.h"
#include "tests/ui/home/HomeFixture.h"

namespace ambiro
{
namespace
{
namespace K = StateKeys;
using test::HomeScreen;

// A click moves the old mode into GameModeSonar and the new one into GameMode and the user's
// record. Clicking the mode already in use still does this, so 2 -> 2 leaves 2 in both keys.
TEST_F (HomeScreen, ModeClicksWriteTheModeAndHandThePreviousOneToGameModeSonar)
{
    struct Case
    {
        int before, clicked;
    };

    for (const auto c : { Case { 2, 0 }, Case { 0, 1 }, Case { 1, 2 }, Case { 2, 2 } })
    {
        SCOPED_TRACE (juce::String (c.before) + " -> " + juce::String (c.clicked));
        // All three keys must be true for all three buttons to be enabled. A disabled JUCE button
        // ignores triggerClick(), and the case would then fail for the wrong reason.
        tree.setProperty (K::DoConvolution, true, nullptr);
        tree.setProperty (K::TEMP_HRTFhasCFIR, true, nullptr);
        tree.setProperty (K::TEMP_HRTFhasNFIR, true, nullptr);
        tree.setProperty (K::GameMode, c.before, nullptr);
        auto& home = show();

        // A real click: the buttons act on mouse down.
        home.getModeButton (c.clicked).triggerClick();
        test::pumpMessages (30);

        // Writing GameModeSonar from outside changes GameMode, as the next test shows, so the
        // click's own write must not bounce back. After 2 -> 0 the Sonar key holds 2, yet GameMode
        // has to stay 0.
        EXPECT_EQ ((int) tree[K::GameMode], c.clicked);
        EXPECT_EQ ((int) tree[K::GameModeSonar], c.before);
        EXPECT_EQ ((int) user()->getProperty (K::game_mode), c.clicked);

        for (int m = 0; m < 3; ++m)
            EXPECT_EQ (home.getModeButton (m).getToggleState(), m == c.clicked) << m;
    }
}

TEST_F (HomeScreen, GameModeSonarShowsAModeWithoutTouchingTheUserRecord)
{
    auto& home = show();

    tree.setProperty (K::GameModeSonar, 1, nullptr);
    EXPECT_EQ ((int) tree[K::GameMode], 1);
    EXPECT_TRUE (home.modeCloseCombatButton.getToggleState());
    // The record still holds the 2 that makeUser() gave it. A mode shown through GameModeSonar is
    // not the user's own choice, so it isn't saved as one.
    EXPECT_EQ ((int) user()->getProperty (K::game_mode), 2);

    // No mode: nothing toggles, the mode stays.
    tree.setProperty (K::GameModeSonar, 7, nullptr);
    // The modes run from 0 to 2, so 7 is ignored, and mode 1 from the step before stays both in
    // the key and on the buttons.
    EXPECT_EQ ((int) tree[K::GameMode], 1);
    EXPECT_TRUE (home.modeCloseCombatButton.getToggleState());
}

TEST_F (HomeScreen, ModeButtonsFollowSpatialAudioAndTheHrtfsFilterSets)
{
    struct Case
    {
        bool active, extra, near;
        bool ambiro, closeCombat, awaken;
    };

    // With spatial audio off no button is enabled, whatever the filter sets. With it on, Awaken
    // needs nothing more, Ambiro needs the first filter key and Close Combat the second. In {
    // true, true, false } that leaves Ambiro and Awaken.
    const Case cases[] = {
        { false, true, true, false, false, false }, { true, false, false, false, false, true },
        { true, true, false, true, false, true },   { true, false, true, false, true, true },
        { true, true, true, true, true, true },
    };

    auto& home = show();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.active) + juce::String ((int) c.extra) + juce::String ((int) c.near));
        tree.setProperty (K::TEMP_HRTFhasCFIR, c.extra, nullptr);
        tree.setProperty (K::TEMP_HRTFhasNFIR, c.near, nullptr);
        tree.setProperty (K::DoConvolution, c.active, nullptr);
        // From the third case on DoConvolution keeps its value, so setting it again notifies
        // nobody. The direct call makes the buttons read the changed filter keys in any case.
        home.updateModeButtons();

        const std::pair<juce::Button*, bool> expected[] = { { &home.modeAmbiroButton, c.ambiro },
                                                            { &home.modeCloseCombatButton, c.closeCombat },
                                                            { &home.modeAwakenButton, c.awaken } };

        for (const auto& [button, enabled] : expected)
        {
            EXPECT_EQ (button->isEnabled(), enabled) << button->getName();
            // The tolerance covers JUCE's 256 alpha steps: 0.15 is stored as 38/255, about 0.149.
            EXPECT_NEAR (button->getAlpha(), enabled ? 1.0f : 0.15f, 0.005f) << button->getName();

            if (! c.active)
                EXPECT_EQ (button->getTooltip(), home.modeButtonHint);
        }

        // The wheel dims with spatial audio alone; the filter sets have no say in it.
        EXPECT_NEAR (home.directionWheel.getAlpha(), c.active ? 1.0f : 0.33f, 0.005f);
    }

    // The last case left all three keys true, so the plain tooltip is due. Taking the filter set
    // away then swaps it for the one that says why the button is disabled.
    EXPECT_EQ (home.modeAmbiroButton.getTooltip(), localise ("HV_MODE_AMBIRO_BUTTON_TOOLTIP"));
    tree.setProperty (K::TEMP_HRTFhasCFIR, false, nullptr);
    home.updateModeButtons();
    EXPECT_EQ (home.modeAmbiroButton.getTooltip(), localise ("HV_MODE_AMBIRO_BUTTON_NOT_DETECTED_TOOLTIP"));
}

TEST_F (HomeScreen, SpatialAudioSwitchAsksTheCommandAndFollowsTheKey)
{
    tree.setProperty (K::DoConvolution, false, nullptr);
    auto& home = show();

    home.activateButton.triggerClick();
    test::pumpMessages (30);

    // The command sets the key to the switch's state; the switch only writes the user's wish.
    EXPECT_EQ (commands, juce::Array<int> { CommandIds::EnableAmbiro });
    // The fixture only records commands, so the tree's key stays as it was while the user's record
    // already holds the wish. This shows that the switch itself doesn't write the key.
    EXPECT_TRUE ((bool) user()->getProperty (K::do_convolution));
    EXPECT_FALSE ((bool) tree[K::DoConvolution]);

    // A second click asks for off, even if the key never followed the first.
    home.activateButton.triggerClick();
    test::pumpMessages (30);
    // The list is not cleared between the clicks, so index 1 is the second command. Had the switch
    // taken its direction from the key, which is still false, it would have asked for "enable"
    // again.
    EXPECT_EQ (commands[1], (int) CommandIds::DisableAmbiro);
    EXPECT_FALSE ((bool) user()->getProperty (K::do_convolution));

    // The key decides what the switch shows.
    user()->setProperty (K::do_head_tracking, true);
    tree.setProperty (K::DoConvolution, true, nullptr);
    EXPECT_TRUE (home.activateButton.getToggleState());
    // Turning spatial audio on brings head tracking back from the user's saved wish. Turning it
    // off clears the tree's key as well, as checked below.
    EXPECT_TRUE ((bool) tree[K::DoHeadTracking]);
    tree.setProperty (K::DoConvolution, false, nullptr);
    EXPECT_FALSE (home.activateButton.getToggleState());
    EXPECT_FALSE ((bool) tree[K::DoHeadTracking]);
    // The headset's name is shown only while spatial audio is on, so the label empties with the
    // key.
    EXPECT_TRUE (home.currentHeadsetLabel.getText().isEmpty());
}

TEST_F (HomeScreen, SpatialAudioStaysOffWhileTheUsersHrtfCannotBeFetched)
{
    tree.setProperty (K::DoConvolution, true, nullptr);
    auto& home = show();
    user()->setProperty (K::do_convolution, true);

    // Status 5: the HRTF must be fetched again and the allowance is used up.
    tree.setProperty (K::TEMP_CurrentUserStatus, 5, nullptr);
    // The status turns the tree's key off but keeps the wish in the user's record, so what the
    // user asked for is not lost.
    EXPECT_FALSE ((bool) tree[K::DoConvolution]);
    EXPECT_TRUE ((bool) user()->getProperty (K::do_convolution)) << "the tree only";

    home.activateButton.triggerClick();
    test::pumpMessages (30);
    EXPECT_FALSE (home.activateButton.getToggleState());
    // Exactly one command is expected: the click raises the alert in place of EnableAmbiro, and
    // the switch falls back to off.
    EXPECT_EQ (commands, juce::Array<int> { CommandIds::AlertNeedPullAndPullsExhausted });
}

TEST_F (HomeScreen, HeadTrackingSwitchTakesTheFirstMatchingRule)
{
    enum class Outcome
    {
        settingsPage,
        dependencyAlert,
        toggled,
        off
    };

    struct Case
    {
        int camera;
        bool stream, dependencies, active;
        const char* cameraName;
        Outcome outcome;
    };

    // Each row but the fourth breaks just one condition, so its outcome can be put down to that
    // one. A missing camera and a dead stream lead to the settings page and missing dependencies
    // to an alert; a virtual camera, or spatial audio being off, simply leaves the switch off.
    const Case cases[] = {
        { -1, true, true, true, "Desk Cam", Outcome::settingsPage },
        { 0, false, true, true, "Desk Cam", Outcome::settingsPage },
        { 0, true, false, true, "Desk Cam", Outcome::dependencyAlert },
        { 0, true, true, true, "Desk Cam", Outcome::toggled },
        { 0, true, true, true, "OBS VIRTUAL Camera", Outcome::off },
        { 0, true, true, false, "Desk Cam", Outcome::off },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.camera) + " " + c.cameraName);
        // The first two cases move ViewState to the settings page, so it is set back here along
        // with the other keys. Otherwise a later case would start on the wrong page.
        tree.setProperty (K::ViewState, homeView, nullptr);
        tree.setProperty (K::HTCameraIndex, c.camera, nullptr);
        tree.setProperty (K::HTCameraName, c.cameraName, nullptr);
        tree.setProperty (K::TEMP_HTImageStreamValid, c.stream, nullptr);
        tree.setProperty (K::TEMP_HasHTDependencies, c.dependencies, nullptr);
        tree.setProperty (K::DoConvolution, c.active, nullptr);
        tree.setProperty (K::DoHeadTracking, false, nullptr);
        user()->setProperty (K::do_head_tracking, false);
        commands.clear();
        auto& home = show();

        home.headTrackingButton.triggerClick();
        test::pumpMessages (40);

        // Each outcome is checked against all the effects, so a case also fails if it does
        // something extra, such as toggling the key after showing the alert.
        EXPECT_EQ ((int) tree[K::ViewState], c.outcome == Outcome::settingsPage ? settingsHeadTrackingView : homeView);
        EXPECT_EQ (commands.contains (CommandIds::AlertNoHTDependencies), c.outcome == Outcome::dependencyAlert);
        EXPECT_EQ ((bool) tree[K::DoHeadTracking], c.outcome == Outcome::toggled);
        EXPECT_EQ ((bool) user()->getProperty (K::do_head_tracking), c.outcome == Outcome::toggled);
        EXPECT_EQ (home.headTrackingButton.getToggleState(), c.outcome == Outcome::toggled);
        EXPECT_EQ (home.headTrackingStatusLabel.getText(),
                   localise (c.outcome == Outcome::toggled ? "HV_HEAD_TRACKING_STATUS_LABEL_ACTIVE"
                                                           : "HV_HEAD_TRACKING_STATUS_LABEL_INACTIVE"));
    }
}

TEST_F (HomeScreen, GenericHrtfDayCounterCountsAcrossTheYearAndNeverGoesDown)
{
    struct Case
    {
        int stamp, counter, today, expected;
    };

    // The counter is the number of days since the stamp in a year of 365: for stamp 360 and day 5
    // that is 5 - 360 + 365 = 10. A lower result doesn't replace a higher counter: 103 - 100 = 3
    // leaves 9. A stamp or a counter of -1 leaves the counter as it is.
    const Case cases[] = {
        { 360, 0, 5, 10 },  // across new year
        { 10, 0, 5, 360 },  // a day short of a year
        { 100, 0, 100, 0 }, // today
        { 100, 9, 103, 9 }, // never down
        { -1, 0, 50, 0 },   // no stamp
        { 20, -1, 50, -1 }, // switched off
    };

    tree.setProperty (K::UsingGenericHRTF, true, nullptr);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.stamp) + " " + juce::String (c.counter) + " " + juce::String (c.today));
        user()->setProperty (K::generic_hrtf_day_stamp, c.stamp);
        user()->setProperty (K::generic_hrtf_day_counter, c.counter);
        // The service reads this member when it is called, so it has to be set before show(),
        // which brings the counter up to date.
        today = c.today;
        show();

        EXPECT_EQ ((int) user()->getProperty (K::generic_hrtf_day_counter), c.expected);
    }
}

TEST_F (HomeScreen, VirtualDeviceIsEnabledOnceWhenShownWithTheEngineSetUp)
{
    tree.setProperty (K::TEMP_AudioComponentIsSetUp, true, nullptr);
    // The view is built by hand because show() would also make it visible, and the point here is
    // the time before that.
    view = std::make_unique<QuenorHomeView> (tree, makeServices());
    EXPECT_FALSE (tree.hasProperty (K::TEMP_ShouldEnableVAC)) << "not while hidden";

    view->setVisible (true);
    EXPECT_TRUE ((bool) tree[K::TEMP_ShouldEnableVAC]);

    // Shown again after a failure was reported: the screen does not ask twice.
    tree.setProperty (K::TEMP_ShouldEnableVAC, false, nullptr);
    view->setVisible (false);
    view->setVisible (true);
    // The key is already true, so it goes to false first to make the next write a real change.
    // Both triggers, showing the screen and the engine's set-up, have then been tried again.
    tree.setProperty (K::TEMP_AudioComponentIsSetUp, false, nullptr);
    tree.setProperty (K::TEMP_AudioComponentIsSetUp, true, nullptr);
    EXPECT_FALSE ((bool) tree[K::TEMP_ShouldEnableVAC]);
}

TEST_F (HomeScreen, EngineSetUpAfterTheScreenShowsEnablesTheVirtualDevice)
{
    auto& home = show();
    EXPECT_FALSE (home.hasEnabledVirtualDevice());

    tree.setProperty (K::TEMP_AudioComponentIsSetUp, true, nullptr);
    // The other order of events: the screen is visible first, and the key's change alone has to
    // start the enabling, before setProperty() returns.
    EXPECT_TRUE ((bool) tree[K::TEMP_ShouldEnableVAC]);
}

TEST_F (HomeScreen, ChannelLevelsLightTheWheelOnlyWhileSpatialAudioPlays)
{
    tree.setProperty (K::DoConvolution, true, nullptr);
    auto& home = show();
    // One float for each of eight channels, 32 bytes in all. The values differ so that a mixed-up
    // channel shows.
    const float levels[8] { 0.8f, 0.1f, 0.2f, 0.0f, 0.3f, 0.4f, 0.5f, 0.6f };
    const auto publish = [&]
    {
        // The engine publishes every few milliseconds; the tree only tells of a change.
        tree.removeProperty (K::TEMP_ChannelLevels, nullptr);
        // Without the removal above, the muted case would write the same bytes again, no listener
        // would hear of it, and the wheel would keep its old levels.
        tree.setProperty (K::TEMP_ChannelLevels, juce::MemoryBlock (levels, sizeof (levels)), nullptr);
    };

    publish();
    EXPECT_FLOAT_EQ (home.directionWheel.getLevels()[0], 0.8f);
    EXPECT_FLOAT_EQ (home.directionWheel.getLevels()[2], 0.2f);

    // A muted virtual device, or spatial audio off: the wheel goes dark.
    virtualDevice.muted = true;
    publish();
    // Muting in the fake endpoint sends no notification here; the mute state is asked for when the
    // next levels arrive.
    EXPECT_FLOAT_EQ (home.directionWheel.getLevels()[0], 0.0f);

    virtualDevice.muted = false;
    tree.setProperty (K::DoConvolution, false, nullptr);
    publish();
    EXPECT_FLOAT_EQ (home.directionWheel.getLevels()[0], 0.0f);

    // A block of the wrong size is no levels.
    tree.setProperty (K::DoConvolution, true, nullptr);
    publish();
    // The wheel has to be lit again first, or the last check would pass just because it was still
    // dark from the step before.
    ASSERT_GT (home.directionWheel.getLevels()[0], 0.0f);
    // Three floats are 12 bytes, not the 32 of a full set. The whole block is dropped, rather than
    // lighting the first three channels.
    tree.setProperty (K::TEMP_ChannelLevels, juce::MemoryBlock (levels, 3 * sizeof (float)), nullptr);
    EXPECT_FLOAT_EQ (home.directionWheel.getLevels()[0], 0.0f);
}

TEST_F (HomeScreen, CommandsOfTheSmallControlsAndTheSettingsButton)
{
    auto& home = show();

    const std::pair<juce::Button*, int> buttons[] = {
        { &home.testSoundButton, CommandIds::PlayTestSound },
        { &home.toggleHPEQButton, CommandIds::ToggleHeadphoneEQ },
        { &home.limiterButton, CommandIds::ToggleLimiter },
        { &home.lfeButton, CommandIds::ToggleLFE },
    };

    for (const auto& [button, command] : buttons)
    {
        // Clearing before each click lets the check demand exactly one command, so a button that
        // also sets off another one fails.
        commands.clear();
        button->triggerClick();
        test::pumpMessages (20);
        EXPECT_EQ (commands, juce::Array<int> { command }) << button->getName();
    }

    home.settingsTextButton.triggerClick();
    test::pumpMessages (20);
    // These two buttons change the view by writing ViewState, so the tree is checked and not the
    // list of commands.
    EXPECT_EQ ((int) tree[K::ViewState], settingsGeneralView);

    home.personalizeButton.triggerClick();
    test::pumpMessages (20);
    EXPECT_EQ ((int) tree[K::ViewState], ftuiQrView);
}

TEST_F (HomeScreen, UpdateMessagesShowTheAlertDotUnlessAnUpdateIsUnderWay)
{
    auto& home = show();
    EXPECT_FALSE (home.alertButton.isVisible());

    tree.setProperty (K::AmbiroUpdateMessage, "2.1 is out", nullptr);
    EXPECT_TRUE (home.alertButton.isVisible());
    // An update under way hides the dot for Ambiro's own message only. The driver's message brings
    // the dot back while that update is still in progress.
    tree.setProperty (K::TEMP_ambiroUpdateInProgress, true, nullptr);
    EXPECT_FALSE (home.alertButton.isVisible());
    tree.setProperty (K::DriverUpdateMessage, "new driver", nullptr);
    EXPECT_TRUE (home.alertButton.isVisible());
}

} // namespace
} // namespace ambiro
