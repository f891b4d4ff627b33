#pragma once

#include "platform/PulseSession.h"

#include <array>
#include <atomic>
#include <memory>
#include <vector>

namespace ambiro
{

/** Records what is played into the virtual device: eight channels of 32-bit
    float, interleaved, in the order left, right, centre, LFE, rear pair,
    side pair, at the rate asked for.

    The recording is taken from the sink's monitor, so it comes after the
    sink's volume (amplitude = scalar³) and its mute. The stream is never
    moved to another device when the system default changes, and it asks
    for fragments of about 10 ms. Gaps the server reports are delivered as
    silence, so the timeline stays continuous.

    The callback runs on the capture's own thread; it receives whole frames
    and must neither block nor allocate. Nothing is reopened here: when the
    device goes away the state becomes stopped and the owner decides.
*/
class VirtualDeviceCapture
{
public:
    static constexpr int numChannels = 8;
    /** The fragment the server is asked to deliver in: the capture's share of the road's latency. */
    static constexpr int fragmentMilliseconds = 10;

    enum class State
    {
        stopped,
        running
    };

    using Callback = std::function<void (const float* interleaved, int numFrames)>;

    VirtualDeviceCapture();
    ~VirtualDeviceCapture();

    /** Starts recording the sink with this id (the endpoint id). False, with
        getLastError() set, when the server or the sink cannot be reached
        within the time-out. Closes any earlier recording first.
    */
    bool open (const juce::String& endpointId, double sampleRate, Callback callback);

    /** Stops recording; when it returns the callback is not running and will
        not run again.
    */
    void close();

    State getState() const noexcept { return state.load(); }
    double getSampleRate() const noexcept { return sampleRate; }
    const juce::String& getLastError() const noexcept { return lastError; }

private:
    void handleStreamState();
    void readAvailable();
    void deliver (const float* frames, size_t numFrames);
    void deliverBytes (const uint8_t* data, size_t numBytes);
    void deliverSilence (size_t numBytes);

    static void streamStateCallback (pa_stream*, void* userData);
    static void streamReadCallback (pa_stream*, size_t, void* userData);

    std::unique_ptr<PulseSession> session;
    pa_stream* stream = nullptr;
    Callback callback;
    double sampleRate = 0.0;
    juce::String lastError;
    std::atomic<State> state { State::stopped };

    // Filled on the loop thread only; sized in open(), so reading allocates nothing.
    std::vector<float> scratch;
    std::array<uint8_t, numChannels * sizeof (float)> partialFrame {};
    size_t partialBytes = 0;

    // Tells open() that the stream became ready (true) or failed (false).
    std::unique_ptr<PulseSession::Pending<bool>> settled;

    JUCE_DECLARE_NON_COPYABLE (VirtualDeviceCapture)
};

} // namespace ambiro
