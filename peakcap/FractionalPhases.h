#pragma once

#include <array>
#include <cstddef>

namespace ambiro::peakcap
{

/** The three fractional phases of the true-peak interpolator in one pass over the history.

    `kernel` holds the three branches interleaved in groups of 4 taps (branch 1 taps 4g..4g+3, branch 2 taps 4g..4g+3,
    branch 3 taps 4g..4g+3), `numGroups` of them; `history` holds 4 * numGroups samples, newest first.

    The order of the additions is fixed: even and odd groups accumulate separately per tap lane, the two sets are added
    lane by lane, then lanes (0 + 1) + (2 + 3). The vector form performs exactly these operations, four lanes at a
    time where the processor has AVX (the scalar form elsewhere), so every path gives identical results. */
std::array<double, 3> interpolateFractionalPhasesScalar (const double* kernel, const double* history,
                                                         size_t numGroups) noexcept;

std::array<double, 3> interpolateFractionalPhasesVector (const double* kernel, const double* history,
                                                         size_t numGroups) noexcept;

inline std::array<double, 3> interpolateFractionalPhases (const double* kernel, const double* history,
                                                          size_t numGroups) noexcept
{
    return interpolateFractionalPhasesVector (kernel, history, numGroups);
}

} // namespace ambiro::peakcap
