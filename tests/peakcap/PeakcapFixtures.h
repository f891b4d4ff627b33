#pragma once

// Handles, the engine's preparation sequence and signals, shared by the tests and the benchmark that drive Peakcap
// through its C interface.

#include "Peakcap.h"

#include <cmath>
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
