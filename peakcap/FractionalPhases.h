#pragma once

#include <array>
#include <vector>

namespace ambiro::peakcap
{

/** The three fractional branches of the true-peak interpolator, folded on their symmetry.

    The prototype is symmetric, so branch 2 is its own mirror image and branch 3 the mirror image of branch 1. With
    the history values mirrored about the window's middle added (s) and subtracted (d), every output needs three
    products per mirrored pair instead of six: the half-sample value is half . s, and the quarter and three-quarter
    values are even . s + odd . d and even . s - odd . d. */
struct FractionalPhaseKernels
{
    static constexpr int length = 192; ///< taps of each branch
    static constexpr int pairs = length / 2;

    std::array<double, pairs> half {}; ///< branch 2, first half
    std::array<double, pairs> even {}; ///< (branch 1 + its mirror image) / 2
    std::array<double, pairs> odd {};  ///< (branch 1 - its mirror image) / 2

    /** Folds branches 1 and 2 (newest input first, `length` taps each, shorter ones zero-padded). */
    void build (const std::vector<double>& branch1, const std::vector<double>& branch2);
};

/** The quarter, half and three-quarter values of `count` consecutive outputs.

    `history` is oldest first; output m takes the `length` inputs that end with newest[m]. Reads newest[m - 191] to
    newest[m] for each output, and may read up to 7 values past newest[count - 1] (lanes whose results are dropped).
    Every output is the same sum in the same order wherever it falls in a run, so a stream gives the same values
    however it is cut into runs. Uses fused multiply-adds where the processor has AVX2 and FMA, plain products and
    sums elsewhere (the two differ in the last bits only). */
void interpolateFractionalPhases (const FractionalPhaseKernels& kernels, const double* newest, int count,
                                  double* quarter, double* half, double* threeQuarter) noexcept;

/** The portable form of interpolateFractionalPhases, one output at a time. */
void interpolateFractionalPhasesPortable (const FractionalPhaseKernels& kernels, const double* newest, int count,
                                          double* quarter, double* half, double* threeQuarter) noexcept;

} // namespace ambiro::peakcap
