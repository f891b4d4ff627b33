#include "VectorMath.h"

#include "DspTypes.h"

#if defined(__x86_64__) && defined(__GLIBC__)
    #include <emmintrin.h>

// The vector forms of exp and log in glibc's libmvec (x86-64 vector function ABI, two doubles per call), which picks
// the best implementation for the processor when it is loaded.
extern "C" __m128d _ZGVbN2v_exp (__m128d);
extern "C" __m128d _ZGVbN2v_log (__m128d);
    #define PEAKCAP_HAS_VECTOR_MATH 1
#endif

namespace ambiro::peakcap
{
namespace
{
#if PEAKCAP_HAS_VECTOR_MATH
template <typename Function>
void inPairs (const double* in, double* out, size_t n, Function&& f) noexcept
{
    size_t i = 0;

    for (; i + 2 <= n; i += 2)
        _mm_storeu_pd (out + i, f (_mm_loadu_pd (in + i)));

    // A lone last value goes through the same vector function as all the others.
    if (i < n)
        out[i] = _mm_cvtsd_f64 (f (_mm_set1_pd (in[i])));
}
#endif
} // namespace

void decibelsToGains (const double* in, double* out, size_t n) noexcept
{
#if PEAKCAP_HAS_VECTOR_MATH
    const auto factor = _mm_set1_pd (decibelsToLogFactor());
    const auto zero = _mm_setzero_pd();
    const auto one = _mm_set1_pd (1.0);

    inPairs (in, out, n,
             [&] (__m128d dB)
             {
                 // Without gain reduction both values are 0 dB, and the exponential is not needed.
                 const auto isZero = _mm_cmpeq_pd (dB, zero);
                 if (_mm_movemask_pd (isZero) == 3)
                     return one;

                 const auto gain = _ZGVbN2v_exp (_mm_mul_pd (dB, factor));
                 return _mm_or_pd (_mm_and_pd (isZero, one), _mm_andnot_pd (isZero, gain));
             });
#else
    for (size_t i = 0; i < n; ++i)
        out[i] = in[i] == 0.0 ? 1.0 : decibelsToGain (in[i]);
#endif
}

void gainsToDecibels (const double* in, double* out, size_t n) noexcept
{
#if PEAKCAP_HAS_VECTOR_MATH
    const auto factor = _mm_set1_pd (logToDecibelsFactor());
    const auto one = _mm_set1_pd (1.0);
    const auto zero = _mm_setzero_pd();

    inPairs (in, out, n,
             [&] (__m128d gain)
             {
                 const auto isOne = _mm_cmpeq_pd (gain, one);
                 if (_mm_movemask_pd (isOne) == 3)
                     return zero;

                 const auto dB = _mm_mul_pd (_ZGVbN2v_log (gain), factor);
                 return _mm_or_pd (_mm_and_pd (isOne, zero), _mm_andnot_pd (isOne, dB));
             });
#else
    for (size_t i = 0; i < n; ++i)
        out[i] = in[i] == 1.0 ? 0.0 : gainToDecibels (in[i]);
#endif
}

} // namespace ambiro::peakcap
