#pragma once

// Handles, the engine's preparation sequence and signals, shared by the tests and the benchmark that drive Peakcap
// through its C interface.

#include "Peakcap.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <memory>
#include <random>
#include <vector>

namespace ambiro::peakcap::test
{

struct LimiterDeleter
{
    void operator() (PeakcapLimiter* l) const { Vrekh_Limiter_Destroy (l); }
};

struct OutputLimiterDeleter
{
    void operator() (PeakcapOutputLimiter* l) const { Vrekh_OutputLimiter_Destroy (l); }
};

using LimiterHandle = std::unique_ptr<PeakcapLimiter, LimiterDeleter>;
using OutputLimiterHandle = std::unique_ptr<PeakcapOutputLimiter, OutputLimiterDeleter>;

/** The main limiter's values in the order the audio engine sets them after each preparation. */
inline const double ambiroMainValues[11] = { 2.0, -0.3, 1.5, 3.0, 50.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0 };

/** The engine's preparation of the main limiter: rate, reset, then indices 0 to 10 in order. `changes` overrides
    single values (index, value) of the engine's set. */
inline void prepareLikeTheEngine (PeakcapLimiter* l, double rate,
                                  std::initializer_list<std::pair<int, double>> changes = {})
{
    Vrekh_Limiter_setSampleRate (l, rate);
    Vrekh_Limiter_reset (l);

    for (int i = 0; i < 11; ++i)
    {
        auto value = ambiroMainValues[i];
        for (const auto& c : changes)
            if (c.first == i)
                value = c.second;
        Vrekh_Limiter_setParamValue (l, i, value);
    }
}

/** The engine's preparation of the output limiter: rate, reset, input gain 0 dB, on, ceiling -0.2 dB. */
inline void prepareLikeTheEngine (PeakcapOutputLimiter* l, double rate)
{
    Vrekh_OutputLimiter_setSampleRate (l, rate);
    Vrekh_OutputLimiter_reset (l);
    Vrekh_OutputLimiter_setParamValue (l, PEAKCAP_OUTPUT_INPUT_GAIN, 0.0);
    Vrekh_OutputLimiter_setParamValue (l, PEAKCAP_OUTPUT_ENABLE, 1.0);
    Vrekh_OutputLimiter_setParamValue (l, PEAKCAP_OUTPUT_CEILING, -0.2);
}

inline LimiterHandle makeAmbiroMainLimiter (double rate, std::initializer_list<std::pair<int, double>> changes = {})
{
    LimiterHandle l (Vrekh_Limiter_Create());
    prepareLikeTheEngine (l.get(), rate, changes);
    return l;
}

inline OutputLimiterHandle makeAmbiroOutputLimiter (double rate)
{
    OutputLimiterHandle l (Vrekh_OutputLimiter_Create());
    prepareLikeTheEngine (l.get(), rate);
    return l;
}

struct StereoSignal
{
    std::vector<double> left, right;

    explicit StereoSignal (size_t n = 0) : left (n), right (n) { }
    size_t size() const { return left.size(); }
    bool operator== (const StereoSignal& o) const { return left == o.left && right == o.right; }
};

inline StereoSignal whiteNoise (size_t n, double amplitude, unsigned seed)
{
    std::mt19937 rng (seed);
    std::uniform_real_distribution<double> dist (-amplitude, amplitude);
    StereoSignal s (n);
    for (size_t i = 0; i < n; ++i)
    {
        s.left[i] = dist (rng);
        s.right[i] = dist (rng);
    }
    return s;
}

/** The signal scaled so that its largest sample magnitude (either channel) is `peak`. */
inline StereoSignal scaledToPeak (StereoSignal s, double peak)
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

/** The signal through a 255-tap Blackman-windowed sinc low-pass at `cutoffHz` (delayed by 127 frames). */
inline StereoSignal lowPassed (const StereoSignal& in, double rate, double cutoffHz)
{
    constexpr int taps = 255;
    constexpr double pi = 3.141592653589793;
    const auto fc = cutoffHz / rate;
    std::vector<double> h (taps);
    double sum = 0.0;

    for (int i = 0; i < taps; ++i)
    {
        const auto t = i - (taps - 1) / 2;
        const auto c = (double) i / (taps - 1);
        const auto sinc = t == 0 ? 2.0 * fc : std::sin (2.0 * pi * fc * t) / (pi * t);
        h[(size_t) i] = sinc * (0.42 - 0.5 * std::cos (2.0 * pi * c) + 0.08 * std::cos (4.0 * pi * c));
        sum += h[(size_t) i];
    }

    StereoSignal out (in.size());
    for (size_t i = 0; i < in.size(); ++i)
        for (size_t k = 0; k < h.size() && k <= i; ++k)
        {
            out.left[i] += h[k] / sum * in.left[i - k];
            out.right[i] += h[k] / sum * in.right[i - k];
        }
    return out;
}

/** Pink noise (white Gaussian noise through Kellet's pinking filter), scaled so that its peak is `peak`. */
inline StereoSignal pinkNoise (size_t n, double peak, unsigned seed)
{
    std::mt19937 rng (seed);
    std::normal_distribution<double> white (0.0, 1.0);
    StereoSignal s (n);

    for (auto* channel : { &s.left, &s.right })
    {
        double b[7] = {};
        for (auto& x : *channel)
        {
            const auto w = white (rng);
            b[0] = 0.99886 * b[0] + w * 0.0555179;
            b[1] = 0.99332 * b[1] + w * 0.0750759;
            b[2] = 0.96900 * b[2] + w * 0.1538520;
            b[3] = 0.86650 * b[3] + w * 0.3104856;
            b[4] = 0.55000 * b[4] + w * 0.5329522;
            b[5] = -0.7616 * b[5] - w * 0.0168980;
            x = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362;
            b[6] = w * 0.115926;
        }
    }

    return scaledToPeak (s, peak);
}

/** Pink noise that stops at 20 kHz (or below 0.42 of the rate), as in recorded audio, scaled to peak at `peak`. */
inline StereoSignal audioBandPinkNoise (size_t n, double rate, double peak, unsigned seed)
{
    auto s = lowPassed (pinkNoise (n + 127, 1.0, seed), rate, std::min (20000.0, 0.42 * rate));
    s.left.erase (s.left.begin(), s.left.begin() + 127);
    s.right.erase (s.right.begin(), s.right.begin() + 127);
    return scaledToPeak (s, peak);
}

/** A raised-cosine onset over the first `frames`: an abrupt start is a step, which no band-limited signal contains. */
inline StereoSignal fadedIn (StereoSignal s, size_t frames)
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

inline double decibels (double gain)
{
    return 20.0 * std::log10 (gain);
}

inline double fromDecibels (double dB)
{
    return std::pow (10.0, dB / 20.0);
}

inline StereoSignal sine (size_t n, double rate, double hz, double amplitude, double phase = 0.0)
{
    StereoSignal s (n);
    for (size_t i = 0; i < n; ++i)
    {
        s.left[i] = amplitude * std::sin (2.0 * 3.141592653589793 * hz * static_cast<double> (i) / rate + phase);
        s.right[i] = s.left[i];
    }
    return s;
}

} // namespace ambiro::peakcap::test
