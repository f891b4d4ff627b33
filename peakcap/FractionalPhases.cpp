#include "FractionalPhases.h"

#if defined(__x86_64__) || defined(__i386__)
    #include <immintrin.h>
#endif

namespace ambiro::peakcap
{
namespace
{
constexpr size_t branches = 3;
constexpr size_t lanes = 4;
constexpr size_t groupSize = branches * lanes;
} // namespace

std::array<double, 3> interpolateFractionalPhasesScalar (const double* kernel, const double* history,
                                                         size_t numGroups) noexcept
{
    double acc[2][branches][lanes] = {};

    for (size_t g = 0; g < numGroups; ++g)
    {
        auto& set = acc[g % 2];
        const auto* k = kernel + g * groupSize;
        const auto* h = history + g * lanes;

        for (size_t b = 0; b < branches; ++b)
            for (size_t j = 0; j < lanes; ++j)
                set[b][j] += k[b * lanes + j] * h[j];
    }

    std::array<double, 3> out {};
    for (size_t b = 0; b < branches; ++b)
    {
        double s[lanes];
        for (size_t j = 0; j < lanes; ++j)
            s[j] = acc[0][b][j] + acc[1][b][j];
        out[b] = (s[0] + s[1]) + (s[2] + s[3]);
    }
    return out;
}

#if defined(__x86_64__) || defined(__i386__)
__attribute__ ((target ("avx"))) static double finish (__m256d even, __m256d odd) noexcept
{
    double s[lanes];
    _mm256_storeu_pd (s, _mm256_add_pd (even, odd));
    return (s[0] + s[1]) + (s[2] + s[3]);
}

// Four lanes per register where the processor has AVX: the same additions in the same order as the scalar form
// (no fused multiply-add), so the choice of path never shows in the output. Accumulators are named rather than
// indexed so that they stay in registers.
__attribute__ ((target ("avx"))) static std::array<double, 3>
    interpolateWithAvx (const double* kernel, const double* history, size_t numGroups) noexcept
{
    auto even1 = _mm256_setzero_pd(), even2 = _mm256_setzero_pd(), even3 = _mm256_setzero_pd();
    auto odd1 = _mm256_setzero_pd(), odd2 = _mm256_setzero_pd(), odd3 = _mm256_setzero_pd();
    size_t g = 0;

    for (; g + 1 < numGroups; g += 2)
    {
        const auto* k = kernel + g * groupSize;
        const auto h = _mm256_loadu_pd (history + g * lanes);
        even1 = _mm256_add_pd (even1, _mm256_mul_pd (_mm256_loadu_pd (k), h));
        even2 = _mm256_add_pd (even2, _mm256_mul_pd (_mm256_loadu_pd (k + 4), h));
        even3 = _mm256_add_pd (even3, _mm256_mul_pd (_mm256_loadu_pd (k + 8), h));

        const auto hOdd = _mm256_loadu_pd (history + (g + 1) * lanes);
        odd1 = _mm256_add_pd (odd1, _mm256_mul_pd (_mm256_loadu_pd (k + 12), hOdd));
        odd2 = _mm256_add_pd (odd2, _mm256_mul_pd (_mm256_loadu_pd (k + 16), hOdd));
        odd3 = _mm256_add_pd (odd3, _mm256_mul_pd (_mm256_loadu_pd (k + 20), hOdd));
    }

    if (g < numGroups)
    {
        const auto* k = kernel + g * groupSize;
        const auto h = _mm256_loadu_pd (history + g * lanes);
        even1 = _mm256_add_pd (even1, _mm256_mul_pd (_mm256_loadu_pd (k), h));
        even2 = _mm256_add_pd (even2, _mm256_mul_pd (_mm256_loadu_pd (k + 4), h));
        even3 = _mm256_add_pd (even3, _mm256_mul_pd (_mm256_loadu_pd (k + 8), h));
    }

    return { finish (even1, odd1), finish (even2, odd2), finish (even3, odd3) };
}
#endif

std::array<double, 3> interpolateFractionalPhasesVector (const double* kernel, const double* history,
                                                         size_t numGroups) noexcept
{
#if defined(__x86_64__) || defined(__i386__)
    static const bool hasAvx = __builtin_cpu_supports ("avx");

    if (hasAvx)
        return interpolateWithAvx (kernel, history, numGroups);
#endif

    return interpolateFractionalPhasesScalar (kernel, history, numGroups);
}

} // namespace ambiro::peakcap
