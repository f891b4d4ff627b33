/*
 * Each attempt replaces the stream, so a failed one leaves isOpen() false and sets the time that
 * isRetryDue() compares with; the caller does the retrying.
 */
#include "audio/engine/EngineCapture.h"

#include "audio/engine/AudioComponentConstants.h"
#include "core/DataLogger.h"

namespace ambiro
{

EngineCapture::EngineCapture (const CaptureOpener& captureOpener, CaptureInput& captureInput)
    : opener (captureOpener), input (captureInput)
{
}

void EngineCapture::open (const juce::String& endpointId, double sampleRate)
{
    juce::String error;
    stream = opener (endpointId, sampleRate, input, error);

    if (stream == nullptr)
    {
        // Logged before the delay is doubled, so the line names the wait that applies now.
        writeLogLine (logTag, "Capture of \"" + endpointId + "\" did not open (" + error + "); retrying in "
                                  + juce::String (retryDelayMs / 1000) + " s");
        nextRetryMs = juce::Time::getMillisecondCounter() + retryDelayMs;
        retryDelayMs = juce::jmin (retryDelayMs * 2, maxCaptureRetryDelayMs);
        return;
    }

    retrySoon();
}

void EngineCapture::retrySoon() noexcept
{
    retryDelayMs = 1000;
    // Zero makes isRetryDue() true for a clock reading of zero or more.
    nextRetryMs = 0;
}

} // namespace ambiro
