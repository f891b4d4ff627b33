// Opening the headphones again: attempts, the notice shown meanwhile, and
// the reaction to a newly chosen output.

#include "audio/engine/AudioComponent.h"

#include "audio/engine/AudioComponentConstants.h"
#include "audio/engine/EndpointControl.h"
#include "core/DataLogger.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "platform/EndpointBackend.h"

namespace ambiro
{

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

    openingNotice.show();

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

    openingNotice.dismiss();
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

} // namespace ambiro
