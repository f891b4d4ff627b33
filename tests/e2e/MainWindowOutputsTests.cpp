// The main window's upkeep of the headphone outputs against the test's
// private sound server: the list leaves our own devices out, the sound moves
// to the other headphones when the ones in use are unplugged, plugged-in
// headphones can be chosen again, the default output is given back at exit,
// and losing the last headphones is said rather than left silent.
#include "audio/engine/EndpointControl.h"
#include "core/Commands.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/ViewId.h"
#include "platform/EndpointBackend.h"
#include "platform/VirtualDevice.h"
#include "tests/e2e/PulseStreams.h"
#include "tests/platform/Pactl.h"
#include "tests/support/TestEnvironment.h"
#include "ui/main/MainWindow.h"

#include <gtest/gtest.h>

namespace ambiro
{
namespace
{
namespace K = StateKeys;

// Takes the module's id from the first tab-separated column of pactl's short list, or gives -1
// when no null sink matches. The name is matched as a substring and the first hit wins, so no test
// sink's name may begin with another's.
int moduleOfSink (const juce::String& sinkName)
{
    for (const auto& line : juce::StringArray::fromLines (test::pactl ({ "list", "short", "modules" })))
        if (line.contains ("module-null-sink") && line.contains ("sink_name=" + sinkName))
            return line.upToFirstOccurrenceOf ("\t", false, false).getIntValue();

    return -1;
}

// A value that is not an array, such as a property not set yet, gives an empty list.
juce::StringArray namesIn (const juce::var& list)
{
    juce::StringArray names;

    if (const auto* array = list.getArray())
        for (const auto& name : *array)
            names.add (name.toString());

    return names;
}

// Looks through JUCE's top-level components in this process, so it needs no window search on the
// display; an alert that exists but is hidden does not count.
bool anAlertIsOpen()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i));
            alert != nullptr && alert->isVisible())
            return true;

    return false;
}

// Gives each test two headphones, two devices the list must leave out, and a state tree for the
// window. The window is not started here, so a test can first remove a sink and begin with fewer
// headphones.
class MainWindowOutputs : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installLocalisationTable (UILanguages::english);

        ASSERT_GE (test::loadNullSink ("phones_one", "Headphones One", 2), 0);
        ASSERT_GE (test::loadNullSink ("phones_two", "Headphones Two", 2), 0);
        // A device of ours by its name, and the virtual device by its marker
        // alone (its description does not give it away).
        ASSERT_GE (test::loadNullSink ("own_loop", "my aMbIrO Loop", 2), 0);
        ASSERT_GE (test::loadNullSink ("game_surround", "Game Surround 7.1", 8,
                                       juce::String (VirtualDevice::markerProperty) + "=" + VirtualDevice::marker),
                   0);
        // Set before the window starts: the tests expect this sink to be the first output in use,
        // although the virtual device then takes its place as the default.
        test::pactl ({ "set-default-sink", "phones_one" });

        state.setProperty (K::Visible, true, nullptr);
        state.setProperty (K::ViewState, homeView, nullptr);
        state.setProperty (K::GlobalHotkeys, false, nullptr);
        state.setProperty (K::SurroundType, 8, nullptr);
        state.setProperty (K::DetectAudioConfig, false, nullptr);
        state.setProperty (K::DoConvolution, false, nullptr);
        state.setProperty (K::SliderGainInverse, 1.0, nullptr);
    }

    void TearDown() override
    {
        // The window goes first, while the command manager, the backend and the sinks still exist.
        // A test that has already closed it leaves nothing to do here.
        window.reset();
        deleteCommandManager();
        shutdownEndpointBackend();

        // The next test starts from its own sinks.
        for (const auto& line : juce::StringArray::fromLines (test::pactl ({ "list", "short", "modules" })))
            if (line.contains ("module-null-sink"))
                test::pactl ({ "unload-module", line.upToFirstOccurrenceOf ("\t", false, false) });
    }

    void startWindow()
    {
        MainWindow::Services services;
        // Counts the requests instead of ending the test process, so a test can check both that
        // none came and that exactly one did.
        services.requestQuit = [this] { ++quitRequests; };
        window = std::make_unique<MainWindow> ("Ambiro", state, std::move (services));
        // Asked for only once the window exists; the engine's flag and then its capture show that
        // the request has been carried out.
        state.setProperty (K::TEMP_ShouldEnableVAC, true, nullptr);

        auto* engine = window->getAudioComponent();
        ASSERT_TRUE (
            test::pumpMessagesUntil ([engine] { return engine->getFlags().virtualDeviceEnabled.load(); }, 10000));
        ASSERT_TRUE (test::pumpMessagesUntil ([engine] { return engine->hasCapture(); }, 5000));
        test::pumpMessages (300);
    }

    // Declared before the window, so the tree outlives it even if TearDown did not run.
    juce::ValueTree state { K::root };
    std::unique_ptr<MainWindow> window;
    int quitRequests = 0;
};
} // namespace

TEST_F (MainWindowOutputs, UnpluggedHeadphonesGiveWayAndComeBackAsAChoice)
{
    startWindow();

    EXPECT_EQ (state[K::TEMP_VACoutputFriendlyName].toString(), "Game Surround 7.1");
    EXPECT_EQ (namesIn (state[K::OutputDevices]), juce::StringArray ("Headphones One", "Headphones Two"));
    EXPECT_EQ (state[K::CurrentOutput].toString(), "Headphones One");
    EXPECT_EQ (test::getDefaultSinkName(), "game_surround") << "games play into the virtual device";

    test::SinePlayer player ("game_surround");
    {
        // Scoped so that this recording has ended before its sink is unloaded below. The player
        // stays outside and goes on playing into the virtual device through every change of
        // headphones.
        test::GapWatcher one ("phones_one");
        ASSERT_TRUE (test::pumpMessagesUntil ([&] { return one.hasSound(); }, 10000)) << "no sound arrived";
    }

    // The headphones in use are unplugged: the sound moves to the others.
    test::GapWatcher two ("phones_two");
    test::pumpMessages (300);
    // Silence here proves that sound heard later on these headphones came with the move.
    ASSERT_FALSE (two.hasSound());
    // Taken before pactl runs, so the figure includes the time of the unload command itself.
    const auto unpluggedAt = juce::Time::getMillisecondCounterHiRes();
    test::pactl ({ "unload-module", juce::String (moduleOfSink ("phones_one")) });

    const bool moved = test::pumpMessagesUntil ([&] { return two.hasSound(); }, 10000);
    const auto movedAfterMs = juce::Time::getMillisecondCounterHiRes() - unpluggedAt;
    ASSERT_TRUE (moved) << "no sound on the other headphones";
    std::cout << "[ FIGURE   ] sound on the other headphones " << juce::roundToInt (movedAfterMs)
              << " ms after the unplug" << std::endl;
    // Tighter than the 10 s wait on purpose of the message: a move after 4 s still prints its
    // figure and runs the remaining checks, but fails here.
    EXPECT_LT (movedAfterMs, 3000.0);
    EXPECT_EQ (state[K::CurrentOutput].toString(), "Headphones Two");
    EXPECT_EQ (namesIn (state[K::OutputDevices]), juce::StringArray ("Headphones Two"));
    EXPECT_EQ (test::getDefaultSinkName(), "game_surround");

    // Plugged in again, they are on the list and can be chosen.
    ASSERT_GE (test::loadNullSink ("phones_one", "Headphones One", 2), 0);
    ASSERT_TRUE (test::pumpMessagesUntil (
        [this] { return namesIn (state[K::OutputDevices]).contains ("Headphones One"); }, 5000));
    // Headphones that return are only offered; they do not take the sound back by themselves.
    EXPECT_EQ (state[K::CurrentOutput].toString(), "Headphones Two") << "the output in use stays";

    test::GapWatcher back ("phones_one");
    // The choice is made by writing the state property, with no click on the window; the sound
    // arriving shows that the engine followed it.
    state.setProperty (K::CurrentOutput, "Headphones One", nullptr);
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return back.hasSound(); }, 5000));
    EXPECT_EQ (quitRequests, 0);

    // At exit the headphones in use are the default again.
    window.reset();
    EXPECT_EQ (test::getDefaultSinkName(), "phones_one");
}

TEST_F (MainWindowOutputs, LosingTheLastHeadphonesIsSaidAndTheProgramQuits)
{
    // Removed before the window starts, so one pair of headphones is left. The sinks own_loop and
    // game_surround remain loaded, but the list does not count them.
    test::pactl ({ "unload-module", juce::String (moduleOfSink ("phones_two")) });
    startWindow();
    ASSERT_EQ (namesIn (state[K::OutputDevices]), juce::StringArray ("Headphones One"));

    test::pactl ({ "unload-module", juce::String (moduleOfSink ("phones_one")) });
    ASSERT_TRUE (test::pumpMessagesUntil ([this] { return namesIn (state[K::OutputDevices]).isEmpty(); }, 5000));

    // A device being replaced may come back at once: nothing is said yet.
    test::pumpMessages (500);
    // Together with the wait below this brackets the delay: the alert must stay away for the first
    // 500 ms after the list is seen empty, then come within the next 5 s.
    EXPECT_FALSE (anAlertIsOpen());
    EXPECT_EQ (state[K::CurrentOutput].toString(), "Headphones One") << "kept for its return";

    ASSERT_TRUE (test::pumpMessagesUntil (anAlertIsOpen, 5000));
    EXPECT_EQ (quitRequests, 0) << "the player reads the message first";

    auto& desktop = juce::Desktop::getInstance();
    // Runs from the last index down, so an alert that leaves the desktop when dismissed does not
    // shift the ones still to be visited.
    for (int i = desktop.getNumComponents(); --i >= 0;)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)))
            alert->exitModalState (0);

    // The quit request may follow the dismissal only once messages are pumped, hence a wait and
    // not a direct check.
    EXPECT_TRUE (test::pumpMessagesUntil ([this] { return quitRequests == 1; }, 3000));
}

TEST_F (MainWindowOutputs, HeadphonesThatComeBackQuicklyAreNoLoss)
{
    test::pactl ({ "unload-module", juce::String (moduleOfSink ("phones_two")) });
    startWindow();

    test::pactl ({ "unload-module", juce::String (moduleOfSink ("phones_one")) });
    ASSERT_TRUE (test::pumpMessagesUntil ([this] { return namesIn (state[K::OutputDevices]).isEmpty(); }, 5000));
    ASSERT_GE (test::loadNullSink ("phones_one", "Headphones One", 2), 0);
    // Waits for the loss and the return separately: without having seen the empty list first, this
    // would pass at once on the old one.
    ASSERT_TRUE (test::pumpMessagesUntil ([this] { return ! namesIn (state[K::OutputDevices]).isEmpty(); }, 5000));

    // Gives an alert or a quit request still pending from the short loss 3 s to show itself.
    test::pumpMessages (3000);
    EXPECT_FALSE (anAlertIsOpen());
    EXPECT_EQ (quitRequests, 0);
    // The test never chooses the output again; the name was kept through the loss.
    EXPECT_EQ (state[K::CurrentOutput].toString(), "Headphones One");
}

} // namespace ambiro
