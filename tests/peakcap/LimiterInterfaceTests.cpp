// Both limiters driven through the exported C interface, as the audio engine and other callers see them.

#include "tests/peakcap/PeakcapFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

namespace ambiro::peakcap::test
{
namespace
{
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double inf = std::numeric_limits<double>::infinity();

// Sends the signal through the main limiter in blocks of blockSize frames, with 0 meaning one
// single block. The handle keeps its history between calls, so a second run on the same handle
// continues the stream instead of starting afresh. The output is as long as the input: it begins
// with the latency, and the last frames of input stay inside the limiter.
StereoSignal runMain (PeakcapLimiter* l, const StereoSignal& in, size_t blockSize = 0)
{
    StereoSignal out (in.size());
    if (blockSize == 0)
        blockSize = in.size();

    for (size_t i = 0; i < in.size(); i += blockSize)
    {
        // The last block is shorter when the length is no multiple of the block size: 24000 frames
        // in blocks of 4099 give five full blocks and one of 3505. The C interface takes a 32-bit
        // count.
        const auto n = (int32_t) std::min (blockSize, in.size() - i);
        Vrekh_Limiter_processSamplesStereo (l, in.left.data() + i, in.right.data() + i, out.left.data() + i,
                                            out.right.data() + i, n);
    }
    return out;
}

// Same contract as runMain, for the output limiter: history carries over between runs, and the
// output starts with the latency.
StereoSignal runOutput (PeakcapOutputLimiter* l, const StereoSignal& in, size_t blockSize = 0)
{
    StereoSignal out (in.size());
    if (blockSize == 0)
        blockSize = in.size();

    for (size_t i = 0; i < in.size(); i += blockSize)
    {
        const auto n = (int32_t) std::min (blockSize, in.size() - i);
        Vrekh_OutputLimiter_processSamplesStereo (l, in.left.data() + i, in.right.data() + i, out.left.data() + i,
                                                  out.right.data() + i, n);
    }
    return out;
}

// Compares magnitudes, so a negative peak counts too. The first of several equal peaks wins. An
// empty vector gives 0, which callers must not use as an index.
size_t indexOfPeak (const std::vector<double>& v)
{
    return (
        size_t) (std::max_element (v.begin(), v.end(), [] (double a, double b) { return std::abs (a) < std::abs (b); })
                 - v.begin());
}

// Walks back from the end and returns the last frame at which either channel differs, or -1 if the
// signals are identical. The comparison is exact, without a tolerance. The index is signed so that
// the loop can end below 0; b must be at least as long as a.
long lastDifference (const StereoSignal& a, const StereoSignal& b)
{
    for (auto i = (long) a.size() - 1; i >= 0; --i)
        if (a.left[(size_t) i] != b.left[(size_t) i] || a.right[(size_t) i] != b.right[(size_t) i])
            return i;
    return -1;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// Latency

struct LatencyCase
{
    int factor;
    double rate;
    double attack;
    // Expected delay in frames at the limiter's outer rate, not at the oversampled one.
    int32_t latency;
};

// GoogleTest finds this overload by argument-dependent lookup and uses it to name the failing case
// in readable form instead of dumping the bytes of the struct.
void PrintTo (const LatencyCase& c, std::ostream* os)
{
    *os << "factor " << c.factor << ", " << c.rate << " Hz, attack " << c.attack;
}

// Carries no state; it only ties the parameter type to the TEST_P below.
class MainLimiterLatency : public ::testing::TestWithParam<LatencyCase>
{
};

TEST_P (MainLimiterLatency, ImpulseComesOutAfterTheReportedLatency)
{
    const auto& c = GetParam();
    auto limiter = makeAmbiroMainLimiter (c.rate, { { PEAKCAP_OVERSAMPLING, c.factor }, { PEAKCAP_ATTACK, c.attack } });
    ASSERT_EQ (Vrekh_Limiter_getLatency (limiter.get()), c.latency);

    // The impulse is far too small to be limited, so only the delay acts on it. Opposite signs in
    // the two channels would expose a mix-up or a sum of the channels. With factor 1, 48000 Hz and
    // attack 3 the peak must appear at frame 100 + 20 = 120; the longest case ends at 304, well
    // inside the 1024 frames.
    StereoSignal impulse (1024);
    impulse.left[100] = 0.01;
    impulse.right[100] = -0.01;
    const auto out = runMain (limiter.get(), impulse);

    EXPECT_EQ (indexOfPeak (out.left), 100u + (size_t) c.latency);
    EXPECT_EQ (indexOfPeak (out.right), 100u + (size_t) c.latency);
    // The tolerance is 2 percent of the impulse, because with oversampling the sample passes
    // through filters and does not come back bit for bit.
    EXPECT_NEAR (out.left[100 + (size_t) c.latency], 0.01, 0.0002);
}

// Oversampling adds the same number of frames whatever the rate and attack: 171 for factor 2 (7
// becomes 178, 20 becomes 191) and 184 for factor 4 (7 becomes 191, 20 becomes 204). A change to
// the filters should therefore shift a whole group by one amount, while a change to the look-ahead
// shows in the factor 1 rows as well.
INSTANTIATE_TEST_SUITE_P (Peakcap, MainLimiterLatency,
                          ::testing::Values (LatencyCase { 1, 44100, 1, 6 }, LatencyCase { 1, 48000, 1, 7 },
                                             LatencyCase { 1, 44100, 3, 18 }, LatencyCase { 1, 48000, 3, 20 },
                                             LatencyCase { 2, 44100, 1, 177 }, LatencyCase { 2, 48000, 1, 178 },
                                             LatencyCase { 2, 44100, 3, 189 }, LatencyCase { 2, 48000, 3, 191 },
                                             LatencyCase { 4, 44100, 1, 190 }, LatencyCase { 4, 48000, 1, 191 },
                                             LatencyCase { 4, 44100, 3, 202 }, LatencyCase { 4, 48000, 3, 204 }));

TEST (OutputLimiterLatency, SignalBelowTheCeilingComesOutUnchangedAfterTheLatency)
{
    for (const auto& [rate, latency] : { std::pair { 44100.0, 157 }, std::pair { 48000.0, 164 } })
    {
        auto limiter = makeAmbiroOutputLimiter (rate);
        Vrekh_OutputLimiter_reset (limiter.get()); // fully on, no fade-in
        ASSERT_EQ (Vrekh_OutputLimiter_getLatency (limiter.get()), latency);

        // A level of 0.2 stays well below the ceiling, so the gain has no reason to leave 1 and
        // the limiter should act as a pure delay.
        const auto in = whiteNoise (4000, 0.2, 11);
        const auto out = runOutput (limiter.get(), in);

        // Until the first input frame has crossed the delay, the output must be exact silence, not
        // merely something small.
        for (size_t i = 0; i < (size_t) latency; ++i)
            ASSERT_EQ (out.left[i], 0.0);
        for (size_t i = (size_t) latency; i < in.size(); ++i)
        {
            ASSERT_NEAR (out.left[i], in.left[i - (size_t) latency], 1e-12) << rate << " at " << i;
            ASSERT_NEAR (out.right[i], in.right[i - (size_t) latency], 1e-12) << rate << " at " << i;
        }
    }
}

TEST (MainLimiterDryMix, FullDryMixIsTheInputDelayedByTheLatency)
{
    for (const int factor : { 1, 2, 4 })
    {
        auto limiter = makeAmbiroMainLimiter (48000, { { PEAKCAP_OVERSAMPLING, factor }, { PEAKCAP_DRY_MIX, 1.0 } });
        const auto latency = (size_t) Vrekh_Limiter_getLatency (limiter.get());
        // Noise at 3.0 would be reduced heavily on the limited path, so any trace of that path in
        // the mix breaks the exact comparison below.
        const auto in = whiteNoise (2000, 3.0, 5);
        const auto out = runMain (limiter.get(), in);

        // Exact equality also for factors 2 and 4 means that the dry signal is delayed by the full
        // latency without picking up any change from the oversampling filters.
        for (size_t i = latency; i < in.size(); ++i)
            ASSERT_EQ (out.left[i], in.left[i - latency]) << factor << " at " << i;
    }
}

// ---------------------------------------------------------------------------------------------------------------
// Invariance

TEST (BlockInvariance, BlockSizeAndInPlaceProcessingGiveIdenticalOutput)
{
    const auto in = whiteNoise (24000, 2.5, 21);
    // The limiter works in chunks of 32 frames, so 31 and 33 fall just short of and just beyond
    // one chunk, 1 is the smallest call, and 4099 leaves a remainder of 3 frames after 128 chunks.
    const size_t blockSizes[] = { 1, 31, 33, 512, 4099 };

    for (const int factor : { 1, 2, 4 })
    {
        const auto reference = runMain (makeAmbiroMainLimiter (48000, { { PEAKCAP_OVERSAMPLING, factor } }).get(), in);

        // Each run needs a fresh limiter, since a used one would start with the history of the run
        // before. The temporary handle lives until the end of the full expression, so the raw
        // pointer stays valid throughout runMain.
        for (const auto blockSize : blockSizes)
            EXPECT_TRUE (
                runMain (makeAmbiroMainLimiter (48000, { { PEAKCAP_OVERSAMPLING, factor } }).get(), in, blockSize)
                == reference)
                << "factor " << factor << " block " << blockSize;

        // Input and output share their buffers here, so the result matches only if the limiter has
        // read each input sample before it writes over it.
        auto inPlace = in;
        auto limiter = makeAmbiroMainLimiter (48000, { { PEAKCAP_OVERSAMPLING, factor } });
        Vrekh_Limiter_processSamplesStereo (limiter.get(), inPlace.left.data(), inPlace.right.data(),
                                            inPlace.left.data(), inPlace.right.data(), (int32_t) in.size());
        EXPECT_TRUE (inPlace == reference) << "in place, factor " << factor;
    }

    // The output limiter has to meet the same two demands, checked against one uninterrupted run
    // of its own.
    const auto reference = runOutput (makeAmbiroOutputLimiter (48000).get(), in);

    for (const auto blockSize : blockSizes)
        EXPECT_TRUE (runOutput (makeAmbiroOutputLimiter (48000).get(), in, blockSize) == reference)
            << "output limiter, block " << blockSize;

    auto inPlace = in;
    auto limiter = makeAmbiroOutputLimiter (48000);
    Vrekh_OutputLimiter_processSamplesStereo (limiter.get(), inPlace.left.data(), inPlace.right.data(),
                                              inPlace.left.data(), inPlace.right.data(), (int32_t) in.size());
    EXPECT_TRUE (inPlace == reference) << "output limiter in place";
}

TEST (BlockInvariance, MonoPathMatchesTheStereoPathChannel)
{
    const auto in = whiteNoise (6000, 2.0, 8);
    // Two handles with equal settings, because both paths must start from the same empty history
    // to be comparable sample by sample.
    auto stereo = makeAmbiroMainLimiter (48000);
    auto mono = makeAmbiroMainLimiter (48000);
    const auto reference = runMain (stereo.get(), in);

    std::vector<double> out (in.size());
    Vrekh_Limiter_processSamplesMono (mono.get(), in.left.data(), out.data(), (int32_t) in.size());
    EXPECT_EQ (out, reference.left);

    auto outputStereo = makeAmbiroOutputLimiter (48000);
    auto outputMono = makeAmbiroOutputLimiter (48000);
    const auto outputReference = runOutput (outputStereo.get(), in);
    // The buffer is reused: the call overwrites all of its frames, so nothing of the main
    // limiter's result is left for the comparison.
    Vrekh_OutputLimiter_processSamplesMono (outputMono.get(), in.left.data(), out.data(), (int32_t) in.size());
    EXPECT_EQ (out, outputReference.left);
}

// ---------------------------------------------------------------------------------------------------------------
// Crossfades

TEST (Crossfades, ModeSwitchAndEnableFadeLastTheirFullLength)
{
    // A limiter that switches while running against one that ran in the final state all along: the outputs differ
    // exactly while the fade runs.
    const auto in = whiteNoise (30000, 2.0, 3);
    // Leaves 25904 frames after the switch, enough for the longest output fade of 7200 frames and
    // the settling time that is allowed after it.
    const long switchAt = 4096;
    // Copies the half-open range from from to to, so that head and tail meet without a gap or a
    // shared frame.
    const auto slice = [&in] (long from, long to)
    {
        StereoSignal s ((size_t) (to - from));
        std::copy (in.left.begin() + from, in.left.begin() + to, s.left.begin());
        std::copy (in.right.begin() + from, in.right.begin() + to, s.right.begin());
        return s;
    };
    const auto head = slice (0, switchAt), tail = slice (switchAt, (long) in.size());
    // Takes the first part by value because it is extended and returned; the caller's signal stays
    // unchanged.
    const auto joined = [] (StereoSignal a, const StereoSignal& b)
    {
        a.left.insert (a.left.end(), b.left.begin(), b.left.end());
        a.right.insert (a.right.end(), b.right.begin(), b.right.end());
        return a;
    };

    // The fade lengths are fixed in time and so scale with the rate: 0.3 s is 14400 frames at
    // 48000 Hz and 13230 at 44100 Hz, 0.15 s is 7200 and 6615.
    for (const auto& [rate, mainFade, outputFade] :
         { std::tuple { 48000.0, 14400L, 7200L }, std::tuple { 44100.0, 13230L, 6615L } })
    {
        // Mode two to the wideband algorithm. A new preparation at the same rate keeps the history and stands on
        // mode two; the reference runs the wideband algorithm from its reset.
        auto switching = makeAmbiroMainLimiter (rate);
        Vrekh_Limiter_setSampleRate (switching.get(), rate);
        // The order matters: set after the preparation, the algorithm is a change to a prepared
        // limiter and is faded in, whereas the reference below already has it among its starting
        // values.
        Vrekh_Limiter_setParamValue (switching.get(), PEAKCAP_GAIN_ALGORITHM, 1.0);
        auto wideband = makeAmbiroMainLimiter (rate, { { PEAKCAP_GAIN_ALGORITHM, 1.0 } });
        // The fade covers frames 0 to mainFade - 1, so at 48000 Hz the last difference must be at
        // 14399. A shorter fade gives a lower index; one that never quite reaches the final state
        // gives a higher one.
        EXPECT_EQ (lastDifference (runMain (switching.get(), in), runMain (wideband.get(), in)), mainFade - 1) << rate;

        // Switching the output limiter off fades to the clipped dry path; one switched off before its first sample
        // is there at once.
        auto switchedOff = makeAmbiroOutputLimiter (rate);
        // The first part runs with the limiter on, so the following change meets a running limiter
        // and has to fade.
        auto before = runOutput (switchedOff.get(), head);
        Vrekh_OutputLimiter_setParamValue (switchedOff.get(), PEAKCAP_OUTPUT_ENABLE, 0.0);
        const auto offOutput = joined (before, runOutput (switchedOff.get(), tail));

        auto off = makeAmbiroOutputLimiter (rate);
        Vrekh_OutputLimiter_setParamValue (off.get(), PEAKCAP_OUTPUT_ENABLE, 0.0);
        // Both signals agree exactly once the fade is over, which puts the last difference at 4096
        // + 7200 - 1 = 11295 for 48000 Hz.
        EXPECT_EQ (lastDifference (offOutput, runOutput (off.get(), in)), switchAt + outputFade - 1) << rate;

        // Switching on again limits at once and fades the limiter's input from the clipped copy to the signal: once
        // that fade has passed through the limiter, the output is that of a limiter that was on all along.
        auto switchedOn = makeAmbiroOutputLimiter (rate);
        Vrekh_OutputLimiter_setParamValue (switchedOn.get(), PEAKCAP_OUTPUT_ENABLE, 0.0);
        before = runOutput (switchedOn.get(), head);
        Vrekh_OutputLimiter_setParamValue (switchedOn.get(), PEAKCAP_OUTPUT_ENABLE, 1.0);
        const auto onOutput = joined (before, runOutput (switchedOn.get(), tail));
        auto on = makeAmbiroOutputLimiter (rate);
        const auto onAllAlong = runOutput (on.get(), in);

        const auto latency = (long) Vrekh_OutputLimiter_getLatency (on.get());
        // Looks at the left channel over a half-open range. A size is needed here rather than the
        // index of the last difference, since the two runs are only expected to come very close,
        // not to become bit-identical.
        const auto largestDifference = [&] (long from, long to)
        {
            double d = 0.0;
            for (auto i = (size_t) from; i < (size_t) to; ++i)
                d = std::max (d, std::abs (onOutput.left[i] - onAllAlong.left[i]));
            return d;
        };
        const auto duringFade = largestDifference (switchAt, switchAt + outputFade);
        // Four latencies of margin let the faded input leave the delay and the gain settle: at
        // 48000 Hz the check starts at frame 4096 + 7200 + 656 = 11952.
        const auto afterFade = largestDifference (switchAt + outputFade + 4 * latency, (long) in.size());
        // Guards the test itself: without a visible difference during the fade, the check after it
        // would prove nothing.
        EXPECT_GT (duringFade, 0.01) << rate;
        EXPECT_LT (afterFade, 1e-9) << rate;
    }
}

TEST (Crossfades, DisabledOutputLimiterClipsTheDelayedInput)
{
    auto limiter = makeAmbiroOutputLimiter (44100);
    Vrekh_OutputLimiter_setParamValue (limiter.get(), PEAKCAP_OUTPUT_ENABLE, 0.0);
    // The reset brings the limiter straight to its disabled state, so the comparison needs no
    // allowance for a fade.
    Vrekh_OutputLimiter_reset (limiter.get());

    const auto in = whiteNoise (3000, 2.0, 4);
    const auto out = runOutput (limiter.get(), in);
    // The ceiling of -0.2 dB as a linear factor, about 0.97724.
    const auto ceiling = std::pow (10.0, -0.2 / 20.0);

    // 157 frames is the latency at 44100 Hz, which stays in force while the limiter is off. A
    // delayed sample of 1.5 comes out as 0.97724 and one of 0.5 unchanged, with exact equality
    // required.
    for (size_t i = 157; i < in.size(); ++i)
        ASSERT_EQ (out.left[i], std::clamp (in.left[i - 157], -ceiling, ceiling)) << i;
}

// ---------------------------------------------------------------------------------------------------------------
// Levels

TEST (Ceilings, OutputLimiterHoldsItsCeiling)
{
    struct Case
    {
        double ceilingDb;
        // The level expected at the output. For -0.2 and -6 dB it is the plain conversion, but 0
        // dB maps to 0.99885, which is -0.01 dB, so the peak is expected to stay just under full
        // scale.
        double linear;
    };

    for (const auto& c :
         { Case { 0.0, 0.9988493699365052 }, Case { -0.2, 0.9772372209558107 }, Case { -6.0, 0.501187 } })
    {
        auto limiter = makeAmbiroOutputLimiter (48000);
        Vrekh_OutputLimiter_setParamValue (limiter.get(), PEAKCAP_OUTPUT_CEILING, c.ceilingDb);
        Vrekh_OutputLimiter_reset (limiter.get());

        const auto in = whiteNoise (48000, 4.0, 9);
        const auto out = runOutput (limiter.get(), in);
        const auto peak = std::abs (out.left[indexOfPeak (out.left)]);
        // The upper bound allows 0.01 percent of overshoot; the lower one catches a limiter that
        // keeps the ceiling only by turning the signal down too far. For 0 dB the peak must lie
        // between about 0.899 and 0.99895.
        EXPECT_LE (peak, c.linear * 1.0001) << c.ceilingDb;
        EXPECT_GE (peak, c.linear * 0.9) << c.ceilingDb;
    }
}

TEST (Ceilings, AbsurdCeilingsAreIgnored)
{
    // A ceiling that is not finite or lies beyond the +-200 dB that bound every level is not a request for the
    // nearest extreme (+200 dB would switch limiting off): the limiter keeps the ceiling it has.
    const auto in = whiteNoise (6000, 3.0, 18);
    const auto reference = runOutput (makeAmbiroOutputLimiter (48000).get(), in);

    // 200.5 and -201 lie just outside the accepted range, so they test the limit itself and not
    // only wildly wrong values.
    for (const double absurd : { 1e30, -1e30, 200.5, -201.0, nan, inf, -inf })
    {
        auto limiter = makeAmbiroOutputLimiter (48000);
        Vrekh_OutputLimiter_setParamValue (limiter.get(), PEAKCAP_OUTPUT_CEILING, absurd);
        EXPECT_TRUE (runOutput (limiter.get(), in) == reference) << absurd;
    }

    // The bounds belong to the range: exactly 200 and -200 dB must take effect and so change the
    // output.
    for (const double extreme : { 200.0, -200.0 })
    {
        auto limiter = makeAmbiroOutputLimiter (48000);
        Vrekh_OutputLimiter_setParamValue (limiter.get(), PEAKCAP_OUTPUT_CEILING, extreme);
        EXPECT_FALSE (runOutput (limiter.get(), in) == reference) << extreme << " dB is a ceiling and applies";
    }
}

TEST (Ceilings, MidSideKeepsIdenticalChannelsIdentical)
{
    auto limiter
        = makeAmbiroMainLimiter (48000, { { PEAKCAP_MID_SIDE, 1.0 }, { PEAKCAP_SIDE_THRESHOLD_OFFSET, -6.0 } });
    auto in = whiteNoise (8000, 2.0, 12);
    // Equal channels have a side signal of zero, so the lowered side threshold has nothing to act
    // on. Decoding must then give the same value for left and right, bit for bit.
    in.right = in.left;
    const auto out = runMain (limiter.get(), in);
    EXPECT_EQ (out.left, out.right);
    EXPECT_LT (std::abs (out.left[indexOfPeak (out.left)]), 1.2);
}

// ---------------------------------------------------------------------------------------------------------------
// Unusable input and calls

TEST (UnusableInput, NonFiniteOrHugeSamplesNeverReachTheOutput)
{
    using Path = std::function<void (PeakcapLimiter*, PeakcapOutputLimiter*, StereoSignal&)>;

    // The float entry points need copies in single precision. The bad values survive the narrowing
    // as bad ones: 100000 is exact in a float, and -1e30 is still within its range.
    const auto toFloat = [] (const std::vector<double>& v) { return std::vector<float> (v.begin(), v.end()); };
    const auto toDouble = [] (const std::vector<float>& v) { return std::vector<double> (v.begin(), v.end()); };

    // One entry for each processing function of both limiters. All share one signature and ignore
    // the limiter they do not need, which lets a single loop drive them; each works in place and
    // leaves its result in the signal.
    const std::pair<const char*, Path> paths[] = {
        { "main stereo",
          [] (PeakcapLimiter* m, PeakcapOutputLimiter*, StereoSignal& s)
          {
              Vrekh_Limiter_processSamplesStereo (m, s.left.data(), s.right.data(), s.left.data(), s.right.data(),
                                                  (int32_t) s.size());
          } },
        { "main stereo float",
          [&] (PeakcapLimiter* m, PeakcapOutputLimiter*, StereoSignal& s)
          {
              auto l = toFloat (s.left), r = toFloat (s.right);
              Vrekh_Limiter_processSamplesStereo_float (m, l.data(), r.data(), l.data(), r.data(), (int32_t) s.size());
              s.left = toDouble (l);
              s.right = toDouble (r);
          } },
        { "main mono", [] (PeakcapLimiter* m, PeakcapOutputLimiter*, StereoSignal& s)
          { Vrekh_Limiter_processSamplesMono (m, s.left.data(), s.left.data(), (int32_t) s.size()); } },
        { "main mono float",
          [&] (PeakcapLimiter* m, PeakcapOutputLimiter*, StereoSignal& s)
          {
              // The mono paths process the left channel only, which is why the bad sample goes
              // into the left channel and only that one is checked.
              auto l = toFloat (s.left);
              Vrekh_Limiter_processSamplesMono_float (m, l.data(), l.data(), (int32_t) s.size());
              s.left = toDouble (l);
          } },
        { "output stereo",
          [] (PeakcapLimiter*, PeakcapOutputLimiter* o, StereoSignal& s)
          {
              Vrekh_OutputLimiter_processSamplesStereo (o, s.left.data(), s.right.data(), s.left.data(), s.right.data(),
                                                        (int32_t) s.size());
          } },
        { "output stereo float",
          [&] (PeakcapLimiter*, PeakcapOutputLimiter* o, StereoSignal& s)
          {
              auto l = toFloat (s.left), r = toFloat (s.right);
              Vrekh_OutputLimiter_processSamplesStereo_float (o, l.data(), r.data(), l.data(), r.data(),
                                                              (int32_t) s.size());
              s.left = toDouble (l);
              s.right = toDouble (r);
          } },
        { "output mono", [] (PeakcapLimiter*, PeakcapOutputLimiter* o, StereoSignal& s)
          { Vrekh_OutputLimiter_processSamplesMono (o, s.left.data(), s.left.data(), (int32_t) s.size()); } },
        { "output mono float",
          [&] (PeakcapLimiter*, PeakcapOutputLimiter* o, StereoSignal& s)
          {
              auto l = toFloat (s.left);
              Vrekh_OutputLimiter_processSamplesMono_float (o, l.data(), l.data(), (int32_t) s.size());
              s.left = toDouble (l);
          } },
    };

    for (const auto& [name, process] : paths)
        for (const double bad : { nan, inf, -inf, 100000.0, -1e30 })
        {
            // New limiters for each combination, so that a state spoilt by one bad value cannot
            // affect the result of the next.
            auto main = makeAmbiroMainLimiter (48000);
            auto output = makeAmbiroOutputLimiter (48000);
            auto signal = whiteNoise (4096, 0.9, 2);
            signal.left[1000] = bad;
            process (main.get(), output.get(), signal);

            // The whole signal is checked, not just the surroundings of frame 1000, because a bad
            // value that got into the limiter's memory would go on to damage later output. The
            // clean noise peaks at 0.9, so 2.0 leaves ample room for legitimate output.
            for (size_t i = 0; i < signal.size(); ++i)
                ASSERT_TRUE (std::isfinite (signal.left[i]) && std::abs (signal.left[i]) < 2.0)
                    << name << " with " << bad << " at " << i;
        }
}

TEST (UnusableInput, AnUnusableSampleSilencesExactlyItsChunk)
{
    // 64 frames in one call: a bad sample at frame 40 turns frames 32 to 63 into silence, 0 to 31 stay.
    auto in = whiteNoise (64, 0.5, 6);
    // Copied before the bad sample is written, so the expected input holds only clean noise and
    // silence. Both channels are silenced although only the right one is bad: the chunk is dropped
    // as a whole.
    auto expectedInput = in;
    std::fill (expectedInput.left.begin() + 32, expectedInput.left.end(), 0.0);
    std::fill (expectedInput.right.begin() + 32, expectedInput.right.end(), 0.0);
    in.right[40] = 100000.0;

    // With a full dry mix the output is the delayed input, so the silence can be seen directly:
    // the latency is 20 frames, and input frames 32 to 43 come out as frames 52 to 63.
    auto a = makeAmbiroMainLimiter (48000, { { PEAKCAP_DRY_MIX, 1.0 } });
    auto b = makeAmbiroMainLimiter (48000, { { PEAKCAP_DRY_MIX, 1.0 } });
    EXPECT_TRUE (runMain (a.get(), in) == runMain (b.get(), expectedInput));

    auto c = makeAmbiroMainLimiter (48000);
    auto d = makeAmbiroMainLimiter (48000);
    std::vector<double> monoOut (64), monoExpected (64);
    // The mono call reads the left channel alone and would not notice the bad value on the right,
    // so it gets one of its own, this time a NaN.
    in.left[40] = nan;
    Vrekh_Limiter_processSamplesMono (c.get(), in.left.data(), monoOut.data(), 64);
    Vrekh_Limiter_processSamplesMono (d.get(), expectedInput.left.data(), monoExpected.data(), 64);
    EXPECT_EQ (monoOut, monoExpected);
}

TEST (UnusableCalls, UnpreparedHandlesOutputSilenceAndBadCountsProcessNothing)
{
    LimiterHandle main (Vrekh_Limiter_Create());
    OutputLimiterHandle output (Vrekh_OutputLimiter_Create());
    ASSERT_NE (main, nullptr);
    ASSERT_NE (output, nullptr);

    // Setting all eleven parameters does not prepare a limiter; only a valid sample rate does.
    for (int i = 0; i < 11; ++i)
        Vrekh_Limiter_setParamValue (main.get(), i, ambiroMainValues[i]);
    Vrekh_OutputLimiter_setParamValue (output.get(), PEAKCAP_OUTPUT_ENABLE, 1.0);

    const auto in = whiteNoise (100, 0.5, 1);
    StereoSignal silence (100);
    EXPECT_TRUE (runMain (main.get(), in) == silence);
    EXPECT_TRUE (runOutput (output.get(), in) == silence);

    // None of these may count as a preparation. The last two are finite and positive but lie
    // outside the range of usable rates, so a check for the sign alone would let them through.
    for (const double badRate : { 0.0, -48000.0, nan, inf, 1e-3, 1e12 })
    {
        Vrekh_Limiter_setSampleRate (main.get(), badRate);
        Vrekh_OutputLimiter_setSampleRate (output.get(), badRate);
    }
    EXPECT_TRUE (runMain (main.get(), in) == silence);
    EXPECT_TRUE (runOutput (output.get(), in) == silence);

    auto prepared = makeAmbiroMainLimiter (48000);
    auto outputPrepared = makeAmbiroOutputLimiter (48000);
    // A value of 7 is neither silence nor within the ceiling, so a call that wrote anything at
    // all, be it zeros or limited samples, would show.
    std::vector<double> untouched (8, 7.0);
    Vrekh_Limiter_processSamplesStereo (prepared.get(), untouched.data(), untouched.data(), untouched.data(),
                                        untouched.data(), -5);
    Vrekh_Limiter_processSamplesMono (prepared.get(), untouched.data(), untouched.data(), 0);
    Vrekh_OutputLimiter_processSamplesMono (outputPrepared.get(), untouched.data(), untouched.data(), -1);
    EXPECT_EQ (untouched, std::vector<double> (8, 7.0));

    // Null handles are part of the contract: destroying and resetting them does nothing, and their
    // latency is 0.
    Vrekh_Limiter_Destroy (nullptr);
    Vrekh_OutputLimiter_Destroy (nullptr);
    Vrekh_Limiter_reset (nullptr);
    EXPECT_EQ (Vrekh_Limiter_getLatency (nullptr), 0);
}

TEST (UnusableCalls, BadRatesAndParametersLeaveAWorkingLimiterAsItWas)
{
    const auto in = whiteNoise (9000, 2.0, 14);
    auto reference = makeAmbiroMainLimiter (48000);
    auto disturbed = makeAmbiroMainLimiter (48000);

    for (const double badRate : { 0.0, -1.0, nan, inf })
        Vrekh_Limiter_setSampleRate (disturbed.get(), badRate);
    for (int i = 0; i < 11; ++i)
        for (const double bad : { nan, inf, -inf })
            if (i != PEAKCAP_LOOK_AHEAD_OPTION && i != PEAKCAP_MID_SIDE)
                Vrekh_Limiter_setParamValue (disturbed.get(), i, bad);
    // Valid indices run from 0 to 10; these are the nearest ones on either side.
    Vrekh_Limiter_setParamValue (disturbed.get(), 11, 5.0);
    Vrekh_Limiter_setParamValue (disturbed.get(), -1, 5.0);

    // 20 frames is the latency for factor 1, attack 3 and 48000 Hz, so a changed rate, attack or
    // oversampling factor would show here before the signals are compared.
    EXPECT_EQ (Vrekh_Limiter_getLatency (disturbed.get()), 20);
    EXPECT_TRUE (runMain (disturbed.get(), in) == runMain (reference.get(), in));
}

TEST (UnusableCalls, UnsupportedOversamplingFactorsRunWithoutOversampling)
{
    const auto in = whiteNoise (4000, 2.0, 15);
    const auto reference = runMain (makeAmbiroMainLimiter (48000, { { PEAKCAP_OVERSAMPLING, 1 } }).get(), in);

    // Includes zero, a negative factor, an unsupported one between the valid 2 and 4, the next
    // power of two, and a value that does not fit into a 32-bit integer. Falling back to 2 or 4
    // would give a latency of 191 or 204 instead of 20.
    for (const double factor : { 0.0, 3.0, 8.0, -2.0, 1e15 })
    {
        auto limiter = makeAmbiroMainLimiter (48000, { { PEAKCAP_OVERSAMPLING, factor } });
        EXPECT_EQ (Vrekh_Limiter_getLatency (limiter.get()), 20) << factor;
        EXPECT_TRUE (runMain (limiter.get(), in) == reference) << factor;
    }
}

TEST (UnusableCalls, ReleaseOfZeroOrLessStaysStable)
{
    const auto in = whiteNoise (48000, 3.0, 16);

    // 1e-9 is positive but practically zero, so it passes a check for the sign and still puts an
    // extreme value into the release calculation.
    for (const double release : { 0.0, -1.0, -50.0, 1e-9 })
        for (const int algorithm : { 2, 1, 0 })
        {
            auto limiter = makeAmbiroMainLimiter (
                48000, { { PEAKCAP_RELEASE, release }, { PEAKCAP_GAIN_ALGORITHM, algorithm } });
            const auto out = runMain (limiter.get(), in);
            const auto peak = std::abs (out.left[indexOfPeak (out.left)]);
            // Instant release: the gain follows the detector directly, which still reduces the input's peak of 3.
            EXPECT_TRUE (std::isfinite (peak) && peak < 2.5) << release << " / " << algorithm << ": " << peak;
        }

    // The sentinel release while only the gain algorithm has been set.
    LimiterHandle limiter (Vrekh_Limiter_Create());
    Vrekh_Limiter_setSampleRate (limiter.get(), 48000);
    Vrekh_Limiter_reset (limiter.get());
    Vrekh_Limiter_setParamValue (limiter.get(), PEAKCAP_GAIN_ALGORITHM, 2.0);
    const auto out = runMain (limiter.get(), in);
    // Only finite output is required here, since the remaining parameters have not been set and no
    // level can be expected.
    EXPECT_TRUE (std::all_of (out.left.begin(), out.left.end(), [] (double x) { return std::isfinite (x); }));
}

// ---------------------------------------------------------------------------------------------------------------
// Reconfiguration while running

TEST (Reconfiguration, FreshlyPreparedOutputLimiterStartsAtUnityGain)
{
    // Prepared and switched on without a reset: quiet input must come out whole from the first delayed sample.
    OutputLimiterHandle limiter (Vrekh_OutputLimiter_Create());
    Vrekh_OutputLimiter_setSampleRate (limiter.get(), 48000);
    Vrekh_OutputLimiter_setParamValue (limiter.get(), PEAKCAP_OUTPUT_ENABLE, 1.0);

    const auto in = whiteNoise (2000, 0.3, 17);
    const auto out = runOutput (limiter.get(), in);
    // 164 frames is the latency at 48000 Hz. A gain that started at zero and rose would fail at
    // the very first of these frames.
    for (size_t i = 164; i < in.size(); ++i)
        ASSERT_NEAR (out.left[i], in.left[i - 164], 1e-12) << i;
}

TEST (Reconfiguration, ChangingAttackWhileRunningMutesNothingAndANewRateStartsAfresh)
{
    // A 1 kHz sine has a peak of about 0.25 in every 48 samples; muted frames would show as a dip.
    const auto expectNoDip = [] (const std::vector<double>& out, size_t from, const char* what, int factor)
    {
        // Steps through whole windows only; an incomplete one at the end might miss the crest of
        // the sine and is left out.
        for (size_t start = from; start + 48 <= out.size(); start += 48)
        {
            double peak = 0.0;
            for (size_t i = start; i < start + 48; ++i)
                peak = std::max (peak, std::abs (out[i]));
            ASSERT_GT (peak, 0.2) << what << ", factor " << factor << " at " << start;
        }
    };

    for (const int factor : { 1, 2 })
    {
        auto limiter = makeAmbiroMainLimiter (48000, { { PEAKCAP_OVERSAMPLING, factor } });
        Vrekh_Limiter_reset (limiter.get());
        // 4800 frames are exactly 100 periods, so feeding the same signal again continues the sine
        // without a jump in phase.
        const auto quiet = sine (4800, 48000, 1000, 0.25);
        // The output is not needed; the run fills the history, so that the change of attack meets
        // a limiter in the middle of a signal.
        runMain (limiter.get(), quiet);

        // A longer attack needs more look-ahead and so moves the read position in the delay. The
        // check starts at frame 0 because the frames already in the history must fill the output
        // from the first one on.
        Vrekh_Limiter_setParamValue (limiter.get(), PEAKCAP_ATTACK, 7.0);
        expectNoDip (runMain (limiter.get(), quiet).left, 0, "new attack", factor);

        // A new rate clears the history as a reset does: silence for the new latency (with oversampling, the
        // filters' linear-phase response rises ahead of it), then the signal in full.
        Vrekh_Limiter_setSampleRate (limiter.get(), 44100);
        // Read after the change, since the latency depends on the rate.
        const auto latency = (size_t) Vrekh_Limiter_getLatency (limiter.get());
        const auto afterRate = runMain (limiter.get(), quiet).left;
        for (size_t i = 0; i < latency && factor == 1; ++i)
            ASSERT_EQ (afterRate[i], 0.0) << "at " << i;
        // Skips one more period after the latency for the onset. The samples still have 48 frames
        // per period, whatever rate the limiter is set to, so the window length stays right.
        expectNoDip (afterRate, latency + 48, "new rate", factor);
    }
}

} // namespace ambiro::peakcap::test
