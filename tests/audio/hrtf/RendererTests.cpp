/*
 * Checks the binaural renderer against references that do not go through it: measured responses
 * read directly with libmysofa, the embedded panning table and a plain time-domain convolution. In
 * the tests that render audio, an HRTFManager gets its state and then a SOFA file, a renderer is
 * built on it and prepared, and blocks are pushed through process. Where the filter rate is set
 * explicitly, it matches the rate given to prepare. Impulse inputs make the output equal the
 * filter itself, while the noise test covers continuity across blocks. Filter tails live on inside
 * a renderer, so the tests either use a fresh one or account for the tail.
 */
#include "tests/audio/hrtf/HrtfTestSupport.h"

#include "audio/hrtf/BinauralRenderer.h"

#include <BinaryData.h>
#include <gtest/gtest.h>
#include <mysofa.h>

namespace ambiro::test
{
namespace
{
// Equal to the measured set's response length, so at 44.1 kHz one block holds a whole response.
// The helper that copies expected values also reads this many samples, so a larger size would run
// past the response.
constexpr int blockSize = 512;

// Reports the same angle at each poll, so the renderer sees a head that is turned but no longer
// moving.
struct FixedYaw final : BinauralRenderer::HeadTracker
{
    explicit FixedYaw (float y) : yaw (y) { }
    bool isTrackingActive() const noexcept override { return true; }
    void pollHeadYaw (float& out) noexcept override { out = yaw; }
    float yaw;
};

/** The measured set's responses, read with the library itself. */
class MeasuredSet
{
public:
    // The order matters: the lookup works on Cartesian positions, so the record is converted
    // before the lookup is built.
    MeasuredSet()
    {
        int error = 0;
        hrtf = mysofa_load (getMitSofaFile().getFullPathName().toRawUTF8(), &error);
        mysofa_tocartesian (hrtf);
        lookup = mysofa_lookup_init (hrtf);
    }

    ~MeasuredSet()
    {
        mysofa_lookup_free (lookup);
        mysofa_free (hrtf);
    }

    /** The response of the measurement nearest to azimuth (counter-clockwise) for one ear. */
    const float* response (float azimuth, int ear) const
    {
        // Azimuth and elevation in degrees and a radius of 1, converted in place: azimuth 90
        // becomes roughly (0, 1, 0), which is to the left.
        float point[3] = { azimuth, 0.0f, 1.0f };
        mysofa_s2c (point);
        const auto index = mysofa_lookup (lookup, point);
        // Responses are stored by measurement, then ear, then sample. Measurement 3, ear 1 with N
        // = 512 starts at (3 * 2 + 1) * 512 = 3584. The pointer refers to the record's own memory
        // and is valid only while this object lives.
        return hrtf->DataIR.values + ((size_t) index * 2 + (size_t) ear) * hrtf->N;
    }

private:
    MYSOFA_HRTF* hrtf = nullptr;
    MYSOFA_LOOKUP* lookup = nullptr;
};

class RendererTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        manager.setState (makeHrtfState (2, 0));
        // A fatal failure here keeps the test body from running without a set.
        ASSERT_TRUE (manager.loadSofa (getMitSofaFile().getFullPathName()));
    }

    /** Renders an impulse on one channel; returns the first block's output. */
    juce::AudioBuffer<float> renderImpulse (BinauralRenderer& renderer, int channel, int surroundType)
    {
        juce::AudioBuffer<float> input (8, blockSize), output (2, blockSize);
        input.clear();
        output.clear();
        // A unit impulse on the first sample makes the output the filter response itself, with no
        // offset to allow for.
        input.setSample (channel, 0, 1.0f);
        renderer.process (input, output, surroundType);
        return output;
    }

    // The tolerance is relative to each ear's peak: a peak of 0.5 allows errors below 0.00005. An
    // all-zero expectation could never pass, since the comparison is strict, so silent channels
    // are checked separately.
    static void expectResponse (const juce::AudioBuffer<float>& output, const std::vector<float>& left,
                                const std::vector<float>& right, const std::string& what)
    {
        for (int ear = 0; ear < 2; ++ear)
        {
            const auto& expected = ear == 0 ? left : right;
            float maxError = 0.0f, maxValue = 0.0f;

            for (int t = 0; t < blockSize; ++t)
            {
                maxError = std::max (maxError, std::abs (output.getSample (ear, t) - expected[(size_t) t]));
                maxValue = std::max (maxValue, std::abs (expected[(size_t) t]));
            }

            EXPECT_LT (maxError, 1.0e-4f * maxValue) << what << " ear " << ear;
        }
    }

    // Returns a scaled copy, so the gain never touches the library's data.
    std::vector<float> measured (float azimuth, int ear, float gain = 1.0f) const
    {
        const auto* r = reference.response (azimuth, ear);
        std::vector<float> values (r, r + blockSize);

        for (auto& v : values)
            v *= gain;

        return values;
    }

    HRTFManager manager;
    // Opens the same file a second time through the library, so the expected values do not pass
    // through the manager's reading code.
    MeasuredSet reference;
};

// The sign of the azimuth doubles as the silence flag, so directions to the right are written as
// 330 or 270 and not as -30 or -90.
struct ImpulseCase
{
    int surroundType;
    int channel;
    float azimuth; // counter-clockwise; negative: not rendered
};

TEST_F (RendererTest, ImpulsesComeOutAsTheNearestMeasurement)
{
    // The same channel can mean different directions: channel 4 is at 150 degrees in layout 8 but
    // at 90 in layout 6. Channels beyond a layout, such as 6 and 7 in layout 6, must stay silent,
    // and so must channel 3 in both surround layouts.
    const ImpulseCase cases[] = {
        { 8, 0, 30.0f }, { 8, 1, 330.0f }, { 8, 2, 0.0f },  { 8, 3, -1.0f },  { 8, 4, 150.0f }, { 8, 5, 210.0f },
        { 8, 6, 90.0f }, { 8, 7, 270.0f }, { 6, 0, 30.0f }, { 6, 3, -1.0f },  { 6, 4, 90.0f },  { 6, 5, 270.0f },
        { 6, 6, -1.0f }, { 6, 7, -1.0f },  { 2, 0, 30.0f }, { 2, 1, 330.0f }, { 2, 2, -1.0f },  { 2, 4, -1.0f },
    };

    for (const auto& c : cases)
    {
        // A fresh renderer per case, so that no tail of another case remains.
        BinauralRenderer renderer (manager, nullptr);
        // The measured set's own rate, so the stored responses apply without resampling and can be
        // compared sample by sample.
        renderer.prepare (blockSize, 44100.0, 2, 0);
        const auto output = renderImpulse (renderer, c.channel, c.surroundType);
        const auto what = "layout " + std::to_string (c.surroundType) + " channel " + std::to_string (c.channel);

        // Silence is compared exactly: a channel that is not rendered must contribute nothing, not
        // merely something small.
        if (c.azimuth < 0.0f)
            EXPECT_EQ (output.getMagnitude (0, blockSize), 0.0f) << what;
        else
            expectResponse (output, measured (c.azimuth, 0), measured (c.azimuth, 1), what);
    }
}

TEST_F (RendererTest, TurnedHeadFollowsThePanningTable)
{
    const auto table
        = HeadRotationPanner::parseGainTable (BinaryData::VbapGains7p1_txt, (size_t) BinaryData::VbapGains7p1_txtSize);
    // Left front (-30) seen from a head turned 90 degrees: row 60, between the
    // right front (entry 1, 330 counter-clockwise) and right side (entry 6, 270) speakers.
    const auto gainFront = table[60][1];
    // On the clockwise scale, -30 + 90 = 60 lies midway between right front at 30 and right side
    // at 90, so both speakers should carry the sound.
    const auto gainSide = table[60][6];
    // If either gain were close to zero, the comparison below could pass without showing that two
    // speakers are blended.
    ASSERT_GT (gainFront, 0.1f);
    ASSERT_GT (gainSide, 0.1f);

    BinauralRenderer renderer (manager, std::make_unique<FixedYaw> (90.0f));
    renderer.prepare (blockSize, 44100.0, 2, 0);
    // Channel 3 is silent in this layout, so the settling block leaves no tail that would mix into
    // the measured one.
    renderImpulse (renderer, 3, 8); // settles the yaw (the first block fades from 0)

    const auto output = renderImpulse (renderer, 0, 8);
    // Convolution is linear, so the impulse's expected output is the two measured responses, each
    // weighted by its table gain, added per ear.
    std::vector<float> left ((size_t) blockSize), right ((size_t) blockSize);

    for (int t = 0; t < blockSize; ++t)
        for (int ear = 0; ear < 2; ++ear)
            (ear == 0 ? left : right)[(size_t) t]
                = gainFront * measured (330.0f, ear)[(size_t) t] + gainSide * measured (270.0f, ear)[(size_t) t];

    expectResponse (output, left, right, "yaw 90");
    EXPECT_EQ (renderer.getHeadYaw(), 90.0f);
}

TEST_F (RendererTest, LoadsResampledFiltersAtTheProcessingRate)
{
    manager.setFilterRate (48000.0f);
    BinauralRenderer renderer (manager, nullptr);
    renderer.prepare (blockSize, 48000.0, 2, 0);

    // The 557-sample pair spans two blocks.
    juce::AudioBuffer<float> input (8, blockSize), output (2, blockSize);
    input.clear();
    output.clear();
    input.setSample (2, 0, 1.0f);
    renderer.process (input, output, 8);
    // Taken before the output is cleared and reused for the second block.
    const auto head = output.getMagnitude (0, 0, blockSize);
    // With silent input, all that the second block can contain is the rest of the first block's
    // response: 557 - 512 = 45 samples.
    input.clear();
    output.clear();
    renderer.process (input, output, 8);

    const auto pair = manager.getFilter (manager.getMeasurementIndices()[2], 0, 2);
    ASSERT_EQ (pair.getNumSamples(), 557);
    EXPECT_NEAR (head, pair.getMagnitude (0, 0, blockSize), 1.0e-5f);
    // Index 512 + 44 = 556 is the last sample of the pair, so this fails if the tail is cut short
    // by even one sample.
    EXPECT_NEAR (output.getSample (0, 44), pair.getSample (0, blockSize + 44), 1.0e-5f);
}

class RendererBlockSizes : public ::testing::TestWithParam<int>
{
};

TEST_P (RendererBlockSizes, SevenOneNoiseMatchesTimeDomainConvolution)
{
    // Hides the file-wide constant of the same name, so everything in this body follows the size
    // under test.
    const auto blockSize = GetParam();
    // Not a multiple of every tested size: blocks of 256 leave a last one of 192 samples and
    // blocks of 1000 one of 800, so short final blocks are covered too.
    constexpr int total = 4800;

    HRTFManager manager;
    manager.setState (makeHrtfState (2, 0));
    ASSERT_TRUE (manager.loadSofa (getMitSofaFile().getFullPathName()));
    manager.setFilterRate (48000.0f);

    BinauralRenderer renderer (manager, nullptr);
    renderer.prepare (blockSize, 48000.0, 2, 0);

    juce::AudioBuffer<float> source (8, total), rendered (2, total);
    // A fixed seed gives the same noise on every run.
    juce::Random random (7);

    for (int c = 0; c < 8; ++c)
        for (int i = 0; i < total; ++i)
            source.setSample (c, i, random.nextFloat() - 0.5f);

    for (int start = 0; start < total; start += blockSize)
    {
        const auto count = std::min (blockSize, total - start);
        juce::AudioBuffer<float> input (8, count), output (2, count);
        output.clear();

        for (int c = 0; c < 8; ++c)
            input.copyFrom (c, 0, source, c, start, count);

        renderer.process (input, output, 8);

        for (int ear = 0; ear < 2; ++ear)
            rendered.copyFrom (ear, start, output, ear, 0, count);
    }

    // Every speaker channel through its direction's 48 kHz pair, summed per ear.
    const auto indices = manager.getMeasurementIndices();
    // The maxima run over both ears, so the final tolerance is relative to the louder one.
    double maxError = 0.0, maxValue = 0.0;

    for (int ear = 0; ear < 2; ++ear)
    {
        std::vector<double> expected ((size_t) total, 0.0);

        for (int channel = 0; channel < 8; ++channel)
        {
            // A negative entry marks an input channel without a convolver. It is left out of the
            // sum, just as the renderer must leave it out.
            const auto convolver = BinauralRenderer::map7p1[(size_t) channel];

            if (convolver < 0)
                continue;

            const auto pair = manager.getFilter (indices[(size_t) convolver], 0, 2);
            const auto* h = pair.getReadPointer (ear);
            const auto* x = source.getReadPointer (channel);

            // The bound k <= n treats everything before the first sample as silence: output 0 uses
            // only h[0] * x[0]. Sums are kept in double so that rounding in the reference stays
            // well below the tolerance.
            for (int n = 0; n < total; ++n)
                for (int k = 0; k < pair.getNumSamples() && k <= n; ++k)
                    expected[(size_t) n] += (double) h[k] * (double) x[n - k];
        }

        for (int n = 0; n < total; ++n)
        {
            maxError = std::max (maxError, std::abs ((double) rendered.getSample (ear, n) - expected[(size_t) n]));
            maxValue = std::max (maxValue, std::abs (expected[(size_t) n]));
        }
    }

    EXPECT_LT (maxError, 1.0e-5 * maxValue) << "blocks of " << blockSize;
}

// Powers of two as well as sizes that are not, since partitioned convolution must give the same
// result wherever a block ends.
INSTANTIATE_TEST_SUITE_P (Sizes, RendererBlockSizes, ::testing::Values (256, 480, 512, 1000, 1024));

TEST (RendererDelays, EachEarComesLaterByItsStatedDelay)
{
    // The fixture stores measurement m's responses with onsets removed and
    // the delays (m, m + 10) in Data.Delay, at 48 kHz.
    HRTFManager manager;
    manager.setState (makeHrtfState (2, 0));
    ASSERT_TRUE (manager.loadSofa (getSofaFixture ("delays_48k.sofa").getFullPathName()));
    BinauralRenderer renderer (manager, nullptr);
    // The fixture's own rate, so the delays remain whole samples and the onsets can be checked
    // exactly.
    renderer.prepare (blockSize, 48000.0, 2, 0);

    // Front left (30 degrees) is measurement 1, centre (0 degrees) measurement 0.
    for (const auto& [channel, measurement] : { std::pair { 0, 1 }, std::pair { 2, 0 } })
    {
        juce::AudioBuffer<float> input (8, blockSize), output (2, blockSize), silence (8, blockSize);
        input.clear();
        output.clear();
        silence.clear();
        input.setSample (channel, 0, 1.0f);
        renderer.process (input, output, 8);

        for (int ear = 0; ear < 2; ++ear)
        {
            // Each response: its code at the onset, half of it one sample later.
            const auto delay = measurement + 10 * ear;
            // For measurement 1 and the right ear the code is 0.5 + 0.001 + 0.0001 = 0.5011,
            // expected at sample 1 + 10 = 11, with 0.25055 at sample 12 and zeros around them.
            const auto code = 0.5f + 0.001f * (float) measurement + 0.0001f * (float) ear;

            for (int t = 0; t < 64; ++t)
            {
                const auto expected = t == delay ? code : (t == delay + 1 ? code / 2 : 0.0f);
                EXPECT_NEAR (output.getSample (ear, t), expected, 1.0e-6f)
                    << "channel " << channel << " ear " << ear << " sample " << t;
            }
        }

        // Let the tail ring out before the next impulse.
        juce::AudioBuffer<float> rest (2, blockSize);
        // Both channels share one renderer, so without this silent block the first response could
        // leak into the second comparison.
        rest.clear();
        renderer.process (silence, rest, 8);
    }
}

TEST (RendererLfeGain, FollowsTheBaseRate)
{
    HRTFManager manager;
    BinauralRenderer renderer (manager, nullptr);
    // 44100 / 48000 = 0.91875 is expected at 48 kHz and its multiples. The 44.1 kHz family keeps
    // 1, and so does 32 kHz, which belongs to neither.
    const std::pair<double, float> cases[] = { { 44100.0, 1.0f },     { 48000.0, 0.91875f },  { 88200.0, 1.0f },
                                               { 96000.0, 0.91875f }, { 192000.0, 0.91875f }, { 32000.0, 1.0f } };

    for (const auto& [rate, gain] : cases)
    {
        // The same renderer is prepared again for each rate, so a gain left over from the previous
        // rate would show.
        renderer.prepare (blockSize, rate, 2, 0);
        EXPECT_FLOAT_EQ (renderer.getLfeGain(), gain) << rate;
    }
}
} // namespace
} // namespace ambiro::test
