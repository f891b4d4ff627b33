/*
 * Runs the block processor without a device or real filters: captured frames go into the input
 * FIFO, processBlock() turns them into 512-frame blocks through fake stages, and the result is
 * read from the output FIFO or fetched with deliverOutput(). The fixture shares one set of flags,
 * one set of stages and a hand-moved clock with the processor. A case normally restarts, fills the
 * input up to the target, captures one block more and then processes. The order matters, since the
 * first processBlock() after prepare() empties the FIFOs and playing begins only once the target
 * is reached.
 */
#include "audio/engine/BlockProcessor.h"

#include "tests/audio/engine/EngineTestStages.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ambiro
{
namespace
{

constexpr int block = EngineRates::baseBlockSize;

// The flags, stages and clock value are declared before the processor, which is built on them, so
// they exist first and are destroyed last.
class BlockProcessorTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        flags.surroundType = 8;
        flags.virtualDeviceVolume = 1.0f;
        // A cushion of less than three blocks, which the cases count on (no
        // capture is watched here, so no fragment is in flight).
        processor.setFillMargin (0.010);
        restart (48000.0);
    }

    /** Prepares for a device rate, and lets the audio thread empty the FIFOs
        as it does at its first block.
    */
    void restart (double rate, int deviceBlock = 512)
    {
        processor.prepare (rate, deviceBlock);
        // Without this call the first frames a case captures would be thrown away by the pending
        // emptying.
        processor.processBlock (EngineRates::getScaledBufferSize (rate));
    }

    // The target can be fractional; rounding up makes sure that a fill of this many frames reaches
    // it.
    int target() const { return (int) std::ceil (processor.getTargetFill()); }

    /** Fills the input up to the fill the processor holds, so that the next
        captured block is processed at once.
    */
    void prime (std::array<float, 8> values = { 0.01f, 0.02f, 0.03f, 0.04f, 0.05f, 0.06f, 0.07f, 0.08f })
    {
        // Only the shortfall is written. With the input already at or above the target the count
        // is zero or negative, and capture() returns at once. Frames in the output FIFO are not
        // looked at here.
        capture (target() - processor.getInputFifo().getNumReady(), values);
    }

    /** Writes frames whose channel c holds value (c + 1) / 100, or the given values. */
    void capture (int frames, std::array<float, 8> values = { 0.01f, 0.02f, 0.03f, 0.04f, 0.05f, 0.06f, 0.07f, 0.08f })
    {
        if (frames <= 0)
            return;

        juce::AudioBuffer<float> b (8, frames);
        for (int ch = 0; ch < 8; ++ch)
            juce::FloatVectorOperations::fill (b.getWritePointer (ch), values[(size_t) ch], frames);
        processor.getInputFifo().write (b, frames);
    }

    /** Takes everything from the output FIFO. */
    juce::AudioBuffer<float> drainOutput()
    {
        auto& fifo = processor.getOutputFifo();
        // The buffer has at least one frame even for an empty FIFO; the setSize() below then cuts
        // it to the count really read, so that "nothing was written" shows up as zero samples.
        juce::AudioBuffer<float> out (2, juce::jmax (1, fifo.getNumReady()));
        out.clear();
        out.setSize (2, fifo.read (out, 2, fifo.getNumReady()), true);
        return out;
    }

    std::int64_t nowNs = 1'000'000'000'000;
    EngineFlags flags;
    test::FakeStages stages;
    // The clock is read through the fixture at each call, so a case moves time on by adding
    // nanoseconds to nowNs.
    BlockProcessor processor { flags, stages, [this] { return nowNs; } };
};

TEST (EngineRates, BaseRateMultipleAndBufferSize)
{
    struct Case
    {
        double device;
        double base;
        int multiple, buffer;
        bool resampled;
    };

    // The multiple is the whole number of times the base rate fits into the device rate, and the
    // buffer is 512 times that, but never below 512. So 192000 gives 4 x 512 = 2048, while 32000
    // is less than its base of 44100 and gives multiple 0 with a buffer of 512. Resampling is
    // needed wherever device and base rate differ.
    const Case cases[] = {
        { 96000, 48000, 2, 1024, true }, { 88200, 44100, 2, 1024, true }, { 44100, 44100, 1, 512, false },
        { 48000, 48000, 1, 512, false }, { 32000, 44100, 0, 512, true },  { 192000, 48000, 4, 2048, true },
        { 16000, 44100, 0, 512, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.device);
        EXPECT_EQ (EngineRates::chooseBaseRate (c.device), c.base);
        EXPECT_EQ (EngineRates::rateMultiple (c.device), c.multiple);
        EXPECT_EQ (EngineRates::getScaledBufferSize (c.device), c.buffer);
        EXPECT_EQ (EngineRates::needsResampling (c.device), c.resampled);
    }
}

TEST_F (BlockProcessorTest, OutputFramesPerBlockFollowTheDeviceRate)
{
    struct Case
    {
        double device;
        double base;
        bool resampler;
        double framesPerBlock;
    };

    // The frames are one 512-frame block converted to the device rate: twice as many at 96000,
    // about 371.5 at 32000.
    const Case cases[] = {
        { 96000, 48000, true, 1024 },
        { 88200, 44100, true, 1024 },
        { 44100, 44100, false, 512 },
        { 48000, 48000, false, 512 },
        { 32000, 44100, true, 512 * 32000.0 / 44100.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.device);
        processor.prepare (c.device, 2048);
        EXPECT_EQ (processor.getBaseSampleRate(), c.base);
        EXPECT_EQ (processor.getBlockSize(), 512);
        ASSERT_EQ (processor.getOutputResampler() != nullptr, c.resampler);
        if (c.resampler)
        {
            EXPECT_EQ (processor.getOutputResampler()->getNumChannels(), 2) << "left and right resampled";
        }

        const auto n = EngineRates::getScaledBufferSize (c.device);
        restart (c.device, 2048);
        // The FIFOs are empty after the restart, so the input now holds exactly the target and the
        // first pass can already play.
        capture (target());
        int produced = 0, captured = target();

        for (int b = 0; b < 40; ++b)
        {
            capture (block);
            captured += block;
            processor.processBlock (n);
            produced += drainOutput().getNumSamples();
        }

        // Blocks are counted by what left the input, not by the passes of the loop. At 32000 a
        // pass asks for 512 device frames, worth about 706 base-rate frames, yet only 512 are
        // captured, so some passes cannot process all they ask for.
        const auto consumed = captured - processor.getInputFifo().getNumReady();
        // Three per cent, about 31 frames of 1024, leaves room for what the resamplers hold back
        // and for small rate corrections.
        EXPECT_NEAR (produced / (consumed / (double) block), c.framesPerBlock, 0.03 * c.framesPerBlock);
    }
}

TEST_F (BlockProcessorTest, RouteBySurroundRenderingVolumeAndReconfiguring)
{
    enum Expect
    {
        silent,
        pass,
        rendered,
        downmixed
    };

    struct Volume
    {
        float scalar;
        bool muted;
    };

    // The middle entry lies under the 0.03 below which the volume counts as silence, without being
    // muted.
    const Volume volumes[] = { { 1.0f, false }, { 0.02f, false }, { 1.0f, true } };

    for (int surround : { 0, 2, 4, 6, 8 })
        for (bool rendering : { false, true })
            for (const auto& volume : volumes)
                for (bool reconfiguring : { false, true })
                {
                    SCOPED_TRACE (testing::Message()
                                  << "surround " << surround << " rendering " << rendering << " volume "
                                  << volume.scalar << " muted " << volume.muted << " reconfiguring " << reconfiguring);
                    restart (48000.0);
                    // Comes after the restart, so that the counters start from zero for the one
                    // block that is examined.
                    stages = {};
                    flags.surroundType = surround;
                    flags.doConvolution = rendering;
                    flags.virtualDeviceVolume = volume.scalar;
                    flags.virtualDeviceMuted = volume.muted;
                    flags.reconfiguring = reconfiguring ? 1 : 0;
                    flags.convolutionTogglePending = false;

                    auto expected = silent;
                    // Silence wins over everything else: no surround type, type 4, a volume under
                    // 0.03, or muting.
                    if (surround != 0 && surround != 4 && volume.scalar >= 0.03f && ! volume.muted)
                    {
                        // Plain stereo needs no filters, so it goes on playing during a
                        // reconfiguration. The other roads use the stages and fall silent instead.
                        if (surround == 2 && ! rendering)
                            expected = pass;
                        else if (! reconfiguring)
                            expected = rendering ? rendered : downmixed;
                    }

                    // More than the target, so playing can begin in this very call. The surplus is
                    // dropped first, which is why the fill checked below does not depend on the
                    // 2000.
                    capture (2000);
                    processor.processBlock (480);
                    const auto out = drainOutput();

                    // Silence keeps the input at its cushion; playing starts from the
                    // cushion, and one block fills a 480-frame device block.
                    EXPECT_EQ (processor.getInputFifo().getNumReady(),
                               expected == silent ? target() : target() - 512);
                    EXPECT_EQ (out.getNumSamples() > 0, expected != silent);
                    EXPECT_EQ (stages.renders, expected == rendered ? 1 : 0);
                    EXPECT_EQ (stages.limits, expected == rendered || expected == downmixed ? 1 : 0);

                    if (expected == pass)
                    {
                        EXPECT_NEAR (out.getSample (0, 100), 0.01f, 1.0e-6f);
                        EXPECT_NEAR (out.getSample (1, 100), 0.02f, 1.0e-6f);
                    }
                    if (expected == rendered)
                    {
                        // Stereo is rendered with the six-channel layout; the other types keep
                        // their own channel count.
                        EXPECT_EQ (stages.lastLayout, surround == 2 ? 6 : surround);
                    }
                }
    flags.reconfiguring = 0;
}

TEST_F (BlockProcessorTest, DownmixGainsPerChannel)
{
    struct Case
    {
        int channel;
        float left, right;
    };

    // One channel is driven at a time with 0.5, so each gain can be read off alone: channel 4 has
    // to give 0.15 on the left and nothing on the right.
    const Case cases[] = { { 0, 1.0f, 0.0f }, { 1, 0.0f, 1.0f }, { 2, 1.0f, 1.0f }, { 3, 0.3f, 0.3f },
                           { 4, 0.3f, 0.0f }, { 5, 0.0f, 0.3f }, { 6, 0.3f, 0.0f }, { 7, 0.0f, 0.3f } };

    flags.doConvolution = false;

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.channel);
        std::array<float, 8> values {};
        values[(size_t) c.channel] = 0.5f;
        restart (48000.0);
        // The cushion carries the same values as the block after it, because the frames processed
        // first are the oldest, those written here.
        prime (values);
        capture (block, values);
        processor.processBlock (512);
        const auto out = drainOutput();
        ASSERT_GT (out.getNumSamples(), 300);
        EXPECT_NEAR (out.getSample (0, 300), 0.5f * c.left, 1.0e-6f);
        EXPECT_NEAR (out.getSample (1, 300), 0.5f * c.right, 1.0e-6f);
    }
}

TEST_F (BlockProcessorTest, RenderingWithoutFiltersPlaysTheDownmix)
{
    // No HRTF set could be loaded: the renderer would give silence, so the
    // block is down-mixed as with spatial audio off, with no equaliser or
    // headphone correction (they belong to the rendered road).
    flags.doConvolution = true;
    flags.equaliserActive = true;
    flags.headphoneEqActive = true;
    stages.renderable = false;

    // Down-mixed, the left ear gets 0.5 + 0.25 = 0.75 and the right ear the 0.25 of the centre
    // alone.
    const std::array<float, 8> frontLeftAndCentre { 0.5f, 0.0f, 0.25f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f };
    prime (frontLeftAndCentre);
    capture (block, frontLeftAndCentre);
    processor.processBlock (512);
    auto out = drainOutput();
    ASSERT_GT (out.getNumSamples(), 300);
    EXPECT_NEAR (out.getSample (0, 300), 0.75f, 1.0e-6f);
    EXPECT_NEAR (out.getSample (1, 300), 0.25f, 1.0e-6f);
    EXPECT_EQ (stages.renders, 0);
    EXPECT_EQ (stages.equalisations, 0);
    EXPECT_EQ (stages.headphoneEqs, 0);
    EXPECT_GT (stages.limits, 0);

    // Filters in place: the next block is rendered again.
    stages.renderable = true;
    capture (block, frontLeftAndCentre);
    processor.processBlock (512);
    out = drainOutput();
    EXPECT_EQ (stages.renders, 1);
    ASSERT_GT (out.getNumSamples(), 300);
    // The fake renderer puts no centre on the right ear, so zero here, against 0.25 before, shows
    // that the down-mix is no longer used.
    EXPECT_NEAR (out.getSample (1, 300), 0.0f, 1.0e-6f);
}

TEST_F (BlockProcessorTest, RenderingChainAndLfePaths)
{
    flags.doConvolution = true;

    // A steady LFE reaches both ears through the low-pass at the renderer's
    // LFE gain, or unfiltered at 0.3 when the filter is off.
    for (bool filtered : { true, false })
    {
        flags.lfeFilterEnabled = filtered;
        restart (48000.0);
        prime ({ 0, 0, 0, 0.5f, 0, 0, 0, 0 });
        juce::AudioBuffer<float> out;
        // Twenty blocks use up the cushion and let the low-pass settle; only the output of the
        // last one is measured.
        for (int b = 0; b < 20; ++b)
        {
            capture (block, { 0, 0, 0, 0.5f, 0, 0, 0, 0 });
            processor.processBlock (512);
            out = drainOutput();
        }
        // That is about 0.459 with the filter and 0.15 without it.
        const auto expected = 0.5f * (filtered ? 0.91875f : 0.3f);
        EXPECT_NEAR (out.getSample (0, 400), expected, 1.0e-3f);
        EXPECT_NEAR (out.getSample (1, 400), expected, 1.0e-3f);
    }

    // A high LFE tone is filtered away.
    flags.lfeFilterEnabled = true;
    restart (48000.0);
    // The empty braces make an array of zeros, so this primes with silence and not with the
    // default values of prime().
    prime ({});
    juce::AudioBuffer<float> tone (8, block);
    float peak = 0.0f;
    for (int b = 0; b < 10; ++b)
    {
        tone.clear();
        // The phase runs on from block to block. A restart of the sine at each block could add a
        // step with low frequencies that the filter lets through.
        for (int i = 0; i < block; ++i)
            tone.setSample (
                3, i,
                0.5f * std::sin (juce::MathConstants<float>::twoPi * 5000.0f * (float) (b * block + i) / 48000.0f));
        processor.getInputFifo().write (tone, block);
        processor.processBlock (512);
        const auto out = drainOutput();
        // Overwritten on each pass, so the peak that counts is that of the last block, after the
        // silent cushion and the onset of the tone have gone by.
        peak = out.getMagnitude (0, 0, out.getNumSamples());
    }
    EXPECT_LT (peak, 0.005f);

    // The equaliser and the headphone EQ run only when active and only while rendering.
    struct Case
    {
        bool rendering, eq, hpeq;
        float gain;
    };
    // The fake equaliser doubles and the fake headphone EQ triples, so both together give 6. The
    // last row has both active but no rendering, and its gain must stay 1.
    const Case cases[] = { { true, false, false, 1.0f },
                           { true, true, false, 2.0f },
                           { true, true, true, 6.0f },
                           { false, true, true, 1.0f } };

    for (const auto& c : cases)
    {
        flags.doConvolution = c.rendering;
        flags.equaliserActive = c.eq;
        flags.headphoneEqActive = c.hpeq;
        flags.convolutionTogglePending = false;
        restart (48000.0);
        prime ({ 0.1f, 0, 0, 0, 0, 0, 0, 0 });
        capture (block, { 0.1f, 0, 0, 0, 0, 0, 0, 0 });
        processor.processBlock (512);
        EXPECT_NEAR (drainOutput().getSample (0, 300), 0.1f * c.gain, 1.0e-4f);
    }

    flags.limiterEnabled = false;
    // The earlier blocks have already raised the count, so the check is for no change and not for
    // zero.
    const auto limitsBefore = stages.limits;
    capture (block);
    processor.processBlock (512);
    EXPECT_EQ (stages.limits, limitsBefore);
}

TEST_F (BlockProcessorTest, FadesAndDroppedBlocksOnRenderingToggles)
{
    // Each row: the flags at the start, then per processed block whether it
    // was played and the gain at its first and last frame. A dropped block
    // is made up for at once by the next one: the output runs on unbroken.
    struct Step
    {
        bool written;
        float first, last;
    };

    struct Case
    {
        const char* name;
        bool rendering, dip, togglePending, toggleHalfDone;
        std::vector<Step> steps;
    };

    // Turning rendering on drops one block and then fades in; turning it off fades out first and
    // drops the next block. A toggle that is already half done goes straight to the fade in, and a
    // level dip fades out and in without dropping anything.
    const std::vector<Case> cases = {
        { "rendering on", true, false, true, false, { { false, 0, 0 }, { true, 0.1f, 1.0f }, { true, 1.0f, 1.0f } } },
        { "rendering off", false, false, true, false, { { true, 1.0f, 0.1f }, { false, 0, 0 }, { true, 1.0f, 1.0f } } },
        { "on from pass-through", true, false, true, true, { { true, 0.1f, 1.0f }, { true, 1.0f, 1.0f } } },
        { "level dip", true, true, false, false, { { true, 1.0f, 0.1f }, { true, 0.1f, 1.0f }, { true, 1.0f, 1.0f } } },
        { "dip waits while not rendering", false, true, false, false, { { true, 1.0f, 1.0f }, { true, 1.0f, 1.0f } } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);

        // A cushion of exactly the blocks of the case, so that every block
        // captured is processed in one go (the device asks for more than there is).
        processor.setFillMargin ((c.steps.size() * block - 2.0 * block - DriftResampler::halfLength) / 48000.0);
        // Done before the flags are set, since the processBlock() inside would otherwise meet the
        // pending toggle or dip before the blocks of the case exist.
        restart (48000.0);
        flags.doConvolution = c.rendering;
        flags.dipPending = c.dip;
        flags.dipHalfDone = false;
        flags.convolutionTogglePending = c.togglePending;
        flags.convolutionToggleHalfDone = c.toggleHalfDone;

        const auto blocks = (int) c.steps.size();
        ASSERT_EQ (blocks * block, target());
        capture (blocks * block, { 0.5f, 0.5f, 0, 0, 0, 0, 0, 0 });
        // Asks for one block more than was captured, so the call goes on until the input is used
        // up.
        processor.processBlock (blocks * block + block);
        const auto out = drainOutput();

        // The written blocks follow one another in the output, from its start.
        int written = 0;
        for (const auto& step : c.steps)
        {
            if (! step.written)
                continue;

            const auto gainAt = [&] (int i)
            {
                // Counts played blocks only: a dropped block leaves no gap, so after one drop the
                // second step is found at frame 0.
                const auto frame = written * block + i;
                // A frame past the end gives -1, which fails the comparison instead of reading
                // outside the buffer.
                return frame < out.getNumSamples() ? out.getSample (0, frame) / 0.5f : -1.0f;
            };
            // The gain moves linearly over the 512 frames. From 0.1 to 1 it is about 0.156 at
            // frame 32 and 0.909 at frame 460.
            const auto expectedAt = [&] (int i) { return step.first + (step.last - step.first) * (float) i / block; };
            EXPECT_NEAR (gainAt (32), expectedAt (32), 0.01f) << "block " << written;
            EXPECT_NEAR (gainAt (460), expectedAt (460), 0.01f) << "block " << written;
            ++written;
        }

        // The resampler holds back a few frames at the end, so the output is a little shorter than
        // the blocks played, though never by more than this.
        EXPECT_GE (out.getNumSamples(), written * block - DriftResampler::halfLength - 4);
        EXPECT_LT (out.getNumSamples(), written * block);
        EXPECT_FALSE (flags.convolutionTogglePending.load());
        flags.dipPending = false;
    }
}

TEST_F (BlockProcessorTest, PassThroughArmsTheToggleFade)
{
    flags.surroundType = 2;
    flags.doConvolution = false;
    flags.convolutionTogglePending = true;
    // One block is less than the target, so the toggle is taken over even while the cushion is
    // still being built.
    capture (block);
    processor.processBlock (512);
    EXPECT_FALSE (flags.convolutionTogglePending.load());
    // Half done means that a later switch to rendering skips the dropped block and starts with the
    // fade in.
    EXPECT_TRUE (flags.convolutionToggleHalfDone.load());
}

TEST_F (BlockProcessorTest, NoAudioWarningAfterTwoMinutesOfSilence)
{
    auto& reports = processor.getReports();
    bool show = false, hasAudio = true;

    // 120 s of 512-frame device blocks at 48 kHz with nothing captured.
    processor.resetAudioCheck();
    // 5,760,000 frames make exactly 11250 blocks. The warning needs more than 120 s, so it comes
    // with block 11251.
    const int blocksIn120s = (int) (120.0 * 48000.0 / 512.0);
    for (int b = 0; b < blocksIn120s; ++b)
        processor.processBlock (512);

    EXPECT_FALSE (reports.takeShowNoAudioWarning (show)) << "not before the period is over";
    // A take call returns true when there is a report to collect and hands the value over through
    // its argument, so the result and the value are checked separately.
    ASSERT_TRUE (reports.takeHasAudio (hasAudio));
    EXPECT_FALSE (hasAudio);

    processor.processBlock (512);
    ASSERT_TRUE (reports.takeShowNoAudioWarning (show));
    EXPECT_TRUE (show);
    EXPECT_EQ (processor.getFramesSinceAudioCheck(), 0);

    processor.processBlock (512);
    EXPECT_FALSE (reports.takeShowNoAudioWarning (show)) << "the count starts again";

    // Sound in the last channel alone has to be enough to withdraw the warning.
    prime ({ 0, 0, 0, 0, 0, 0, 0, 0.2f });
    capture (block, { 0, 0, 0, 0, 0, 0, 0, 0.2f });
    processor.processBlock (512);
    ASSERT_TRUE (reports.takeShowNoAudioWarning (show));
    EXPECT_FALSE (show);
    ASSERT_TRUE (reports.takeHasAudio (hasAudio));
    EXPECT_TRUE (hasAudio);

    // With silence captured the two reports part ways: the warning stays away because of the test
    // sound, while the audio report still says that nothing is coming in.
    flags.testSoundRunning = true;
    restart (48000.0);
    prime ({});
    capture (block, {});
    processor.processBlock (512);
    ASSERT_TRUE (reports.takeShowNoAudioWarning (show));
    EXPECT_FALSE (show) << "a test sound counts as audio";
    ASSERT_TRUE (reports.takeHasAudio (hasAudio));
    EXPECT_FALSE (hasAudio);
}

TEST_F (BlockProcessorTest, LevelMeterEvery70msScaledByTheInverseVolume)
{
    auto& reports = processor.getReports();
    EngineReports::Levels rms {}, compressed {};
    // Cubed this is 8, and with the factor 20 the levels are multiplied by 160: 0.01 is reported
    // as 1.6.
    flags.sliderGainInverse = 2.0f;

    // The block processed is the oldest one waiting: each step starts afresh.
    const auto processOnly = [this] (std::array<float, 8> values)
    {
        restart (48000.0);
        prime (values);
        capture (block, values);
        processor.processBlock (512);
    };

    processOnly ({ 0.01f, 0, 0, 0, 0, 0, 0, 0.0000001f });
    ASSERT_TRUE (reports.takeLevels (rms, compressed));
    EXPECT_NEAR (rms[0], 0.01f * 20.0f * 8.0f, 1.0e-5f) << "20 x the inverse volume cubed";
    // The compressed level is the square root of the unscaled one, here 0.1, whatever the volume.
    EXPECT_NEAR (compressed[0], std::sqrt (0.01f), 1.0e-5f);
    EXPECT_EQ (rms[7], 0.0f) << "below the floor";

    nowNs += 50'000'000;
    processOnly ({ 0.01f, 0, 0, 0, 0, 0, 0, 0 });
    EXPECT_FALSE (reports.takeLevels (rms, compressed)) << "within 70 ms";

    // 80 ms have now passed since the last report; the attempt at 50 ms did not restart the
    // interval.
    nowNs += 30'000'000;
    processOnly ({ 0.04f, 0, 0, 0, 0, 0, 0, 0 });
    ASSERT_TRUE (reports.takeLevels (rms, compressed));
    EXPECT_NEAR (rms[0], 0.04f * 160.0f, 1.0e-4f);
    // Still 0.1 from the first report, where a refreshed value would be the square root of 0.04,
    // which is 0.2.
    EXPECT_NEAR (compressed[0], std::sqrt (0.01f), 1.0e-5f) << "compressed levels refresh every second pass";

    flags.testSoundRunning = true;
    nowNs += 80'000'000;
    processOnly ({ 0.04f, 0, 0, 0, 0, 0, 0, 0 });
    ASSERT_TRUE (reports.takeLevels (rms, compressed));
    EXPECT_NEAR (rms[0], 0.04f, 1.0e-6f) << "test sounds are measured unscaled";
    // This third report refreshes the compressed levels again, and for a test sound they are the
    // plain level without the square root.
    EXPECT_NEAR (compressed[0], 0.04f, 1.0e-6f);
}

TEST_F (BlockProcessorTest, ResetRequestEmptiesBothFifosOnTheAudioThread)
{
    capture (2000);
    processor.processBlock (512);
    ASSERT_GT (processor.getOutputFifo().getNumReady(), 0);

    processor.requestFifoReset();
    EXPECT_GT (processor.getInputFifo().getNumReady(), 0) << "nothing happens off the audio thread";

    // Frames that arrive between the request and the next block are thrown away too, since the
    // FIFOs are emptied as they stand when the audio thread gets there.
    capture (100);
    processor.processBlock (512);
    EXPECT_EQ (processor.getInputFifo().getNumReady(), 0);
    EXPECT_EQ (processor.getOutputFifo().getNumReady(), 0);
}

TEST_F (BlockProcessorTest, ReconfigurationSkipsBlocksAndEndsWithItsScope)
{
    {
        // The state lasts as long as this object, so the inner braces decide when it ends.
        BlockProcessor::Reconfiguration reload (processor);
        EXPECT_TRUE (flags.isReconfiguring());
        capture (block);
        processor.processBlock (512);
        EXPECT_EQ (stages.limits, 0);
    }
    EXPECT_FALSE (flags.isReconfiguring());

    stages.loading = true;
    capture (block);
    processor.processBlock (512);
    EXPECT_EQ (stages.limits, 0) << "skipped while filters load";
}

TEST_F (BlockProcessorTest, CaptureBacklogIsDroppedDownToTheCushion)
{
    flags.doConvolution = false;
    capture (target(), { 0.1f, 0, 0, 0, 0, 0, 0, 0 });
    processor.processBlock (512);
    drainOutput();

    // More than three blocks beyond the cushion (a stalled device): the
    // oldest audio goes, the cushion of the newest stays. The cushion is the
    // whole fill: what the output FIFO holds counts too.
    capture (4095 - processor.getInputFifo().getNumReady() - 1200, { 0.1f, 0, 0, 0, 0, 0, 0, 0 });
    capture (1200, { 0.2f, 0, 0, 0, 0, 0, 0, 0 });
    processor.processBlock (512);
    drainOutput();

    // (Measured where the steering measures it, before the block: once the
    // block is played, the fill is one device block less.)
    EXPECT_NEAR (processor.getWaitingFrames() + 512, processor.getTargetFill(), 1.0);
    EXPECT_LT (processor.getInputFifo().getNumReady(), target());
    EXPECT_EQ (processor.getOverruns(), 1);
    EXPECT_GT (processor.getDroppedInputFrames(), 0);

    juce::AudioBuffer<float> out;
    // Six blocks are enough to play out what was left of the cushion, so the last sample comes
    // from audio at 0.2.
    for (int b = 0; b < 6; ++b)
    {
        capture (block, { 0.2f, 0, 0, 0, 0, 0, 0, 0 });
        processor.processBlock (512);
        out = drainOutput();
    }
    EXPECT_NEAR (out.getSample (0, out.getNumSamples() - 1), 0.2f, 1.0e-6f) << "the newest audio is kept";

    // Two blocks above the cushion are ordinary jitter.
    restart (48000.0);
    capture (target());
    processor.processBlock (512);
    capture (2 * block);
    processor.processBlock (512);
    // Still the one from before: a restart does not clear the counter, and the two extra blocks
    // have not added to it.
    EXPECT_EQ (processor.getOverruns(), 1);
}

TEST_F (BlockProcessorTest, RunningDryWaitsABoundedTimeThenBuildsTheCushionAgain)
{
    flags.virtualDeviceEnabled = true;
    capture (target());
    // One block yields slightly under 512 frames because of what the resampler holds back, so this
    // call processes two. The target is just under three blocks, which leaves less than one in the
    // input.
    processor.processBlock (512);
    const auto waitingOutput = processor.getOutputFifo().getNumReady();
    ASSERT_GE (waitingOutput, 512);
    juce::AudioBuffer<float> device (2, 512);
    processor.deliverOutput (device.getArrayOfWritePointers(), 2, 512);

    // Less than a block left, and nothing arrives: nothing more is written,
    // and the output stretches what it has.
    const auto left = processor.getInputFifo().getNumReady();
    ASSERT_LT (left, block);
    processor.processBlock (512);
    EXPECT_EQ (processor.getInputFifo().getNumReady(), left);
    EXPECT_EQ (processor.getOutputFifo().getNumReady(), waitingOutput - 512);
    processor.deliverOutput (device.getArrayOfWritePointers(), 2, 512);
    EXPECT_EQ (processor.getUnderruns(), 1);
    // The frames left in the output are a little short of 512 and are stretched to fill the device
    // block, so this under-run is still audible.
    EXPECT_GT (device.getMagnitude (0, 0, 512), 0.0f);

    // Then the device plays silence until the cushion is back.
    capture (block);
    processor.processBlock (512);
    processor.deliverOutput (device.getArrayOfWritePointers(), 2, 512);
    EXPECT_EQ (device.getMagnitude (0, 0, 512), 0.0f);
    EXPECT_EQ (processor.getUnderruns(), 1) << "building the cushion is no under-run";

    capture (target());
    processor.processBlock (512);
    processor.deliverOutput (device.getArrayOfWritePointers(), 2, 512);
    EXPECT_GT (device.getMagnitude (0, 0, 512), 0.0f);
}

TEST_F (BlockProcessorTest, MissesAreCountedByTheStageThatWasLate)
{
    flags.virtualDeviceEnabled = true;
    flags.doConvolution = true;
    juce::AudioBuffer<float> device (2, 512);
    const auto play = [&] { processor.deliverOutput (device.getArrayOfWritePointers(), 2, 512); };

    capture (target());
    processor.processBlock (512);
    play();
    EXPECT_EQ (processor.getMisses().capture, 0);

    // The capture is late: the block that was needed is missing.
    processor.processBlock (512);
    play();
    EXPECT_EQ (processor.getMisses().capture, 1);
    EXPECT_EQ (processor.getMisses().processing, 0);

    // The stages take longer than the device block lasts (10.7 ms).
    capture (target());
    processor.processBlock (512);
    play();
    // 512 frames at 48 kHz last about 10.7 ms, so a render of 20 ms cannot be in time.
    stages.renderDelayMs = 20;
    capture (block);
    processor.processBlock (512);
    stages.renderDelayMs = 0;
    EXPECT_EQ (processor.getMisses().processing, 1);
    // The block had arrived in time, so the capture count stays where the earlier miss left it.
    EXPECT_EQ (processor.getMisses().capture, 1);
}

TEST_F (BlockProcessorTest, OutputCallbackStretchCases)
{
    struct Case
    {
        const char* name;
        int waiting;
        int deviceBlock;
        bool primed, reconfiguring;
        int leftInFifo;
        bool audible;
    };

    // With 300 frames for a device block of 480, an output that is primed or reconfiguring uses
    // all of them, stretched. Before priming they stay in the FIFO and the device gets silence.
    // 512 frames are enough: 480 are played as they are and 32 remain.
    const Case cases[] = {
        { "full block", 512, 480, false, false, 32, true },
        { "stretched after priming", 300, 480, true, false, 0, true },
        { "short before priming", 300, 480, false, false, 300, false },
        { "short while reconfiguring", 300, 480, false, true, 0, true },
        { "empty", 0, 480, true, false, 0, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        restart (48000.0);
        capture (target());
        processor.processBlock (512);
        // Empties the output, so that the ramp written below is all the callback finds.
        drainOutput();
        // Set after processing, so that the row and not the block just played decides whether the
        // output counts as primed.
        flags.outputPrimed = c.primed;
        flags.reconfiguring = c.reconfiguring ? 1 : 0;

        juce::AudioBuffer<float> ramp (2, juce::jmax (1, c.waiting));
        for (int i = 0; i < c.waiting; ++i)
        {
            ramp.setSample (0, i, 0.25f + 0.5f * (float) i / (float) c.waiting);
            ramp.setSample (1, i, -0.5f);
        }
        processor.getOutputFifo().write (ramp, c.waiting);

        juce::AudioBuffer<float> device (4, c.deviceBlock);
        device.clear();
        // A leftover in a channel beyond left and right; the callback has to clear those channels,
        // not merely leave them alone.
        device.setSample (3, 7, 1.0f);
        processor.deliverOutput (device.getArrayOfWritePointers(), 4, c.deviceBlock);

        EXPECT_EQ (processor.getOutputFifo().getNumReady(), c.leftInFifo);
        EXPECT_EQ (device.getMagnitude (2, 0, c.deviceBlock), 0.0f);
        EXPECT_EQ (device.getMagnitude (3, 0, c.deviceBlock), 0.0f);

        if (! c.audible)
        {
            EXPECT_EQ (device.getMagnitude (0, 0, c.deviceBlock), 0.0f);
            continue;
        }

        if (c.waiting >= c.deviceBlock)
        {
            EXPECT_EQ (device.getSample (0, 0), ramp.getSample (0, 0));
            EXPECT_EQ (device.getSample (0, 479), ramp.getSample (0, 479)) << "played unchanged";
        }
        else
        {
            // The whole ramp is spread over the block: its end shows up near the block's end.
            EXPECT_GT (device.getSample (0, c.deviceBlock - 8), 0.6f);
            EXPECT_GT (device.getSample (0, c.deviceBlock / 2), 0.35f);
            EXPECT_NEAR (device.getSample (1, c.deviceBlock - 1), -0.5f, 0.01f);
        }
    }
    flags.reconfiguring = 0;
}

TEST_F (BlockProcessorTest, OutputCallbackLongerThanItsScratchBlock)
{
    processor.prepare (48000.0, 512);
    juce::AudioBuffer<float> device (2, 6000);
    device.clear();
    // The callback asks for 6000 frames after a preparation for 512, with nothing waiting, and has
    // to give silence over the whole length.
    processor.deliverOutput (device.getArrayOfWritePointers(), 2, 6000);
    EXPECT_EQ (device.getMagnitude (0, 6000), 0.0f);
}

} // namespace
} // namespace ambiro
