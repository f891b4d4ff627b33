#pragma once

#include <cstddef>

namespace ambiro::peakcap
{

/** Decibels to gains and back for a run of values, the library's conversions (DspTypes.h) computed a pair at a time
    through the C library's vector exp and log where it has them (glibc's libmvec on x86-64).

    Every value takes the same path wherever it falls in a run, so a stream converts alike however it is cut, and
    the mono and stereo paths agree. 0 dB is exactly unity gain and unity gain exactly 0 dB, as in the scalar forms.
    `in` and `out` may be the same array. */
void decibelsToGains (const double* in, double* out, size_t n) noexcept;
void gainsToDecibels (const double* in, double* out, size_t n) noexcept;

} // namespace ambiro::peakcap
