#include "audio/engine/AudioComponent.h"

#include "audio/engine/AudioComponentConstants.h"
#include "audio/engine/EndpointControl.h"
#include "audio/engine/VolumeChangeListener.h"
#include "core/DataLogger.h"
#include "core/StateKeys.h"
#include "core/ViewId.h"
#include "core/VolumeRule.h"
#include "platform/PulseAudioIODevice.h"
#include "platform/VirtualDevice.h"

#include <cstring>
#include <utility>

namespace ambiro
{

namespace
{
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
    deviceManager.addAudioCallback (this);

    limiterControls.writeTo (state);
    addStateReactions();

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
    output.shutdown();
    workers.stopAll();

    stopTimer();
    reportPump.stopTimer();
    state.removeListener (&stages.current().getEqualiser());

    closeVirtualDeviceCapture();
    testSound.detachFromCapture();

    shutdownAudio();
    deviceManager.removeAudioCallback (this);

    testSound.free();
    volumeNotifier.reset();
    limiterTuner.close();

    // Games would otherwise keep playing into a device nobody listens to.
    if (flags.virtualDeviceEnabled || enabler.wasAttempted())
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

    testSound.prepareToPlay (blockSize, baseSampleRate);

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
    testSound.releaseResources();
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

    const auto now = juce::Time::getMillisecondCounter();

    if (now - lastRunCountsLog >= (juce::uint32) runCountsLogPeriodMs)
    {
        lastRunCountsLog = now;
        logRunCounts();
    }
}

void AudioComponent::startReportPump()
{
    const auto period
        = static_cast<bool> (state.getProperty (StateKeys::Visible, true)) ? reportPeriodMs : hiddenReportPeriodMs;

    if (reportPump.getTimerInterval() != period)
        reportPump.startTimer (period);
}

void AudioComponent::refreshVolume()
{
    // A volume that could not be read keeps the last good value.
    if (const auto gain = getVirtualDeviceGain (state))
        flags.virtualDeviceVolume = *gain;

    flags.virtualDeviceMuted = isVirtualDeviceMuted (state);

    // The test sound is fed in after the device's volume: it gets the same
    // attenuation that the monitor applies to what games play.
    testSound.setGain (VolumeRule::monitorAmplitude (flags.virtualDeviceVolume));
}

void AudioComponent::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // The test sound's end is heard by EngineTestSound itself.
    if (source == volumeNotifier.get())
        refreshVolume();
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

void AudioComponent::showLimiterTuner (bool show)
{
    limiterTuner.show (show);
}

//==============================================================================
bool AudioComponent::enableVirtualDevice (std::function<void()> whenEnabled)
{
    return enabler.enable (std::move (whenEnabled));
}

void AudioComponent::findVirtualDevice()
{
    enabler.findVirtualDevice();
}

void AudioComponent::setDefaultEndpointFromName (const juce::String& name, bool communications)
{
    VirtualDeviceEnabler::setDefaultEndpointFromName (name, communications);
}

void AudioComponent::runEnableSequence()
{
    if (! enabler.runSequence())
        upkeep.noteServerAway();
}

void AudioComponent::finishEnableSequence()
{
    if (static_cast<int> (state[StateKeys::PrevViewState]) == ftuiFinishView && ! flags.virtualDeviceEnabled)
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

    testSound.installPlayer (blockSize, baseSampleRate > 0.0 ? baseSampleRate : 48000.0);
    watchVolume ({});

    // A fresh road: fresh stages, prepared while the device plays on, and
    // both FIFOs emptied by the audio thread.
    if (deviceSampleRate > 0.0)
    {
        prepareStagesFor (baseSampleRate, true);
        processor.requestFifoReset();
    }

    flags.virtualDeviceEnabled = true;

    startReportPump();
}

void AudioComponent::watchVolume (const juce::String& endpointId)
{
    if (volumeNotifier != nullptr)
        volumeNotifier->removeChangeListener (this);

    volumeNotifier = std::make_unique<VolumeChangeListener> (endpointId);
    volumeNotifier->addChangeListener (this);
    refreshVolume();
}

void AudioComponent::restartOutputDevice (bool failureIsFatal, OpenedCallback then)
{
    output.restart (failureIsFatal, openRetries, openRetryDelayMs, std::move (then));
}

void AudioComponent::audioDeviceStopped()
{
    upkeep.outputStopped();
}

void AudioComponent::timerCallback()
{
    upkeep.keepRoadUp();
    updateRenderingFallback();

    if (upkeep.keepCaptureUp())
        logRunCounts();
}

//==============================================================================
void AudioComponent::restartCapture (const juce::String& endpointId)
{
    closeVirtualDeviceCapture();
    processor.requestFifoReset();
    openVirtualDeviceCapture (endpointId);
}

void AudioComponent::openVirtualDeviceCapture (const juce::String& endpointId)
{
    if (endpointId.isEmpty())
        return;

    // Capture at the base rate whatever the device rate: the sound server
    // converts the monitor for us, and the processing never sees a third rate.
    capture.open (endpointId, baseSampleRate > 0.0
                                  ? baseSampleRate
                                  : EngineRates::chooseBaseRate (deviceManager.getAudioDeviceSetup().sampleRate));
}

void AudioComponent::closeVirtualDeviceCapture()
{
    capture.close();

    // No capture thread runs now: replaced test-sound players can go.
    testSound.releaseRetiredPlayers();
}

void AudioComponent::playTestSound()
{
    testSound.toggle (false);
}

void AudioComponent::playHeadTrackingSound()
{
    if (flags.virtualDeviceMuted)
    {
        services.showMessage ("Audio Muted", "Please unmute the audio device before calibrating");
        return;
    }

    testSound.toggle (true);
}

int AudioComponent::getSurroundType() const
{
    return EngineTestSound::getSurroundType (state);
}

//==============================================================================
void AudioComponent::getAllCommands (juce::Array<juce::CommandID>& ids)
{
    EngineCommands::getAllCommands (ids);
}

void AudioComponent::getCommandInfo (juce::CommandID id, juce::ApplicationCommandInfo& result)
{
    EngineCommands::getCommandInfo (id, result);
}

bool AudioComponent::perform (const InvocationInfo& info)
{
    return commands.perform (info.commandID);
}

} // namespace ambiro
