/*
 * Checks how captured interleaved frames reach the block FIFO: which channels are folded into
 * others, what becomes of long, null and excess captures, and when a test sound takes the
 * capture's place. The tests set the shared flags, hand frames to the input and then examine the
 * FIFO it fills. That FIFO keeps its content between captures within a test, so waiting frames
 * must be drained or counted in the next expectation.
 */
#include "audio/engine/CaptureInput.h"

#include <gtest/gtest.h>

namespace ambiro
{
namespace
{

class CaptureInputTest : public ::testing::Test
{
protected:
    /** Interleaved frames whose channel c holds (c + 1) / 10. */
    static std::vector<float> interleaved (int frames, int channels = 8)
    {
        std::vector<float> v ((size_t) (frames * channels));
        for (int i = 0; i < frames; ++i)
            for (int ch = 0; ch < channels; ++ch)
                v[(size_t) (i * channels + ch)] = (float) (ch + 1) / 10.0f;
        return v;
    }

    // Drains the whole FIFO but returns only its first frame, so the next capture starts from
    // empty. At least one frame must be waiting, because sample 0 is read.
    std::array<float, 8> readFrame()
    {
        juce::AudioBuffer<float> out (8, fifo.getNumReady());
        fifo.read (out, 8, out.getNumSamples());
        std::array<float, 8> frame {};
        for (int ch = 0; ch < 8; ++ch)
            frame[(size_t) ch] = out.getSample (ch, 0);
        return frame;
    }

    EngineFlags flags;
    BlockFifo fifo { 8, 4096 };
    // Declared last because members are initialised in declaration order and this one is
    // constructed from the two above.
    CaptureInput input { flags, fifo };
};

TEST_F (CaptureInputTest, FoldsChannelsTheLayoutDoesNotRender)
{
    struct Case
    {
        int surround;
        bool rendering, reconfiguring;
        float left, rear4, side6;
    };

    const float fold = 0.3f * CaptureInput::centreFold;
    // Layout 2 adds channel 2 to channels 0 and 1 only while rendering. Layout 6 adds 6 and 7 to 4
    // and 5 even without rendering, giving 0.5 + 0.7 = 1.2 in channel 4, but not during a
    // reconfiguration.
    const Case cases[] = {
        { 0, true, false, 0.1f, 0.5f, 0.7f },         { 4, true, false, 0.1f, 0.5f, 0.7f },
        { 2, false, false, 0.1f, 0.5f, 0.7f },        { 2, true, false, 0.1f + fold, 0.5f, 0.7f },
        { 6, false, false, 0.1f, 0.5f + 0.7f, 0.7f }, { 6, true, true, 0.1f, 0.5f, 0.7f },
        { 8, true, false, 0.1f, 0.5f, 0.7f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.surround << " " << c.rendering << " " << c.reconfiguring);
        flags.surroundType = c.surround;
        flags.doConvolution = c.rendering;
        flags.reconfiguring = c.reconfiguring ? 1 : 0;

        const auto frames = interleaved (480);
        input.handleCapturedFrames (frames.data(), 480, 8);
        ASSERT_EQ (fifo.getNumReady(), 480);

        const auto frame = readFrame();
        EXPECT_FLOAT_EQ (frame[0], c.left);
        EXPECT_FLOAT_EQ (frame[1], c.left + 0.1f);
        EXPECT_FLOAT_EQ (frame[4], c.rear4);
        EXPECT_FLOAT_EQ (frame[5], c.surround == 6 && ! c.reconfiguring ? 0.6f + 0.8f : 0.6f);
        EXPECT_FLOAT_EQ (frame[6], c.side6);
        EXPECT_FLOAT_EQ (frame[2], 0.3f);
    }
}

TEST_F (CaptureInputTest, LongCapturesHolesAndFullFifo)
{
    flags.surroundType = 8;
    EXPECT_EQ (input.getLastCaptureTimeNs(), 0);

    const auto frames = interleaved (1500);
    input.handleCapturedFrames (frames.data(), 1500, 8);
    EXPECT_EQ (fifo.getNumReady(), 1500) << "taken in pieces of the scratch size";
    EXPECT_GT (input.getLastCaptureTimeNs(), 0);

    input.handleCapturedFrames (nullptr, 100, 8);
    EXPECT_EQ (fifo.getNumReady(), 1600) << "a hole is silence, not a gap";

    const auto stereo = interleaved (3000, 2);
    // With 1600 frames waiting and room for 4095 in all, 2495 of these 3000 fit and 505 count as
    // dropped.
    input.handleCapturedFrames (stereo.data(), 3000, 2);
    EXPECT_EQ (fifo.getNumReady(), 4095);
    EXPECT_EQ (input.getDroppedFrames(), 1600 + 3000 - 4095);
}

TEST_F (CaptureInputTest, TestSoundReplacesTheCaptureUnlessTheOutputReopens)
{
    flags.surroundType = 6;

    juce::AudioBuffer<float> sound (8, 48000);
    for (int ch = 0; ch < 8; ++ch)
        juce::FloatVectorOperations::fill (sound.getWritePointer (ch), 0.05f, 48000);

    // Passing false makes the source read the buffer in place, so the buffer must outlive it.
    juce::MemoryAudioSource source (sound, false);
    juce::AudioTransportSource player;
    player.setSource (&source);
    player.prepareToPlay (512, 48000.0);
    player.start();
    input.setTestSoundPlayer (&player);

    const auto frames = interleaved (480);
    input.handleCapturedFrames (frames.data(), 480, 8);
    auto frame = readFrame();
    EXPECT_FLOAT_EQ (frame[0], 0.05f);
    EXPECT_FLOAT_EQ (frame[4], 0.1f) << "the fold-ins apply to the test sound too";

    // The player is still running, so the flag alone brings back the captured 0.1.
    flags.outputReopening = true;
    input.handleCapturedFrames (frames.data(), 480, 8);
    frame = readFrame();
    EXPECT_FLOAT_EQ (frame[0], 0.1f);

    flags.outputReopening = false;
    player.stop();
    input.handleCapturedFrames (frames.data(), 480, 8);
    EXPECT_FLOAT_EQ (readFrame()[0], 0.1f);

    // The input belongs to the fixture and outlives this local player, so the pointer is cleared
    // first.
    input.setTestSoundPlayer (nullptr);
    player.setSource (nullptr);
}

} // namespace
} // namespace ambiro
