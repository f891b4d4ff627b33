#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <vector>

namespace ambiro
{

/** A multichannel FIFO of float frames for one writing and one reading thread.

    Neither side locks, waits or allocates: the positions are those of a
    juce::AbstractFifo. Emptying is done by the reader, which skips everything
    written so far; any thread may ask for that with requestReset(), and the
    reader carries it out at its next applyPendingReset(). Resetting the
    positions from a third thread could otherwise race a write in flight and
    leave the FIFO claiming frames nobody wrote.

    A FIFO of capacity N holds at most N - 1 frames.
*/
class BlockFifo
{
public:
    BlockFifo (int numChannels, int capacity);

    int getNumChannels() const noexcept { return storage.getNumChannels(); }
    int getNumReady() const noexcept { return fifo.getNumReady(); }
    int getFreeSpace() const noexcept { return fifo.getFreeSpace(); }

    /** Writer: copies up to numFrames frames of the source's first channels
        (as many as this FIFO has) and returns how many fitted. The rest is dropped.
    */
    int write (const juce::AudioBuffer<float>& source, int numFrames) noexcept;

    /** Reader: moves up to numFrames frames into the start of the first
        numChannels channels of dest and returns how many were there. Frames
        not held leave dest untouched.
    */
    int read (juce::AudioBuffer<float>& dest, int numChannels, int numFrames) noexcept;

    /** Reader: drops up to numFrames frames. */
    void discard (int numFrames) noexcept;

    /** Any thread: asks the reader to empty the FIFO. */
    void requestReset() noexcept { resetRequested.store (true, std::memory_order_release); }

    /** Reader: empties the FIFO when that was asked. Returns true when it did. */
    bool applyPendingReset() noexcept;

    /** Only while no other thread uses the FIFO. */
    void reset() noexcept;

private:
    juce::AbstractFifo fifo;
    juce::AudioBuffer<float> storage;
    std::vector<float*> channels;
    std::atomic<bool> resetRequested { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BlockFifo)
};

} // namespace ambiro
