#pragma once

namespace ambiro
{

/** The complex multiply-accumulate of partitioned convolution, on spectra of
    interleaved (real, imaginary) bins: sum[k] += x[k] * h[k].

    The functions pick the fastest form the processor runs (AVX2 with FMA,
    chosen once at start-up) and fall back to the plain loops of the
    reference namespace, which tests compare them with. numFloats counts
    floats (twice the bins) and must be a multiple of 16; all arrays hold at
    least that many. Any thread; no allocation.
*/
namespace SpectrumProducts
{
void accumulate (float* sum, const float* x, const float* h, int numFloats) noexcept;

/** Two products of one input: sumA += x * hA and sumB += x * hB (both ears of one input). */
void accumulatePair (float* sumA, float* sumB, const float* x, const float* hA, const float* hB,
                     int numFloats) noexcept;

/** The name of the form in use ("avx2-fma" or "scalar"). */
const char* getImplementationName() noexcept;

namespace reference
{
void accumulate (float* sum, const float* x, const float* h, int numFloats) noexcept;
void accumulatePair (float* sumA, float* sumB, const float* x, const float* hA, const float* hB,
                     int numFloats) noexcept;
} // namespace reference
} // namespace SpectrumProducts

} // namespace ambiro
