/*
 * Computes three in-between values per input sample by convolving the history with symmetric
 * filter branches. build() folds two branches into half-length kernels, and the interpolation then
 * pairs inputs mirrored about the middle of the window. At run time the AVX2 form is chosen where
 * the processor has it, otherwise the portable loop; both work out the same sums.
 */
#include "FractionalPhases.h"

#if defined(__x86_64__) || defined(__i386__)
    #include <immintrin.h>
#endif

namespace ambiro::peakcap
{

void FractionalPhaseKernels::build (const std::vector<double>& branch1, const std::vector<double>& branch2)
{
    const auto tap
        = [] (const std::vector<double>& branch, int i) { return i < (int) branch.size() ? branch[(size_t) i] : 0.0; };

    for (int j = 0; j < pairs; ++j)
    {
        // Folding keeps near * p + far * q equal to even * (p + q) + odd * (p - q). For near 3,
        // far 1, p 5 and q 2, even is 2 and odd is 1, giving 14 + 3 = 17, the same as 15 + 2.
        // Subtracting instead gives 11, the mirrored branch's 1 * 5 + 3 * 2.
        const auto near = tap (branch1, j), far = tap (branch1, length - 1 - j);
        half[(size_t) j] = tap (branch2, j);
        even[(size_t) j] = (near + far) / 2.0;
        odd[(size_t) j] = (near - far) / 2.0;
    }
}

void interpolateFractionalPhasesPortable (const FractionalPhaseKernels& kernels, const double* newest, int count,
                                          double* quarter, double* half, double* threeQuarter) noexcept
{
    for (int m = 0; m < count; ++m)
    {
        const auto* p = newest + m;
        // q starts at the oldest input of the window and walks forward while p walks back from the
        // newest. After 96 pairs they stop at neighbours, 95 and 96 samples back, so no input is
        // used twice.
        const auto* q = newest + m - (FractionalPhaseKernels::length - 1);
        double h = 0.0, e = 0.0, o = 0.0;

        for (int j = 0; j < FractionalPhaseKernels::pairs; ++j)
        {
            const auto s = p[-j] + q[j];
            const auto d = p[-j] - q[j];
            h = h + kernels.half[(size_t) j] * s;
            e = e + kernels.even[(size_t) j] * s;
            o = o + kernels.odd[(size_t) j] * d;
        }

        half[m] = h;
        quarter[m] = e + o;
        threeQuarter[m] = e - o;
    }
}

#if defined(__x86_64__) || defined(__i386__)
// Eight consecutive outputs at a time, each in its own lane, so that the kernel values are loaded once for all
// eight and every output is the same chain of fused multiply-adds wherever it falls.
__attribute__ ((target ("avx2,fma"))) static void interpolateWithAvx2 (const FractionalPhaseKernels& kernels,
                                                                       const double* newest, int count, double* quarter,
                                                                       double* half, double* threeQuarter) noexcept
{
    constexpr int lastTap = FractionalPhaseKernels::length - 1;

    for (int m = 0; m < count; m += 8)
    {
        const auto* p = newest + m;
        const auto* q = newest + m - lastTap;
        auto h0 = _mm256_setzero_pd(), h1 = _mm256_setzero_pd();
        auto e0 = _mm256_setzero_pd(), e1 = _mm256_setzero_pd();
        auto o0 = _mm256_setzero_pd(), o1 = _mm256_setzero_pd();

        for (int j = 0; j < FractionalPhaseKernels::pairs; ++j)
        {
            // Lane i belongs to output m + i, so stepping j moves the lanes through their windows
            // together. At j = 0 the upper load reaches newest[m + 7], which is why readable
            // values are needed beyond the last output when count is not a multiple of 8.
            const auto p0 = _mm256_loadu_pd (p - j), p1 = _mm256_loadu_pd (p - j + 4);
            const auto q0 = _mm256_loadu_pd (q + j), q1 = _mm256_loadu_pd (q + j + 4);
            const auto s0 = _mm256_add_pd (p0, q0), s1 = _mm256_add_pd (p1, q1);
            const auto d0 = _mm256_sub_pd (p0, q0), d1 = _mm256_sub_pd (p1, q1);

            const auto kh = _mm256_broadcast_sd (&kernels.half[(size_t) j]);
            const auto ke = _mm256_broadcast_sd (&kernels.even[(size_t) j]);
            const auto ko = _mm256_broadcast_sd (&kernels.odd[(size_t) j]);
            h0 = _mm256_fmadd_pd (kh, s0, h0);
            h1 = _mm256_fmadd_pd (kh, s1, h1);
            e0 = _mm256_fmadd_pd (ke, s0, e0);
            e1 = _mm256_fmadd_pd (ke, s1, e1);
            o0 = _mm256_fmadd_pd (ko, d0, o0);
            o1 = _mm256_fmadd_pd (ko, d1, o1);
        }

        // _mm256_store_pd requires 32-byte alignment, hence the aligned temporaries.
        alignas (32) double hs[8], qs[8], ts[8];
        _mm256_store_pd (hs, h0);
        _mm256_store_pd (hs + 4, h1);
        _mm256_store_pd (qs, _mm256_add_pd (e0, o0));
        _mm256_store_pd (qs + 4, _mm256_add_pd (e1, o1));
        _mm256_store_pd (ts, _mm256_sub_pd (e0, o0));
        _mm256_store_pd (ts + 4, _mm256_sub_pd (e1, o1));

        // Drops the lanes beyond count: with count 10, the second pass keeps two results and
        // discards six, so the output arrays need only count elements.
        for (int i = 0; i < 8 && m + i < count; ++i)
        {
            half[m + i] = hs[i];
            quarter[m + i] = qs[i];
            threeQuarter[m + i] = ts[i];
        }
    }
}
#endif

void interpolateFractionalPhases (const FractionalPhaseKernels& kernels, const double* newest, int count,
                                  double* quarter, double* half, double* threeQuarter) noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    // Tested once and then kept, so a stream never changes between the two forms, whose rounding
    // differs.
    static const bool hasAvx2 = __builtin_cpu_supports ("avx2") && __builtin_cpu_supports ("fma");

    if (hasAvx2)
        return interpolateWithAvx2 (kernels, newest, count, quarter, half, threeQuarter);
#endif

    interpolateFractionalPhasesPortable (kernels, newest, count, quarter, half, threeQuarter);
}

} // namespace ambiro::peakcap
