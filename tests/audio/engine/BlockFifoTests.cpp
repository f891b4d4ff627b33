/*
 * Checks the multichannel sample queue between a writing and a reading thread: partial writes and
 * reads, frame order, silent filling of missing channels, and emptying. Blocks whose sample values
 * encode channel and frame go in, and the values read back show which frame landed where. Emptying
 * takes two steps, a request and a later call by the reader that carries it out, and the last case
 * runs this against a live writer.
 */
#include "audio/engine/BlockFifo.h"

#include <gtest/gtest.h>

namespace ambiro
{
namespace
{

// Each sample is start + frame + 1000 x channel: with start 5000, channel 3 holds 8005 at frame 5.
juce::AudioBuffer<float> rampBlock (int channels, int frames, float start)
{
    juce::AudioBuffer<float> b (channels, frames);
    for (int ch = 0; ch < channels; ++ch)
        for (int i = 0; i < frames; ++i)
            b.setSample (ch, i, start + (float) i + 1000.0f * (float) ch);
    return b;
}

TEST (BlockFifo, WritesOnlyWhatFitsAndKeepsOrderAcrossTheWrap)
{
    BlockFifo fifo (8, 4096);
    const auto block = rampBlock (8, 3000, 0.0f);

    EXPECT_EQ (fifo.write (block, 3000), 3000);
    // One slot stays free, so 4096 slots hold 4095 frames; with 3000 held, 1095 more fit and the
    // rest of the block is refused.
    EXPECT_EQ (fifo.write (block, 3000), 1095) << "capacity minus one, minus what is held";

    juce::AudioBuffer<float> out (8, 3000);
    EXPECT_EQ (fifo.read (out, 8, 3000), 3000);
    EXPECT_EQ (fifo.write (rampBlock (8, 2000, 5000.0f), 2000), 2000);

    out.clear();
    // 3095 frames are waiting: the 1095 left of the ramp from 0, then 2000 of the ramp from 5000.
    // The read takes 1905 of the latter, ending at its frame 1904.
    EXPECT_EQ (fifo.read (out, 8, 3000), 3000);
    EXPECT_EQ (out.getSample (3, 0), 3000.0f) << "tail of the partial write";
    EXPECT_EQ (out.getSample (3, 1094), 3000.0f + 1094.0f);
    EXPECT_EQ (out.getSample (3, 1095), 3000.0f + 5000.0f) << "first frame written after the wrap";
    EXPECT_EQ (out.getSample (3, 2999), 3000.0f + 5000.0f + 1904.0f);
}

TEST (BlockFifo, ShortReadLeavesTheRestOfTheDestinationAlone)
{
    BlockFifo fifo (2, 4096);
    fifo.write (rampBlock (2, 100, 1.0f), 100);

    juce::AudioBuffer<float> out (2, 300);
    out.clear();
    // A marker beyond the 100 frames available; a read that padded its destination would wipe it.
    out.setSample (0, 200, 42.0f);

    EXPECT_EQ (fifo.read (out, 2, 300), 100);
    EXPECT_EQ (out.getSample (0, 99), 100.0f);
    EXPECT_EQ (out.getSample (0, 200), 42.0f);
}

TEST (BlockFifo, MissingSourceChannelsAreStoredSilent)
{
    BlockFifo fifo (8, 64);
    juce::AudioBuffer<float> full (8, 10);
    full.clear();
    for (int ch = 0; ch < 8; ++ch)
        full.applyGain (ch, 0, 10, 0.0f), full.setSample (ch, 0, 9.0f);
    fifo.write (full, 10);

    juce::AudioBuffer<float> out (8, 10);
    fifo.read (out, 8, 10);

    fifo.write (rampBlock (2, 10, 1.0f), 10);
    out.clear();
    fifo.read (out, 8, 10);
    EXPECT_EQ (out.getSample (1, 0), 1001.0f);
    EXPECT_EQ (out.getSample (5, 0), 0.0f) << "not the stale frame of the earlier write";
}

TEST (BlockFifo, ResetIsCarriedOutByTheReaderOnRequest)
{
    BlockFifo fifo (8, 4096);
    fifo.write (rampBlock (8, 1000, 0.0f), 1000);

    EXPECT_FALSE (fifo.applyPendingReset());
    EXPECT_EQ (fifo.getNumReady(), 1000);

    fifo.requestReset();
    EXPECT_EQ (fifo.getNumReady(), 1000) << "a request alone changes nothing";
    // True is returned once per request, so the reader can tell that it has just emptied the
    // queue.
    EXPECT_TRUE (fifo.applyPendingReset());
    EXPECT_EQ (fifo.getNumReady(), 0);
    EXPECT_FALSE (fifo.applyPendingReset());

    fifo.write (rampBlock (8, 10, 0.0f), 10);
    fifo.discard (4);
    EXPECT_EQ (fifo.getNumReady(), 6);
    // Discarding more than is held empties the queue and goes no further.
    fifo.discard (100);
    EXPECT_EQ (fifo.getNumReady(), 0);
}

TEST (BlockFifo, ConcurrentWriterAndResettingReaderStayConsistent)
{
    BlockFifo fifo (8, 4096);
    std::atomic<bool> stop { false };
    const auto block = rampBlock (8, 480, 0.0f);

    std::thread writer (
        [&]
        {
            while (! stop)
                fifo.write (block, 480);
        });

    juce::AudioBuffer<float> out (8, 512);
    for (int i = 0; i < 20000; ++i)
    {
        if (i % 7 == 0)
            fifo.requestReset();
        // Called from the reading thread, while the writer may be in the middle of a write.
        fifo.applyPendingReset();
        const auto got = fifo.read (out, 8, 512);
        ASSERT_LE (got, 512);
        ASSERT_LE (fifo.getNumReady(), 4095);
    }

    // Must come before join(), as the writer loops until it sees the flag.
    stop = true;
    writer.join();
}

} // namespace
} // namespace ambiro
