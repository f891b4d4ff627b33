#include "audio/engine/BlockFifo.h"

namespace ambiro
{

BlockFifo::BlockFifo (int numChannels, int capacity) : fifo (capacity), storage (numChannels, capacity)
{
    storage.clear();
}

int BlockFifo::write (const juce::AudioBuffer<float>& source, int numFrames) noexcept
{
    const auto channels = juce::jmin (storage.getNumChannels(), source.getNumChannels());
    numFrames = juce::jmin (numFrames, source.getNumSamples());

    const auto scope = fifo.write (juce::jmax (0, numFrames));

    for (int ch = 0; ch < channels; ++ch)
    {
        if (scope.blockSize1 > 0)
            storage.copyFrom (ch, scope.startIndex1, source, ch, 0, scope.blockSize1);
        if (scope.blockSize2 > 0)
            storage.copyFrom (ch, scope.startIndex2, source, ch, scope.blockSize1, scope.blockSize2);
    }

    // Channels the source lacks are stored silent rather than stale.
    for (int ch = channels; ch < storage.getNumChannels(); ++ch)
    {
        if (scope.blockSize1 > 0)
            storage.clear (ch, scope.startIndex1, scope.blockSize1);
        if (scope.blockSize2 > 0)
            storage.clear (ch, scope.startIndex2, scope.blockSize2);
    }

    return scope.blockSize1 + scope.blockSize2;
}

int BlockFifo::read (juce::AudioBuffer<float>& dest, int numChannels, int numFrames) noexcept
{
    const auto channels = juce::jmin (numChannels, storage.getNumChannels(), dest.getNumChannels());
    numFrames = juce::jmax (0, juce::jmin (numFrames, dest.getNumSamples()));

    const auto scope = fifo.read (numFrames);

    for (int ch = 0; ch < channels; ++ch)
    {
        if (scope.blockSize1 > 0)
            dest.copyFrom (ch, 0, storage, ch, scope.startIndex1, scope.blockSize1);
        if (scope.blockSize2 > 0)
            dest.copyFrom (ch, scope.blockSize1, storage, ch, scope.startIndex2, scope.blockSize2);
    }

    return scope.blockSize1 + scope.blockSize2;
}

void BlockFifo::discard (int numFrames) noexcept
{
    fifo.finishedRead (juce::jlimit (0, fifo.getNumReady(), numFrames));
}

bool BlockFifo::applyPendingReset() noexcept
{
    if (! resetRequested.exchange (false, std::memory_order_acq_rel))
        return false;

    discard (fifo.getNumReady());
    return true;
}

void BlockFifo::reset() noexcept
{
    fifo.reset();
    resetRequested.store (false, std::memory_order_relaxed);
}

} // namespace ambiro
