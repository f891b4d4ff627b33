#pragma once

#include <array>
#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
    #include <xmmintrin.h>
#endif

namespace ambiro::peakcap
{

/** One frame of a mono (1) or stereo (2) signal. Stereo forms of the filters share their coefficients between the
    channels and keep one state value per channel. */
template <int Channels>
using Frame = std::array<double, Channels>;

using MonoFrame = Frame<1>;
using StereoFrame = Frame<2>;

/** The longest run of frames any processing step handles at once; callers' buffers are cut into chunks of it. */
constexpr int maxBlockFrames = 32;

/** A short run of frames that lives on the stack while a chunk is processed. One spare frame keeps the layout of the
    stages' records; at most maxBlockFrames are filled. */
template <int Channels>
struct SampleBlock
{
    std::array<Frame<Channels>, maxBlockFrames + 1> frames {};
    int count = 0;
};

using MonoSampleBlock = SampleBlock<1>;
using StereoSampleBlock = SampleBlock<2>;

/** Two doubles in one vector register. Element-wise arithmetic on it rounds exactly as the scalar forms do (nothing
    is contracted into fused operations), so code written once for a frame's register form gives the same results
    for mono and stereo, with both channels of a stereo frame in one instruction. */
typedef double DoublePair __attribute__ ((vector_size (16)));

/** The register form of a frame: a double for mono, a DoublePair for stereo. */
template <int Channels>
struct FrameLanes;

template <>
struct FrameLanes<1>
{
    using Type = double;
    static Type load (const std::array<double, 1>& f) noexcept { return f[0]; }
    static void store (std::array<double, 1>& f, Type v) noexcept { f[0] = v; }
};

template <>
struct FrameLanes<2>
{
    using Type = DoublePair;
    static Type load (const std::array<double, 2>& f) noexcept { return Type { f[0], f[1] }; }
    static void store (std::array<double, 2>& f, Type v) noexcept { f = { v[0], v[1] }; }
};

template <int Channels>
constexpr Frame<Channels> filledFrame (double value)
{
    Frame<Channels> f {};
    for (auto& v : f)
        v = value;
    return f;
}

/** Input samples at or above this magnitude (or not finite) silence their whole chunk: no real signal gets there,
    and letting it through would poison every filter state. */
constexpr double maxInputMagnitude = 100000.0;

inline bool isUsableSample (double x) noexcept
{
    return std::abs (x) < maxInputMagnitude; // false for NaN as well
}

/** dB <-> linear with the library's fixed conversion factors. */
inline double decibelsToLogFactor() noexcept
{
    static const double factor = std::log (10.0) * 0.05;
    return factor;
}

inline double logToDecibelsFactor() noexcept
{
    static const double factor = 20.0 / std::log (10.0);
    return factor;
}

inline double decibelsToGain (double dB) noexcept
{
    return std::exp (dB * decibelsToLogFactor());
}

inline double gainToDecibels (double gain) noexcept
{
    return std::log (gain) * logToDecibelsFactor();
}

/** Flushes denormals to zero while audio is processed, so that decaying filter states never fall into the slow
    subnormal range on silence; the caller's floating-point mode is restored afterwards. */
class ScopedNoDenormals
{
public:
    ScopedNoDenormals() noexcept
    {
#if defined(__SSE2__)
        savedMode = _mm_getcsr();
        _mm_setcsr (savedMode | flushToZeroBits);
#endif
    }

    ~ScopedNoDenormals()
    {
#if defined(__SSE2__)
        _mm_setcsr (savedMode);
#endif
    }

    ScopedNoDenormals (const ScopedNoDenormals&) = delete;
    ScopedNoDenormals& operator= (const ScopedNoDenormals&) = delete;

private:
#if defined(__SSE2__)
    static constexpr unsigned int flushToZeroBits = 0x8040; // FTZ | DAZ
    unsigned int savedMode = 0;
#endif
};

} // namespace ambiro::peakcap
