// The engine's limiter chain (main limiter, then output limiter, in place on floats) measured by an independent
// ITU-R BS.1770 true-peak meter (libebur128).

#include "FirDesign.h"
#include "tests/peakcap/PeakcapFixtures.h"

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

StereoSignal lowPassed (const StereoSignal& in, double rate, double cutoffHz)
{
    const auto taps = designWindowedSincFir (255, rate / cutoffHz, 1, 0);
    StereoSignal out (in.size());
    for (size_t i = 0; i < in.size(); ++i)
        for (size_t k = 0; k < taps.size() && k <= i; ++k)
        {
            out.left[i] += taps[k] * in.left[i - k];
            out.right[i] += taps[k] * in.right[i - k];
        }
    return out;
}

StereoSignal scaledToPeak (StereoSignal s, double peak)
{
    double m = 0.0;
    for (size_t i = 0; i < s.size(); ++i)
        m = std::max ({ m, std::abs (s.left[i]), std::abs (s.right[i]) });
    for (size_t i = 0; i < s.size(); ++i)
    {
        s.left[i] *= peak / m;
        s.right[i] *= peak / m;
    }
    return s;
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

/** A raised-cosine onset over the first `frames`: an abrupt start is a step, which no band-limited signal contains. */
StereoSignal fadedIn (StereoSignal s, size_t frames)
{
    for (size_t i = 0; i < frames && i < s.size(); ++i)
    {
        const auto g
            = 0.5 - 0.5 * std::cos (3.141592653589793 * static_cast<double> (i) / static_cast<double> (frames));
        s.left[i] *= g;
        s.right[i] *= g;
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

    std::printf ("%-36s %7s %12s %12s %10s\n", "signal", "rate", "input dBTP", "output dBTP", "allowed");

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

        // After each preparation the output limiter fades in from its clipped dry path over 0.15 s; it is measured
        // once it is fully on. The meter's view starts with a short smooth onset, since a cut into a running signal
        // would be a step that the meter's own interpolator rings on.
        const auto settled = (size_t) (0.25 * c.rate);
        const auto onset = (size_t) (0.02 * c.rate);
        StereoSignal settledOutput (length - settled + onset);
        std::fill (settledOutput.left.begin(), settledOutput.left.end(), 1.0);
        std::fill (settledOutput.right.begin(), settledOutput.right.end(), 1.0);
        settledOutput = fadedIn (settledOutput, onset);
        for (size_t i = 0; i < settledOutput.size(); ++i)
        {
            settledOutput.left[i] *= left[settled - onset + i];
            settledOutput.right[i] *= right[settled - onset + i];
        }
        const std::vector<float> settledLeft (settledOutput.left.begin(), settledOutput.left.end());
        const std::vector<float> settledRight (settledOutput.right.begin(), settledOutput.right.end());
        const auto outputDb = measureTruePeakDb (settledLeft, settledRight, c.rate);

        std::printf ("%-36s %7.0f %12.2f %12.3f %10.2f\n", c.name, c.rate, inputDb, outputDb,
                     ceilingDb + c.toleranceDb);

        EXPECT_LE (outputDb, ceilingDb + c.toleranceDb) << c.name << " at " << c.rate;
        EXPECT_GT (outputDb, ceilingDb - 3.0) << c.name << ": limited far more than needed";
    }
}

} // namespace ambiro::peakcap::test
