#pragma once

namespace ambiro::peakcap
{

/** The soft knee of a gain computer: below lo nothing happens, above hi the output is held at T, and in between a
    polynomial joins the two lines with matching slopes. */
struct KneeSet
{
    double threshold = 1.0;
    double kneeFactor = 1.0; ///< C = 10^(-knee/20)
    double lower = 1.0;      ///< T * C
    double upper = 1.0;      ///< T * (2 - C)
    double halfWidth = 0.0;

    static KneeSet fromKneeFactor (double kneeFactor, double threshold = 1.0) noexcept
    {
        KneeSet k;
        k.threshold = threshold;
        k.kneeFactor = kneeFactor;
        k.lower = threshold * kneeFactor;
        k.upper = threshold * (2.0 - kneeFactor);
        k.halfWidth = (k.upper - k.lower) / 2.0;
        return k;
    }
};

/** Knee factor of the default 1.5 dB knee. */
double defaultKneeFactor() noexcept;

/** The gain that takes x onto the soft-knee curve (1 below the knee, T/|x| above it). */
double softKneeGain (const KneeSet& knee, double x) noexcept;

/** A smooth minimum of two gains: b well below a gives b, a well below b gives a, and close values meet below
    both, so that switching between two gain sources never shows a corner. */
double softMinimum (double a, double b) noexcept;

} // namespace ambiro::peakcap
