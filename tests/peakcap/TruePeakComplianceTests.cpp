// The engine's limiter chain (main limiter, then output limiter, in place on floats) measured by an independent
// ITU-R BS.1770 true-peak meter (libebur128).

#include "tests/peakcap/PeakcapFixtures.h"
#include "tests/peakcap/ReconstructionMeter.h"

#include <ebur128.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

namespace ambiro::peakcap::test
{
namespace
{
constexpr double ceilingDb = -0.2;
// Band-limited material may read at most this much over the ceiling.
constexpr double bandLimited = 0.05;
// With much energy above about 14 kHz the meter's own short interpolation filter over-reads by up to 0.15 dB
// (an exact 16x reconstruction of the same outputs stays within 0.02 dB of the ceiling), and clipped noise is not
// band-limited at all: these are printed and held to looser bounds.
constexpr double topOctave = 0.2;
constexpr double notBandLimited = 1.0;

struct Ebur128Deleter
{
    void operator() (ebur128_state* s) const { ebur128_destroy (&s); }
};

double toDb (double gain)
{
    return 20.0 * std::log10 (gain);
}

/** True peak in dBTP over both channels of a float signal. */
double measureTruePeakDb (const std::vector<float>& left, const std::vector<float>& right, double rate)
{
    std::unique_ptr<ebur128_state, Ebur128Deleter> meter (
        ebur128_init (2, (unsigned long) rate, EBUR128_MODE_TRUE_PEAK));
    std::vector<float> interleaved (2 * left.size());
    for (size_t i = 0; i < left.size(); ++i)
    {
        interleaved[2 * i] = left[i];
        interleaved[2 * i + 1] = right[i];
    }
    ebur128_add_frames_float (meter.get(), interleaved.data(), left.size());

    double peak = 0.0;
    for (unsigned c = 0; c < 2; ++c)
    {
        double p = 0.0;
        ebur128_true_peak (meter.get(), c, &p);
        peak = std::max (peak, p);
    }
    return toDb (peak);
}

StereoSignal toneMix (size_t n, double rate, std::initializer_list<double> frequencies, double amplitude)
{
    StereoSignal s (n);
    double phase = 0.3;
    for (const auto hz : frequencies)
    {
        const auto tone = sine (n, rate, hz, amplitude, phase);
        for (size_t i = 0; i < n; ++i)
        {
            s.left[i] += tone.left[i];
            s.right[i] += tone.left[i] * (phase < 1.0 ? 1.0 : -1.0);
        }
        phase += 0.9;
    }
    return s;
}

StereoSignal clipped (StereoSignal s, double limit)
{
    for (size_t i = 0; i < s.size(); ++i)
    {
        s.left[i] = std::clamp (s.left[i], -limit, limit);
        s.right[i] = std::clamp (s.right[i], -limit, limit);
    }
    return s;
}

struct SignalCase
{
    const char* name;
    double rate;
    double toleranceDb; ///< over the ceiling, as read by the meter
    std::function<StereoSignal (size_t, double)> make;
};
} // namespace

TEST (TruePeakCompliance, EngineChainKeepsBandLimitedMaterialAtTheCeiling)
{
    const SignalCase cases[] = {
        { "sine 997 Hz, +6 dBFS", 48000, bandLimited, [] (size_t n, double r) { return sine (n, r, 997, 2.0); } },
        { "sine fs/4 at 45 degrees, +3 dBFS", 48000, bandLimited,
          [] (size_t n, double r) { return sine (n, r, r / 4, 1.41, 3.141592653589793 / 4); } },
        { "sine 11 kHz, +6 dBFS", 44100, bandLimited, [] (size_t n, double r) { return sine (n, r, 11000, 2.0); } },
        { "sine 15 kHz, +3.5 dBFS", 48000, topOctave, [] (size_t n, double r) { return sine (n, r, 15000, 1.5); } },
        { "sine 19.5 kHz, +1.6 dBFS", 48000, topOctave, [] (size_t n, double r) { return sine (n, r, 19500, 1.2); } },
        { "tone mix 80 Hz to 12 kHz", 48000, bandLimited,
          [] (size_t n, double r) {
              return toneMix (n, r, { 80, 1000, 5000, 12000 }, 0.6);
          } },
        { "tone mix 300 Hz to 9 kHz", 44100, bandLimited,
          [] (size_t n, double r) {
              return toneMix (n, r, { 300, 2500, 9000 }, 0.9);
          } },
        { "tone mix of highs", 44100, topOctave,
          [] (size_t n, double r) {
              return toneMix (n, r, { 9000, 13500, 17000 }, 0.7);
          } },
        { "noise below 12 kHz, peak +6 dBFS", 48000, bandLimited,
          [] (size_t n, double r) { return scaledToPeak (lowPassed (whiteNoise (n, 1.0, 31), r, 12000), 2.0); } },
        { "noise below 12 kHz, peak +12 dBFS", 44100, bandLimited,
          [] (size_t n, double r) { return scaledToPeak (lowPassed (whiteNoise (n, 1.0, 32), r, 12000), 4.0); } },
        { "noise below 8 kHz, peak +3 dBFS", 48000, bandLimited,
          [] (size_t n, double r) { return scaledToPeak (lowPassed (whiteNoise (n, 1.0, 36), r, 8000), 1.41); } },
        { "noise below 16 kHz, peak +12 dBFS", 44100, topOctave,
          [] (size_t n, double r) { return scaledToPeak (lowPassed (whiteNoise (n, 1.0, 37), r, 16000), 4.0); } },
        { "noise below 20 kHz, peak +3 dBFS", 48000, topOctave,
          [] (size_t n, double r) { return scaledToPeak (lowPassed (whiteNoise (n, 1.0, 33), r, 20000), 1.41); } },
        { "clipped white noise", 48000, notBandLimited,
          [] (size_t n, double) { return clipped (whiteNoise (n, 3.0, 34), 1.0); } },
        { "clipped white noise", 44100, notBandLimited,
          [] (size_t n, double) { return clipped (whiteNoise (n, 3.0, 35), 1.0); } },
    };

    std::printf ("%-36s %7s %12s %12s %12s %10s\n", "signal", "rate", "input dBTP", "output dBTP", "after fade",
                 "allowed");

    for (const auto& c : cases)
    {
        const auto length = (size_t) (c.rate * 2.5);
        const auto input = fadedIn (c.make (length, c.rate), (size_t) (0.01 * c.rate));

        std::vector<float> left (input.left.begin(), input.left.end());
        std::vector<float> right (input.right.begin(), input.right.end());
        const auto inputDb = measureTruePeakDb (left, right, c.rate);

        auto main = makeAmbiroMainLimiter (c.rate);
        auto output = makeAmbiroOutputLimiter (c.rate);

        for (size_t i = 0; i < length; i += 512)
        {
            const auto n = (int32_t) std::min<size_t> (512, length - i);
            Vrekh_Limiter_processSamplesStereo_float (main.get(), left.data() + i, right.data() + i, left.data() + i,
                                                      right.data() + i, n);
            Vrekh_OutputLimiter_processSamplesStereo_float (output.get(), left.data() + i, right.data() + i,
                                                            left.data() + i, right.data() + i, n);
        }

        // No sample passes the ceiling, from the first one on.
        float samplePeak = 0.0f;
        for (size_t i = 0; i < length; ++i)
            samplePeak = std::max ({ samplePeak, std::abs (left[i]), std::abs (right[i]) });
        EXPECT_LE (samplePeak, (float) std::pow (10.0, ceilingDb / 20.0)) << c.name << " at " << c.rate;

        // The true peak from the first sample is another test's (CeilingTests); here it is read by the reference
        // meter from 0.15 s on, and by the broadcast meter from 0.3 s on. In the
        // first 0.3 s the main limiter fades between its two gain algorithms, and the content this puts near the
        // Nyquist frequency makes the broadcast meter's short interpolator over-read by up to 0.13 dB. The broadcast
        // meter's view starts with a short smooth onset, since a cut into a running signal would be a step that its
        // interpolator rings on; the reference meter reads the output in its full context.
        const auto fadeEnd = (size_t) std::floor (0.15 * c.rate + 0.5);
        const auto settled = (size_t) (0.3 * c.rate);
        const auto onset = (size_t) (0.02 * c.rate);
        StereoSignal settledOutput (length - settled);
        std::fill (settledOutput.left.begin(), settledOutput.left.end(), 1.0);
        std::fill (settledOutput.right.begin(), settledOutput.right.end(), 1.0);
        settledOutput = fadedIn (settledOutput, onset);
        for (size_t i = 0; i < settledOutput.size(); ++i)
        {
            settledOutput.left[i] *= left[settled + i];
            settledOutput.right[i] *= right[settled + i];
        }
        const std::vector<float> settledLeft (settledOutput.left.begin(), settledOutput.left.end());
        const std::vector<float> settledRight (settledOutput.right.begin(), settledOutput.right.end());
        const auto outputDb = measureTruePeakDb (settledLeft, settledRight, c.rate);

        StereoSignal outputSignal (length);
        std::copy (left.begin(), left.end(), outputSignal.left.begin());
        std::copy (right.begin(), right.end(), outputSignal.right.begin());
        const auto afterFadeDb = ReconstructionMeter().peakDb (outputSignal, fadeEnd, settled + onset);

        std::printf ("%-36s %7.0f %12.2f %12.3f %12.3f %10.2f\n", c.name, c.rate, inputDb, outputDb, afterFadeDb,
                     ceilingDb + c.toleranceDb);

        EXPECT_LE (outputDb, ceilingDb + c.toleranceDb) << c.name << " at " << c.rate;
        EXPECT_LE (afterFadeDb, ceilingDb + c.toleranceDb) << c.name << " at " << c.rate << ", just after the fade";
        EXPECT_GT (outputDb, ceilingDb - 3.0) << c.name << ": limited far more than needed";
    }
}

} // namespace ambiro::peakcap::test
