#include "core/Commands.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "tests/support/Screenshot.h"
#include "tests/support/TestEnvironment.h"
#include "ui/main/MainWindow.h"

#include <gtest/gtest.h>

namespace ambiro
{
namespace
{
juce::Rectangle<int> getMainUserArea()
{
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
}
} // namespace

TEST (MainWindow, SavedPositionOnADisplayIsKeptElseTheWindowIsCentred)
{
    const juce::Rectangle<int> window { 0, 0, 620, 640 };
    const auto centre = getMainUserArea().getCentre();

    struct Case
    {
        juce::Point<int> saved;
        bool kept;
    };

    const Case cases[] = {
        { { 100, 80 }, true },
        { { -1, -1 }, false },
        { { -1, 80 }, false },
        { { 50000, 50000 }, false },
    };

    for (const auto& c : cases)
    {
        const auto placed = MainWindow::placeWindow (window, c.saved);
        EXPECT_EQ (placed.withZeroOrigin(), window);

        if (c.kept)
            EXPECT_EQ (placed.getPosition(), c.saved);
        else
            EXPECT_EQ (placed.getCentre(), centre) << c.saved.toString();
    }
}

TEST (MainWindow, FollowsVisibleShowsTheViewAndTargetsTheMainComponent)
{
    juce::ValueTree state { StateKeys::root };
    state.setProperty (StateKeys::Visible, true, nullptr);
    state.setProperty (StateKeys::ViewState, 9, nullptr);

    {
        MainWindow window ("Ambiro", state);
        auto* content = window.getMainComponent();
        ASSERT_NE (content, nullptr);
        // The audio component answers first and hands on to the main component.
        auto* first = getCommandManager()->getFirstCommandTarget (0);
        ASSERT_NE (first, nullptr);
        EXPECT_EQ (first, static_cast<juce::ApplicationCommandTarget*> (window.getAudioComponent()));
        EXPECT_EQ (first->getNextCommandTarget(), content);
        EXPECT_EQ (content->getViewText(), localise (LocalisationKeys::FW_INFO_TEXT_EDITOR));
        EXPECT_TRUE (window.isVisible());

        state.setProperty (StateKeys::ViewState, 1, nullptr);
        EXPECT_EQ (content->getViewText(), localise (LocalisationKeys::HV_ACTIVATE_BUTTON));

        test::pumpMessages (200);
        test::saveComponentScreenshot (*content, "main-window-placeholder");

        // The close button hides the window unless it is meant to quit.
        window.closeButtonPressed();
        EXPECT_FALSE ((bool) state[StateKeys::Visible]);
        EXPECT_FALSE (window.isVisible());

        state.setProperty (StateKeys::Visible, true, nullptr);
        EXPECT_TRUE (window.isVisible());
    }

    // The manager is not left pointing at the deleted component.
    EXPECT_EQ (getCommandManager()->getFirstCommandTarget (0), nullptr);
    deleteCommandManager();
}

} // namespace ambiro
