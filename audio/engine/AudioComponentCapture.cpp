// The recording of the virtual device.

#include "audio/engine/AudioComponent.h"

#include "audio/engine/AudioComponentConstants.h"
#include "core/DataLogger.h"

namespace ambiro
{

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

} // namespace ambiro
