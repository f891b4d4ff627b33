#pragma once

#include "audio/engine/CaptureInput.h"
#include "audio/engine/CaptureStream.h"

#include <memory>

namespace ambiro
{

/** The recording of the virtual device that feeds the engine, and the
    back-off of its reopening: after a failure the next attempt waits one
    second, then twice as long each time, up to 30 s. Message thread.
*/
class EngineCapture
{
public:
    EngineCapture (const CaptureOpener& opener, CaptureInput& input);

    /** Opens the recording at the rate; a failure is logged and waited out. */
    void open (const juce::String& endpointId, double sampleRate);

    void close() { stream.reset(); }

    bool isOpen() const noexcept { return stream != nullptr; }

    /** False for a recording whose device went away: it has stopped for good. */
    bool isRunning() const { return stream != nullptr && stream->isRunning(); }

    /** True once the wait after a failed opening has passed. */
    bool isRetryDue (juce::int64 nowMs) const noexcept { return nowMs >= nextRetryMs; }

    /** The device is back: the next look tries at once, with the shortest wait. */
    void retrySoon() noexcept;

private:
    const CaptureOpener& opener;
    CaptureInput& input;
    std::unique_ptr<CaptureStream> stream;
    int retryDelayMs = 1000;
    juce::int64 nextRetryMs = 0;

    JUCE_DECLARE_NON_COPYABLE (EngineCapture)
};

} // namespace ambiro
