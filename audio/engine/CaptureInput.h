#pragma once

#include "audio/engine/BlockFifo.h"
#include "audio/engine/EngineFlags.h"

#include <juce_audio_devices/juce_audio_devices.h>

#include <atomic>
#include <cstdint>
#include <functional>

namespace ambiro
{

/** The capture side of the engine: turns interleaved frames recorded from the
    virtual device into the input FIFO's eight channels, replaces them by the
    test sound while one plays, and folds channels the chosen layout does not
    render into those it does.

    Called on the capture thread; it never allocates, locks or waits. Its
    scratch buffer is made once, and longer captures are taken in pieces.
*/
class CaptureInput
{
public:
    static constexpr int numChannels = 8;
    static constexpr int maxChunk = 512;

    /** −8 dB: the centre's share in each front channel of a stereo layout. */
    static constexpr float centreFold = 0.398107f;

    /** Nanoseconds of a monotonic clock. */
    using Clock = std::function<std::int64_t()>;

    /** The clock defaults to nowNs(); a simulation gives its own. */
    CaptureInput (EngineFlags& flags, BlockFifo& inputFifo, Clock clock = {});

    /** Capture thread: numFrames frames of numStreamChannels interleaved
        floats (null for a hole, taken as silence).
    */
    void handleCapturedFrames (const float* interleaved, int numFrames, int numStreamChannels) noexcept;

    /** Message thread: the player whose sound replaces the capture while it
        plays, or null. The caller keeps the player alive until the capture
        is closed: a capture callback may still be using the previous one.
    */
    void setTestSoundPlayer (juce::AudioTransportSource* player) noexcept { testSoundPlayer.store (player); }

    /** Nanoseconds of the monotonic clock at the latest callback (0 before any). */
    std::int64_t getLastCaptureTimeNs() const noexcept { return lastCaptureTimeNs.load(); }

    /** Audio thread: the frames the sound server has gathered since the
        latest callback and will deliver with the next, estimated from the
        time since that callback and its size (at most that size). Added to
        the input FIFO's fill, it takes out the fill's saw-tooth as the
        capture arrives in fragments.
    */
    double getFramesInFlight (double sampleRate) const noexcept;

    /** Frames dropped because the input FIFO was full. */
    std::int64_t getDroppedFrames() const noexcept { return droppedFrames.load(); }

    static std::int64_t nowNs() noexcept;

private:
    void handleChunk (const float* interleaved, int numFrames, int numStreamChannels) noexcept;
    void foldChannels (int numFrames) noexcept;

    EngineFlags& flags;
    BlockFifo& fifo;
    juce::AudioBuffer<float> scratch { numChannels, maxChunk };
    std::atomic<juce::AudioTransportSource*> testSoundPlayer { nullptr };
    Clock clock;
    std::atomic<std::int64_t> lastCaptureTimeNs { 0 };
    // When the latest callback's frames were in the FIFO, and how many.
    std::atomic<std::int64_t> lastDeliveryNs { 0 };
    std::atomic<int> lastDeliveryFrames { 0 };
    std::atomic<std::int64_t> droppedFrames { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CaptureInput)
};

} // namespace ambiro
