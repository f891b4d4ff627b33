#pragma once

#include <cstdint>
#include <vector>

namespace ambiro::peakcap
{

enum class FirWindow
{
    rectangular = 0,
    blackmanHarris4 = 1,
    blackmanHarris7 = 2,
    hann = 3,
    lanczos = 4
};

/** A windowed-sinc low-pass with its cut-off at 1/ratio of the sampling rate (ratio 4: half-band), `trim` taps cut
    from each end, normalised to unit DC gain. Returns numTaps - 2 * trim taps (none for a degenerate request). */
std::vector<double> designWindowedSincFir (uint32_t numTaps, double ratio, int window, uint32_t trim);

} // namespace ambiro::peakcap
