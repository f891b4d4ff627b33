#pragma once

#include "audio/engine/BlockProcessor.h"
#include "audio/engine/CaptureInput.h"
#include "audio/engine/CaptureStream.h"
#include "audio/engine/EngineCapture.h"
#include "audio/engine/EngineCommands.h"
#include "audio/engine/EngineFlags.h"
#include "audio/engine/EngineStages.h"
#include "audio/engine/EngineTestSound.h"
#include "audio/engine/LimiterControlParameters.h"
#include "audio/engine/LimiterTunerWindow.h"
#include "audio/engine/OutputRestarter.h"
#include "audio/engine/RoadUpkeep.h"
#include "audio/engine/StageSet.h"
#include "audio/engine/VirtualDeviceEnabler.h"
#include "core/StateReactions.h"
#include "core/WorkerThreads.h"

#include <juce_audio_utils/juce_audio_utils.h>

#include <functional>
#include <memory>
#include <vector>

namespace ambiro
{

class VolumeChangeListener;

/** The audio engine: captures the virtual 7.1 device, renders every block
    binaurally (or down-mixes it), equalises, limits and resamples it, and
    plays the result on the chosen headphone device.

    It is an invisible component on the main window's device manager and is
    steered through the state tree (one table of reactions, key by key) and
    seven commands (EngineCommands). It wires helpers that each hold one job:
    the capture (EngineCapture), the test sounds (EngineTestSound), the
    limiter's tuning window (LimiterTunerWindow), enabling the virtual
    device (VirtualDeviceEnabler), opening the headphones again with the
    notice shown meanwhile (OutputRestarter) and the watchdog's upkeep of the
    road (RoadUpkeep). Its threads: the
    message thread (construction, reactions, commands, watchdog, device
    opening), the audio thread (processing and output), the capture thread
    (the virtual device's frames) and a few joined helper threads.
*/
class AudioComponent
    : public juce::AudioAppComponent
    , public juce::AudioIODeviceCallback
    , public juce::ValueTree::Listener
    , public juce::ApplicationCommandTarget
    , public juce::ChangeListener
    , private juce::Timer
{
public:
    /** What the engine needs of the system beyond the device manager; the
        defaults are the real ones, tests replace them.
    */
    struct Services
    {
        /** Opens the recording of the virtual device. */
        CaptureOpener openCapture;

        /** Adds the output device type to a manager that lacks it. */
        std::function<void (juce::AudioDeviceManager&)> registerDeviceType;

        /** Shows a message that ends the program once dismissed. */
        std::function<void (const juce::String& title, const juce::String& message)> showFatalError;

        /** Shows a message box. */
        std::function<void (const juce::String& title, const juce::String& message)> showMessage;

        /** Asks the application to quit. */
        std::function<void()> quit;

        /** Builds the limiter tuning window on the tree (the interface supplies
            it; without one the tuning key shows nothing).
        */
        std::function<std::unique_ptr<juce::Component> (juce::ValueTree)> createLimiterTuner;

        /** Prepares a fresh set of stages for a base rate while the blocks go
            on with the set in use; true when a headphone correction loaded.
            Empty: EngineStages::prepareAll. Tests slow it down.
        */
        std::function<bool (EngineStages&, double baseRate, int blockSize, const juce::ValueTree&)> prepareStages;

        static Services makeDefault();
    };

    AudioComponent (juce::AudioDeviceManager& deviceManager, juce::ValueTree state);
    AudioComponent (juce::AudioDeviceManager& deviceManager, juce::ValueTree state, Services services);
    ~AudioComponent() override;

    //==============================================================================
    void prepareToPlay (int samplesPerBlockExpected, double sampleRate) override;
    void releaseResources() override;
    void getNextAudioBlock (const juce::AudioSourceChannelInfo& bufferToFill) override;

    void audioDeviceIOCallbackWithContext (const float* const* inputChannelData, int numInputChannels,
                                           float* const* outputChannelData, int numOutputChannels, int numSamples,
                                           const juce::AudioIODeviceCallbackContext& context) override;
    void audioDeviceAboutToStart (juce::AudioIODevice*) override { }
    void audioDeviceStopped() override;
    void audioDeviceError (const juce::String&) override { }

    void valueTreePropertyChanged (juce::ValueTree& tree, const juce::Identifier& key) override;

    juce::ApplicationCommandTarget* getNextCommandTarget() override { return nextCommandTarget; }
    void getAllCommands (juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo (juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform (const InvocationInfo& info) override;

    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    //==============================================================================
    /** The target after this one in the command chain (the main component). */
    void setNextCommandTarget (juce::ApplicationCommandTarget* next) noexcept { nextCommandTarget = next; }

    /** Called with whether the headphones opened. */
    using OpenedCallback = OutputRestarter::OpenedCallback;

    /** Finds the virtual device and the headphones and opens the headphones;
        whenEnabled runs once they play. False when the program cannot run
        (no virtual device, no headphones): it then ends with a message.
    */
    bool enableVirtualDevice (std::function<void()> whenEnabled);

    /** Opens CurrentOutput again, in up to 1 + openRetries attempts
        openRetryDelayMs apart, made from a timer: the message thread goes on
        with its messages meanwhile. `then` hears whether it opened (before
        this returns when the first attempt succeeds). Only a failure at the
        first opening while the sound server answers ends the program (with a
        message); a device lost later is tried again until it opens or
        CurrentOutput names another.
    */
    void restartOutputDevice (bool failureIsFatal = true, OpenedCallback then = {});

    /** True while attempts to open the headphones are pending. */
    bool isOpeningOutput() const noexcept { return output.isOpening(); }
    void findVirtualDevice();
    void setDefaultEndpointFromName (const juce::String& name, bool communications);

    void openVirtualDeviceCapture (const juce::String& endpointId);
    void closeVirtualDeviceCapture();

    void playTestSound();
    void playHeadTrackingSound();
    void showLimiterTuner (bool show);
    void noteRenderSettingChange() noexcept { flags.dipPending = true; }
    int getSurroundType() const;
    void initHeadphoneEq();

    /** Message thread: writes what the audio thread measured to the state tree. */
    void publishReports();
    void startReportPump();

    //==============================================================================
    EngineFlags& getFlags() noexcept { return flags; }
    BlockProcessor& getProcessor() noexcept { return processor; }
    CaptureInput& getCaptureInput() noexcept { return captureInput; }
    const LimiterControlParameters& getLimiterControls() const noexcept { return limiterControls; }
    juce::Component* getLimiterTuningWindow() const noexcept { return limiterTuner.get(); }
    bool hasCapture() const noexcept { return capture.isOpen(); }
    juce::AudioTransportSource* getTestSoundPlayer() const noexcept { return testSound.getPlayer(); }

    /** The most attempts and the wait between two attempts of opening the headphones. */
    int openRetries = 6;
    int openRetryDelayMs = 500;

private:
    class ReportPump : public juce::Timer
    {
    public:
        explicit ReportPump (AudioComponent& o) : owner (o) { }

        void timerCallback() override { owner.publishReports(); }

    private:
        AudioComponent& owner;
    };

    void timerCallback() override;
    void addStateReactions();
    void reactToFilterChoice (const juce::Identifier& key);
    void reactToCommunicationsOutput();
    void reactToSampleRate();
    void reactToRendering();
    void reactToSurroundType();
    void reactToAudioCheckReset();
    void reactToVirtualDeviceId();
    void reactToHeadTrackingInput();
    void runEnableSequence();
    void restartCapture (const juce::String& endpointId);
    void watchVolume (const juce::String& endpointId);
    void prepareStagesFor (double rate, bool evenIfReady = false);
    void attachToState (EngineStages& set);
    void finishEnableSequence();
    void reloadFilters (bool resetFifos);
    void reactToCurrentOutput();
    void reactToNoAudioRibbon();
    void updateRenderingFallback();
    void updateEqualiserActive();
    void refreshVolume();
    void postToMessageThread (std::function<void (AudioComponent&)> call);
    void logRunCounts();

    juce::ValueTree state;
    Services services;

    EngineFlags flags;
    StageSet stages;
    BlockProcessor processor { flags, stages };
    CaptureInput captureInput { flags, processor.getInputFifo() };
    EngineCapture capture { services.openCapture, captureInput };

    // Joined first of all in the destructor: the test-sound watchers use
    // the helpers below.
    WorkerThreads workers;
    EngineTestSound testSound { state, flags, captureInput, workers, [this] (std::function<void()> call) {
                                   postToMessageThread ([call = std::move (call)] (AudioComponent&) { call(); });
                               } };
    EngineCommands commands { state, flags, testSound,
                              EngineCommands::Hooks { [this] { playHeadTrackingSound(); },
                                                      [this] { initHeadphoneEq(); }, [this] { services.quit(); } } };
    StateReactions reactions;

    std::unique_ptr<VolumeChangeListener> volumeNotifier;
    LimiterControlParameters limiterControls;
    LimiterTunerWindow limiterTuner { state, services.createLimiterTuner };

    int blockSize = EngineRates::baseBlockSize;
    double deviceSampleRate = 0.0;
    double baseSampleRate = 0.0;

    juce::ApplicationCommandTarget* nextCommandTarget = nullptr;
    ReportPump reportPump { *this };
    int loggedOverruns = 0, loggedUnderruns = 0, loggedMisses = 0;
    juce::uint32 lastRunCountsLog = juce::Time::getMillisecondCounter();
    juce::int64 loggedDroppedFrames = 0;

    // The road's upkeep (message thread): what went away and when to try again.
    // The ribbon says so while spatial audio is on but no HRTF set can render.
    bool renderingFallback = false;
    int fallbackTicks = 0;

    // Set before anything is torn down: device stops seen during shutdown
    // must not start a restart.
    std::atomic<bool> shuttingDown { false };

    VirtualDeviceEnabler enabler { deviceManager, state,
                                   VirtualDeviceEnabler::Hooks { [this] (const juce::String& t, const juce::String& m)
                                                                 { services.showFatalError (t, m); },
                                                                 [this] (const juce::String& t, const juce::String& m)
                                                                 { services.showMessage (t, m); },
                                                                 [this] (bool fatal, OpenedCallback then)
                                                                 { restartOutputDevice (fatal, std::move (then)); },
                                                                 [this] { finishEnableSequence(); } } };

    // The headphones' opening attempts, and the notice shown meanwhile.
    OutputRestarter output { deviceManager, state, flags,
                             OutputRestarter::Hooks { [this] (double rate) { prepareStagesFor (rate); },
                                                      [this] { return deviceSampleRate; },
                                                      [this] (const juce::String& t, const juce::String& m)
                                                      { services.showFatalError (t, m); } } };

    RoadUpkeep upkeep { deviceManager,
                        state,
                        flags,
                        capture,
                        processor,
                        enabler,
                        output,
                        shuttingDown,
                        RoadUpkeep::Hooks { [this] (const juce::String& id) { restartCapture (id); },
                                            [this] (const juce::String& id) { watchVolume (id); },
                                            [this] (bool fatal, OpenedCallback then)
                                            { restartOutputDevice (fatal, std::move (then)); } } };

    // Message thread: tells posted calls whether the engine still exists.
    std::shared_ptr<AudioComponent*> aliveToken { std::make_shared<AudioComponent*> (this) };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AudioComponent)
};

} // namespace ambiro
