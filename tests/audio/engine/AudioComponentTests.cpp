/*
 * Drives the audio engine from end to end against fake endpoints, output devices and capture
 * streams. Most tests write a state key and then check the flags, devices or further keys that the
 * engine, as a listener on that tree, changes in response. Enabling opens the headphones first,
 * then the capture of the virtual device and the test sound player; retries and reopening continue
 * through the message loop, so those tests pump messages. The listener must be removed before the
 * engine is destroyed, and the fixture has to outlive the engine because the injected services
 * refer back to it.
 */
#include "audio/engine/AudioComponent.h"

#include "audio/engine/EndpointControl.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "platform/VirtualDevice.h"
#include "tests/audio/engine/FakeOutputDevices.h"
#include "tests/platform/FakeEndpointBackend.h"
#include "tests/support/TestEnvironment.h"
#include "ui/eq/LimiterTuning.h"

#include <gtest/gtest.h>

#include <thread>

namespace ambiro
{
namespace
{

namespace K = StateKeys;

// The running flag is shared with the fixture, so a test can stop the stream after the engine has
// taken ownership of it.
struct FakeCapture final : CaptureStream
{
    explicit FakeCapture (std::shared_ptr<std::atomic<bool>> r) : running (std::move (r)) { }

    bool isRunning() const override { return running->load(); }

    std::shared_ptr<std::atomic<bool>> running;
};

class AudioComponentTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        installLocalisationTable (UILanguages::english);
        // The same devices appear twice: here as endpoints with ids and roles, and below as output
        // devices known by name. The names have to agree, since the tests expect "Headphones A" to
        // lead to the id "hp_a".
        backend.add ("hp_a", "Headphones A");
        backend.add ("hp_b", "Headphones B");
        backend.addMarked ("ambiro_virtual_71", VirtualDevice::description, VirtualDevice::marker);
        backend.defaults[EndpointRole::console] = "hp_a";
        backend.defaults[EndpointRole::communications] = "hp_b";

        control.deviceNames = { "Headphones A", "Headphones B", VirtualDevice::description };
        // Written before an engine exists, so these values reach it through its constructor and
        // not as change notifications.
        state.setProperty (K::SurroundType, 8, nullptr);
        state.setProperty (K::DoConvolution, false, nullptr);
        state.setProperty (K::SliderGainInverse, 1.0, nullptr);
    }

    void TearDown() override
    {
        // The tree keeps a plain pointer to its listener, so the engine is detached before it is
        // deleted. The final pump lets messages already posted run while the fixture's members
        // still exist.
        if (engine != nullptr)
            state.removeListener (engine.get());

        engine.reset();
        manager.closeAudioDevice();
        test::pumpMessages (20);
    }

    AudioComponent::Services makeServices()
    {
        AudioComponent::Services s;
        s.openCapture = [this] (const juce::String& id, double rate, CaptureInput&,
                                juce::String& error) -> std::unique_ptr<CaptureStream>
        {
            // Recorded before the refusal check, so that refused attempts are counted as well.
            captureOpens.push_back ({ id, rate });

            if (captureFails)
            {
                error = "refused";
                return nullptr;
            }

            // Each opening gets a fresh flag, so storing false stops the latest stream only.
            captureRunning = std::make_shared<std::atomic<bool>> (true);
            return std::make_unique<FakeCapture> (captureRunning);
        };
        s.registerDeviceType = [this] (juce::AudioDeviceManager& m)
        { m.addAudioDeviceType (std::make_unique<test::FakeOutputDeviceType> (control)); };
        s.showFatalError = [this] (const juce::String& title, const juce::String&) { fatalErrors.add (title); };
        s.showMessage = [this] (const juce::String& title, const juce::String&) { messages.add (title); };
        s.quit = [this] { ++quits; };
        s.createLimiterTuner = [] (juce::ValueTree tree) -> std::unique_ptr<juce::Component>
        { return std::make_unique<LimiterTuningWindow> (std::move (tree)); };
        s.prepareStages = [this] (EngineStages& set, double rate, int block, const juce::ValueTree& tree)
        {
            const auto headphoneEq = set.prepareAll (rate, block, tree);

            // Runs after the real preparation but inside the same call. To the engine, a hook that
            // waits looks like a slow preparation.
            if (whilePreparing)
                whilePreparing();

            return headphoneEq;
        };
        return s;
    }

    void makeEngine()
    {
        engine = std::make_unique<AudioComponent> (manager, state, makeServices());
        // Keeps the waits between opening attempts short. The listener is added only after
        // construction, so keys written by the constructor do not come back to the engine as
        // changes.
        engine->openRetryDelayMs = 1;
        state.addListener (engine.get());
    }

    void enable()
    {
        makeEngine();
        enableAgain();
    }

    void enableAgain()
    {
        // Every enabling is a write that the engine sees, even a repeated one.
        state.removeListener (engine.get());
        state.removeProperty (K::TEMP_ShouldEnableVAC, nullptr);
        state.addListener (engine.get());
        state.setProperty (K::TEMP_ShouldEnableVAC, true, nullptr);
    }

    // Null while no device is open, so tests check the result before using it.
    test::FakeOutputDevice* device() { return dynamic_cast<test::FakeOutputDevice*> (manager.getCurrentAudioDevice()); }

    // Declaration order matters: the override refers to the backend, and the manager and state
    // have to outlive the engine. Members are destroyed in reverse order.
    test::FakeEndpointBackend backend;
    ScopedEndpointBackendOverride backendOverride { backend };
    test::FakeDeviceControl control;
    juce::AudioDeviceManager manager;
    juce::ValueTree state { K::root };
    std::unique_ptr<AudioComponent> engine;

    std::vector<std::pair<juce::String, double>> captureOpens;
    std::shared_ptr<std::atomic<bool>> captureRunning;
    bool captureFails = false;
    std::function<void()> whilePreparing;
    juce::StringArray fatalErrors, messages;
    int quits = 0;
};

TEST_F (AudioComponentTest, ConstructionWritesTuningKeysAndTakesCachedFlags)
{
    // Switched on before construction, so the flag is taken over as it stands. The same write to a
    // living engine arms a fade.
    state.setProperty (K::DoConvolution, true, nullptr);
    state.setProperty (K::EQMid, 0.5, nullptr);
    makeEngine();

    EXPECT_TRUE (state[K::TEMP_LimiterTrim].isDouble());
    // The key holds a double that was made from a float. 0.45f widened to double is slightly below
    // 0.45, so a comparison with the plain literal would fail.
    EXPECT_DOUBLE_EQ ((double) state[K::TEMP_LimiterTrim], (double) 0.45f);
    EXPECT_TRUE (engine->getFlags().doConvolution.load());
    EXPECT_FALSE (engine->getFlags().convolutionTogglePending.load()) << "no fade at start-up";
    EXPECT_TRUE (engine->getFlags().equaliserActive.load());
    EXPECT_EQ (engine->getFlags().surroundType.load(), 8);
    EXPECT_EQ (engine->getLimiterTuningWindow(), nullptr);
}

TEST_F (AudioComponentTest, SurroundTypeTakesOnlyLayouts)
{
    makeEngine();
    struct Case
    {
        int written, cached;
    };
    // The cases build on each other. After 6 is accepted, 4, 0 and 7 are refused and leave 6 in
    // the cache, until 2 and then 8 replace it.
    for (const auto& c : { Case { 6, 6 }, Case { 4, 6 }, Case { 0, 6 }, Case { 7, 6 }, Case { 2, 2 }, Case { 8, 8 } })
    {
        state.setProperty (K::SurroundType, c.written, nullptr);
        EXPECT_EQ (engine->getFlags().surroundType.load(), c.cached) << c.written;
    }
}

TEST_F (AudioComponentTest, EqualiserActiveFollowsGainsAndFullView)
{
    makeEngine();
    struct Case
    {
        double low, mid, high;
        bool full, active;
    };
    // A gain of 1 is neutral, and the full view alone is enough to activate the equaliser. The
    // fourth case is off by 0.00000001, less than a float can show next to 1, and must count as
    // neutral.
    const Case cases[] = { { 1, 1, 1, false, false },
                           { 1, 1.5, 1, false, true },
                           { 1, 1, 1, true, true },
                           { 1.00000001, 1, 1, false, false },
                           { 0, 1, 1, false, true } };
    for (const auto& c : cases)
    {
        state.setProperty (K::EQLow, c.low, nullptr);
        state.setProperty (K::EQMid, c.mid, nullptr);
        state.setProperty (K::EQHigh, c.high, nullptr);
        state.setProperty (K::ShowFullFrequalizer, c.full, nullptr);
        EXPECT_EQ (engine->getFlags().equaliserActive.load(), c.active) << c.low << " " << c.mid << " " << c.full;
    }
}

TEST_F (AudioComponentTest, RenderingToggleArmsTheFadeAndTuningKeysTouchOnlyTheRecord)
{
    makeEngine();
    state.setProperty (K::DoConvolution, true, nullptr);
    EXPECT_TRUE (engine->getFlags().doConvolution.load());
    EXPECT_TRUE (engine->getFlags().convolutionTogglePending.load());

    state.setProperty (K::TEMP_LimiterRelease, 2.5, nullptr);
    // The release key changes entry 3 alone; entry 0 still holds its starting value.
    EXPECT_EQ (engine->getLimiterControls().get (3), 2.5f);
    EXPECT_EQ (engine->getLimiterControls().get (0), 0.99f);

    state.setProperty (K::AmbiroLevel, 2, nullptr);
    EXPECT_TRUE (engine->getFlags().dipPending.load()) << "a level change dips the output";
    // A level change is covered by the dip and must not put the engine into its reconfiguring
    // state.
    EXPECT_FALSE (engine->getFlags().isReconfiguring());

    state.setProperty (K::SliderGainInverse, 4.0, nullptr);
    EXPECT_EQ (engine->getFlags().sliderGainInverse.load(), 4.0f);
}

TEST_F (AudioComponentTest, NoAudioRibbonByShowAndLock)
{
    makeEngine();
    struct Case
    {
        bool show, locked;
        juce::var ribbonShow, notification;
    };
    // A void value means that the key must stay unwritten. Unlocked, showing sets the ribbon and
    // notification 2, while hiding only clears the ribbon; locked, neither key is touched.
    const Case cases[]
        = { { true, false, true, 2 }, { false, false, false, {} }, { true, true, {}, {} }, { false, true, {}, {} } };
    for (const auto& c : cases)
    {
        state.removeProperty (K::TEMP_internalRibbonShow, nullptr);
        state.removeProperty (K::TEMP_internalNotification, nullptr);
        state.setProperty (K::TEMP_internalRibbonLocked, c.locked, nullptr);
        // Writing the opposite value first turns the later write into a real change. Both result
        // keys are then removed again, so that what is checked comes from that last write alone.
        state.setProperty (K::TEMP_ShowNoAudioWarning, ! c.show, nullptr);
        state.removeProperty (K::TEMP_internalRibbonShow, nullptr);
        state.removeProperty (K::TEMP_internalNotification, nullptr);
        state.setProperty (K::TEMP_ShowNoAudioWarning, c.show, nullptr);
        EXPECT_EQ (state[K::TEMP_internalRibbonShow], c.ribbonShow) << c.show << c.locked;
        EXPECT_EQ (state[K::TEMP_internalNotification], c.notification) << c.show << c.locked;
    }

    state.setProperty (K::TEMP_internalRibbonLocked, true, nullptr);
    // Restarting the audio check also releases the lock, through a later message, and reports
    // audio as present.
    state.setProperty (K::TEMP_ResetAudioCheckTimer, true, nullptr);
    EXPECT_TRUE (test::pumpMessagesUntil ([this] { return ! (bool) state[K::TEMP_internalRibbonLocked]; }));
    EXPECT_EQ (state[K::TEMP_VACHasAudio], juce::var (true));
}

TEST_F (AudioComponentTest, RibbonSaysWhyWhileNoHrtfCanRender)
{
    // No HRTF set is loaded in this program: spatial audio on plays the
    // down-mix, and the ribbon says why.
    enable();
    state.setProperty (K::DoConvolution, true, nullptr);
    EXPECT_TRUE (test::pumpMessagesUntil (
        [this] { return (int) state[K::TEMP_internalNotification] == 4 && (bool) state[K::TEMP_internalRibbonShow]; },
        3000));

    // The no-audio notice goes first; once sound is back, this one returns.
    state.setProperty (K::TEMP_ShowNoAudioWarning, true, nullptr);
    // The notice changes within the write itself, so no pumping is needed here, unlike for the
    // first appearance of notification 4.
    EXPECT_EQ ((int) state[K::TEMP_internalNotification], 2);
    state.setProperty (K::TEMP_ShowNoAudioWarning, false, nullptr);
    EXPECT_EQ ((int) state[K::TEMP_internalNotification], 4);
    EXPECT_TRUE ((bool) state[K::TEMP_internalRibbonShow]);

    // Spatial audio off: there is nothing to explain.
    state.setProperty (K::DoConvolution, false, nullptr);
    EXPECT_TRUE (test::pumpMessagesUntil ([this] { return ! (bool) state[K::TEMP_internalRibbonShow]; }, 3000));
}

TEST_F (AudioComponentTest, CommandTable)
{
    makeEngine();
    juce::Array<juce::CommandID> ids;
    engine->getAllCommands (ids);
    // Array comparison depends on order, so this fixes the sequence in which the commands are
    // listed as well as their ids.
    EXPECT_EQ (ids, juce::Array<juce::CommandID> ({ 1, 2, 3, 6, 7, 4, 5 }));

    struct Case
    {
        juce::CommandID id;
        const char *name, *description;
    };
    const Case cases[] = { { 1, "AudioTest", "Play test file and exit" },
                           { 2, "PlayTestSound", "Play Test Sound" },
                           { 3, "PlayHeadTrackingSound", "Play Head Tracking Sound" },
                           { 4, "ToggleHeadphoneEQ", "Toggle Headphone EQ" },
                           { 5, "InitHeadphoneEQ", "Init HPEQ" },
                           { 6, "ToggleLimiter", "Toggle Limiter" },
                           { 7, "ToggleLFE", "Toggle LFE" } };
    for (const auto& c : cases)
    {
        juce::ApplicationCommandInfo info (c.id);
        engine->getCommandInfo (c.id, info);
        EXPECT_EQ (info.shortName, c.name);
        EXPECT_EQ (info.description, c.description);
        EXPECT_EQ (info.categoryName, "Audio");
        EXPECT_EQ (info.flags, 0);
        EXPECT_TRUE (info.defaultKeypresses.isEmpty());
    }

    // Calls the engine directly and not through the command manager, so the result is the engine's
    // own answer.
    const auto run
        = [this] (juce::CommandID id) { return engine->perform (juce::ApplicationCommandTarget::InvocationInfo (id)); };
    // The limiter and the LFE filter start enabled, so one toggle turns each off. The headphone EQ
    // starts off and needs two toggles to get back there.
    EXPECT_TRUE (run (6));
    EXPECT_FALSE (engine->getFlags().limiterEnabled.load());
    EXPECT_TRUE (run (7));
    EXPECT_FALSE (engine->getFlags().lfeFilterEnabled.load());
    EXPECT_TRUE (run (4));
    EXPECT_EQ (state[K::TEMP_UseHeadphoneEQ], juce::var (true));
    EXPECT_TRUE (engine->getFlags().headphoneEqActive.load());
    EXPECT_TRUE (run (4));
    EXPECT_FALSE (engine->getFlags().headphoneEqActive.load());
    EXPECT_TRUE (run (5));
    // The command counts as handled even without a player. It still sets the bypass key, which
    // clears itself after a while.
    EXPECT_TRUE (run (2)) << "no player yet: nothing plays";
    EXPECT_EQ (state[K::TEMP_BypassVisualizerSensitivity], juce::var (true));
    EXPECT_TRUE (test::pumpMessagesUntil ([this] { return ! (bool) state[K::TEMP_BypassVisualizerSensitivity]; }));
    // Ids outside the table are answered with false, which in JUCE means that the target did not
    // handle the command.
    EXPECT_FALSE (run (8));
    EXPECT_FALSE (run (11));
}

TEST_F (AudioComponentTest, LimiterTunerWindowShowsHidesAndStays)
{
    makeEngine();
    // Hiding a window that was never shown must not create one.
    state.setProperty (K::TEMP_LimiterTuner, false, nullptr);
    EXPECT_EQ (engine->getLimiterTuningWindow(), nullptr);

    state.setProperty (K::TEMP_LimiterTuner, true, nullptr);
    auto* window = dynamic_cast<LimiterTuningWindow*> (engine->getLimiterTuningWindow());
    ASSERT_NE (window, nullptr);
    EXPECT_TRUE (window->isVisible());
    EXPECT_NEAR (window->getPanel().getSlider (2).getValue(), 0.15, 1.0e-9);

    // The synchronous notification carries the value into the engine's controls before setValue
    // returns, so the next line can check it at once.
    window->getPanel().getSlider (3).setValue (2.5, juce::sendNotificationSync);
    EXPECT_EQ (engine->getLimiterControls().get (3), 2.5f);

    state.setProperty (K::TEMP_LimiterTuner, false, nullptr);
    EXPECT_FALSE (window->isVisible());
    state.setProperty (K::TEMP_LimiterTuner, true, nullptr);
    // Hiding keeps the window alive. The same pointer and the slider's 2.5 both come back when it
    // is shown again.
    EXPECT_EQ (engine->getLimiterTuningWindow(), window);
    EXPECT_NEAR (window->getPanel().getSlider (3).getValue(), 2.5, 1.0e-9);
}

TEST_F (AudioComponentTest, EnableSequenceOpensHeadphonesCaptureAndPlayer)
{
    // With no failures scripted, the whole sequence finishes inside the write that enables it, so
    // the results are checked without pumping messages.
    enable();

    ASSERT_TRUE (fatalErrors.isEmpty()) << fatalErrors.joinIntoString (", ");
    EXPECT_TRUE (engine->getFlags().virtualDeviceEnabled.load());
    EXPECT_EQ (state[K::TEMP_VACoutputFriendlyName].toString(), VirtualDevice::description);
    EXPECT_EQ (state[K::TEMP_VACoutputID].toString(), "ambiro_virtual_71");
    // This names the console default from before the enabling. It has to be read before that role
    // moves to the virtual device, or the engine would choose its own input as its output.
    EXPECT_EQ (state[K::CurrentOutput].toString(), "Headphones A");
    EXPECT_EQ (state[K::CommunicationsOutput].toString(), "Headphones B");
    EXPECT_EQ (state[K::TEMP_currOutputID].toString(), "hp_a");

    const auto* list = state[K::OutputDevices].getArray();
    ASSERT_NE (list, nullptr);
    EXPECT_EQ (list->size(), 2) << "the virtual device is not a headphone choice";

    ASSERT_NE (device(), nullptr);
    EXPECT_EQ (device()->getName(), "Headphones A");
    EXPECT_EQ ((double) state[K::TEMP_ieSampleRate], device()->getCurrentSampleRate());
    // The size follows the rate the device actually opened with, not a requested one.
    EXPECT_EQ (manager.getAudioDeviceSetup().bufferSize,
               EngineRates::getScaledBufferSize (device()->getCurrentSampleRate()));

    EXPECT_EQ (backend.defaults[EndpointRole::console], "ambiro_virtual_71") << "games play into the virtual device";
    ASSERT_FALSE (captureOpens.empty());
    EXPECT_EQ (captureOpens.back().first, "ambiro_virtual_71");
    // Capture runs at the processor's base rate, which can differ from the rate of the headphones.
    EXPECT_EQ (captureOpens.back().second, engine->getProcessor().getBaseSampleRate());
    EXPECT_NE (engine->getTestSoundPlayer(), nullptr);
    EXPECT_EQ (engine->getFlags().virtualDeviceVolume.load(), 1.0f);
}

TEST_F (AudioComponentTest, EnableFailsWithoutVirtualDeviceOrHeadphones)
{
    struct Case
    {
        juce::StringArray names;
        const char* title;
    };

    // The first list lacks the virtual device. The second has it, but its other names contain
    // "ambiro" in varying case, and such devices do not count as headphones.
    const Case cases[] = {
        { { "Headphones A", "Headphones B" }, "Initialization Failure" },
        { { VirtualDevice::description, "ambiro loopback", "AMBIRO other" }, "Initialization Failure" },
    };

    for (const auto& c : cases)
    {
        control.deviceNames = c.names;
        fatalErrors.clear();
        // Closes the device that an earlier pass may have left open, so each case starts from
        // nothing.
        manager.closeAudioDevice();
        enable();
        EXPECT_EQ (fatalErrors, juce::StringArray (c.title)) << c.names.joinIntoString (", ");
        EXPECT_FALSE (engine->getFlags().virtualDeviceEnabled.load());
        EXPECT_EQ (engine->getTestSoundPlayer(), nullptr);
        state.removeListener (engine.get());
        engine.reset();
    }
}

TEST_F (AudioComponentTest, OpeningRetriesThenGivesUp)
{
    makeEngine();

    // The first open of each enabling (the device for the name) succeeds;
    // the failures hit the attempts at the engine's buffer size.
    control.succeedingFirstOpens = control.opens + 1;
    control.failuresBeforeOpen["Headphones A"] = 6;
    enableAgain();
    ASSERT_TRUE (test::pumpMessagesUntil ([this] { return ! engine->isOpeningOutput(); }));
    EXPECT_TRUE (fatalErrors.isEmpty()) << "the seventh attempt opens";
    EXPECT_EQ (control.failuresBeforeOpen["Headphones A"], 0);
    ASSERT_NE (device(), nullptr);
    EXPECT_EQ (device()->getCurrentBufferSizeSamples(), 512);

    control.succeedingFirstOpens = control.opens + 1;
    // Eight failures against seven attempts leave one unused, which shows that the engine stopped
    // trying after the seventh.
    control.failuresBeforeOpen["Headphones A"] = 8;
    enableAgain();
    ASSERT_TRUE (test::pumpMessagesUntil ([this] { return ! engine->isOpeningOutput(); }));
    EXPECT_EQ (fatalErrors.size(), 1);
    EXPECT_EQ (control.failuresBeforeOpen["Headphones A"], 1) << "seven attempts, then the program ends";
}

TEST_F (AudioComponentTest, MessagesRunBetweenOpeningAttempts)
{
    makeEngine();
    // The longer delay leaves clear gaps between attempts for the posted messages to run in.
    engine->openRetryDelayMs = 200;
    control.succeedingFirstOpens = control.opens + 1;
    control.failuresBeforeOpen["Headphones A"] = 3;

    enableAgain();
    EXPECT_TRUE (engine->isOpeningOutput()) << "the enabling returns while the attempts go on";
    EXPECT_FALSE (engine->getFlags().virtualDeviceEnabled.load());

    // Messages posted now run between the attempts, not after the last one.
    std::vector<int> failuresLeftWhenRun;
    for (int i = 0; i < 3; ++i)
        juce::MessageManager::callAsync (
            [&] { failuresLeftWhenRun.push_back (control.failuresBeforeOpen["Headphones A"]); });

    ASSERT_TRUE (test::pumpMessagesUntil ([this] { return engine->getFlags().virtualDeviceEnabled.load(); }, 10000));
    ASSERT_EQ (failuresLeftWhenRun.size(), 3u);
    // Had the attempts blocked the message thread, the first message would have found all three
    // failures used up and recorded 0.
    EXPECT_GT (failuresLeftWhenRun.front(), 0) << "a message waited for every attempt";
    EXPECT_TRUE (fatalErrors.isEmpty());
    EXPECT_TRUE (engine->hasCapture()) << "the enabling finishes once the headphones open";
    EXPECT_FALSE (engine->getFlags().outputReopening.load());
}

TEST_F (AudioComponentTest, StagesArePreparedWhileTheDeviceKeepsPlaying)
{
    // A slow preparation: it lasts until the playing device made 20 blocks
    // meanwhile (or 10 s pass, when its callbacks are held up).
    std::atomic<int> blocks { 0 };
    std::atomic<bool> stopPlaying { false };
    std::thread player;
    int preparationsWhilePlaying = 0, blocksDuringPreparation = -1;

    // Called on each preparation, but it acts only on the first one that happens while a device is
    // playing. The test then compares the blocks rendered during that one call with the 20 it
    // waits for.
    whilePreparing = [&]
    {
        auto* dev = device();

        // A thread stays joinable after its function has ended, until it is joined, so this also
        // keeps later preparations from starting a second player.
        if (dev == nullptr || ! dev->isPlaying() || player.joinable())
            return;

        ++preparationsWhilePlaying;
        player = std::thread (
            [&, dev]
            {
                while (! stopPlaying)
                {
                    // Takes the part of the sound driver, which calls the engine from a thread of
                    // its own.
                    dev->runBlock (480);
                    ++blocks;
                    std::this_thread::yield();
                }
            });

        // The wait is bounded to 1000 sleeps of 10 ms. If the preparation held up the callbacks,
        // the count would stall and the check below would fail without hanging the test.
        for (int i = 0; i < 1000 && blocks.load() < 20; ++i)
            juce::Thread::sleep (10);

        blocksDuringPreparation = blocks.load();
        stopPlaying = true;
    };

    enable();

    if (player.joinable())
        player.join();

    ASSERT_TRUE (fatalErrors.isEmpty());
    EXPECT_EQ (preparationsWhilePlaying, 1) << "enabling prepares fresh stages while the headphones play";
    EXPECT_GE (blocksDuringPreparation, 20) << "the device's callbacks ran on during the preparation";
    EXPECT_TRUE (engine->getFlags().virtualDeviceEnabled.load());
}

TEST_F (AudioComponentTest, DeviceAtAnotherRateIsSetUpForThatRate)
{
    control.forcedRate = 96000.0;
    enable();
    ASSERT_NE (device(), nullptr);
    EXPECT_EQ ((double) state[K::TEMP_ieSampleRate], 96000.0);
    // The buffer doubles from the 512 frames expected in the retry test. The processor keeps its
    // 48 kHz base rate, so a resampler has to bridge the gap to the device's 96 kHz.
    EXPECT_EQ (manager.getAudioDeviceSetup().bufferSize, 1024);
    EXPECT_EQ (engine->getProcessor().getBaseSampleRate(), 48000.0);
    EXPECT_NE (engine->getProcessor().getOutputResampler(), nullptr);
}

TEST_F (AudioComponentTest, CurrentOutputMovesTheOutputOnlyWhenItDiffers)
{
    enable();
    const auto opens = control.opens;

    // The output already has this name, so no device may be opened for it.
    state.setProperty (K::CurrentOutput, "Headphones A", nullptr);
    EXPECT_EQ (control.opens, opens);

    // Raised by hand so that the move to the other headphones can be seen clearing it.
    state.setProperty (K::TEMP_ShowNoAudioWarning, true, nullptr);
    state.setProperty (K::CurrentOutput, "Headphones B", nullptr);
    EXPECT_GT (control.opens, opens);
    EXPECT_EQ (device()->getName(), "Headphones B");
    EXPECT_FALSE (engine->getFlags().outputPrimed.load());
    EXPECT_FALSE (engine->getFlags().isReconfiguring());
    EXPECT_TRUE (test::pumpMessagesUntil ([this] { return ! (bool) state[K::TEMP_ShowNoAudioWarning]; }));

    // Neither the enabling nor the move lent the role to a headphone device:
    // a game that follows the default never hears the plain down-mix.
    for (const auto& [role, id] : backend.defaultsSet)
        if (role == EndpointRole::console)
            EXPECT_EQ (id, "ambiro_virtual_71");
}

TEST_F (AudioComponentTest, AudioFlowsFromCaptureToTheHeadphones)
{
    enable();
    auto* dev = device();
    ASSERT_NE (dev, nullptr);
    state.setProperty (K::DoConvolution, false, nullptr);
    state.setProperty (K::SurroundType, 8, nullptr);
    // Drops a fade that may still be armed, so that the levels measured are those of the plain
    // down-mix.
    engine->getFlags().convolutionTogglePending = false;

    // The samples are interleaved: 480 frames of 8 channels make 3840 values, and stepping by 8
    // touches the first channel of each frame.
    std::vector<float> frames (8 * 480);
    for (size_t i = 0; i < frames.size(); i += 8)
        frames[i] = 0.25f; // front left only

    juce::AudioBuffer<float> out;
    // Each pass feeds as many frames as it takes out. Only the last block is kept for measuring,
    // which leaves the earlier ones for the output to settle.
    for (int b = 0; b < 20; ++b)
    {
        engine->getCaptureInput().handleCapturedFrames (frames.data(), 480, 8);
        out = dev->runBlock (480);
    }

    EXPECT_GT (out.getMagnitude (0, 0, 480), 0.1f);
    EXPECT_LT (out.getMagnitude (1, 0, 480), 0.001f) << "the down-mix keeps left on the left";

    // Called directly, so the test need not wait for the engine to publish by itself.
    engine->publishReports();
    EXPECT_EQ (state[K::TEMP_VACHasAudio], juce::var (true));
    const auto* levels = state[K::TEMP_ChannelLevels].getBinaryData();
    ASSERT_NE (levels, nullptr);
    // Eight channels with one 4-byte float each give 32 bytes; the first is front left, the only
    // one with signal.
    EXPECT_EQ (levels->getSize(), 32u);
    EXPECT_GT (static_cast<const float*> (levels->getData())[0], 0.0f);
    EXPECT_EQ (static_cast<const float*> (levels->getData())[1], 0.0f);

    backend.find ("ambiro_virtual_71")->muted = true;
    // The mute reaches the engine's flag through the message loop, so it is awaited before more
    // audio is run.
    backend.fireVolumeChange ("ambiro_virtual_71");
    EXPECT_TRUE (test::pumpMessagesUntil ([this] { return engine->getFlags().virtualDeviceMuted.load(); }));
    for (int b = 0; b < 20; ++b)
    {
        engine->getCaptureInput().handleCapturedFrames (frames.data(), 480, 8);
        out = dev->runBlock (480);
    }
    EXPECT_EQ (out.getMagnitude (0, 480), 0.0f) << "a muted virtual device is silent";
}

TEST_F (AudioComponentTest, TestSoundsPlayThroughTheCapturePath)
{
    enable();
    auto* player = engine->getTestSoundPlayer();
    ASSERT_NE (player, nullptr);

    // Each value differs from the one before, starting from 8, so each write is a real layout
    // change and has to stop the sound left playing by the previous pass.
    for (int surround : { 2, 6, 8 })
    {
        state.setProperty (K::SurroundType, surround, nullptr);
        EXPECT_FALSE (player->isPlaying()) << "a layout change stops the sound";
        engine->playTestSound();
        EXPECT_TRUE (player->isPlaying()) << surround;
        EXPECT_EQ (state[K::TEMP_TestPlaying], juce::var (true));
        EXPECT_GT (player->getTotalLength(), 48000);
    }

    engine->playTestSound();
    EXPECT_FALSE (player->isPlaying()) << "a second request stops it";
    EXPECT_EQ (state[K::TEMP_TestPlaying], juce::var (false));
    // Stopping also rewinds, so the next request starts at the beginning.
    EXPECT_EQ (player->getNextReadPosition(), 0);

    engine->playHeadTrackingSound();
    EXPECT_TRUE (player->isPlaying());
    // Stops the sound again, so that the muted request below starts from silence.
    engine->playHeadTrackingSound();

    engine->getFlags().virtualDeviceMuted = true;
    engine->playHeadTrackingSound();
    // While the device is muted the user gets a message and playback does not start.
    EXPECT_EQ (messages, juce::StringArray ("Audio Muted"));
    EXPECT_FALSE (player->isPlaying());
}

TEST_F (AudioComponentTest, WatchdogReopensAStoppedCaptureAndRetriesFailedOpens)
{
    // Set before enabling, so the very first opening is refused. The engine is then enabled
    // without a capture, and no further write to the state asks for one.
    captureFails = true;
    enable();
    EXPECT_FALSE (engine->hasCapture());
    const auto attempts = captureOpens.size();

    captureFails = false;
    EXPECT_TRUE (test::pumpMessagesUntil ([this] { return engine->hasCapture(); }, 4000))
        << "a refused open is tried again";
    EXPECT_GT (captureOpens.size(), attempts);

    const auto opensBefore = captureOpens.size();
    // Acts like a stream that ended by itself. The engine can learn of it only by asking
    // isRunning().
    captureRunning->store (false);
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return captureOpens.size() > opensBefore; }, 1000))
        << "a stopped capture is reopened at the watchdog's next look";
}

TEST_F (AudioComponentTest, DeviceStopDuringShutdownStartsNothing)
{
    enable();
    const auto opens = control.opens;
    state.removeListener (engine.get());
    engine.reset(); // removing the callbacks reports a device stop

    // Waits longer than the 1000 ms within which the watchdog test expects a reopening, so a
    // leftover timer or message would show up as a new open.
    test::pumpMessages (1500);
    EXPECT_EQ (control.opens, opens) << "nothing is reopened for an engine that is gone";
    EXPECT_TRUE (fatalErrors.isEmpty());
    EXPECT_EQ (quits, 0);
}

TEST_F (AudioComponentTest, LostOutputIsOpenedAgainAndNeverFatal)
{
    enable();
    ASSERT_TRUE (fatalErrors.isEmpty());

    // The headphones go away and refuse a few openings before they are back.
    control.succeedingFirstOpens = 0;
    control.failuresBeforeOpen["Headphones A"] = 3;
    const auto opens = control.opens;
    // Reports the stop by hand, through the callback that JUCE uses when a device ends.
    engine->audioDeviceStopped();

    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return control.failuresBeforeOpen["Headphones A"] == 0; }, 8000));
    // Using up the failures is not enough: the attempt after them has to open the device and start
    // it. The two waits tell these steps apart.
    EXPECT_TRUE (test::pumpMessagesUntil ([&] { return device() != nullptr && device()->isPlaying(); }, 4000));
    EXPECT_GT (control.opens, opens);
    EXPECT_TRUE (fatalErrors.isEmpty()) << "a lost output is not the end of the program";
    EXPECT_EQ (device()->getName(), "Headphones A");
}

} // namespace
} // namespace ambiro
