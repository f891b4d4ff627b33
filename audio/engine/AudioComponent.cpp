#include "audio/engine/AudioComponent.h"

#include "audio/engine/EndpointControl.h"
#include "audio/engine/VolumeChangeListener.h"
#include "core/DataLogger.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "core/VolumeRule.h"
#include "platform/EndpointBackend.h"
#include "platform/PulseAudioIODevice.h"
#include "platform/VirtualDevice.h"

#include <BinaryData.h>

#include <cstring>
#include <map>
#include <utility>

namespace ambiro
{

namespace
{
// The watchdog also keeps the road up after a server restart or a lost
// device: it looks four times a second, so that sound is back within seconds.
constexpr int watchdogPeriodMs = 250;
constexpr int outputRetryDelayMs = 500;
constexpr int outputRetryPeriodMs = 1000;
constexpr int reportPeriodMs = 20;
constexpr int maxCaptureRetryDelayMs = 30'000;
constexpr const char* logTag = "AudioEngine";

// The internal ribbon's notice while no HRTF set can render, and how many
// watchdog looks (2 s) the fallback lasts before it is shown.
constexpr int renderingFallbackNotice = 4;
constexpr int fallbackNoticeTicks = 2000 / watchdogPeriodMs;

juce::MemoryBlock levelsBlock (const EngineReports::Levels& levels)
{
    juce::MemoryBlock block (sizeof (float) * levels.size());

    for (size_t i = 0; i < levels.size(); ++i)
    {
        uint32_t bits = 0;
        std::memcpy (&bits, &levels[i], sizeof (bits));
        const auto littleEndian = juce::ByteOrder::swapIfBigEndian (bits);
        block.copyFrom (&littleEndian, (int) (i * sizeof (float)), sizeof (float));
    }

    return block;
}
} // namespace

//==============================================================================
AudioComponent::Services AudioComponent::Services::makeDefault()
{
    Services s;

    s.openCapture = makeVirtualDeviceCaptureOpener();
    s.registerDeviceType = registerOutputDeviceType;

    s.showFatalError = [] (const juce::String& title, const juce::String& message)
    {
        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (juce::MessageBoxIconType::WarningIcon)
                                          .withTitle (title)
                                          .withMessage (message)
                                          .withButton ("OK"),
                                      [] (int) { juce::JUCEApplicationBase::quit(); });
    };

    s.showMessage = [] (const juce::String& title, const juce::String& message)
    {
        juce::AlertWindow::showAsync (
            juce::MessageBoxOptions().withTitle (title).withMessage (message).withButton ("OK"), nullptr);
    };

    s.quit = [] { juce::JUCEApplicationBase::quit(); };
    return s;
}

//==============================================================================
AudioComponent::AudioComponent (juce::AudioDeviceManager& manager, juce::ValueTree tree)
    : AudioComponent (manager, std::move (tree), Services::makeDefault())
{
}

AudioComponent::AudioComponent (juce::AudioDeviceManager& manager, juce::ValueTree tree, Services s)
    : juce::AudioAppComponent (manager), state (std::move (tree)), services (std::move (s))
{
    // Before any device block can run.
    processor.watchCapture (&captureInput);

    if (deviceManager.getAvailableDeviceTypes().isEmpty())
        services.registerDeviceType (deviceManager);

    setAudioChannels (0, 2);
    formatManager.registerBasicFormats();
    deviceManager.addAudioCallback (this);

    limiterControls.writeTo (state);

    if (static_cast<bool> (state.getProperty (StateKeys::TEMP_LimiterTuner, false)))
        showLimiterTuner (true);

    if (services.prepareStages == nullptr)
        services.prepareStages = [] (EngineStages& set, double rate, int block, const juce::ValueTree& tree)
        { return set.prepareAll (rate, block, tree); };

    attachToState (stages.current());
    state.addListener (&stages.current().getEqualiser());

    for (const auto* k :
         { &StateKeys::EQLow, &StateKeys::CurrentUser, &StateKeys::DoConvolution, &StateKeys::DoHeadTracking,
           &StateKeys::ViewState, &StateKeys::SurroundType, &StateKeys::TEMP_UseHeadphoneEQ,
           &StateKeys::TEMP_HTangleInputFilePath, &StateKeys::SliderGainInverse })
        valueTreePropertyChanged (state, *k);

    // A fresh start has no pending fade: the first block is not dropped.
    flags.convolutionTogglePending = false;

    // The reports start with the road (enableVirtualDevice): until then
    // nothing flows, and an idle program wakes up for nothing.
    startTimer (watchdogPeriodMs);
}

AudioComponent::~AudioComponent()
{
    // First of all: device stops reported while the engine is torn down
    // (removing the callbacks reports one) must not start a restart.
    shuttingDown = true;
    aliveToken.reset();
    outputOpener.cancel();
    openingNotice.reset();
    workers.stopAll();

    stopTimer();
    reportPump.stopTimer();
    state.removeListener (&stages.current().getEqualiser());

    closeVirtualDeviceCapture();
    captureInput.setTestSoundPlayer (nullptr);

    if (testSoundPlayer != nullptr)
        testSoundPlayer->setSource (nullptr);

    shutdownAudio();
    deviceManager.removeAudioCallback (this);

    testSoundPlayer.reset();
    retiredPlayers.clear();
    testSoundReader.reset();
    volumeNotifier.reset();
    limiterTuningWindow.reset();

    // Games would otherwise keep playing into a device nobody listens to.
    if (flags.virtualDeviceEnabled || enableAttempted)
        releaseDefaultWithoutOutputs();

    logRunCounts();
    writeLogLine (logTag, "The engine stopped");
}

//==============================================================================
void AudioComponent::prepareToPlay (int, double sampleRate)
{
    // The device is starting and the manager holds its audio lock: only the
    // buffers are sized here. The stages are normally ready for the rate (the
    // opening prepared them before it started the device); a device that
    // chose a rate of the other family gets them now, before it plays.
    deviceSampleRate = sampleRate;
    baseSampleRate = EngineRates::chooseBaseRate (sampleRate);
    blockSize = EngineRates::baseBlockSize;

    if (testSoundPlayer != nullptr)
        testSoundPlayer->prepareToPlay (blockSize, baseSampleRate);

    const auto deviceBlock = juce::jmax (EngineRates::getScaledBufferSize (sampleRate), 8192);
    processor.prepare (sampleRate, deviceBlock);
    prepareStagesFor (baseSampleRate);
}

void AudioComponent::attachToState (EngineStages& set)
{
    auto& equaliser = set.getEqualiser();

    for (const auto* k : { &StateKeys::EQLow, &StateKeys::EQMid, &StateKeys::EQHigh })
        equaliser.valueTreePropertyChanged (state, *k);

    set.getRenderer().state = state;
}

void AudioComponent::prepareStagesFor (double rate, bool evenIfReady)
{
    if (! evenIfReady && stages.getPreparedRate() == rate)
        return;

    // Prepared (filters, headphone correction) while the blocks go on with
    // the set in use; put in place by a pointer exchange while no block runs.
    auto next = std::make_unique<EngineStages>();
    attachToState (*next);
    const auto headphoneEq = services.prepareStages (*next, rate, EngineRates::baseBlockSize, state);

    state.removeListener (&stages.current().getEqualiser());
    processor.whileNoBlockRuns ([&] { next = stages.exchange (std::move (next), rate); });
    state.addListener (&stages.current().getEqualiser());
    flags.headphoneEqActive = headphoneEq;

    // The set replaced is freed here, on the message thread.
    next.reset();
}

void AudioComponent::releaseResources()
{
    if (testSoundPlayer != nullptr)
        testSoundPlayer->releaseResources();
}

void AudioComponent::getNextAudioBlock (const juce::AudioSourceChannelInfo& bufferToFill)
{
    // The device block stays silent: the processed audio reaches the device
    // through the output FIFO in the output callback.
    bufferToFill.clearActiveBufferRegion();
    processor.processBlock (bufferToFill.numSamples);
}

void AudioComponent::audioDeviceIOCallbackWithContext (const float* const*, int, float* const* outputChannelData,
                                                       int numOutputChannels, int numSamples,
                                                       const juce::AudioIODeviceCallbackContext&)
{
    processor.deliverOutput (outputChannelData, numOutputChannels, numSamples);
}

void AudioComponent::audioDeviceStopped()
{
    // The device (or the manager) reports stops on the message thread.
    if (shuttingDown || flags.outputReopening || ! flags.virtualDeviceEnabled)
        return;

    // The headphones went away, or the server: the upkeep opens CurrentOutput
    // again once it can. A changed device list reaches CurrentOutput through
    // the main window, whose reaction restarts the output on the new name.
    writeLogLine (logTag, "The output device stopped; it is opened again when it can be");
    outputLost = true;
    nextOutputAttemptMs = (juce::int64) juce::Time::getMillisecondCounter() + outputRetryDelayMs;
}

void AudioComponent::postToMessageThread (std::function<void (AudioComponent&)> call)
{
    // Any thread: the token was made on the message thread and is only
    // copied here (a SafePointer made on a worker would not be safe), and
    // it is looked at on the message thread, where the engine is destroyed.
    juce::MessageManager::callAsync (
        [weak = std::weak_ptr<AudioComponent*> (aliveToken), call]
        {
            if (const auto engine = weak.lock(); engine != nullptr && ! (*engine)->shuttingDown)
                call (**engine);
        });
}

//==============================================================================
juce::String AudioComponent::defaultEndpointName (bool communications) const
{
    auto& backend = getEndpointBackend();
    const auto id
        = backend.getDefaultEndpointId (communications ? EndpointRole::communications : EndpointRole::console);

    if (! id.has_value())
        return {};

    for (const auto& endpoint : backend.listRenderEndpoints ((int) EndpointState::active).endpoints)
        if (endpoint.id == *id)
            return endpoint.friendlyName;

    return {};
}

void AudioComponent::findVirtualDevice()
{
    state.setProperty (StateKeys::TEMP_VACoutputFriendlyName, findRenderEndpointByMarker (VirtualDevice::marker),
                       nullptr);
}

void AudioComponent::setDefaultEndpointFromName (const juce::String& name, bool communications)
{
    if (name.isNotEmpty() && ! setDefaultRenderEndpointByName (name, communications))
        writeLogLine (logTag, "Could not make \"" + name + "\" the default output");
}

bool AudioComponent::enableVirtualDevice (std::function<void()> whenEnabled)
{
    enableAttempted = true;
    auto* type = deviceManager.getCurrentDeviceTypeObject();

    if (type == nullptr)
    {
        writeLogLine (logTag, "No output device type");
        services.showFatalError (localise ("WARN_NO_DEVICES_TITLE"), localise ("WARN_NO_DEVICES_MESSAGE"));
        return false;
    }

    auto names = type->getDeviceNames (false);
    const auto currentName = deviceManager.getAudioDeviceSetup().outputDeviceName;
    const auto communicationsName = defaultEndpointName (true);

    findVirtualDevice();
    state.setProperty (StateKeys::TEMP_currOutputID, queryWasapiDeviceByName (currentName), nullptr);

    if (isVirtualDeviceMuted (state) || isCurrentOutputMuted (state))
        setCurrentOutputMuted (state, true);

    // The headphones are not made the default first: our output stream names
    // its device, and games that follow the default would hear the plain
    // down-mix on the headphones for as long as the role stayed there.

    const auto vacName = state[StateKeys::TEMP_VACoutputFriendlyName].toString();
    type->scanForDevices();
    names = type->getDeviceNames (false);

    setDefaultEndpointFromName (communicationsName, true);

    if (vacName.isEmpty() || ! names.contains (vacName))
    {
        writeLogLine (logTag, "The virtual device \"" + vacName
                                  + "\" is not among the outputs: " + names.joinIntoString (", "));
        services.showFatalError (localise ("WARN_NO_VAC_TITLE"), localise ("WARN_NO_VAC_MESSAGE"));
        return false;
    }

    names.removeString (vacName, true);

    for (int i = names.size(); --i >= 0;)
        if (names[i].containsIgnoreCase ("Ambiro"))
            names.remove (i);

    if (names.isEmpty())
    {
        writeLogLine (logTag, "No output device besides the virtual device \"" + vacName + "\"");
        services.showFatalError (localise ("WARN_NO_DEVICES_TITLE"), localise ("WARN_NO_DEVICES_MESSAGE"));
        return false;
    }

    const auto outputName
        = currentName.isEmpty() || currentName.equalsIgnoreCase (vacName) || ! names.contains (currentName)
              ? names[0]
              : currentName;

    juce::Array<juce::var> list;
    for (const auto& n : names)
        list.add (n);

    state.setProperty (StateKeys::TEMP_currOutputID, queryWasapiDeviceByName (outputName), nullptr);
    state.setProperty (StateKeys::OutputDevices, list, nullptr);
    state.setProperty (StateKeys::CurrentOutput, outputName, nullptr);
    state.setProperty (StateKeys::CommunicationsOutput, communicationsName, nullptr);

    restartOutputDevice (true,
                         [this, whenEnabled = std::move (whenEnabled)] (bool opened)
                         {
                             if (! opened)
                                 return;

                             state.setProperty (StateKeys::TEMP_VACoutputID,
                                                findWasapiDeviceMatching (VirtualDevice::marker), nullptr);

                             if (whenEnabled)
                                 whenEnabled();
                         });
    return true;
}

void AudioComponent::restartOutputDevice (bool failureIsFatal, OpenedCallback then)
{
    const auto outputName = state[StateKeys::CurrentOutput].toString();
    state.setProperty (StateKeys::TEMP_currOutputID, queryWasapiDeviceByName (outputName), nullptr);

    const auto muteHeadphonesIfNeeded = [this]
    {
        if (isVirtualDeviceMuted (state) || isCurrentOutputMuted (state))
            setCurrentOutputMuted (state, true);
    };

    // The default stays on the virtual device while the headphones open:
    // our output stream names its device, and a game stream that followed
    // the role would play its unrendered down-mix to the headphones. They
    // get the role back when the virtual device lets it go (at exit).
    muteHeadphonesIfNeeded();
    rememberDefaultToRestore (state[StateKeys::TEMP_currOutputID].toString());

    if (openingNotice == nullptr && juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
    {
        openingNotice = std::make_unique<juce::AlertWindow> (localise ("WARN_AUDIO_DEVICE_CHANGE_TITLE"),
                                                             localise ("WARN_AUDIO_DEVICE_CHANGE_MESSAGE"),
                                                             juce::MessageBoxIconType::NoIcon);
        openingNotice->enterModalState (true, nullptr, false);
    }

    flags.outputReopening = true;

    // A restart asked for while attempts are pending replaces them: only the
    // latest finishes the opening, and every caller hears how it went.
    auto done = [this, outputName, failureIsFatal, generation = ++openingGeneration,
                 then = std::move (then)] (const juce::String& error)
    {
        if (generation == openingGeneration)
            finishOutputRestart (outputName, error, failureIsFatal);

        if (then)
            then (error.isEmpty());
    };

    // Ready before the device starts: its start then only sizes buffers.
    prepareStagesFor (EngineRates::chooseBaseRate (deviceSampleRate > 0.0 ? deviceSampleRate : 48000.0));
    const auto error = deviceManager.initialise (0, 8, nullptr, true, outputName, nullptr);

    if (error.isNotEmpty())
    {
        outputOpener.cancel();
        done (error);
        return;
    }

    auto setup = deviceManager.getAudioDeviceSetup();
    setup.bufferSize = EngineRates::getScaledBufferSize (setup.sampleRate);
    setup.outputDeviceName = outputName;

    // The upkeep tries once per round: it comes back a second later anyway.
    outputOpener.start ([this, setup] { return openOutputDeviceOnce (setup); }, failureIsFatal ? openRetries : 0,
                        openRetryDelayMs, std::move (done));
}

void AudioComponent::finishOutputRestart (const juce::String& outputName, const juce::String& error,
                                          bool failureIsFatal)
{
    const auto vacName = state[StateKeys::TEMP_VACoutputFriendlyName].toString();

    if (isCurrentOutputMuted (state))
    {
        setCurrentOutputMuted (state, false);
        setDefaultEndpointFromName (vacName, false);
        setVirtualDeviceMuted (state, true);
    }
    else
    {
        setDefaultEndpointFromName (vacName, false);
    }

    if (openingNotice != nullptr)
        openingNotice->exitModalState (0);

    openingNotice.reset();
    flags.outputReopening = false;

    if (error.isNotEmpty())
    {
        writeLogLine (logTag, "The output device \"" + outputName + "\" did not open: " + error);
        outputLost = true;
        nextOutputAttemptMs = (juce::int64) juce::Time::getMillisecondCounter() + outputRetryPeriodMs;

        // The program ends only when the server answers, real outputs exist
        // and still none opens; a sound server that is away is waited for.
        if (failureIsFatal && getEndpointBackend().getDefaultEndpointId (EndpointRole::console).has_value())
            services.showFatalError (localise ("WARN_UNKNOWN_JUCE_FAIL_TITLE"),
                                     localiseWithArgument ("WARN_UNKNOWN_JUCE_FAIL_MESSAGE_", error));

        return;
    }

    outputLost = false;
}

juce::String AudioComponent::openOutputDeviceOnce (const juce::AudioDeviceManager::AudioDeviceSetup& setup)
{
    prepareStagesFor (EngineRates::chooseBaseRate (setup.sampleRate));
    auto error = deviceManager.setAudioDeviceSetup (setup, true);

    if (error.isNotEmpty())
        return error;

    auto actual = deviceManager.getAudioDeviceSetup();

    if (actual.sampleRate != setup.sampleRate)
    {
        prepareStagesFor (EngineRates::chooseBaseRate (actual.sampleRate));
        actual.bufferSize = EngineRates::getScaledBufferSize (actual.sampleRate);
        actual.outputDeviceName = setup.outputDeviceName;
        error = deviceManager.setAudioDeviceSetup (actual, true);
        actual = deviceManager.getAudioDeviceSetup();
    }

    state.setProperty (StateKeys::TEMP_ieSampleRate, actual.sampleRate, nullptr);
    return error;
}

//==============================================================================
void AudioComponent::openVirtualDeviceCapture (const juce::String& endpointId)
{
    if (endpointId.isEmpty())
        return;

    // Capture at the base rate whatever the device rate: the sound server
    // converts the monitor for us, and the processing never sees a third rate.
    const auto rate = baseSampleRate > 0.0
                          ? baseSampleRate
                          : EngineRates::chooseBaseRate (deviceManager.getAudioDeviceSetup().sampleRate);
    juce::String error;
    capture = services.openCapture (endpointId, rate, captureInput, error);

    if (capture == nullptr)
    {
        writeLogLine (logTag, "Capture of \"" + endpointId + "\" did not open (" + error + "); retrying in "
                                  + juce::String (captureRetryDelayMs / 1000) + " s");
        nextCaptureRetryMs = juce::Time::getMillisecondCounter() + captureRetryDelayMs;
        captureRetryDelayMs = juce::jmin (captureRetryDelayMs * 2, maxCaptureRetryDelayMs);
        return;
    }

    captureRetryDelayMs = 1000;
    nextCaptureRetryMs = 0;
}

void AudioComponent::closeVirtualDeviceCapture()
{
    capture.reset();

    // No capture thread runs now: replaced test-sound players can go.
    retiredPlayers.clear();
}

void AudioComponent::timerCallback()
{
    keepRoadUp();
    updateRenderingFallback();

    const auto id = state[StateKeys::TEMP_VACoutputID].toString();

    if (id.isEmpty())
        return;

    if (capture != nullptr)
    {
        // A recording whose device went away has stopped for good: it is
        // opened again at once, so that sound is back as soon as the device
        // is (whoever made it again: the upkeep here or the window's).
        if (capture->isRunning())
            return;

        writeLogLine (logTag, "Capture stopped; reopening it");
    }
    else if (! flags.virtualDeviceEnabled || (juce::int64) juce::Time::getMillisecondCounter() < nextCaptureRetryMs)
    {
        return;
    }

    closeVirtualDeviceCapture();
    processor.requestFifoReset();
    openVirtualDeviceCapture (id);
    logRunCounts();
}

bool AudioComponent::wantsVirtualDeviceAsDefault() const
{
    // Games play into the virtual device unless rendering is off and the
    // user named a device for that.
    return flags.doConvolution.load() || state[StateKeys::OffDevice].toString().isEmpty();
}

void AudioComponent::rebuildVirtualDevice()
{
    // Showing the device makes it again; the default follows it, and the
    // capture and the volume watcher start over on the new sink.
    findVirtualDevice();
    const auto vacName = state[StateKeys::TEMP_VACoutputFriendlyName].toString();

    if (wantsVirtualDeviceAsDefault())
        setDefaultEndpointFromName (vacName, false);

    if (const auto id = state[StateKeys::TEMP_VACoutputID].toString(); id.isNotEmpty())
    {
        closeVirtualDeviceCapture();
        processor.requestFifoReset();
        openVirtualDeviceCapture (id);
    }

    if (volumeNotifier != nullptr)
        volumeNotifier->removeChangeListener (this);

    volumeNotifier = std::make_unique<VolumeChangeListener> (state[StateKeys::TEMP_VACoutputID].toString());
    volumeNotifier->addChangeListener (this);
    refreshVolume();
}

void AudioComponent::keepRoadUp()
{
    if (shuttingDown || (! flags.virtualDeviceEnabled && ! enablePending))
        return;

    auto& backend = getEndpointBackend();

    // A server that does not answer (restarting, or none at all) is waited for.
    if (! backend.getDefaultEndpointId (EndpointRole::console).has_value())
    {
        if (serverAnswered)
            writeLogLine (logTag, "The sound server does not answer; waiting for it");

        serverAnswered = false;
        return;
    }

    const auto serverCameBack = ! serverAnswered;
    serverAnswered = true;

    if (enablePending)
    {
        enablePending = false;
        runEnableSequence();
        return;
    }

    bool virtualDevicePresent = false;

    for (const auto& endpoint : backend.listRenderEndpoints (EndpointStateMask::active).endpoints)
        virtualDevicePresent = virtualDevicePresent || endpoint.propertiesContain (VirtualDevice::marker);

    // The device is back (made again by the window's upkeep, say): a capture
    // that failed meanwhile is tried again now rather than after its back-off.
    if (virtualDevicePresent && ! virtualDeviceSeen)
    {
        nextCaptureRetryMs = 0;
        captureRetryDelayMs = 1000;
    }

    virtualDeviceSeen = virtualDevicePresent;

    if (serverCameBack || ! virtualDevicePresent)
    {
        writeLogLine (logTag, serverCameBack ? "The sound server is back; rebuilding the virtual device"
                                             : "The virtual device went away; making it again");
        rebuildVirtualDevice();

        if (serverCameBack)
            outputLost = true;
    }

    const auto now = (juce::int64) juce::Time::getMillisecondCounter();

    if (! outputLost || now < nextOutputAttemptMs || outputOpener.isPending())
        return;

    // Only once the device is listed again: opening a missing one fails anyway.
    auto* type = deviceManager.getCurrentDeviceTypeObject();
    const auto wanted = state[StateKeys::CurrentOutput].toString();
    nextOutputAttemptMs = now + outputRetryPeriodMs;

    if (type == nullptr || ! type->getDeviceNames (false).contains (wanted))
        return;

    processor.requestFifoReset();
    restartOutputDevice (false,
                         [this, wanted, raised = std::make_shared<ScopedReconfiguring> (flags)] (bool opened)
                         {
                             if (opened)
                                 writeLogLine (logTag, "The output device \"" + wanted + "\" plays again");
                         });
}

void AudioComponent::logRunCounts()
{
    const auto overruns = processor.getOverruns(), underruns = processor.getUnderruns();
    const auto dropped = captureInput.getDroppedFrames();
    auto misses = processor.getMisses();

    // The output's misses are the sound server's: it ran out of our audio.
    if (auto* device = dynamic_cast<PulseAudioIODevice*> (deviceManager.getCurrentAudioDevice()))
        misses.output = device->getUnderflows();

    const auto missTotal = misses.capture + misses.processing + misses.output;

    if (overruns == loggedOverruns && underruns == loggedUnderruns && dropped == loggedDroppedFrames
        && missTotal == loggedMisses)
        return;

    writeLogLine (logTag, "Output overruns " + juce::String (overruns) + ", underruns " + juce::String (underruns)
                              + ", captured frames dropped " + juce::String (dropped) + "; misses by stage: capture "
                              + juce::String (misses.capture) + ", processing " + juce::String (misses.processing)
                              + ", output " + juce::String (misses.output) + "; silent blocks skipped "
                              + juce::String (processor.getSkippedSilentBlocks()));
    loggedMisses = missTotal;
    loggedOverruns = overruns;
    loggedUnderruns = underruns;
    loggedDroppedFrames = dropped;
}

void AudioComponent::publishReports()
{
    auto& reports = processor.getReports();
    EngineReports::Levels rms {}, compressed {};
    bool value = false;

    if (reports.takeLevels (rms, compressed))
    {
        state.setProperty (StateKeys::TEMP_ChannelLevels, levelsBlock (rms), nullptr);
        state.setProperty (StateKeys::TEMP_SonarLevels, levelsBlock (compressed), nullptr);
    }

    if (reports.takeShowNoAudioWarning (value))
        state.setProperty (StateKeys::TEMP_ShowNoAudioWarning, value, nullptr);

    if (reports.takeHasAudio (value))
        state.setProperty (StateKeys::TEMP_VACHasAudio, value, nullptr);

    if (++reportTicks % (30'000 / reportPeriodMs) == 0)
        logRunCounts();
}

//==============================================================================
void AudioComponent::valueTreePropertyChanged (juce::ValueTree&, const juce::Identifier& k)
{
    namespace K = StateKeys;

    if (k == K::UseAmbiroHRTF || k == K::AmbiroLevel || k == K::CurrentUser || k == K::CurrentHRTF
        || k == K::TEMP_HRTFOverride)
    {
        reloadFilters (true);

        if (k == K::AmbiroLevel)
            noteRenderSettingChange();
    }
    else if (k == K::CurrentOutput)
    {
        reactToCurrentOutput();
    }
    else if (k == K::CommunicationsOutput)
    {
        const auto name = state[K::CommunicationsOutput].toString();

        if (name != state[K::TEMP_VACoutputFriendlyName].toString())
            setDefaultEndpointFromName (name, true);
    }
    else if (k == K::GameMode)
    {
        reloadFilters (false);
        noteRenderSettingChange();
    }
    else if (k == K::CurrentHeadset)
    {
        initHeadphoneEq();
    }
    else if (k == K::TEMP_ieSampleRate)
    {
        processor.requestFifoReset();
        const auto id = state[K::TEMP_VACoutputID].toString();

        if (id.isNotEmpty())
        {
            closeVirtualDeviceCapture();
            openVirtualDeviceCapture (id);
        }
    }
    else if (k == K::EQLow || k == K::EQMid || k == K::EQHigh || k == K::ShowFullFrequalizer)
    {
        updateEqualiserActive();
    }
    else if (k == K::DoConvolution)
    {
        flags.doConvolution = static_cast<bool> (state[K::DoConvolution]);
        flags.convolutionTogglePending = true;
        const auto offDevice = state[K::OffDevice].toString();

        if (offDevice.isNotEmpty())
            setDefaultEndpointFromName (
                flags.doConvolution ? state[K::TEMP_VACoutputFriendlyName].toString() : offDevice, false);
    }
    else if (k == K::SurroundType)
    {
        stopTestSound();
        const auto surround = static_cast<int> (state[K::SurroundType]);

        if (surround == 2 || surround == 6 || surround == 8)
            flags.surroundType = surround;
    }
    else if (k == K::TEMP_ResetAudioCheckTimer)
    {
        if (static_cast<bool> (state[K::TEMP_ResetAudioCheckTimer]))
            processor.resetAudioCheck();

        postToMessageThread (
            [] (AudioComponent& e)
            {
                e.state.setProperty (StateKeys::TEMP_internalRibbonLocked, false, nullptr);
                e.state.setProperty (StateKeys::TEMP_ShowNoAudioWarning, false, nullptr);
                e.state.setProperty (StateKeys::TEMP_VACHasAudio, true, nullptr);
            });
    }
    else if (k == K::TEMP_UseHeadphoneEQ)
    {
        flags.headphoneEqActive = static_cast<bool> (state.getProperty (K::TEMP_UseHeadphoneEQ, false));
    }
    else if (const auto index = LimiterControlParameters::indexOfKey (k); index >= 0)
    {
        limiterControls.set (index, (float) static_cast<double> (state[k]));
    }
    else if (k == K::TEMP_VACoutputID)
    {
        const auto id = state[K::TEMP_VACoutputID].toString();

        if (id.isNotEmpty())
        {
            closeVirtualDeviceCapture();
            openVirtualDeviceCapture (id);
        }

        refreshVolume();
    }
    else if (k == K::TEMP_currOutputID)
    {
        refreshVolume();
    }
    else if (k == K::TEMP_LimiterTuner)
    {
        showLimiterTuner (static_cast<bool> (state.getProperty (K::TEMP_LimiterTuner, false)));
    }
    else if (k == K::TEMP_ShouldEnableVAC)
    {
        runEnableSequence();
    }
    else if (k == K::TEMP_ShowNoAudioWarning || k == K::TEMP_internalRibbonLocked)
    {
        reactToNoAudioRibbon();
    }
    else if (k == K::TEMP_HTangleInputFilePath)
    {
        if (juce::File::isAbsolutePath (state[k].toString()) && juce::File (state[k].toString()).existsAsFile())
        {
            state.setProperty (K::DetectAudioConfig, false, nullptr);
            state.setProperty (K::DoConvolution, true, nullptr);
        }
    }
    else if (k == K::SliderGainInverse)
    {
        flags.sliderGainInverse = (float) static_cast<double> (state.getProperty (K::SliderGainInverse, 1.0));
    }
}

void AudioComponent::runEnableSequence()
{
    // No sound server: the user hears why once, and the upkeep tries again.
    if (! getEndpointBackend().getDefaultEndpointId (EndpointRole::console).has_value())
    {
        writeLogLine (logTag, "No sound server answers; the virtual device is enabled once one does");
        enablePending = true;
        serverAnswered = false;

        if (! toldNoServer)
            services.showMessage (localise ("WARN_NO_DEVICES_TITLE"), localise ("WARN_NO_DEVICES_MESSAGE"));

        toldNoServer = true;
        return;
    }

    // The program is ending with a message: enable nothing further.
    enableVirtualDevice ([this] { finishEnableSequence(); });
}

void AudioComponent::finishEnableSequence()
{
    if (static_cast<int> (state[StateKeys::PrevViewState]) == 13 && ! flags.virtualDeviceEnabled)
        setVirtualDeviceGain (state, 1.0f);

    setDefaultEndpointFromName (state[StateKeys::TEMP_VACoutputFriendlyName].toString(), false);

    if (const auto id = state[StateKeys::TEMP_VACoutputID].toString(); id.isNotEmpty())
    {
        closeVirtualDeviceCapture();
        openVirtualDeviceCapture (id);
        refreshVolume();
    }

    if (isCurrentOutputMuted (state))
    {
        setVirtualDeviceMuted (state, true);
        setCurrentOutputMuted (state, false);
    }

    auto player = std::make_shared<juce::AudioTransportSource>();
    player->addChangeListener (this);
    player->prepareToPlay (blockSize, baseSampleRate > 0.0 ? baseSampleRate : 48000.0);
    captureInput.setTestSoundPlayer (player.get());

    if (testSoundPlayer != nullptr)
    {
        testSoundPlayer->removeChangeListener (this);
        retiredPlayers.push_back (std::move (testSoundPlayer));
    }

    testSoundPlayer = std::move (player);

    if (volumeNotifier != nullptr)
        volumeNotifier->removeChangeListener (this);

    volumeNotifier = std::make_unique<VolumeChangeListener> (juce::String());
    volumeNotifier->addChangeListener (this);
    refreshVolume();

    // A fresh road: fresh stages, prepared while the device plays on, and
    // both FIFOs emptied by the audio thread.
    if (deviceSampleRate > 0.0)
    {
        prepareStagesFor (baseSampleRate, true);
        processor.requestFifoReset();
    }

    flags.virtualDeviceEnabled = true;

    if (! reportPump.isTimerRunning())
        reportPump.startTimer (reportPeriodMs);
}

void AudioComponent::reloadFilters (bool resetFifos)
{
    const auto mode = static_cast<int> (state[StateKeys::GameMode]);
    const auto level = static_cast<int> (state[StateKeys::AmbiroLevel]);

    // Waits for a block in progress, and keeps new ones out until the filters
    // are in place: the renderer is never read while it changes.
    BlockProcessor::Reconfiguration reconfiguration (processor);

    if (resetFifos)
        processor.requestFifoReset();

    // Before the first preparation there is no rate yet: preparing loads them.
    if (baseSampleRate > 0.0)
        stages.current().loadFilters (mode, level, EngineRates::baseBlockSize, baseSampleRate);
}

void AudioComponent::reactToCurrentOutput()
{
    const auto wanted = state[StateKeys::CurrentOutput].toString();

    if (deviceManager.getAudioDeviceSetup().outputDeviceName == wanted || ! flags.virtualDeviceEnabled)
        return;

    flags.outputPrimed = false;
    processor.requestFifoReset();

    // Blocks are skipped until the new device plays or the attempts end.
    restartOutputDevice (true,
                         [this, raised = std::make_shared<ScopedReconfiguring> (flags)] (bool)
                         {
                             processor.resetAudioCheck();
                             postToMessageThread (
                                 [] (AudioComponent& e)
                                 {
                                     e.state.setProperty (StateKeys::TEMP_ShowNoAudioWarning, false, nullptr);
                                     e.state.setProperty (StateKeys::TEMP_VACHasAudio, true, nullptr);
                                 });
                         });
}

void AudioComponent::reactToNoAudioRibbon()
{
    const auto show = static_cast<bool> (state[StateKeys::TEMP_ShowNoAudioWarning]);
    const auto locked = static_cast<bool> (state[StateKeys::TEMP_internalRibbonLocked]);

    if (locked)
        return;

    if (show)
    {
        state.setProperty (StateKeys::TEMP_internalNotification, 2, nullptr);
        state.setProperty (StateKeys::TEMP_internalRibbonShow, true, nullptr);
    }
    else if (renderingFallback)
    {
        state.setProperty (StateKeys::TEMP_internalNotification, renderingFallbackNotice, nullptr);
        state.setProperty (StateKeys::TEMP_internalRibbonShow, true, nullptr);
    }
    else
    {
        state.setProperty (StateKeys::TEMP_internalRibbonShow, false, nullptr);
    }
}

void AudioComponent::updateRenderingFallback()
{
    // The blocks are down-mixed meanwhile (BlockProcessor); the player is
    // told why nothing sounds spatial, and the notice goes once a set loads.
    const auto unrenderable = flags.virtualDeviceEnabled.load() && flags.doConvolution.load()
                              && ! stages.current().canRender() && ! stages.current().isLoadingFilters();

    // A set that is still on its way at start-up (loading, or fetched in the
    // background) is given a moment before the player is told.
    fallbackTicks = unrenderable ? fallbackTicks + 1 : 0;
    const auto fallback = fallbackTicks > fallbackNoticeTicks;

    if (fallback == renderingFallback)
        return;

    renderingFallback = fallback;
    writeLogLine (logTag, fallback ? "No HRTF set can render: playing the stereo down-mix"
                                   : "An HRTF set renders again");

    if (! fallback && static_cast<int> (state[StateKeys::TEMP_internalNotification]) != renderingFallbackNotice)
        return;

    reactToNoAudioRibbon();
}

void AudioComponent::updateEqualiserActive()
{
    const auto differsFromUnity = [this] (const juce::Identifier& k)
    { return (float) static_cast<double> (state.getProperty (k, 1.0)) != 1.0f; };

    flags.equaliserActive = differsFromUnity (StateKeys::EQLow) || differsFromUnity (StateKeys::EQMid)
                            || differsFromUnity (StateKeys::EQHigh)
                            || static_cast<bool> (state[StateKeys::ShowFullFrequalizer]);
}

void AudioComponent::refreshVolume()
{
    // A volume that could not be read keeps the last good value.
    if (const auto gain = getVirtualDeviceGain (state))
        flags.virtualDeviceVolume = *gain;

    flags.virtualDeviceMuted = isVirtualDeviceMuted (state);

    // The test sound is fed in after the device's volume: it gets the same
    // attenuation that the monitor applies to what games play.
    if (testSoundPlayer != nullptr)
        testSoundPlayer->setGain (VolumeRule::monitorAmplitude (flags.virtualDeviceVolume));
}

void AudioComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    if (source == volumeNotifier.get())
    {
        refreshVolume();
    }
    else if (source == testSoundPlayer.get() && testSoundPlayer != nullptr)
    {
        if (testSoundPlayer->hasStreamFinished())
            state.setProperty (StateKeys::TEMP_TestPlaying, false, nullptr);
    }
}

//==============================================================================
int AudioComponent::getSurroundType() const
{
    const auto surround = static_cast<int> (state[StateKeys::SurroundType]);
    return surround <= 0 ? 8 : surround;
}

void AudioComponent::initHeadphoneEq()
{
    flags.headphoneEqActive = false;

    if (baseSampleRate <= 0.0)
        return;

    // The stage is resized while loading: no block may run meanwhile.
    BlockProcessor::Reconfiguration reconfiguration (processor);
    flags.headphoneEqActive
        = stages.current().loadHeadphoneCorrection (state, EngineRates::baseBlockSize, baseSampleRate);
}

std::unique_ptr<juce::AudioFormatReader> AudioComponent::createTestSoundReader (bool headTracking)
{
    if (! headTracking)
    {
        const auto path = state[StateKeys::TEMP_TestSound].toString();

        if (path.isNotEmpty())
        {
            const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (path);

            if (file.existsAsFile())
                return std::unique_ptr<juce::AudioFormatReader> (formatManager.createReaderFor (file));
        }
    }

    const void* data = BinaryData::test_head_tracking_ogg;
    auto size = (size_t) BinaryData::test_head_tracking_oggSize;

    if (! headTracking)
    {
        switch (static_cast<int> (state[StateKeys::SurroundType]))
        {
            case 6:
                data = BinaryData::test_5_1_flac;
                size = (size_t) BinaryData::test_5_1_flacSize;
                break;
            case 8:
                data = BinaryData::test_7_1_flac;
                size = (size_t) BinaryData::test_7_1_flacSize;
                break;
            default:
                data = BinaryData::test_stereo_flac;
                size = (size_t) BinaryData::test_stereo_flacSize;
                break;
        }
    }

    return std::unique_ptr<juce::AudioFormatReader> (
        formatManager.createReaderFor (std::make_unique<juce::MemoryInputStream> (data, size, true)));
}

void AudioComponent::startTestSound (std::unique_ptr<juce::AudioFormatReader> reader)
{
    if (reader == nullptr)
        return;

    const auto readerRate = reader->sampleRate;
    // Bounded: a file of more than ten minutes is not a test sound.
    const auto length = (int) juce::jmin (reader->lengthInSamples, (juce::int64) (readerRate * 600.0));
    const auto channels = juce::jlimit (1, 8, (int) reader->numChannels);

    if (length <= 0)
        return;

    testSoundPlayer->setSource (nullptr);
    testSoundReader.reset();
    testSoundSamples.setSize (channels, length);
    reader->read (&testSoundSamples, 0, length, 0, true, true);
    testSoundReader = std::make_unique<juce::MemoryAudioSource> (testSoundSamples, false, false);
    testSoundPlayer->setSource (testSoundReader.get(), 0, nullptr, readerRate, getSurroundType());
    testSoundPlayer->setPosition (0.0);
    testSoundPlayer->start();
    state.setProperty (StateKeys::TEMP_TestPlaying, true, nullptr);
}

void AudioComponent::stopTestSound()
{
    if (testSoundPlayer != nullptr)
        testSoundPlayer->setSource (nullptr);

    testSoundReader.reset();
    testSoundSamples.setSize (0, 0);
}

void AudioComponent::playTestSound()
{
    toggleTestSound (false);
}

void AudioComponent::playHeadTrackingSound()
{
    if (flags.virtualDeviceMuted)
    {
        services.showMessage ("Audio Muted", "Please unmute the audio device before calibrating");
        return;
    }

    toggleTestSound (true);
}

void AudioComponent::toggleTestSound (bool headTracking)
{
    if (testSoundPlayer == nullptr)
        return;

    // A second request stops the sound; the next one starts it from the top.
    if (testSoundPlayer->isPlaying())
    {
        state.setProperty (StateKeys::TEMP_TestPlaying, false, nullptr);
        testSoundPlayer->stop();
        testSoundPlayer->setPosition (0.0);
        return;
    }

    testSoundPlayer->setSource (nullptr);
    startTestSound (createTestSoundReader (headTracking));
}

void AudioComponent::startTestSoundWatcher()
{
    workers.start (
        [this, player = testSoundPlayer]
        {
            flags.testSoundRunning = true;

            while (player != nullptr && player->isPlaying() && workers.sleep (100))
            {
            }

            flags.testSoundRunning = false;
            postToMessageThread (
                [] (AudioComponent& e)
                { e.state.setProperty (StateKeys::TEMP_BypassVisualizerSensitivity, false, nullptr); });
        });
}

void AudioComponent::showLimiterTuner (bool show)
{
    if (limiterTuningWindow == nullptr)
    {
        if (! show || services.createLimiterTuner == nullptr)
            return;

        limiterTuningWindow = services.createLimiterTuner (state);

        if (limiterTuningWindow == nullptr)
            return;
    }

    limiterTuningWindow->setVisible (show);
}

//==============================================================================
void AudioComponent::getAllCommands (juce::Array<juce::CommandID>& commands)
{
    commands.addArray ({ AudioTest, PlayTestSound, PlayHeadTrackingSound, ToggleLimiter, ToggleLFE, ToggleHeadphoneEQ,
                         InitHeadphoneEQ });
}

void AudioComponent::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& result)
{
    static const std::map<juce::CommandID, std::pair<const char*, const char*>> texts {
        { AudioTest, { "AudioTest", "Play test file and exit" } },
        { PlayTestSound, { "PlayTestSound", "Play Test Sound" } },
        { PlayHeadTrackingSound, { "PlayHeadTrackingSound", "Play Head Tracking Sound" } },
        { ToggleHeadphoneEQ, { "ToggleHeadphoneEQ", "Toggle Headphone EQ" } },
        { InitHeadphoneEQ, { "InitHeadphoneEQ", "Init HPEQ" } },
        { ToggleLimiter, { "ToggleLimiter", "Toggle Limiter" } },
        { ToggleLFE, { "ToggleLFE", "Toggle LFE" } },
    };

    if (const auto it = texts.find (id); it != texts.end())
        result.setInfo (it->second.first, it->second.second, "Audio", 0);
}

bool AudioComponent::perform (const InvocationInfo& info)
{
    switch (info.commandID)
    {
        case AudioTest:
        {
            state.setProperty (StateKeys::DetectAudioConfig, false, nullptr);
            state.setProperty (StateKeys::DoConvolution, true, nullptr);
            playTestSound();

            workers.start (
                [this, player = testSoundPlayer]
                {
                    while (player != nullptr && player->isPlaying() && workers.sleep (100))
                    {
                    }

                    if (! workers.isStopping())
                        services.quit();
                });
            return true;
        }

        case PlayTestSound:
            playTestSound();
            state.setProperty (StateKeys::TEMP_BypassVisualizerSensitivity, true, nullptr);
            startTestSoundWatcher();
            return true;

        case PlayHeadTrackingSound:
            playHeadTrackingSound();
            state.setProperty (StateKeys::TEMP_BypassVisualizerSensitivity, true, nullptr);
            startTestSoundWatcher();
            return true;

        case ToggleHeadphoneEQ:
            state.setProperty (StateKeys::TEMP_UseHeadphoneEQ,
                               ! static_cast<bool> (state.getProperty (StateKeys::TEMP_UseHeadphoneEQ, false)),
                               nullptr);
            return true;

        case InitHeadphoneEQ:
            initHeadphoneEq();
            return true;

        case ToggleLimiter:
            flags.limiterEnabled = ! flags.limiterEnabled;
            return true;

        case ToggleLFE:
            flags.lfeFilterEnabled = ! flags.lfeFilterEnabled;
            return true;

        default:
            return false;
    }
}

} // namespace ambiro
