#include "audio/hrtf/SpectrumProducts.h"

#if defined(__x86_64__) || defined(__i386__)
    #include <immintrin.h>
    #define AMBIRO_HAS_AVX2_PRODUCTS 1
#else
    #define AMBIRO_HAS_AVX2_PRODUCTS 0
#endif

namespace ambiro::SpectrumProducts
{
namespace reference
{
void accumulate (float* sum, const float* x, const float* h, int numFloats) noexcept
{
    for (int k = 0; k < numFloats; k += 2)
    {
        const auto xr = x[k], xi = x[k + 1], hr = h[k], hi = h[k + 1];
        sum[k] += xr * hr - xi * hi;
        sum[k + 1] += xr * hi + xi * hr;
    }
}

void accumulatePair (float* sumA, float* sumB, const float* x, const float* hA, const float* hB, int numFloats) noexcept
{
    accumulate (sumA, x, hA, numFloats);
    accumulate (sumB, x, hB, numFloats);
}
} // namespace reference

namespace
{
#if AMBIRO_HAS_AVX2_PRODUCTS
/* Four complex bins per register. With h = (hr, hi) duplicated into
   (hr, hr) and (hi, hi), and x swapped into (xi, xr):
   x * (hr, hr) -/+ (xi, xr) * (hi, hi) = (xr hr - xi hi, xi hr + xr hi). */
__attribute__ ((target ("avx2,fma"))) inline __m256 product (__m256 x, __m256 xSwapped, const float* h) noexcept
{
    const auto hv = _mm256_loadu_ps (h);
    return _mm256_fmaddsub_ps (x, _mm256_moveldup_ps (hv), _mm256_mul_ps (xSwapped, _mm256_movehdup_ps (hv)));
}

__attribute__ ((target ("avx2,fma"))) void accumulateAvx2 (float* sum, const float* x, const float* h,
                                                           int numFloats) noexcept
{
    for (int k = 0; k < numFloats; k += 8)
    {
        const auto xv = _mm256_loadu_ps (x + k);
        const auto xs = _mm256_permute_ps (xv, 0xb1);
        _mm256_storeu_ps (sum + k, _mm256_add_ps (_mm256_loadu_ps (sum + k), product (xv, xs, h + k)));
    }
}

__attribute__ ((target ("avx2,fma"))) void accumulatePairAvx2 (float* sumA, float* sumB, const float* x,
                                                               const float* hA, const float* hB, int numFloats) noexcept
{
    for (int k = 0; k < numFloats; k += 8)
    {
        const auto xv = _mm256_loadu_ps (x + k);
        const auto xs = _mm256_permute_ps (xv, 0xb1);
        _mm256_storeu_ps (sumA + k, _mm256_add_ps (_mm256_loadu_ps (sumA + k), product (xv, xs, hA + k)));
        _mm256_storeu_ps (sumB + k, _mm256_add_ps (_mm256_loadu_ps (sumB + k), product (xv, xs, hB + k)));
    }
}
#endif

struct Kernels
{
    decltype (&reference::accumulate) single;
    decltype (&reference::accumulatePair) pair;
    const char* name;
};

Kernels chooseKernels() noexcept
{
#if AMBIRO_HAS_AVX2_PRODUCTS
    __builtin_cpu_init();

    if (__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma"))
        return { accumulateAvx2, accumulatePairAvx2, "avx2-fma" };
#endif

    return { reference::accumulate, reference::accumulatePair, "scalar" };
}

// Chosen while the program loads, so that no call on the audio thread
// waits for a one-time initialisation.
const Kernels kernels = chooseKernels();
} // namespace

void accumulate (float* sum, const float* x, const float* h, int numFloats) noexcept
{
    kernels.single (sum, x, h, numFloats);
}

void accumulatePair (float* sumA, float* sumB, const float* x, const float* hA, const float* hB, int numFloats) noexcept
{
    kernels.pair (sumA, sumB, x, hA, hB, numFloats);
}

const char* getImplementationName() noexcept
{
    return kernels.name;
}

} // namespace ambiro::SpectrumProducts
