// The main window on the private X display: where it opens, which screen it
// shows at which size, its Sonar form, the close button and Visible.
#include "core/Commands.h"
#include "core/StateKeys.h"
#include "core/StateTree.h"
#include "core/ViewId.h"
#include "platform/WindowHelpers.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"
#include "ui/main/MainWindow.h"

#include <gtest/gtest.h>

#include <thread>

namespace ambiro
{
namespace
{
const juce::Displays::Display& getMainDisplay()
{
    return *juce::Desktop::getInstance().getDisplays().getPrimaryDisplay();
}

/** A window on a fresh state tree, with its quit requests counted. */
struct WindowFixture : ::testing::Test
{
    void SetUp() override
    {
        state.setProperty (StateKeys::Visible, true, nullptr);
        state.setProperty (StateKeys::ViewState, ftuiWelcomeView, nullptr);
    }

    void TearDown() override
    {
        window.reset();
        deleteCommandManager();
    }

    MainWindow& open()
    {
        MainWindow::Services services;
        services.requestQuit = [this] { ++quitRequests; };
        window = std::make_unique<MainWindow> ("Ambiro", state, std::move (services));
        test::pumpMessages (100);
        return *window;
    }

    juce::ValueTree state { StateKeys::root };
    std::unique_ptr<MainWindow> window;
    int quitRequests = 0;
};

/** The views that are shown, by ViewId. */
juce::Array<int> shownViews (MainComponent& content)
{
    juce::Array<int> shown;

    for (auto& [id, view] : content.getViews())
        if (view != nullptr && view->isVisible())
            shown.add (id);

    return shown;
}
} // namespace

TEST (MainWindowPlacement, SavedPositionWithinTheDisplaysIsKeptElseTheWindowIsCentred)
{
    const juce::Rectangle<int> window { 0, 0, 620, 617 };

    struct Case
    {
        juce::Array<juce::Rectangle<int>> userAreas;
        juce::Point<int> saved;
        bool kept;
    };

    const juce::Rectangle<int> main { 0, 0, 1920, 1040 };
    const juce::Rectangle<int> right { 1920, 0, 1280, 1000 };
    const juce::Rectangle<int> offset { 2000, 0, 1920, 1040 };

    const Case cases[] = {
        { { main }, { 100, 80 }, true },
        { { main }, { 0, 0 }, true },
        { { main }, { 1920, 1040 }, true }, // the box's size itself still counts as inside
        { { main }, { -1, -1 }, false },    // first start
        { { main }, { -1, 80 }, false },
        { { main }, { 100, -1 }, false },
        { { main }, { 1921, 80 }, false },
        { { main }, { 100, 1041 }, false },
        { { main, right }, { 2500, 100 }, true }, // on the second display
        { { main, right }, { 3201, 100 }, false },
        // Compared with the box's width, not its right edge: a point on a
        // display whose left edge is not 0 can still be refused.
        { { offset }, { 2100, 100 }, false },
    };

    for (const auto& c : cases)
    {
        const auto mainArea = c.userAreas.getFirst();
        const auto placed = MainWindow::placeWindow (window, c.saved, c.userAreas, mainArea);
        EXPECT_EQ (placed.withZeroOrigin(), window);

        if (c.kept)
            EXPECT_EQ (placed.getPosition(), c.saved) << c.saved.toString();
        else
            EXPECT_EQ (placed.getCentre(), mainArea.getCentre()) << c.saved.toString();
    }
}

TEST_F (WindowFixture, FirstStartIsCentredAtTheFullScreenSizeShowingOnlyTheStartView)
{
    open();
    auto* content = window->getMainComponent();
    ASSERT_NE (content, nullptr);

    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_EQ (window->getWidth(), 620);
    EXPECT_EQ (window->getHeight(), 617);
    EXPECT_EQ (window->getBounds().getCentre(), getMainDisplay().userArea.getCentre());
    EXPECT_EQ (shownViews (*content), juce::Array<int> { ftuiWelcomeView });
    EXPECT_EQ (content->getViews().size(), 16u);

    for (auto& [id, view] : content->getViews())
    {
        EXPECT_EQ (view->isEnabled(), id == ftuiWelcomeView) << id;
        EXPECT_EQ (view->getBounds(), content->getLocalBounds()) << id;
    }

    // The audio component answers first and hands on to the main component.
    auto* first = getCommandManager()->getFirstCommandTarget (0);
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (first, static_cast<juce::ApplicationCommandTarget*> (window->getAudioComponent()));
    EXPECT_EQ (first->getNextCommandTarget(), content);
    EXPECT_EQ (content->getNextCommandTarget(), nullptr);
    EXPECT_TRUE ((bool) state[StateKeys::TEMP_AudioComponentIsSetUp]);

    test::saveScreenScreenshot ("main-window-first-start");

    // A screen without a view hides every view and keeps the size.
    state.setProperty (StateKeys::ViewState, 99, nullptr);
    EXPECT_TRUE (shownViews (*content).isEmpty());
    EXPECT_EQ (window->getWidth(), 620);

    window.reset();

    // The manager is not left pointing at the deleted components.
    EXPECT_EQ (getCommandManager()->getFirstCommandTarget (0), nullptr);
}

TEST_F (WindowFixture, SonarScreenMakesASquareAlwaysOnTopWindowAndAnyOtherScreenUndoesIt)
{
    state.setProperty (StateKeys::ViewState, homeView, nullptr);
    open();
    auto* content = window->getMainComponent();

    changeViewState (state, sonarView);
    ASSERT_TRUE (test::pumpMessagesUntil ([this] { return window->isInSonarForm(); }, 3000));
    EXPECT_EQ (window->getWidth(), window->getHeight());
    EXPECT_EQ (window->getWidth(), 175);
    EXPECT_TRUE (window->isAlwaysOnTop());
    // Its background is transparent where the desktop can show that; a
    // desktop without a compositor keeps it opaque.
    if (juce::Desktop::canUseSemiTransparentWindows())
        EXPECT_EQ (window->getBackgroundColour(), juce::Colour (0x00000000));
    EXPECT_EQ (shownViews (*content), juce::Array<int> { sonarView });
    EXPECT_TRUE (window->isOnDesktop()); // the native window was made again
    test::pumpMessages (200);
    test::saveScreenScreenshot ("main-window-sonar-form");

    changeViewState (state, settingsGeneralView);
    ASSERT_TRUE (test::pumpMessagesUntil ([this] { return ! window->isInSonarForm(); }, 3000));
    EXPECT_FALSE (window->isAlwaysOnTop());
    EXPECT_EQ (window->getBackgroundColour(), juce::Colour (0xff000000));
    EXPECT_EQ (window->getWidth(), 620);
    EXPECT_EQ (window->getHeight(), 617);
    EXPECT_EQ ((int) state[StateKeys::PrevViewState], sonarView);

    // Between two full screens nothing about the form changes.
    auto* peer = window->getPeer();
    changeViewState (state, homeView);
    test::pumpMessages (200);
    EXPECT_EQ (window->getPeer(), peer);
    EXPECT_FALSE (window->isInSonarForm());
}

TEST_F (WindowFixture, ViewStateWrittenOnAWorkerShowsTheViewWithoutADeadlock)
{
    state.setProperty (StateKeys::ViewState, homeView, nullptr);
    open();

    // The message thread waits for nothing while the worker writes.
    std::thread worker ([this] { changeViewState (state, settingsAudioView); });
    worker.join();

    EXPECT_TRUE (test::pumpMessagesUntil (
        [this] { return shownViews (*window->getMainComponent()) == juce::Array<int> { settingsAudioView }; }, 3000));
}

TEST_F (WindowFixture, WindowPushedOffItsDisplayComesBackOnTheNextScreenChange)
{
    state.setProperty (StateKeys::ViewState, homeView, nullptr);
    open();

    const auto total = juce::Desktop::getInstance().getDisplays().getDisplayForRect (window->getBounds())->totalArea;
    window->setTopLeftPosition (total.getRight() - 100, total.getBottom() - 100);

    changeViewState (state, settingsGeneralView);
    EXPECT_TRUE (total.contains (window->getBounds())) << window->getBounds().toString();
    EXPECT_EQ (window->getBounds().getBottomRight(), total.getBottomRight());
}

TEST_F (WindowFixture, CloseButtonMinimisesWithoutATrayHidesByVisibleOrQuitsByCloseOnX)
{
    open();
    auto* content = window->getMainComponent();
    EXPECT_TRUE (content->areTooltipsActive());

    // No tray runs on the test display: the window is minimised, never lost.
    ASSERT_FALSE (isSystemTrayAvailable());
    window->closeButtonPressed();
    EXPECT_TRUE (test::pumpMessagesUntil ([this] { return window->isMinimised(); }, 3000));
    EXPECT_TRUE ((bool) state[StateKeys::Visible]);
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_EQ (quitRequests, 0);
    window->setMinimised (false);

    // Hidden into a tray (what the tray's choice writes): nothing is kept
    // running for a window nobody sees.
    state.setProperty (StateKeys::Visible, false, nullptr);
    EXPECT_FALSE (window->isVisible());
    EXPECT_FALSE (window->isOnDesktop());
    EXPECT_FALSE (content->areTooltipsActive());

    state.setProperty (StateKeys::Visible, true, nullptr);
    EXPECT_TRUE (window->isVisible());
    EXPECT_TRUE (window->isOnDesktop());
    EXPECT_FALSE (window->isMinimised());
    EXPECT_TRUE (content->areTooltipsActive());

    state.setProperty (StateKeys::CloseOnX, true, nullptr);
    window->closeButtonPressed();
    EXPECT_EQ (quitRequests, 1);
    EXPECT_TRUE ((bool) state[StateKeys::Visible]);
    EXPECT_TRUE (window->isVisible());
}

TEST_F (WindowFixture, StartsHiddenWhenVisibleIsFalse)
{
    state.setProperty (StateKeys::Visible, false, nullptr);
    open();

    EXPECT_FALSE (window->isVisible());
    EXPECT_FALSE (window->isOnDesktop());

    state.setProperty (StateKeys::Visible, true, nullptr);
    EXPECT_TRUE (window->isVisible());
    EXPECT_EQ (window->getWidth(), 620);
}

} // namespace ambiro
