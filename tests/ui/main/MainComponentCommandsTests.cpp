// The interface commands of the main component, run on a real main window
// on the private X display: the command table, the toggles, the mode cycle,
// the Sonar window's moves and the alerts.
#include "core/Commands.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/ViewId.h"
#include "tests/support/TestEnvironment.h"
#include "ui/main/MainWindow.h"
#include "ui/toolkit/ViewBase.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

namespace ambiro
{
namespace
{
namespace K = StateKeys;

juce::Array<juce::AlertWindow*> openAlerts()
{
    juce::Array<juce::AlertWindow*> alerts;
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i));
            alert != nullptr && alert->isVisible())
            alerts.add (alert);

    return alerts;
}

/** Answers every open alert with the result and lets its callback run. */
void answerAlerts (int result)
{
    for (auto* alert : openAlerts())
        alert->exitModalState (result);

    test::pumpMessages (50);
}

struct MainCommands : ::testing::Test
{
    void SetUp() override
    {
        installLocalisationTable (UILanguages::english);
        state.setProperty (K::Visible, true, nullptr);
        state.setProperty (K::ViewState, homeView, nullptr);
        state.setProperty (K::PrevViewState, ftuiFinishView, nullptr);
    }

    void TearDown() override
    {
        // Alerts show one at a time: those still waiting open as each goes.
        for (int i = 0; i < 10 && ! openAlerts().isEmpty(); ++i)
            answerAlerts (0);

        window.reset();
        deleteCommandManager();
    }

    void open()
    {
        MainWindow::Services services;
        services.requestQuit = [] {};
        window = std::make_unique<MainWindow> ("Ambiro", state, std::move (services));
        test::pumpMessages (100);
    }

    /** Adds one user, the current one. */
    juce::DynamicObject& addUser()
    {
        auto* user = new juce::DynamicObject();
        user->setProperty (K::user_id, 7);
        juce::Array<juce::var> users;
        users.add (juce::var (user));
        state.setProperty (K::UserArray, users, nullptr);
        state.setProperty (K::CurrentUser, 0, nullptr);
        return *user;
    }

    bool run (juce::CommandID id)
    {
        return window->getMainComponent()->invoke (juce::ApplicationCommandTarget::InvocationInfo (id), false);
    }

    juce::ValueTree state { K::root };
    std::unique_ptr<MainWindow> window;
};
} // namespace

TEST_F (MainCommands, TableListsEveryCommandWithItsInfo)
{
    open();
    auto& content = *window->getMainComponent();

    juce::Array<juce::CommandID> ids;
    content.getAllCommands (ids);
    EXPECT_EQ (ids,
               (juce::Array<juce::CommandID> { 8, 9, 10, 11, 12, 17, 19, 20, 27, 30, 31, 32, 14, 35, 33, 34, 36 }));

    struct Expected
    {
        juce::CommandID id;
        const char* shortName;
        const char* description;
    };

    const Expected named[] = {
        { 8, "ToggleAmbiro", "Toggle to activate / deactivate Ambiro" },
        { 11, "ToggleSonar", "Toggle Sonar" },
        { 12, "ToggleSurround", "Cycle through surround config modes" },
        { 14, "IterateGameMode", "Toggle Mode" },
        { 17, "AlertNoNetwork", "" },
        { 32, "AlertNeedPullAndPullsExhausted", "" },
        { 36, "ExitFTUI", "Remove TEMP IDs from value tree, changeViewState to HomeView" },
    };

    for (const auto& e : named)
    {
        juce::ApplicationCommandInfo info (0);
        content.getCommandInfo (e.id, info);
        EXPECT_EQ (info.shortName, e.shortName);
        EXPECT_EQ (info.description, e.description);
    }

    for (const auto id : ids)
    {
        juce::ApplicationCommandInfo info (0);
        content.getCommandInfo (id, info);
        EXPECT_EQ (info.categoryName, id == CommandIds::AlertNoHTDependencies ? "HT" : "UI") << id;
        EXPECT_EQ (info.flags, 0) << id;
        EXPECT_TRUE (info.defaultKeypresses.isEmpty()) << id;
    }

    // The manager finds each of them through the chain; the application's own are not ours.
    for (const auto id : ids)
        EXPECT_NE (getCommandManager()->getCommandForID (id), nullptr) << id;

    for (const auto other : { 3, 16, 37, 99 })
        EXPECT_FALSE (run (other)) << other;
}

TEST_F (MainCommands, ActivationWaitsForAUserAndFollowsTheCommand)
{
    open();

    state.setProperty (K::DoConvolution, false, nullptr);
    EXPECT_TRUE (run (CommandIds::ToggleAmbiro));
    EXPECT_TRUE (run (CommandIds::EnableAmbiro));
    EXPECT_FALSE ((bool) state[K::DoConvolution]) << "no user yet: nothing is switched";

    auto& user = addUser();

    struct Step
    {
        juce::CommandID id;
        bool expected;
    };

    for (const auto& step : { Step { CommandIds::ToggleAmbiro, true }, Step { CommandIds::ToggleAmbiro, false },
                              Step { CommandIds::EnableAmbiro, true }, Step { CommandIds::EnableAmbiro, true },
                              Step { CommandIds::DisableAmbiro, false } })
    {
        EXPECT_TRUE (run (step.id));
        EXPECT_EQ ((bool) state[K::DoConvolution], step.expected) << step.id;
        EXPECT_EQ ((bool) user.getProperty (K::do_convolution), step.expected) << step.id;
    }
}

TEST_F (MainCommands, SurroundCyclesAndTurningDetectionOffIsSaidOnce)
{
    open();

    struct Case
    {
        int from, to;
    };

    state.setProperty (K::DetectAudioConfig, false, nullptr);

    for (const auto& c : { Case { 8, 2 }, Case { 2, 6 }, Case { 6, 8 }, Case { 4, 8 }, Case { 0, 8 } })
    {
        state.setProperty (K::SurroundType, c.from, nullptr);
        EXPECT_TRUE (run (CommandIds::ToggleSurround));
        EXPECT_EQ ((int) state[K::SurroundType], c.to) << c.from;
    }

    test::pumpMessages (50);
    EXPECT_TRUE (openAlerts().isEmpty()) << "detection was already off";

    state.setProperty (K::DetectAudioConfig, true, nullptr);
    state.setProperty (K::WarnDisableDetection, true, nullptr);
    run (CommandIds::ToggleSurround);
    test::pumpMessages (50);
    EXPECT_FALSE ((bool) state[K::DetectAudioConfig]);
    EXPECT_FALSE ((bool) state[K::WarnDisableDetection]);
    ASSERT_EQ (openAlerts().size(), 1);
    EXPECT_EQ (openAlerts()[0]->getName(), localise ("WARN_SETTINGS_DISABLE_DETECT_TITLE"));
    answerAlerts (0);

    state.setProperty (K::DetectAudioConfig, true, nullptr);
    run (CommandIds::ToggleSurround);
    test::pumpMessages (50);
    EXPECT_FALSE ((bool) state[K::DetectAudioConfig]);
    EXPECT_TRUE (openAlerts().isEmpty()) << "the warning is shown once";
}

TEST_F (MainCommands, ModeCycleSkipsModesTheHrtfLacks)
{
    open();
    auto& user = addUser();

    struct Case
    {
        int mode;
        bool cfir, nfir;
        int next;
    };

    // The cycle 1, 0, 2 over the modes the HRTF offers: 0 needs its extra
    // set, 1 its near-field set, 2 is always there.
    const Case cases[] = {
        { 1, true, true, 0 },   { 0, true, true, 2 },   { 2, true, true, 1 },
        { 1, false, true, 2 },  { 2, true, false, 0 },  { 0, false, true, 2 },
        { 2, false, false, 2 }, { 1, false, false, 2 }, { 5, true, true, 5 },
    };

    state.setProperty (K::DoConvolution, true, nullptr);

    for (const auto& c : cases)
    {
        state.setProperty (K::TEMP_HRTFhasCFIR, c.cfir, nullptr);
        state.setProperty (K::TEMP_HRTFhasNFIR, c.nfir, nullptr);
        state.setProperty (K::GameMode, c.mode, nullptr);
        state.setProperty (K::GameModeSonar, -1, nullptr);
        user.setProperty (K::game_mode, c.mode);

        EXPECT_TRUE (run (CommandIds::IterateGameMode));
        EXPECT_EQ ((int) state[K::GameMode], c.next) << c.mode << c.cfir << c.nfir;
        EXPECT_EQ ((int) user.getProperty (K::game_mode), c.next) << c.mode << c.cfir << c.nfir;
        EXPECT_EQ ((int) state[K::GameModeSonar], c.next == c.mode ? -1 : c.next) << "written only on a change";
    }

    // Rendering off: the mode stays.
    state.setProperty (K::DoConvolution, false, nullptr);
    state.setProperty (K::GameMode, 1, nullptr);
    EXPECT_TRUE (run (CommandIds::IterateGameMode));
    EXPECT_EQ ((int) state[K::GameMode], 1);
}

TEST_F (MainCommands, SonarToggleMovesTheWindowAndComesBackWhereItWas)
{
    state.setProperty (K::EnableSonar, true, nullptr);
    state.setProperty (K::UseDefaultSonarLocation, true, nullptr);
    state.setProperty (K::SonarWindowSize, 2, nullptr);
    auto& user = addUser();
    open();

    const auto mainBounds = window->getBounds();
    const auto area
        = juce::Desktop::getInstance().getDisplays().getDisplayForPoint (mainBounds.getPosition())->userArea;
    const int cx = area.getX() + area.getWidth() / 2;

    EXPECT_TRUE (run (CommandIds::ToggleSonar));
    EXPECT_EQ ((int) state[K::ViewState], sonarView);
    EXPECT_EQ ((int) state[K::PrevViewState], homeView);
    EXPECT_EQ ((int) state[K::MainWindowX], mainBounds.getX());
    EXPECT_EQ ((int) state[K::MainWindowY], mainBounds.getY());
    EXPECT_EQ (window->getPosition(), juce::Point<int> (cx - 122, area.getY() + 20));
    EXPECT_TRUE (window->isAlwaysOnTop());
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ ((int) state[K::EdgePanelTopX], cx - 125);
    EXPECT_EQ ((int) user.getProperty (K::edge_panel_top_x), cx - 125);
    EXPECT_EQ ((int) state[K::EdgePanelTopY], area.getY());
    EXPECT_FALSE ((bool) state[K::UseDefaultSonarLocation]);
    EXPECT_FALSE ((bool) user.getProperty (K::use_default_sonar_location));
    ASSERT_TRUE (test::pumpMessagesUntil ([this] { return window->isInSonarForm(); }, 3000));

    // The user moves it; leaving stores where it was and goes back.
    window->setTopLeftPosition (area.getX() + 40, area.getY() + 60);
    EXPECT_TRUE (run (CommandIds::ToggleSonar));
    EXPECT_EQ ((int) state[K::ViewState], homeView);
    EXPECT_EQ (window->getPosition(), mainBounds.getPosition());
    EXPECT_EQ (window->getBounds().getWidth(), 620);
    EXPECT_FALSE (window->isAlwaysOnTop());
    EXPECT_EQ ((int) state[K::SonarWindowX], area.getX() + 40);
    EXPECT_EQ ((int) user.getProperty (K::sonar_window_y), area.getY() + 60);
    ASSERT_TRUE (test::pumpMessagesUntil ([this] { return ! window->isInSonarForm(); }, 3000));

    // The next entry uses the position stored on leaving.
    EXPECT_TRUE (run (CommandIds::ToggleSonar));
    EXPECT_EQ (window->getPosition(), juce::Point<int> (area.getX() + 40, area.getY() + 60));
    EXPECT_TRUE (run (CommandIds::ToggleSonar));
    EXPECT_EQ ((int) state[K::ViewState], homeView);
}

TEST_F (MainCommands, SonarToggleDoesNothingOnTheFirstPagesOrWhenSonarIsOff)
{
    open();

    struct Case
    {
        bool enabled;
        int view;
    };

    for (const auto& c : { Case { true, ftuiWelcomeView }, Case { true, ftuiFinishView }, Case { false, homeView } })
    {
        state.setProperty (K::EnableSonar, c.enabled, nullptr);
        state.setProperty (K::ViewState, c.view, nullptr);
        const auto bounds = window->getBounds();
        EXPECT_TRUE (run (CommandIds::ToggleSonar));
        EXPECT_EQ ((int) state[K::ViewState], c.view);
        EXPECT_EQ (window->getBounds(), bounds);
        EXPECT_FALSE (state.hasProperty (K::MainWindowX));
    }
}

TEST_F (MainCommands, NeedPullAlertIsSingleUntilAnsweredAndOthersStack)
{
    open();

    EXPECT_TRUE (run (CommandIds::AlertNeedPullAndPullsExhausted));
    EXPECT_TRUE (run (CommandIds::AlertNeedPullAndPullsExhausted));
    test::pumpMessages (100);
    ASSERT_EQ (openAlerts().size(), 1);
    EXPECT_EQ (openAlerts()[0]->getName(), localise ("WARN_EXHAUSTED_LIMITS_TITLE"));

    answerAlerts (0);
    EXPECT_TRUE (openAlerts().isEmpty());
    run (CommandIds::AlertNeedPullAndPullsExhausted);
    test::pumpMessages (100);
    EXPECT_EQ (openAlerts().size(), 1) << "answered: the next one opens";
    answerAlerts (0);

    // The no-network alert is single too; the plain ones follow one another.
    run (CommandIds::AlertNoNetwork);
    run (CommandIds::AlertNoNetwork);
    test::pumpMessages (100);
    EXPECT_EQ (openAlerts().size(), 1);
    answerAlerts (0);

    run (CommandIds::AlertPullsExhausted);
    run (CommandIds::AlertPushExhausted);
    test::pumpMessages (100);
    EXPECT_EQ (openAlerts().size(), 1) << "one alert at a time";
    answerAlerts (0);
    EXPECT_EQ (openAlerts().size(), 1) << "answered: the next one opens";
    answerAlerts (0);
    EXPECT_TRUE (openAlerts().isEmpty());
}

TEST_F (MainCommands, UpdateAlertsOpenTheUpdatePageOnOk)
{
    open();

    state.setProperty (K::ViewState, autoUpdateView, nullptr);
    EXPECT_TRUE (run (CommandIds::AlertDeprecatedProduct));
    test::pumpMessages (100);
    EXPECT_TRUE (openAlerts().isEmpty()) << "the update page says it already";

    changeViewState (state, homeView);

    for (const auto id : { CommandIds::AlertDeprecatedProduct, CommandIds::AlertUpdateAvailable })
    {
        EXPECT_TRUE (run (id));
        test::pumpMessages (100);
        ASSERT_EQ (openAlerts().size(), 1) << id;
        answerAlerts (0); // cancel
        EXPECT_EQ ((int) state[K::ViewState], homeView) << id;

        run (id);
        test::pumpMessages (100);
        answerAlerts (1); // OK
        EXPECT_EQ ((int) state[K::ViewState], autoUpdateView) << id;
        changeViewState (state, homeView);
    }
}

TEST_F (MainCommands, MissingTrackingLibraryAlertSwitchesTrackingOff)
{
    auto& user = addUser();
    state.setProperty (K::DoHeadTracking, true, nullptr);
    user.setProperty (K::do_head_tracking, true);
    open();

    EXPECT_TRUE (run (CommandIds::AlertNoHTDependencies));
    test::pumpMessages (100);
    EXPECT_EQ (openAlerts().size(), 1);
    EXPECT_FALSE ((bool) state[K::DoHeadTracking]);
    EXPECT_FALSE ((bool) user.getProperty (K::do_head_tracking));
}

TEST_F (MainCommands, LeavingFirstTimeSetupForgetsTheSignInAndGoesHome)
{
    state.setProperty (K::ViewState, ftuiFinishView, nullptr);
    state.setProperty (K::TEMP_FTUIusername, "player", nullptr);
    state.setProperty (K::TEMP_FTUIuserpass, "secret", nullptr);
    open();

    EXPECT_TRUE (run (CommandIds::ExitFTUI));
    EXPECT_FALSE (state.hasProperty (K::TEMP_FTUIusername));
    EXPECT_FALSE (state.hasProperty (K::TEMP_FTUIuserpass));
    EXPECT_TRUE ((bool) state[K::FirstRegistrationComplete]);
    EXPECT_EQ (state[K::LastActiveViewState].toString(), "HOME");
    EXPECT_TRUE ((bool) state[K::TEMP_ResetAudioCheckTimer]);
    EXPECT_EQ ((int) state[K::ViewState], homeView);
    EXPECT_EQ ((int) state[K::PrevViewState], ftuiFinishView);
}

TEST_F (MainCommands, CommandsInvokedOnAWorkerRunOnTheMessageThread)
{
    open();
    addUser();
    state.setProperty (K::DoConvolution, false, nullptr);

    std::atomic<bool> handled { false };
    std::thread worker ([&] { handled = run (CommandIds::EnableAmbiro); });
    worker.join();

    EXPECT_TRUE (handled);
    EXPECT_FALSE ((bool) state[K::DoConvolution]) << "not changed on the worker";
    EXPECT_TRUE (test::pumpMessagesUntil ([this] { return (bool) state[K::DoConvolution]; }, 3000));
}

TEST_F (MainCommands, OnlyTheShownScreensProgressBarsAnimate)
{
    // A progress bar animates on a timer of its own (a private base of the
    // framework's bar) while it is visible, even in a hidden screen.
    const auto animating = [] (juce::ProgressBar* bar) { return ((juce::Timer*) bar)->isTimerRunning(); };
    const auto barsOf = [] (juce::Component& root)
    {
        std::vector<juce::ProgressBar*> bars;
        std::function<void (juce::Component&)> walk = [&] (juce::Component& c)
        {
            for (auto* child : c.getChildren())
            {
                if (auto* bar = dynamic_cast<juce::ProgressBar*> (child))
                    bars.push_back (bar);
                walk (*child);
            }
        };
        walk (root);
        return bars;
    };

    // Two screens with a download's bar each, as the update and set-up pages have.
    struct ScreenWithProgress : ViewBase
    {
        explicit ScreenWithProgress (juce::ValueTree tree) : ViewBase (std::move (tree)) { addAndMakeVisible (bar); }
        void updateLocalisedTexts() override { }
        juce::Rectangle<int> getPreferredBounds() const override { return {}; }
        double progress = -1.0;
        juce::ProgressBar bar { progress };
    };

    MainWindow::Services services;
    services.requestQuit = [] {};
    for (const auto id : { autoUpdateView, ftuiPinView })
        services.skin.screens[id] = [] (juce::ValueTree tree) { return std::make_unique<ScreenWithProgress> (tree); };

    addUser();
    window = std::make_unique<MainWindow> ("Ambiro", state, std::move (services));
    test::pumpMessages (100);
    const auto bars = barsOf (*window->getMainComponent());
    ASSERT_EQ (bars.size(), 2u);

    for (auto* bar : bars)
        EXPECT_FALSE (animating (bar)) << bar->getName() << " animates in a hidden screen";

    state.setProperty (K::ViewState, autoUpdateView, nullptr);
    test::pumpMessages (100);
    int shownAndAnimating = 0;

    for (auto* bar : bars)
    {
        if (bar->isShowing())
            shownAndAnimating += animating (bar) ? 1 : 0;
        else
            EXPECT_FALSE (animating (bar)) << bar->getName() << " animates in a hidden screen";
    }

    EXPECT_EQ (shownAndAnimating, 1) << "the update screen's bar animates while it shows";

    state.setProperty (K::ViewState, homeView, nullptr);
    test::pumpMessages (100);

    for (auto* bar : bars)
        EXPECT_FALSE (animating (bar)) << bar->getName() << " still animates after its screen went";
}

} // namespace ambiro
