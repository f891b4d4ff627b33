/*
 * Moves blocks of audio between the caller's buffers and one ring of samples per channel. An
 * AbstractFifo keeps the positions and gives each transfer as up to two runs, the second starting
 * again at the front of the ring. With a capacity of 8 and the write position at 6, four frames go
 * to 6 and 7, then to 0 and 1. A request to empty is only a flag until the reading side applies
 * it.
 */
#include "audio/engine/BlockFifo.h"

namespace ambiro
{

BlockFifo::BlockFifo (int numChannels, int capacity) : fifo (capacity), storage (numChannels, capacity)
{
    storage.clear();

    // Taken once: the buffer's own copy functions would write its "is clear"
    // flag from the writing thread while the reader's copies read it.
    for (int ch = 0; ch < numChannels; ++ch)
        channels.push_back (storage.getWritePointer (ch));
}

int BlockFifo::write (const juce::AudioBuffer<float>& source, int numFrames) noexcept
{
    const auto numSourceChannels = juce::jmin (storage.getNumChannels(), source.getNumChannels());
    numFrames = juce::jmin (numFrames, source.getNumSamples());

    // The scope commits the frames when it is destroyed, at the return, so the reader does not see
    // them before every channel is filled.
    const auto scope = fifo.write (juce::jmax (0, numFrames));

    for (int ch = 0; ch < numSourceChannels; ++ch)
    {
        const auto* from = source.getReadPointer (ch);

        if (scope.blockSize1 > 0)
            juce::FloatVectorOperations::copy (channels[(size_t) ch] + scope.startIndex1, from, scope.blockSize1);
        if (scope.blockSize2 > 0)
            juce::FloatVectorOperations::copy (channels[(size_t) ch] + scope.startIndex2, from + scope.blockSize1,
                                               scope.blockSize2);
    }

    // Channels the source lacks are stored silent rather than stale.
    for (int ch = numSourceChannels; ch < storage.getNumChannels(); ++ch)
    {
        if (scope.blockSize1 > 0)
            juce::FloatVectorOperations::clear (channels[(size_t) ch] + scope.startIndex1, scope.blockSize1);
        if (scope.blockSize2 > 0)
            juce::FloatVectorOperations::clear (channels[(size_t) ch] + scope.startIndex2, scope.blockSize2);
    }

    return scope.blockSize1 + scope.blockSize2;
}

int BlockFifo::read (juce::AudioBuffer<float>& dest, int numChannels, int numFrames) noexcept
{
    const auto numDestChannels = juce::jmin (numChannels, storage.getNumChannels(), dest.getNumChannels());
    numFrames = juce::jmax (0, juce::jmin (numFrames, dest.getNumSamples()));

    // Gives no more than is ready, and frees the space for the writer only once the copies are
    // done.
    const auto scope = fifo.read (numFrames);

    for (int ch = 0; ch < numDestChannels; ++ch)
    {
        auto* to = dest.getWritePointer (ch);

        if (scope.blockSize1 > 0)
            juce::FloatVectorOperations::copy (to, channels[(size_t) ch] + scope.startIndex1, scope.blockSize1);
        if (scope.blockSize2 > 0)
            juce::FloatVectorOperations::copy (to + scope.blockSize1, channels[(size_t) ch] + scope.startIndex2,
                                               scope.blockSize2);
    }

    return scope.blockSize1 + scope.blockSize2;
}

// Skips without copying. A negative count drops nothing, which BlockProcessor::holdInputAtTarget
// relies on when the fill is below its target.
void BlockFifo::discard (int numFrames) noexcept
{
    fifo.finishedRead (juce::jlimit (0, fifo.getNumReady(), numFrames));
}

bool BlockFifo::applyPendingReset() noexcept
{
    // The exchange takes the request in one step, so one that arrives while the frames are being
    // dropped stays for the next call.
    if (! resetRequested.exchange (false, std::memory_order_acq_rel))
        return false;

    discard (fifo.getNumReady());
    return true;
}

// Moves both positions and forgets a pending request, which would otherwise drop the first frames
// written afterwards.
void BlockFifo::reset() noexcept
{
    fifo.reset();
    resetRequested.store (false, std::memory_order_relaxed);
}

} // namespace ambiro
