/*
 * Computes the default knee factor, about 0.841, once and reuses it.
 */
#include "GainCurves.h"

#include "DspTypes.h"

#include <algorithm>
#include <cmath>

namespace ambiro::peakcap
{

double defaultKneeFactor() noexcept
{
    static const double factor = decibelsToGain (-1.5);
    return factor;
}

} // namespace ambiro::peakcap
