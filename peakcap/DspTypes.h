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
