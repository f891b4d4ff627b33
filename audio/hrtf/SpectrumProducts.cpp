/*
 * Sums the products of input and filter spectra for two outputs in one pass, each on top of an
 * optional start spectrum. There are two forms with the same signature, plain loops and an AVX2
 * version. One is chosen from the processor's features during static initialisation and kept in
 * kernels, through which the public sumProducts() forwards its arguments.
 */
#include "audio/hrtf/SpectrumProducts.h"

#include <algorithm>
#include <utility>

#if defined(__x86_64__) || defined(__i386__)
    #include <immintrin.h>
    // Only decides whether the AVX2 form is compiled; chooseKernels() decides at run time whether
    // it is used.
    #define AMBIRO_HAS_AVX2_PRODUCTS 1
#else
    #define AMBIRO_HAS_AVX2_PRODUCTS 0
#endif

namespace ambiro::SpectrumProducts
{
namespace reference
{
// Multiplies one complex bin per step: x = (1, 2) and h = (3, 4) add 3 - 8 = -5 to the real part
// and 4 + 6 = 10 to the imaginary part.
void accumulate (float* sum, const float* x, const float* h, int numFloats) noexcept
{
    for (int k = 0; k < numFloats; k += 2)
    {
        const auto xr = x[k], xi = x[k + 1], hr = h[k], hi = h[k + 1];
        sum[k] += xr * hr - xi * hi;
        sum[k + 1] += xr * hi + xi * hr;
    }
}

void sumProducts (float* sumA, float* sumB, const float* startA, const float* startB, const Product* products,
                  int numProducts, int numFloats) noexcept
{
    // Both outputs are written before any product is read, so they must not overlap an input or
    // filter spectrum.
    for (auto [sum, start] : { std::pair { sumA, startA }, std::pair { sumB, startB } })
    {
        if (start != nullptr)
            std::copy (start, start + numFloats, sum);
        else
            std::fill (sum, sum + numFloats, 0.0f);
    }

    for (int i = 0; i < numProducts; ++i)
    {
        if (products[i].hA != nullptr)
            accumulate (sumA, products[i].x, products[i].hA, numFloats);

        if (products[i].hB != nullptr)
            accumulate (sumB, products[i].x, products[i].hB, numFloats);
    }
}
} // namespace reference

namespace
{
#if AMBIRO_HAS_AVX2_PRODUCTS
/* Four complex bins per register. With h = (hr, hi) duplicated into
   (hr, hr) and (hi, hi), and x swapped into (xi, xr):
   x * (hr, hr) -/+ (xi, xr) * (hi, hi) = (xr hr - xi hi, xi hr + xr hi). */
__attribute__ ((target ("avx2,fma"))) inline __m256 multiply (__m256 x, __m256 xSwapped, const float* h) noexcept
{
    const auto hv = _mm256_loadu_ps (h);
    // fmaddsub subtracts in the even lanes and adds in the odd ones, which gives the real and
    // imaginary parts in place. The fused step rounds once, so the last bits can differ from the
    // scalar form.
    return _mm256_fmaddsub_ps (x, _mm256_moveldup_ps (hv), _mm256_mul_ps (xSwapped, _mm256_movehdup_ps (hv)));
}

// The target attribute enables these instructions for this function alone, so it may be called
// only after the processor check.
__attribute__ ((target ("avx2,fma"))) void sumProductsAvx2 (float* sumA, float* sumB, const float* startA,
                                                            const float* startB, const Product* products,
                                                            int numProducts, int numFloats) noexcept
{
    // Blocks are the outer loop and products the inner one, the reverse of the scalar form, so a
    // and b stay in registers. Each step touches eight floats, whatever remains of numFloats.
    for (int k = 0; k < numFloats; k += 8)
    {
        auto a = startA != nullptr ? _mm256_loadu_ps (startA + k) : _mm256_setzero_ps();
        auto b = startB != nullptr ? _mm256_loadu_ps (startB + k) : _mm256_setzero_ps();

        for (int i = 0; i < numProducts; ++i)
        {
            const auto& product = products[i];
            const auto xv = _mm256_loadu_ps (product.x + k);
            // Swaps the real and imaginary parts within each bin, once for both outputs.
            const auto xs = _mm256_permute_ps (xv, 0xb1);

            if (product.hA != nullptr)
                a = _mm256_add_ps (a, multiply (xv, xs, product.hA + k));

            if (product.hB != nullptr)
                b = _mm256_add_ps (b, multiply (xv, xs, product.hB + k));
        }

        _mm256_storeu_ps (sumA + k, a);
        _mm256_storeu_ps (sumB + k, b);
    }
}
#endif

// Keeps the function and its name together, so that the reported name matches the form that runs.
struct Kernels
{
    decltype (&reference::sumProducts) sum;
    const char* name;
};

Kernels chooseKernels() noexcept
{
#if AMBIRO_HAS_AVX2_PRODUCTS
    // The feature queries read data that this call sets up, and during static initialisation it
    // may not be ready yet.
    __builtin_cpu_init();

    if (__builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma"))
        return { sumProductsAvx2, "avx2-fma" };
#endif

    return { reference::sumProducts, "scalar" };
}

// Chosen while the program loads, so that no call on the audio thread
// waits for a one-time initialisation.
const Kernels kernels = chooseKernels();
} // namespace

// Call it only after static initialisation, since the pointer in kernels is null until then.
void sumProducts (float* sumA, float* sumB, const float* startA, const float* startB, const Product* products,
                  int numProducts, int numFloats) noexcept
{
    kernels.sum (sumA, sumB, startA, startB, products, numProducts, numFloats);
}

const char* getImplementationName() noexcept
{
    return kernels.name;
}

} // namespace ambiro::SpectrumProducts
