#include "audio/engine/OutputRestarter.h"

#include "audio/engine/AudioComponentConstants.h"
#include "audio/engine/EndpointControl.h"
#include "audio/engine/EngineRates.h"
#include "audio/engine/VirtualDeviceEnabler.h"
#include "core/DataLogger.h"
#include "core/Localisation.h"
#include "core/StateKeys.h"
#include "platform/EndpointBackend.h"

namespace ambiro
{

OutputRestarter::OutputRestarter (juce::AudioDeviceManager& manager, juce::ValueTree tree, EngineFlags& engineFlags,
                                  Hooks h)
    : deviceManager (manager), state (std::move (tree)), flags (engineFlags), hooks (std::move (h))
{
}

void OutputRestarter::restart (bool failureIsFatal, int retries, int delayMs, OpenedCallback then)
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

    notice.show();

    flags.outputReopening = true;

    // A restart asked for while attempts are pending replaces them: only the
    // latest finishes the opening, and every caller hears how it went.
    auto done
        = [this, outputName, failureIsFatal, latest = ++generation, then = std::move (then)] (const juce::String& error)
    {
        if (latest == generation)
            finish (outputName, error, failureIsFatal);

        if (then)
            then (error.isEmpty());
    };

    // Ready before the device starts: its start then only sizes buffers.
    const auto deviceRate = hooks.deviceRate();
    hooks.prepareStages (EngineRates::chooseBaseRate (deviceRate > 0.0 ? deviceRate : 48000.0));
    const auto error = deviceManager.initialise (0, 8, nullptr, true, outputName, nullptr);

    if (error.isNotEmpty())
    {
        opener.cancel();
        done (error);
        return;
    }

    auto setup = deviceManager.getAudioDeviceSetup();
    setup.bufferSize = EngineRates::getScaledBufferSize (setup.sampleRate);
    setup.outputDeviceName = outputName;

    // The upkeep tries once per round: it comes back a second later anyway.
    opener.start ([this, setup] { return openOnce (setup); }, failureIsFatal ? retries : 0, delayMs, std::move (done));
}

void OutputRestarter::finish (const juce::String& outputName, const juce::String& error, bool failureIsFatal)
{
    const auto vacName = state[StateKeys::TEMP_VACoutputFriendlyName].toString();

    if (isCurrentOutputMuted (state))
    {
        setCurrentOutputMuted (state, false);
        VirtualDeviceEnabler::setDefaultEndpointFromName (vacName, false);
        setVirtualDeviceMuted (state, true);
    }
    else
    {
        VirtualDeviceEnabler::setDefaultEndpointFromName (vacName, false);
    }

    notice.dismiss();
    flags.outputReopening = false;

    if (error.isNotEmpty())
    {
        writeLogLine (logTag, "The output device \"" + outputName + "\" did not open: " + error);
        noteLost (outputRetryPeriodMs);

        // The program ends only when the server answers, real outputs exist
        // and still none opens; a sound server that is away is waited for.
        if (failureIsFatal && getEndpointBackend().getDefaultEndpointId (EndpointRole::console).has_value())
            hooks.showFatalError (localise ("WARN_UNKNOWN_JUCE_FAIL_TITLE"),
                                  localiseWithArgument ("WARN_UNKNOWN_JUCE_FAIL_MESSAGE_", error));

        return;
    }

    lost = false;
}

juce::String OutputRestarter::openOnce (const juce::AudioDeviceManager::AudioDeviceSetup& setup)
{
    hooks.prepareStages (EngineRates::chooseBaseRate (setup.sampleRate));
    auto error = deviceManager.setAudioDeviceSetup (setup, true);

    if (error.isNotEmpty())
        return error;

    auto actual = deviceManager.getAudioDeviceSetup();

    if (actual.sampleRate != setup.sampleRate)
    {
        hooks.prepareStages (EngineRates::chooseBaseRate (actual.sampleRate));
        actual.bufferSize = EngineRates::getScaledBufferSize (actual.sampleRate);
        actual.outputDeviceName = setup.outputDeviceName;
        error = deviceManager.setAudioDeviceSetup (actual, true);
        actual = deviceManager.getAudioDeviceSetup();
    }

    state.setProperty (StateKeys::TEMP_ieSampleRate, actual.sampleRate, nullptr);
    return error;
}

void OutputRestarter::noteLost (int retryAfterMs)
{
    lost = true;
    nextAttemptMs = (juce::int64) juce::Time::getMillisecondCounter() + retryAfterMs;
}

bool OutputRestarter::takeRetryTurn (juce::int64 nowMs)
{
    if (! lost || nowMs < nextAttemptMs || opener.isPending())
        return false;

    nextAttemptMs = nowMs + outputRetryPeriodMs;
    return true;
}

void OutputRestarter::shutdown()
{
    opener.cancel();
    notice.close();
}

} // namespace ambiro
