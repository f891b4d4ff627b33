#include "audio/engine/FillSteering.h"

#include <algorithm>
#include <cmath>

namespace ambiro
{

namespace
{
// Time constant of each smoothing stage: long against the fill's saw-tooth
// (a block or a capture fragment, about 10 ms, whose phases against each
// other drift by a few hundred frames over seconds), short against the loop.
constexpr double smoothingSeconds = 1.5;

// The integral learns the clocks' ratio, which moves by a few ppm a minute.
// A large departure of the fill (the burst after a stalled machine, a
// backlog) is the proportional term's to pull back: fed whole into the
// integral it wound the learnt ratio thousands of ppm off, and the fill then
// undershot its target by some 15 ms a quarter of a minute later, running
// dry. The integral sees at most this much of the error.
constexpr double integralErrorLimitSeconds = 0.001;

// The loop on the fill error in seconds: natural frequency 0.15 rad/s,
// critically damped. Slow enough that the correction never wobbles audibly,
// fast enough to follow a clock that wanders with temperature.
constexpr double naturalFrequency = 0.15;
constexpr double proportionalGain = 2.0 * naturalFrequency;
constexpr double integralGain = naturalFrequency * naturalFrequency;
} // namespace

void FillSteering::setTarget (double frames, double baseSampleRate) noexcept
{
    targetFrames = frames;
    sampleRate = baseSampleRate > 0.0 ? baseSampleRate : 48000.0;
}

void FillSteering::restart (double fillFrames) noexcept
{
    smoothed1 = smoothed2 = fillFrames;
}

void FillSteering::reset() noexcept
{
    integral = correction = 0.0;
    restart (targetFrames);
}

double FillSteering::update (double fillFrames, double seconds) noexcept
{
    if (! (seconds > 0.0) || ! std::isfinite (fillFrames))
        return getInputStep();

    const auto alpha = 1.0 - std::exp (-seconds / smoothingSeconds);
    smoothed1 += alpha * (fillFrames - smoothed1);
    smoothed2 += alpha * (smoothed1 - smoothed2);

    // Too much waiting: consume the input faster (a step above one).
    const auto error = (smoothed2 - targetFrames) / sampleRate;

    const auto learnt = std::clamp (error, -integralErrorLimitSeconds, integralErrorLimitSeconds);
    integral = std::clamp (integral + integralGain * learnt * seconds, -maxCorrection, maxCorrection);
    correction = std::clamp (proportionalGain * error + integral, -maxCorrection, maxCorrection);
    return getInputStep();
}

} // namespace ambiro
