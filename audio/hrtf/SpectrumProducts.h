#pragma once

namespace ambiro
{

/** The complex multiply-accumulate of partitioned convolution, on spectra of
    interleaved (real, imaginary) bins.

    sumProducts() picks the fastest form the processor runs (AVX2 with FMA,
    chosen once at start-up) and falls back to the plain loops of the
    reference namespace, which tests compare it with. numFloats counts
    floats (twice the bins) and must be a multiple of 16; all arrays hold at
    least that many. Any thread; no allocation.
*/
namespace SpectrumProducts
{
/** One input spectrum with the filter spectra it is multiplied with for
    two outputs (either may be nullptr: no product for that output).
*/
struct Product
{
    const float* x = nullptr;
    const float* hA = nullptr;
    const float* hB = nullptr;
};

/** sumA = startA + the sum of x * hA over the products, and the same for B;
    a null start counts as zero. The sums stay in registers across the
    products, so that each output is stored once.
*/
void sumProducts (float* sumA, float* sumB, const float* startA, const float* startB, const Product* products,
                  int numProducts, int numFloats) noexcept;

/** The name of the form in use ("avx2-fma" or "scalar"). */
const char* getImplementationName() noexcept;

namespace reference
{
/** sum[k] += x[k] * h[k], bin by bin. */
void accumulate (float* sum, const float* x, const float* h, int numFloats) noexcept;

void sumProducts (float* sumA, float* sumB, const float* startA, const float* startB, const Product* products,
                  int numProducts, int numFloats) noexcept;
} // namespace reference
} // namespace SpectrumProducts

} // namespace ambiro
